// Loading and saving a 1,000,000-entry playlist (70 MB) through the dialogs,
// as a user does: the main window's Load Playlist and Save Playlist commands
// with their dialogs answered at once, over the real Qt list view on the
// offscreen platform (the panel open, the rows laid out and painted). Beside
// them, the floor a save stands on: writing the same bytes and flushing them.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <QApplication>
#include <QListView>
#include <filesystem>
#include <string>

#include "fakes/fake_media_device.h"
#include "fakes/fake_platform.h"
#include "fakes/fake_wave_out.h"
#include "forms/qt/form_window.h"
#include "forms/qt/image_store.h"
#include "head/head_form.h"
#include "instr/instruction.h"
#include "million_playlist.h"

namespace {

using million_playlist::folder;
using million_playlist::kEntries;

// The main window with its playlist panel open, on screen.
struct Player {
  FakePlatform platform;
  FakeMediaDevice device;
  FakeWaveOut wave;
  Tinstruction instruction{platform};
  THeadForm head{platform, device, wave, instruction, folder().executable()};
  forms::qt::ImageStore images;
  forms::qt::FormWindow window{head, images};
  QListView* view = nullptr;  // made when the shown window holds the list

  Player() {
    head.FormCreate();
    head.setHeight(THeadForm::kExpandedHeight);
    window.syncGeometry();
    window.show();
    QCoreApplication::processEvents();
    view = window.findChild<QListView*>();
  }
  void loadThroughTheDialog() {
    platform.openAnswers.push_back({folder().playlist()});
    head.loadlistExecute();
    QCoreApplication::processEvents();
    view->viewport()->grab();
  }
};

void BM_LoadPlaylistThroughTheDialog(benchmark::State& state) {
  Player player;
  for (auto _ : state) player.loadThroughTheDialog();
  if (player.head.list.count() != kEntries || player.view->model()->rowCount() != kEntries) {
    state.SkipWithError("the playlist did not load whole");
  }
}
BENCHMARK(BM_LoadPlaylistThroughTheDialog)->Unit(benchmark::kMillisecond)->Iterations(8);

void BM_SavePlaylistThroughTheDialog(benchmark::State& state) {
  Player player;
  player.loadThroughTheDialog();
  size_t boxes = player.platform.boxes.size();
  for (auto _ : state) {
    player.platform.saveAnswers.push_back(folder().saved());
    player.head.savelistExecute();
  }
  if (player.platform.boxes.size() != boxes) state.SkipWithError("the save failed");
}
BENCHMARK(BM_SavePlaylistThroughTheDialog)->Unit(benchmark::kMillisecond)->Iterations(8);

// What the disk itself takes: the same bytes written in pieces of a megabyte
// to a new file, flushed, and renamed over the last one.
void BM_WriteAndFlushTheSameBytes(benchmark::State& state) {
  std::string piece(1 << 20, 'x');
  size_t bytes = std::filesystem::file_size(folder().playlist());
  std::string path = folder().saved() + ".floor";
  for (auto _ : state) {
    int fd = open((path + ".new").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    for (size_t done = 0; done < bytes; done += piece.size()) {
      if (write(fd, piece.data(), std::min(piece.size(), bytes - done)) < 0) break;
    }
    fsync(fd);
    close(fd);
    std::filesystem::rename(path + ".new", path);
  }
}
BENCHMARK(BM_WriteAndFlushTheSameBytes)->Unit(benchmark::kMillisecond)->Iterations(8);

}  // namespace
