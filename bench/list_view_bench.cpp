// The list box on screen with a million lines: showing them after a reset,
// and scrolling through them, painted for real on Qt's offscreen platform.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QListView>
#include <QScrollBar>
#include <string>

#include "forms/form.h"
#include "forms/list_box.h"
#include "forms/qt/form_window.h"
#include "forms/qt/image_store.h"

namespace {

constexpr int kLines = 1'000'000;

struct Window {
  forms::Form form{"bench", {0, 0, 340, 567}};
  forms::ListBox list{form, "list", {24, 168, 289, 361}};
  forms::qt::ImageStore images;
  forms::qt::FormWindow window{form, images};
  QListView* view = nullptr;  // made when the shown window holds the list

  Window() {
    list.setLineSource([](int i) {
      return std::to_string(i + 1) + ". song number " + std::to_string(i) + ".mp3";
    });
    window.show();
    view = window.findChild<QListView*>();
  }
  void paint() {
    QCoreApplication::processEvents();
    view->viewport()->grab();
  }
};

void BM_ResetAndShowAMillionLines(benchmark::State& state) {
  Window w;
  for (auto _ : state) {
    w.list.resetLines(kLines);
    w.list.setItemIndex(kLines / 2);
    w.paint();
  }
}
BENCHMARK(BM_ResetAndShowAMillionLines)->Unit(benchmark::kMillisecond);

void BM_ScrollOnePageThroughAMillionLines(benchmark::State& state) {
  Window w;
  w.list.resetLines(kLines);
  QCoreApplication::processEvents();  // the view lays its rows out lazily
  w.paint();
  QScrollBar* bar = w.view->verticalScrollBar();
  if (bar->maximum() <= 0) return state.SkipWithError("the view did not lay out its rows");
  int value = 0;
  for (auto _ : state) {
    value = (value + bar->pageStep()) % bar->maximum();
    bar->setValue(value);
    w.paint();
  }
}
BENCHMARK(BM_ScrollOnePageThroughAMillionLines)->Unit(benchmark::kMicrosecond);

}  // namespace
