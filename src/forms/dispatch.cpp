/*
 * Runs each handler in a try block and turns whatever escapes into a message for the installed
 * report, or a stderr line when none is installed.
 */
#include "forms/dispatch.h"

#include <cstdio>
#include <exception>
#include <new>
#include <utility>

namespace forms {
namespace {

ErrorReport& installedReport() {
  static ErrorReport report;
  return report;
}

}  // namespace

ErrorReport setErrorReport(ErrorReport report) {
  return std::exchange(installedReport(), std::move(report));
}

void reportError(const std::string& message) {
  if (const ErrorReport& report = installedReport()) {
    report(message);
  } else {
    std::fprintf(stderr, "%s\n", message.c_str());
  }
}

void dispatch(const std::function<void()>& handler) noexcept {
  if (!handler) return;
  try {
    handler();
  } catch (const std::bad_alloc&) {
    // The library's own text ("std::bad_alloc") tells a person nothing.
    try {
      // Each report call is guarded as well: an exception from the report is dropped, since one
      // leaving this noexcept function would call std::terminate.
      reportError(kOutOfMemoryMessage);
    } catch (...) {
    }
  } catch (const std::exception& error) {
    try {
      reportError(error.what());
    } catch (...) {
    }
  } catch (...) {
    try {
      reportError("Unknown error");
    } catch (...) {
    }
  }
}

}  // namespace forms
