// Resources over many entries: the engine plays 1,000 entries one after
// another on the real GStreamer device (alternating a WAV and an MP3), and the
// process's threads, open file descriptors and resident memory are compared
// before and after. A leak of any of them shows as growth.
#include <dirent.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "advplayer/orvane.h"
#include "fakes/fake_platform.h"
#include "forms/dispatch.h"
#include "forms/form.h"
#include "integration/gst/ui_queue.h"
#include "media/gst/gst_media_device.h"

namespace {

int entriesIn(const char* folder) {
  int count = 0;
  if (DIR* dir = opendir(folder)) {
    while (dirent* entry = readdir(dir)) count += entry->d_name[0] != '.';
    closedir(dir);
  }
  return count;
}

long residentKilobytes() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  }
  return 0;
}

struct Usage {
  int threads = entriesIn("/proc/self/task");
  int fds = entriesIn("/proc/self/fd");
  long rssKb = residentKilobytes();
};

void make(const std::string& path, const char* encoder) {
  std::string command = "gst-launch-1.0 -q audiotestsrc num-buffers=20 ! audioconvert ! " +
                        std::string(encoder) + " ! filesink location=" + path;
  if (std::system(command.c_str()) != 0) std::exit(1);
}

}  // namespace

int main() {
  auto folder = std::filesystem::temp_directory_path() / "orvane-growth-bench";
  std::filesystem::create_directories(folder);
  std::string wav = folder / "a.wav", mp3 = folder / "b.mp3";
  make(wav, "wavenc");
  make(mp3, "lamemp3enc");

  int reported = 0;  // reports of plays cut short that found no file open
  forms::setErrorReport([&reported](const std::string&) { ++reported; });
  // Posted work runs on this thread through the dispatch point, as in the program.
  UiQueue queue;
  media::GstMediaDevice device(
      [post = queue.poster()](std::function<void()> work) {
        post([work = std::move(work)] { forms::dispatch(work); });
      },
      {.audioSink = "fakesink sync=false"});
  forms::Form form("head", {0, 0, 340, 567});
  forms::ListBox list(form, "list", {24, 168, 289, 361});
  forms::Label title(form, "namefile", {24, 40, 290, 17}, "", {}, forms::kNavy);
  forms::Label status(form, "status", {88, 88, 89, 17}, "", {}, forms::kNavy);
  FakePlatform platform;
  Orvane engine(device, list, title, status, platform);
  engine.AddFiles(std::vector<std::string>{wav, mp3});

  auto playMany = [&](int count) {
    for (int i = 0; i < count; ++i) {
      engine.PlayIndex(i % 2);
      queue.pump();
    }
  };
  playMany(50);  // past the first loads of plugins and buffers
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  queue.pump();
  Usage before;
  auto start = std::chrono::steady_clock::now();
  playMany(1000);
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  queue.pump();
  Usage after;

  std::printf(
      "1000 PlayIndex calls in %.2f s (%.2f ms each), %zu error boxes, %d errors reported\n",
      seconds, seconds, platform.boxes.size(), reported);
  std::printf("threads: %d -> %d\nfile descriptors: %d -> %d\nresident memory: %.1f -> %.1f MB\n",
              before.threads, after.threads, before.fds, after.fds, before.rssKb / 1024.0,
              after.rssKb / 1024.0);
  device.DeviceClose();
  std::filesystem::remove_all(folder);
  return 0;
}
