// What follows an entry whose successor was prepared ahead and then turned
// out not to play, or went or changed before the end. Three tones told apart
// by pitch play to a null sink of the test's own, as the engine plays them:
// the report of the first closes it and opens the next; an open that fails
// is where the engine shows its box and stops. The entry playing is heard
// whole, with no hole anywhere, and what follows is what a fresh open at
// its end gives: the file as it is then, whole, or nothing.
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "commands.h"
#include "device_test.h"
#include "sound_check.h"
#include "test_media.h"

namespace {

using namespace sound;

const std::vector<int16_t>& playingTone() {
  static const auto tone = cosine(100, 2 * kRate);  // 441 Hz, 2 s
  return tone;
}
const std::vector<int16_t>& nextTone() {
  static const auto tone = cosine(50);  // 882 Hz
  return tone;
}
const std::vector<int16_t>& otherTone() {
  static const auto tone = cosine(80);  // 551 Hz, as long as the next one
  return tone;
}

const char kText[] = "Not a sound but a shopping list:\nbread\nmilk\n";

enum class Change { None, Delete, RenameOver, OverwriteWithText, OverwriteWithTone };

struct NextCase {
  const char* name;
  bool nextIsText;  // the next entry is a text file from the start
  Change change;
  int msBeforeEnd;                      // when the change comes
  const std::vector<int16_t>* follows;  // null: the open fails
};

void PrintTo(const NextCase& c, std::ostream* out) {
  *out << c.name;
}

// In place: the same file (device and inode), new bytes.
void overwrite(const std::string& path, const std::string& bytes) {
  int fd = open(path.c_str(), O_WRONLY | O_TRUNC);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  close(fd);
}

void apply(Change change, const std::string& next) {
  switch (change) {
    case Change::None:
      break;
    case Change::Delete:
      ASSERT_EQ(unlink(next.c_str()), 0);
      break;
    case Change::RenameOver:
      ASSERT_EQ(rename(wavOf("other-tone.wav", otherTone()).c_str(), next.c_str()), 0);
      break;
    case Change::OverwriteWithText:
      overwrite(next, kText);
      break;
    case Change::OverwriteWithTone:
      overwrite(next, wavBytes(otherTone()));  // the same size as before
      break;
  }
}

class NextEntry : public DeviceTest, public ::testing::WithParamInterface<NextCase> {};

}  // namespace

TEST_P(NextEntry, ThePlayingEntryIsHeardWholeAndWhatFollowsIsTheFileAsItIsAtTheEnd) {
  const NextCase& c = GetParam();
  ASSERT_TRUE(succeeds("pactl info")) << "needs a PulseAudio server; tools/test starts one";
  OwnSink sink;
  ASSERT_TRUE(sink.made()) << "pactl could not make a null sink";
  const std::string first = wavOf("playing-tone.wav", playingTone());
  const std::string next = c.nextIsText ? testmedia::bytesFile("next-entry.wav", kText)
                                        : wavOf("next-entry.wav", nextTone());
  media::GstMediaOptions options = quiet();
  options.audioSink = "pulsesink device=" + sink.name();
  device = make(options);

  MonitorRecording recording(sink.name(), testmedia::folder() + "/next-monitor.raw");
  ASSERT_TRUE(recording.started()) << "parec did not record";
  open(first);
  const int32_t length = device->DeviceLength();
  device->DevicePlay();
  device->DevicePrepare(next);
  ASSERT_TRUE(ui.pumpUntil(
      [&] { return device->DevicePosition() >= length - c.msBeforeEnd || !reports.empty(); }, 5s));
  apply(c.change, next);
  ASSERT_TRUE(waitForReports(1));
  ASSERT_EQ(reports[0].position, length);

  device->DeviceClose();
  bool opened = true;
  try {
    open(next);
  } catch (const media::EMCIDeviceError&) {
    opened = false;
  }
  ASSERT_EQ(opened, c.follows != nullptr) << "the open at the end";
  if (opened) {
    device->DevicePlay();
    ASSERT_TRUE(waitForReports(2));
    EXPECT_EQ(reports[1].position, reports[1].length);
  } else {
    EXPECT_EQ(device->DeviceMode(), media::ModeNotReady);
  }
  ui.pumpFor(300ms);  // the sound server's own latency
  std::vector<int16_t> left = recording.stop();

  auto runs = soundsIn(left);
  std::string found;
  for (auto [from, to] : runs)
    found += " [" + std::to_string(from) + ", " + std::to_string(to) + ")";
  ASSERT_FALSE(runs.empty()) << "nothing heard";
  const auto& playing = playingTone();
  ASSERT_GE(runs[0].second - runs[0].first, playing.size())
      << "the playing entry in one stretch of sound, no hole in it:" << found;
  std::vector<int16_t> heard(left.begin() + static_cast<long>(runs[0].first), left.end());
  EXPECT_GT(heard[0], kAmplitude / 4) << "starts at its first crest";
  EXPECT_LE(rmsDifference(heard, playing), 1) << "heard as it was made";

  std::vector<int16_t> after;
  for (auto [from, to] : runs) {
    size_t start = std::max(from, runs[0].first + playing.size());
    if (start < to)
      after.insert(after.end(), left.begin() + static_cast<long>(start),
                   left.begin() + static_cast<long>(to));
  }
  if (c.follows == nullptr) {
    EXPECT_TRUE(after.empty()) << after.size() << " samples after the entry:" << found;
    return;
  }
  ASSERT_EQ(after.size(), c.follows->size()) << "what follows, whole:" << found;
  EXPECT_LE(rmsDifference(after, *c.follows), 1) << "the file as it is at the end";
}

INSTANTIATE_TEST_SUITE_P(
    Device, NextEntry,
    ::testing::Values(NextCase{"ValidNext", false, Change::None, 1000, &nextTone()},
                      NextCase{"TextFileNext", true, Change::None, 1000, nullptr},
                      NextCase{"DeletedASecondBeforeTheEnd", false, Change::Delete, 1000, nullptr},
                      NextCase{"DeletedHalfASecondBeforeTheEnd", false, Change::Delete, 500,
                               nullptr},
                      NextCase{"RenamedOverHalfASecondBeforeTheEnd", false, Change::RenameOver, 500,
                               &otherTone()},
                      NextCase{"OverwrittenWithTextHalfASecondBeforeTheEnd", false,
                               Change::OverwriteWithText, 500, nullptr},
                      NextCase{"OverwrittenWithAnotherToneHalfASecondBeforeTheEnd", false,
                               Change::OverwriteWithTone, 500, &otherTone()}),
    [](const auto& testCase) { return std::string(testCase.param.name); });
