// The one door into the handlers: what it reports of an error a handler let through.
#include "forms/dispatch.h"

#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Each case's handler throws a different kind of value, and dispatch must turn it into exactly one
// report, then return normally so the loop reaches the next case.
TEST(Dispatch, ReportsAnErrorInWordsAPersonUnderstandsAndGoesOn) {
  struct Case {
    const char* name;
    std::function<void()> handler;
    std::string report;
  } cases[] = {
      {"out of memory", [] { throw std::bad_alloc(); }, "Not enough memory to finish this action."},
      {"the error's own text", [] { throw std::out_of_range("List index out of bounds (3)"); },
       "List index out of bounds (3)"},
      {"something not an error", [] { throw 42; }, "Unknown error"},
  };
  std::vector<std::string> reports;
  // The recording report replaces the current one, and the old one is kept in before so the
  // program's own report can be put back for later tests.
  forms::ErrorReport before =
      forms::setErrorReport([&](const std::string& message) { reports.push_back(message); });
  for (const Case& c : cases) {
    // The list is cleared for each case, so a message left by an earlier case cannot satisfy this
    // case's one-element expectation.
    reports.clear();
    forms::dispatch(c.handler);
    EXPECT_EQ(reports, std::vector<std::string>{c.report}) << c.name;
  }
  // This still runs when a check fails, because EXPECT_EQ records the failure without leaving the
  // test.
  forms::setErrorReport(before);
}

}  // namespace
