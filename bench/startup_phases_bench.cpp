// Where the player's start goes: each phase of it timed on its own, in the
// order the player meets them, in a fresh process each time (what a start
// pays once: the registry, the font configuration, the first connection).
// The phases after the first paint are the ones the player does after its
// window shows (GStreamer, while the sound server's connection runs beside
// Qt's start); the rest are on the way to the window's first picture.
//
// Usage: startup_phases_bench [STARTS]   (needs DISPLAY and a sound server)
#include <gst/gst.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QFile>
#include <QFontMetrics>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "fakes/fake_media_device.h"
#include "fakes/fake_wave_out.h"
#include "forms/qt/first_paint.h"
#include "forms/qt/jpeg_image.h"
#include "forms/qt/qt_platform.h"
#include "head/head_form.h"
#include "instr/instruction.h"
#include "media/gst/gst_media_device.h"
#include "volume/pulse/pulse_wave_out.h"

namespace {

using Clock = std::chrono::steady_clock;

double millisecondsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Times each phase from the end of the one before; one "name<TAB>ms" line each.
class Phases {
 public:
  explicit Phases(Clock::time_point start) : last_(start) {}
  void done(const char* name) {
    std::printf("%s\t%.2f\n", name, millisecondsSince(last_));
    last_ = Clock::now();
  }

 private:
  Clock::time_point last_;
};

void measureFonts(const THeadForm& head) {
  for (const forms::Control* control : head.controls()) {
    if (control->kind() != forms::Control::Kind::Label) continue;
    const forms::Font& font = static_cast<const forms::Label*>(control)->font;
    QFont qfont(QString::fromStdString(font.family));
    qfont.setPixelSize(font.pixelHeight);
    qfont.setBold(font.bold);
    QFontMetrics(qfont).horizontalAdvance("Select file to play");
  }
}

void decodeSkin(const THeadForm& head) {
  for (const forms::Control* control : head.controls()) {
    if (control->kind() != forms::Control::Kind::Picture) continue;
    QFile file(QString::fromStdString(":/" + static_cast<const forms::Picture*>(control)->image));
    if (!file.open(QIODevice::ReadOnly) || forms::qt::decodeJpeg(file.readAll()).isNull()) {
      std::fprintf(stderr, "no skin picture %s\n", qPrintable(file.fileName()));
      std::exit(1);
    }
  }
}

// One start, phase by phase. `forked` is when the parent forked it.
int runOneStart(Clock::time_point forked, const std::string& folder) {
  Phases phases(forked);
  phases.done("libraries loaded (exec to main)");
  for (const char* name : {"QT_NO_GLIB", "QT_XCB_NO_MITSHM"}) qputenv(name, "1");
  int argc = 1;
  char name[] = "orvane";
  char* argv[] = {name, nullptr};
  QApplication app(argc, argv);
  phases.done("Qt's start (QApplication)");

  forms::qt::QtPlatform platform("Orvane");
  FakeMediaDevice device;
  FakeWaveOut waveOut;
  waveOut.devices.push_back({});
  Tinstruction instruction(platform);
  THeadForm head(platform, device, waveOut, instruction, folder + "/orvane");
  measureFonts(head);
  phases.done("font set-up (fontconfig, Qt's font database, the faces)");
  decodeSkin(head);
  phases.done("skin pictures' decode");

  forms::qt::FormWindow& window = platform.windowFor(head);
  head.FormCreate();
  window.syncGeometry();
  window.show();
  forms::qt::afterFirstPaint(window, [] { QApplication::exit(0); });
  QApplication::exec();
  phases.done("window made, shown, first paint");
  platform.destroyWindows();

  GError* error = nullptr;
  if (!gst_init_check(nullptr, nullptr, &error)) return 1;
  phases.done("GStreamer's start and registry");
  {
    media::GstMediaDevice gst([](std::function<void()>) {});
    phases.done("playbin and its outputs");
  }
  // The adapter connects in the background; its first reading marks the answer.
  volume::PulseWaveOut pulse("Orvane start-up phases", nullptr);
  uint32_t level = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!pulse.GetVolume(0, level) && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  phases.done("sound server's connection (first answer)");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::string folder = std::filesystem::temp_directory_path() / "orvane-startup-phases";
  if (argc == 3 && std::string(argv[1]) == "--start") {
    Clock::time_point forked{Clock::duration(std::stoll(argv[2]))};
    return runOneStart(forked, folder);
  }
  int starts = argc > 1 ? std::atoi(argv[1]) : 11;
  std::filesystem::create_directories(folder);
  std::ofstream(folder + "/cur.lst").close();

  std::vector<std::string> order;
  std::map<std::string, std::vector<double>> times;
  for (int n = 0; n <= starts; ++n) {  // the first start only warms the caches
    int out[2];
    if (pipe(out) != 0) return 1;
    std::string forked = std::to_string(Clock::now().time_since_epoch().count());
    pid_t pid = fork();
    if (pid == 0) {
      dup2(out[1], STDOUT_FILENO);
      execl("/proc/self/exe", argv[0], "--start", forked.c_str(), nullptr);
      _exit(127);
    }
    close(out[1]);
    std::string text;
    char buffer[4096];
    for (ssize_t got; (got = read(out[0], buffer, sizeof buffer)) > 0;) text.append(buffer, got);
    close(out[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      std::fprintf(stderr, "a start failed\n");
      return 1;
    }
    if (n == 0) continue;
    size_t at = 0;
    for (size_t end; (end = text.find('\n', at)) != std::string::npos; at = end + 1) {
      std::string line = text.substr(at, end - at);
      size_t tab = line.find('\t');
      std::string phase = line.substr(0, tab);
      if (!times.count(phase)) order.push_back(phase);
      times[phase].push_back(std::stod(line.substr(tab + 1)));
    }
  }
  std::printf("phases of a start, median of %d starts (min to max):\n", starts);
  for (const std::string& phase : order) {
    std::vector<double>& values = times[phase];
    std::sort(values.begin(), values.end());
    std::printf("  %-56s %6.1f ms  (%.1f to %.1f)\n", phase.c_str(), values[values.size() / 2],
                values.front(), values.back());
  }
  std::filesystem::remove_all(folder);
  return 0;
}
