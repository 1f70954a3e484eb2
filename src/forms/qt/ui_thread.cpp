// Signals arrive on any thread at any moment; the handler only writes a byte
// to a pipe, and a socket notifier in the event loop reads it.
#include "forms/qt/ui_thread.h"

#include <fcntl.h>
#include <unistd.h>
#include <QCoreApplication>
#include <QSocketNotifier>
#include <csignal>

#include "forms/dispatch.h"

namespace forms::qt {
namespace {

int signalPipe[2] = {-1, -1};

void onSignal(int) {
  char byte = 1;
  [[maybe_unused]] ssize_t n = write(signalPipe[1], &byte, 1);
}

}  // namespace

void postToUiThread(std::function<void()> function) {
  QCoreApplication* app = QCoreApplication::instance();
  if (!app) return;
  QMetaObject::invokeMethod(
      app, [function = std::move(function)] { dispatch(function); }, Qt::QueuedConnection);
}

void onTerminationSignals(std::function<void()> callback) {
  if (pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
  auto* notifier =
      new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, QCoreApplication::instance());
  QObject::connect(notifier, &QSocketNotifier::activated, notifier,
                   [callback = std::move(callback)] {
                     char bytes[16];
                     while (read(signalPipe[0], bytes, sizeof bytes) > 0) {
                     }
                     dispatch(callback);
                   });
  struct sigaction action = {};
  action.sa_handler = onSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (int signal : {SIGTERM, SIGINT, SIGHUP}) sigaction(signal, &action, nullptr);
}

}  // namespace forms::qt
