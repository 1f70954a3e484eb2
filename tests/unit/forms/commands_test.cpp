/*
 * Tests for the action list's toggles and groups, the popup menu's choice of which separators to
 * show, the conversion of a file filter into dialog notation, and the application title and folder
 * taken from a program path.
 */
#include <gtest/gtest.h>

#include "forms/action.h"
#include "forms/app_title.h"
#include "forms/file_filter.h"
#include "forms/popup_menu.h"

namespace {

TEST(ActionList, CheckingAToggleUnchecksItsGroupButRunsNoOtherHandler) {
  forms::ActionList list;
  int otherRuns = 0;
  // a and b share group 3, c is in group 4 and p is a plain command.
  forms::Action& a = list.add({"a", "", "A", true, false, 3, -1});
  forms::Action& b = list.add({"b", "", "B", true, true, 3, -1});
  forms::Action& c = list.add({"c", "", "C", true, true, 4, -1});
  forms::Action& plain = list.add({"p", "", "P", false, false, 0, -1});
  b.OnExecute = [&] { ++otherRuns; };

  a.setChecked(true);
  EXPECT_TRUE(a.checked());
  EXPECT_FALSE(b.checked());
  EXPECT_TRUE(c.checked()) << "another group";
  EXPECT_EQ(otherRuns, 0);

  // Unchecking an action that is already unchecked changes nothing else in its group.
  b.setChecked(false);  // already unchecked: nothing happens to a
  EXPECT_TRUE(a.checked());

  bool ran = false;
  plain.OnExecute = [&] { ran = true; };
  plain.execute();
  EXPECT_TRUE(ran);
  EXPECT_FALSE(plain.checked()) << "a plain command has no mark to flip";
}

// Execute flips the mark before running the handler, so two runs see true and then false.
TEST(ActionList, ExecuteFlipsFirstSoTheHandlerSeesTheNewState) {
  forms::ActionList list;
  forms::Action& shuffle = list.add({"Rand", "repeat", "Shuffle", true, false, 3, 6});
  forms::Action& playlist = list.add({"showlist", "list", "Playlist", true, true, 3, 7});
  std::vector<bool> seen;
  shuffle.OnExecute = [&] { seen.push_back(shuffle.checked()); };
  shuffle.execute();
  shuffle.execute();
  EXPECT_EQ(seen, (std::vector<bool>{true, false}));
  // Playlist started checked in group 3, and Shuffle's first run cleared it.
  EXPECT_FALSE(playlist.checked()) << "the first run checked Shuffle and cleared its group";
}

TEST(PopupMenu, SeparatorsAtTheEndsAndAfterAnotherAreNotShown) {
  forms::PopupMenu menu;
  auto sep = [] {
    forms::MenuItem i;
    i.separator = true;
    return i;
  };
  auto named = [](const char* n) {
    forms::MenuItem i;
    i.name = n;
    i.caption = n;
    return i;
  };
  // Leading, repeated and trailing separators are all dropped, leaving one between each pair of
  // names.
  menu.items = {sep(), named("a"), sep(), sep(), named("b"), sep(), named("c"), sep(), sep()};
  std::string shown;
  for (const forms::MenuItem* item : menu.shownItems()) shown += item->separator ? "-" : item->name;
  EXPECT_EQ(shown, "a-b-c");
  // A lone separator is both first and last, so nothing is shown.
  menu.items = {sep()};
  EXPECT_TRUE(menu.shownItems().empty());
}

TEST(DialogFilter, BecomesTheDialogNotationMatchingEitherCase) {
  // Each letter becomes a bracket of both cases, digits stay as they are, ";" becomes a space, and
  // the patterns follow the description in parentheses.
  EXPECT_EQ(forms::toDialogFilter("Playlist|*.lst"), "Playlist (*.[lL][sS][tT])");
  EXPECT_EQ(forms::toDialogFilter("Поддерживаемые типы медиафайлов|*.mp3;*.wav"),
            "Поддерживаемые типы медиафайлов (*.[mM][pP]3 *.[wW][aA][vV])");
}

// From the cases: the part after the last "/" is cut at its first ".", its first character kept as
// it is and the later letters lowered, so "OrVane.Bin.x" gives "Orvane" and "PLAYER" gives
// "Player".
TEST(ApplicationTitle, FileNameUpToItsFirstFullStopWithLaterLettersLowered) {
  struct {
    const char* path;
    const char* title;
  } cases[] = {
      {"/opt/orvane/orvane", "orvane"},
      {"/opt/My.Player/OrVane.Bin.x", "Orvane"},
      {"relative/PLAYER", "Player"},
      {"noslash", "noslash"},
  };
  for (const auto& c : cases) EXPECT_EQ(forms::applicationTitle(c.path), c.title) << c.path;
  // The folder keeps its trailing "/", and a path without one has an empty folder.
  EXPECT_EQ(forms::folderOf("/opt/orvane/orvane"), "/opt/orvane/");
  EXPECT_EQ(forms::folderOf("orvane"), "");
}

}  // namespace
