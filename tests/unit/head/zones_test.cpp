// Where each control of the main window lies and which one a press reaches,
// checked against the window definition as written here, not as the code
// under test reads it: the window, the skin generator and the end-to-end
// harness all take their places from head/head_geometry.h, and this file is
// the one copy kept apart from that table, on purpose, so a slip in it fails.
#include "head_fixture.h"

namespace {

struct Place {
  const char* name;
  forms::Rect bounds;
};

// The window definition's controls, in drawing order.
const Place kDefinition[] = {
    {"fon", {0, 0, 345, 145}},        {"vollab", {184, 88, 77, 17}},
    {"Image2", {0, 142, 353, 441}},   {"pos", {97, 125, 168, 9}},
    {"playbut", {274, 80, 57, 14}},   {"exitbut", {317, 1, 17, 15}},
    {"pausebut", {266, 100, 72, 14}}, {"stopbut", {274, 120, 55, 13}},
    {"namefile", {24, 40, 290, 17}},  {"minbut", {296, 1, 17, 14}},
    {"plsh", {2, 125, 85, 13}},       {"menu", {0, 1, 105, 17}},
    {"addbut", {24, 532, 41, 15}},    {"status", {88, 88, 89, 17}},
    {"delbut", {75, 533, 41, 20}},    {"savebut", {144, 536, 54, 8}},
    {"loadbut", {208, 533, 54, 11}},  {"newbut", {272, 533, 41, 11}},
    {"abomnu", {194, 3, 63, 13}},     {"optionsmnu", {114, 3, 70, 13}},
    {"positioner", {99, 123, 6, 14}}, {"repeatim", {2, 107, 15, 15}},
    {"prevlab", {104, 110, 49, 10}},  {"repeatbut", {20, 108, 60, 14}},
    {"nextlab", {208, 110, 49, 10}},  {"moove", {256, 5, 40, 13}},
    {"vol", {185, 90, 6, 14}},        {"list", {24, 168, 289, 361}},
};

TEST(Zones, EveryControlIsWhereTheDefinitionPutsItInItsDrawingOrder) {
  FakeMediaDevice device;
  FakePlatform platform;
  FakeWaveOut wave;  // no device: the knobs stay at their design places
  Tinstruction instruction{platform};
  THeadForm head(platform, device, wave, instruction, "/nowhere/orvane");
  const std::vector<forms::Control*>& controls = head.controls();
  ASSERT_EQ(controls.size(), std::size(kDefinition));
  for (size_t i = 0; i < controls.size(); ++i) {
    EXPECT_EQ(controls[i]->name(), kDefinition[i].name) << "drawing order at " << i;
    EXPECT_EQ(controls[i]->bounds(), kDefinition[i].bounds) << kDefinition[i].name;
  }
}

class Hits : public HeadTest {
 public:
  void SetUp() override {
    HeadTest::SetUp();
    wave.devices.clear();  // the volume knob stays at its design place, 185
    create();
  }
  std::string at(int x, int y) {
    const forms::Control* control = head->controlAt(x, y);
    return control ? control->name() : "(none)";
  }
};

// One pixel inside and one outside an edge, and where zones overlap the
// later one (the one drawn on top) takes the press.
TEST_F(Hits, APressReachesTheTopmostControlUnderIt) {
  struct Case {
    int x, y;
    const char* expected;
  };
  const Case header[] = {
      {274, 80, "playbut"},    {273, 80, "fon"},       {330, 93, "playbut"},
      {331, 93, "fon"},        {317, 1, "exitbut"},    {333, 15, "exitbut"},
      {333, 16, "fon"},        {2, 125, "plsh"},       {1, 125, "fon"},
      {86, 137, "plsh"},       {86, 138, "fon"},       {0, 1, "menu"},
      {0, 0, "fon"},           {104, 17, "menu"},      {105, 17, "fon"},
      {114, 3, "optionsmnu"},  {113, 3, "fon"},        {194, 3, "abomnu"},
      {255, 10, "abomnu"},     {256, 10, "moove"},     {256, 15, "moove"},
      {256, 16, "moove"},      {295, 17, "moove"},     {296, 14, "minbut"},
      {296, 15, "fon"},        {184, 88, "vollab"},    {184, 95, "vollab"},
      {185, 95, "vol"},        {190, 103, "vol"},      {191, 95, "vollab"},
      {260, 104, "vollab"},    {261, 104, "fon"},      {97, 125, "pos"},
      {99, 124, "positioner"}, {98, 127, "pos"},       {104, 136, "positioner"},
      {105, 127, "pos"},       {264, 133, "pos"},      {265, 133, "fon"},
      {104, 110, "prevlab"},   {152, 119, "prevlab"},  {152, 120, "fon"},
      {208, 110, "nextlab"},   {207, 110, "fon"},      {20, 108, "repeatbut"},
      {5, 110, "fon"},         {88, 88, "status"},     {87, 88, "fon"},
      {24, 40, "namefile"},    {313, 56, "namefile"},  {314, 56, "fon"},
      {266, 100, "pausebut"},  {337, 113, "pausebut"}, {274, 120, "stopbut"},
      {328, 132, "stopbut"},   {329, 132, "fon"},      {339, 141, "fon"},
  };
  // Below the header, shown once the window is expanded.
  const Case panel[] = {
      {10, 142, "Image2"},   {10, 141, "fon"},     {339, 144, "Image2"},  {24, 168, "list"},
      {23, 168, "Image2"},   {312, 528, "list"},   {312, 529, "Image2"},  {24, 532, "addbut"},
      {64, 546, "addbut"},   {65, 546, "Image2"},  {75, 533, "delbut"},   {115, 552, "delbut"},
      {144, 536, "savebut"}, {144, 544, "Image2"}, {208, 533, "loadbut"}, {261, 543, "loadbut"},
      {272, 533, "newbut"},  {312, 543, "newbut"}, {313, 543, "Image2"},
  };
  for (const auto& c : header) EXPECT_EQ(at(c.x, c.y), c.expected) << c.x << "," << c.y;
  EXPECT_EQ(at(10, 142), "(none)") << "collapsed, the window ends at 142";
  head->showlistExecute();
  for (const auto& c : header) EXPECT_EQ(at(c.x, c.y), c.expected) << c.x << "," << c.y;
  for (const auto& c : panel) EXPECT_EQ(at(c.x, c.y), c.expected) << c.x << "," << c.y;

  head->repeatim.setVisible(true);
  EXPECT_EQ(at(5, 110), "repeatim") << "shown, the star is over the header";
  EXPECT_EQ(at(16, 121), "repeatim");
  EXPECT_EQ(at(20, 110), "repeatbut") << "and the Repeat zone beside it";
}

}  // namespace
