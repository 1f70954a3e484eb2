// The file dialogs' type box and what it offers, on Qt's own dialog as the
// program sets it up, over a folder of real files.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QFileSystemModel>
#include <QTemporaryDir>
#include <QTreeView>
#include <cstdlib>

#include "forms/qt/dialog_filter.h"

namespace {

// The names the dialog lists in its folder, once it has read it.
QStringList listedNames(QFileDialog& dialog, const QString& folder) {
  auto* model = dialog.findChild<QFileSystemModel*>();
  auto* view = dialog.findChild<QTreeView*>("treeView");
  if (!model || !view) return {"(no view)"};
  bool loaded = false;
  QObject::connect(model, &QFileSystemModel::directoryLoaded,
                   [&](const QString& path) { loaded = loaded || path == folder; });
  dialog.setDirectory(folder);
  QElapsedTimer waited;
  waited.start();
  while (!loaded && waited.elapsed() < 5000) QApplication::processEvents(QEventLoop::AllEvents, 20);
  QApplication::processEvents();  // the filter's proxy follows the model
  QStringList names;
  const QModelIndex root = view->rootIndex();
  for (int row = 0; row < view->model()->rowCount(root); ++row) {
    names << view->model()->index(row, 0, root).data().toString();
  }
  names.sort();
  return names;
}

TEST(FileDialog, TheTypeBoxShowsTheDescriptionAndEitherCaseIsOffered) {
  QTemporaryDir folder;
  for (const char* name : {"song.mp3", "SONG.MP3", "Tune.Wav", "notes.txt", "list.lst"}) {
    QFile file(folder.filePath(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  }
  struct {
    const char* filter;
    const char* shown;
    QStringList offered;
  } cases[] = {
      {"Поддерживаемые типы медиафайлов|*.mp3;*.mp2;*.wav;*.avi;*.cda",
       "Поддерживаемые типы медиафайлов",
       {"SONG.MP3", "Tune.Wav", "song.mp3"}},
      {"Playlist|*.lst", "Playlist", {"list.lst"}},
      {"Файл программы|*.lst", "Файл программы", {"list.lst"}},
  };
  for (const auto& c : cases) {
    QFileDialog dialog;
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setViewMode(QFileDialog::Detail);
    forms::qt::setDialogFilter(dialog, c.filter);
    auto* types = dialog.findChild<QComboBox*>("fileTypeCombo");
    ASSERT_NE(types, nullptr);
    EXPECT_EQ(types->currentText().toStdString(), c.shown);
    EXPECT_EQ(listedNames(dialog, folder.path()), c.offered) << c.filter;
  }
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // The build lists the tests (gtest_discover_tests, within a few seconds):
  // that needs no Qt, whose start on a loaded machine can take longer.
  if (GTEST_FLAG_GET(list_tests)) return RUN_ALL_TESTS();
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  return RUN_ALL_TESTS();
}
