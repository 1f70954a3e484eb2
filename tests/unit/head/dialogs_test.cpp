// The Add, Load Playlist and Save Playlist commands through their dialogs.
#include "head_fixture.h"

namespace {

// Each test starts with a one-entry playlist, /old.mp3.
class Dialogs : public HeadTest {
 public:
  void SetUp() override {
    HeadTest::SetUp();
    writeFile(folder + "/cur.lst", "/old.mp3\n");
    create();
  }
  // Returns the lines as shown, numbered as "1. old.mp3".
  std::vector<std::string> lines() {
    std::vector<std::string> shown;
    for (int i = 0; i < head->list.count(); ++i) shown.push_back(head->list.line(i));
    return shown;
  }
};

TEST_F(Dialogs, AddOffersMediaFilesAndAppendsEveryChosenPathInOrder) {
  platform.openAnswers.push_back(
      std::vector<std::string>{"/m/b.wav", "/m/a.mp3", "/m/missing.mp3"});
  head->additemsExecute();
  const forms::OpenDialog& shown = platform.openShown.back();
  EXPECT_EQ(shown.title, "Добавить файлы в плейлист");
  EXPECT_EQ(shown.filter, "Поддерживаемые типы медиафайлов|*.mp3;*.mp2;*.wav;*.avi;*.cda");
  EXPECT_TRUE(shown.multiSelect);
  EXPECT_EQ(shown.fileName, "");
  EXPECT_EQ(lines(),
            (std::vector<std::string>{"1. old.mp3", "2. b.wav", "3. a.mp3", "4. missing.mp3"}));
}

// The Load dialog opens on the first file chosen in the earlier Add, and the loaded CRLF playlist
// replaces the list.
TEST_F(Dialogs, LoadSeesAddsFirstChoiceAndReplacesThePlaylist) {
  platform.openAnswers.push_back(std::vector<std::string>{"/m/first.mp3", "/m/second.mp3"});
  head->additemsExecute();
  writeFile(folder + "/other.lst", "/x.wav\r\n/y.wav\r\n");
  platform.openAnswers.push_back(std::vector<std::string>{folder + "/other.lst"});
  head->loadlistExecute();
  const forms::OpenDialog& shown = platform.openShown.back();
  EXPECT_EQ(shown.title, "Открытие файла плейлиста");
  EXPECT_EQ(shown.filter, "Playlist|*.lst;*.m3u;*.m3u8;*.pls;*.xspf");
  EXPECT_FALSE(shown.multiSelect);
  EXPECT_EQ(shown.fileName, "/m/first.mp3");
  EXPECT_EQ(lines(), (std::vector<std::string>{"1. x.wav", "2. y.wav"}));
  EXPECT_EQ(platform.openShown.size(), 2u);
}

TEST_F(Dialogs, CancellingChangesNothingAndALoadThatFailsLeavesTheListEmpty) {
  // With no answers queued, each dialog is treated as cancelled.
  head->additemsExecute();
  head->loadlistExecute();
  head->savelistExecute();
  EXPECT_EQ(lines(), std::vector<std::string>{"1. old.mp3"});
  EXPECT_TRUE(platform.boxes.empty());
  platform.openAnswers.push_back(std::vector<std::string>{folder + "/no-such.lst"});
  // A file that cannot be read empties the list and reports a single error.
  head->loadlistExecute();
  EXPECT_TRUE(lines().empty());
  EXPECT_EQ(platform.errors(), std::vector<std::string>{"Error reading playlist"});
}

TEST_F(Dialogs, SaveWritesTheChosenFileAndRemembersItsName) {
  platform.saveAnswers.push_back(folder + "/mine.lst");
  head->savelistExecute();
  const forms::SaveDialog& shown = platform.saveShown.back();
  EXPECT_EQ(shown.title, "Сохранение файла программы");
  EXPECT_EQ(shown.filter, "Файл программы|*.lst");
  EXPECT_EQ(shown.defaultExt, "lst");
  // The playlist is saved with CRLF line ends.
  EXPECT_EQ(readFile(folder + "/mine.lst"), "/old.mp3\r\n");
  head->savelistExecute();
  // The next Save dialog opens on the remembered name.
  EXPECT_EQ(platform.saveShown.back().fileName, folder + "/mine.lst");
}

}  // namespace
