// The field menu's save page driven by keys: the slot chosen on the grid is
// written, the grid shows it, a failed write is reported once per press and
// leaves the old save, and the grid follows the folder frame by frame.
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/FileIo.h"
#include "platform/Text16.h"
#include "tests/menus/QueuedQuads.h"
#include "tests/menus/SavePageFixture.h"
#include "world/CLoadFile.h"

namespace {

using namespace menutest;

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

class SavePage : public MenuPages {
 protected:
  // Whether the face of the saved party's first member shows in slot s.
  bool FaceShown(int s) { return HasQuadAt(*g_game->dx_gr, 496 + 440 * (s % 2), 4 + 90 * (s / 2), 32, 80); }
  // Whether the first character of slot s's play time is drawn.
  bool TimeShown(int s) { return HasQuadAt(*g_game->dx_gr, 314 + 440 * (s % 2), 60 + 90 * (s / 2), 16, 32); }
  int ErrorBoxes(const testsupport::MessageCapture& boxes) {
    int n = 0;
    for (const auto& b : boxes.boxes())
      if (b.text == u"書き込みに失敗しました。" && b.caption == u"Error") ++n;
    return n;
  }
};

TEST_F(SavePage, TheChosenSlotIsWrittenAndShownOnTheNextFrame) {
  struct Case {
    int ups, rights, slot;
  };
  const Case cases[] = {{0, 0, 0}, {0, 1, 1}, {1, 1, 15}, {6, 0, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.slot);
    world().State.Money = 100 + c.slot;
    OpenPage(8);
    ASSERT_EQ(ms().PageWindowState, kWindowActive);
    for (int i = 0; i < c.ups; ++i) Press(0, Up);
    for (int i = 0; i < c.rights; ++i) Press(0, Right);
    ASSERT_EQ(2 * ms().RowCursor + ms().ColumnCursor, c.slot);
    std::filesystem::remove(SlotFile(c.slot));
    Frame();
    EXPECT_FALSE(FaceShown(c.slot));
    Frame(Z);
    Frame(Z);
    EXPECT_EQ(std::filesystem::file_size(SlotFile(c.slot)), 65536u);
    EXPECT_EQ(world().SaveSlots[c.slot].Money, 100 + c.slot);
    EXPECT_TRUE(FaceShown(c.slot));
    EXPECT_EQ(ms().PageWindowState, kWindowActive);  // the page stays open
    Press(X);
    Press(X);
    ASSERT_EQ(ms().MainMenuState, 0);
  }
}

TEST_F(SavePage, AnExistingSaveIsReplacedWithoutAQuestion) {
  dir_.write("save0001.dat", std::string(65536, '\x7f'));
  world().State.Money = 4321;
  OpenPage(8);
  Press(Z);
  CLoadFile files;
  world().SaveSlots[0].Money = 0;
  ASSERT_TRUE(files.ReadSave((dir_.game_path() + u"save0001.dat").c_str(), 0));
  EXPECT_EQ(world().SaveSlots[0].Money, 4321);
}

// The write fails in two ways: a folder stands where the file would go, or
// the disk takes only part of the file. Either way one press gives one
// report, however long Z is held, and the old save stays whole.
TEST_F(SavePage, AFailedWriteIsReportedOncePerPressAndKeepsTheOldSave) {
  for (int way : {0, 1}) {
    SCOPED_TRACE(way);
    const int slot = 2;
    world().State.Money = 700;
    OpenPage(8);
    Press(0, Down);
    ASSERT_EQ(2 * ms().RowCursor + ms().ColumnCursor, slot);
    std::string before;
    if (way == 0) {
      std::filesystem::remove(SlotFile(slot));
      std::filesystem::create_directory(SlotFile(slot));
    } else {
      Press(Z);  // a good save first
      before = ReadAll(SlotFile(slot));
      ASSERT_EQ(before.size(), 65536u);
      platform::SetWriteLimitForTests(1000);
    }
    world().State.Money = 9;
    testsupport::MessageCapture boxes;
    Frames(30, Z);
    EXPECT_EQ(ErrorBoxes(boxes), 1);
    Frames(2);
    Frames(2, Z);  // a new press tries again
    EXPECT_EQ(ErrorBoxes(boxes), 2);
    platform::SetWriteLimitForTests(0);
    if (way == 0) {
      EXPECT_TRUE(std::filesystem::is_directory(SlotFile(slot)));
      std::filesystem::remove(SlotFile(slot));
    } else {
      EXPECT_EQ(ReadAll(SlotFile(slot)), before);
      EXPECT_EQ(world().SaveSlots[slot].Money, 700);  // the image still shows the file
      Frame();
      EXPECT_TRUE(FaceShown(slot));
    }
    EXPECT_EQ(ms().PageWindowState, kWindowActive);
    Press(X);
    Press(X);
  }
}

// A program folder so long that a slot's name no longer fits after it: the
// name cut short would be one file for several slots, each save overwriting
// another's. Such a slot is refused as a failed write and shows empty.
TEST_F(SavePage, AFolderWithNoRoomForTheNameWritesNoSlotOverAnother) {
  std::string deep = dir_.path();
  // 513 units with the separator leave room for "save00" of the names only.
  while (deep.size() < 513) {
    const std::size_t part = std::min<std::size_t>(200, 513 - deep.size() - 1);
    deep += std::string(part, 'd') + "/";
  }
  ASSERT_EQ(deep.size(), 513u);
  std::filesystem::create_directories(deep);
  text16::Copy(g_game->system->ExeDir, text16::FromNativePath(deep).c_str());
  world().State.Money = 300;
  OpenPage(8);
  testsupport::MessageCapture boxes;
  Press(Z);  // slot 0
  Press(0, Right);
  Press(Z);  // slot 1
  EXPECT_EQ(ErrorBoxes(boxes), 2);
  EXPECT_TRUE(std::filesystem::is_empty(deep)) << "no file of a cut name";
  Frame();
  EXPECT_FALSE(FaceShown(0));
  EXPECT_FALSE(FaceShown(1));
}

// The grid reads the folder on every frame it is shown, as the title's load
// grid does: a save deleted meanwhile loses its faces and time at once, one
// put there shows on the next frame.
TEST_F(SavePage, TheGridFollowsTheFolderFrameByFrame) {
  CLoadFile files;
  world().State.Money = 55;
  ASSERT_TRUE(files.WriteSave((dir_.game_path() + u"save0004.dat").c_str(), 3));
  world().SaveSlots[3] = SaveSlotImage();
  OpenPage(8);
  Frame();
  EXPECT_TRUE(FaceShown(3));
  EXPECT_TRUE(TimeShown(3));
  EXPECT_EQ(world().SaveSlots[3].Money, 55);
  std::filesystem::remove(SlotFile(3));
  Frame();
  EXPECT_FALSE(FaceShown(3));
  EXPECT_FALSE(TimeShown(3));
  EXPECT_EQ(world().SaveSlots[3].Money, 55);  // the image keeps what it held
  ASSERT_TRUE(files.WriteSave((dir_.game_path() + u"save0006.dat").c_str(), 5));
  world().SaveSlots[5] = SaveSlotImage();
  Frame();
  EXPECT_TRUE(FaceShown(5));
  EXPECT_TRUE(TimeShown(5));
}

// A save that exists but cannot be read (its reads fail) is reported once,
// not on every frame the grid is shown, and leaves its slot and the later
// ones without faces; once it is gone the grid is whole again.
TEST_F(SavePage, AnUnreadableSaveIsReportedOnceWhileTheGridShows) {
  CLoadFile files;
  ASSERT_TRUE(files.WriteSave((dir_.game_path() + u"save0005.dat").c_str(), 4));
  std::filesystem::create_symlink("/proc/self/mem", SlotFile(1));
  testsupport::MessageCapture boxes;
  OpenPage(8);
  Frames(20);
  EXPECT_EQ(boxes.boxes().size(), 1u);
  EXPECT_FALSE(FaceShown(4));
  std::filesystem::remove(SlotFile(1));
  Frame();
  EXPECT_TRUE(FaceShown(4));
  EXPECT_EQ(boxes.boxes().size(), 1u);
}

}  // namespace
