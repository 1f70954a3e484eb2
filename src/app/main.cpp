// The program's entry: it defines the two windows (the instruction window's
// definition comes first, since the main window's about menu shows it; its
// on-screen window is made only when it is first shown), runs the main
// window's creation (which restores the autosaved playlist, or lets a long
// one's read go on and takes it as soon as it ends), shows the main
// window collapsed at its place and runs the event loop until the main window
// closes, which writes the playlist back.
//
// The window shows first: GStreamer (its libraries, its registry, the
// playbin) and the sound server's volume (libpulse, the connection) are
// loaded and made only once the window has its first picture, each as a
// module on a thread of its own; a command that needs the media device waits
// for it then (media::DeferredMediaDevice), the volume knob shows the volume
// once there is one (volume::DeferredWaveOut). The font configuration is read
// beside Qt's own start.
#include <malloc.h>
#include <unistd.h>

#include <QApplication>
#include <QTimer>
#include <cstdio>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "app/about.h"
#include "app/adapter_module.h"
#include "app/app_icon.h"
#include "app/window_system.h"
#include "forms/app_title.h"
#include "forms/dispatch.h"
#include "forms/qt/drop_target.h"
#include "forms/qt/first_paint.h"
#include "forms/qt/font_setup.h"
#include "forms/qt/qt_platform.h"
#include "forms/qt/timer_binding.h"
#include "forms/qt/ui_thread.h"
#include "head/autosave_read.h"
#include "head/desktop_files.h"
#include "head/head_form.h"
#include "head/window_title.h"
#include "instr/instruction.h"
#include "media/deferred_media_device.h"
#include "media/gst/module.h"
#include "media/qt/picture_window.h"
#include "mpris/qt/hand_over.h"
#include "mpris/qt/mpris_service.h"
#include "volume/deferred_wave_out.h"
#include "volume/pulse/module.h"

namespace {

// The running executable's own path, whatever the working folder is.
std::string executablePath(const char* argv0) {
  char buffer[4096];
  ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer);
  return n > 0 && n < static_cast<ssize_t>(sizeof buffer) ? std::string(buffer, n) : argv0;
}

// The window system the player works on wherever it starts (see
// app::windowSystemFor); the user's QT_QPA_PLATFORM stands.
void chooseWindowSystem() {
  const std::string platform = app::windowSystemFor(app::currentSession());
  if (!platform.empty()) qputenv("QT_QPA_PLATFORM", platform.c_str());
}

// Qt's accessibility bridge asks for the session bus on the window's thread
// when a widget first shows. Where there is none, libdbus would autolaunch
// one through dbus-launch and X11, which can leave that thread waiting for
// good (a press at the window's first appearance then never ran). The player
// starts no bus of its own: with none, the address names the user's bus
// socket that is not there, and every connection fails at once.
void neverAutolaunchABus() {
  if (!mpris::qt::sessionBusAddress().isEmpty()) return;
  const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
  const QString folder = runtime.isEmpty() ? QStringLiteral("/run/user/%1").arg(getuid()) : runtime;
  qputenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + folder + "/bus").toLocal8Bit());
}

// The window wakes for its timer whenever a knob has a pixel to move while a
// file plays, so what a wake-up costs shows in the player's share of the
// processor.
// Nothing here needs a GLib main loop (GStreamer and PulseAudio run threads
// of their own), and Qt's plain Unix event loop wakes more cheaply than the
// GLib one. Without X shared memory a repaint of the moving knob is
// written to the X connection; with it, Qt waits for the server to let go of
// the shared image first, a round trip for every repaint.
void preferCheapWakeups() {
  for (const char* name : {"QT_NO_GLIB", "QT_XCB_NO_MITSHM"}) {
    if (!qEnvironmentVariableIsSet(name)) qputenv(name, "1");
  }
}

// Qt is handed the program's name alone, so its own options
// (-qwindowgeometry, -qwindowtitle, -platform, ...) cannot move, rename or
// restyle the window, nor take a file name for one. Its environment
// variables still work.
struct QtArguments {
  QtArguments(int count, char** given) : name(count > 0 && given[0] ? given[0] : "orvane") {}
  std::string name;
  int argc = 1;  // Qt keeps a reference: it lives as long as the application
  char* argv[2] = {name.data(), nullptr};
};

std::unique_ptr<media::MediaDevice> loadMediaDevice(const std::string& executable,
                                                    app::MissingModules& missing,
                                                    media::PictureOutput& pictures) {
  try {
    auto make = reinterpret_cast<media::GstModuleEntry>(
        app::moduleEntry(executable, media::kGstModuleFile, media::kGstModuleEntry));
    return std::unique_ptr<media::MediaDevice>(make(forms::qt::postToUiThread, pictures));
  } catch (const std::runtime_error& error) {
    if (auto* notFound = dynamic_cast<const app::ModuleNotFound*>(&error)) {
      missing.note(*notFound, "play files");
    }
    // The box says only that the file did not open; the terminal says why.
    std::fprintf(stderr, "orvane: %s\n", error.what());
    throw media::EMCIDeviceError(error.what());
  }
}

std::unique_ptr<volume::WaveOut> loadWaveOut(const std::string& executable,
                                             app::MissingModules& missing) {
  try {
    auto make = reinterpret_cast<volume::PulseModuleEntry>(
        app::moduleEntry(executable, volume::kPulseModuleFile, volume::kPulseModuleEntry));
    return std::unique_ptr<volume::WaveOut>(make("Orvane", forms::qt::postToUiThread));
  } catch (const app::ModuleNotFound& notFound) {
    missing.note(notFound, "set the volume");
    throw;
  }
}

// The files and folders given to open (paths or file:// URIs); the
// options are no files.
std::vector<std::string> givenFiles(int argc, char** argv) {
  std::vector<std::string> files;
  for (int i = 1; i < argc; ++i) {
    if (std::string_view(argv[i]) != "--new-instance") files.emplace_back(argv[i]);
  }
  return files;
}

// The C library raises its threshold for taking a block straight from the
// system each time such a block is freed (up to 32 MB), and with it the
// threshold for giving back the free end of a thread's heap: after a huge
// bus call the bus thread's heap then keeps some 30 MB free but resident for
// good, which no malloc_trim returns. A fixed threshold keeps large blocks
// the system's own, given back as they are freed.
void giveLargeBlocksBack() {
  constexpr int kLargeBlock = 1 << 20;
  mallopt(M_MMAP_THRESHOLD, kLargeBlock);
}

}  // namespace

int main(int argc, char** argv) {
  giveLargeBlocksBack();
  // The environment is set before any thread starts: a setenv beside another
  // thread's getenv is a race.
  chooseWindowSystem();
  preferCheapWakeups();
  neverAutolaunchABus();
  // The player's name on the session bus is claimed before anything that can
  // wait: a start that does not get it hands its files to the one that did.
  mpris::qt::BusStart busStart = mpris::qt::startOnBus(argc, argv);
  if (busStart.exitStatus) return *busStart.exitStatus;
  // The font configuration and cur.lst are read beside Qt's own start.
  auto fontSetUp = forms::qt::startFontSetUp();
  QtArguments qtArguments(argc, argv);
  const std::string executable = executablePath(qtArguments.argv[0]);
  autosave::BegunStart autosaveStart = autosave::beginStart(executable);
  // Both adapters are made only after the first paint (below).
  app::MissingModules missingModules;
  volume::DeferredWaveOut waveOut(
      [&executable, &missingModules] { return loadWaveOut(executable, missingModules); },
      volume::pulseDefaultOutput(), forms::qt::postToUiThread);
  QApplication app(qtArguments.argc, qtArguments.argv);
  QApplication::setQuitOnLastWindowClosed(false);
  // A Wayland compositor finds the menu entry, and its icon, by this name.
  QGuiApplication::setDesktopFileName(QStringLiteral(ORVANE_APP_ID));
  // Video entries show their pictures there; it outlives the device.
  media::qt::PictureWindow pictures([](const std::string& file) { return windowTitleFor(file); });
  // Let go before the application, whose event queue its completion report
  // is posted to.
  media::DeferredMediaDevice mplayer([&executable, &missingModules, &pictures] {
    return loadMediaDevice(executable, missingModules, pictures);
  });

  forms::qt::QtPlatform platform(forms::applicationTitle(executable));
  forms::setErrorReport([&platform](const std::string& message) { platform.reportError(message); });
  // A copy without its modules says so in words at the first press that needs one.
  auto tellMissingModules = [&platform, &missingModules] {
    if (std::string text = missingModules.textOnce(); !text.empty()) platform.errorBox(text);
  };
  mplayer.OnUnavailable = tellMissingModules;
  waveOut.OnUnavailable = tellMissingModules;

  Tinstruction instruction(platform);
  THeadForm head(platform, mplayer, waveOut, instruction, std::move(autosaveStart));
  head.readPlaylistsWith(forms::qt::postToUiThread);
  head.aboutText = [&executable] { return aboutText(executable); };
  platform.setMainForm(head);
  forms::qt::FormWindow& window = platform.windowFor(head);
  // On the bus before the first box: a second start meanwhile hands its files
  // over, and they are taken once the box is closed.
  mpris::qt::MprisService mediaControls(head.player(), std::move(busStart.bus));
  forms::qt::TimerBinding postimer(head.postimer);
  forms::qt::onTerminationSignals([&platform] { platform.requestClose(); });
  platform.beforeFirstModal = app::setWindowIconOnce;  // a box at start shows the icon too
  forms::qt::DropTarget drops(window, [&head](const std::string& uriList, int line) {
    forms::dispatch([&] { head.openDesktopFiles(uriListItems(uriList), false, line); });
  });

  forms::dispatch([&head] { head.FormCreate(); });
  window.syncGeometry();
  window.show();
  // What the first picture does not need: the icon (its decoding loads Qt's
  // image plugins), the sound server and GStreamer; then the files given,
  // whose first one plays once the device is there.
  // A start given files of which none could be added ends with status 1 (the
  // terminal has said why), so a script or launcher can tell.
  bool noneAdded = false;
  auto noteWhatWasAdded = [&noneAdded](bool added, auto) { noneAdded = !added; };
  forms::qt::afterFirstPaint(
      window, [&mplayer, &waveOut, &head, noteWhatWasAdded, files = givenFiles(argc, argv)] {
        waveOut.start();
        mplayer.start();
        // The icon's sizes go to the X server as one large property: after the
        // picture has gone out, not in the same burst.
        QTimer::singleShot(0, app::setWindowIconOnce);
        if (!files.empty())
          forms::dispatch([&] { head.openDesktopFiles(files, true, -1, noteWhatWasAdded); });
        head.playerStarted();  // from now on, other starts' files are taken
      });
  int result = QApplication::exec();
  platform.destroyWindows();
  return result == 0 && noneAdded ? 1 : result;
}
