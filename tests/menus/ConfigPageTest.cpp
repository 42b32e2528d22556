// The field menu's configuration page driven by keys: what each row's left
// and right change, where they stop or wrap, and the Game.ini bytes the
// settings then give.
#include <fstream>
#include <iterator>

#include "tests/menus/QueuedQuads.h"
#include "tests/menus/SavePageFixture.h"
#include "world/CLoadFile.h"

namespace {

using namespace menutest;

class ConfigPage : public MenuPages {
 protected:
  void SetUp() override {
    MenuPages::SetUp();
    for (int k = 0; k < 4; ++k) {
      sys().Input.PadMap[k] = static_cast<std::uint8_t>(k);
      sys().ConfigValues[6 + k] = k;
    }
    OpenPage(6);
  }
  void ToRow(int r) {
    for (int i = 0; i < r; ++i) Press(0, Down);
    ASSERT_EQ(ms().RowCursor, r);
  }
  // The setting in effect that a row drives.
  int Setting(int n) {
    const System& s = sys();
    const int values[] = {s.VSync, s.TimerMode, s.FrameSkip, s.BgmVolume, s.SeVolume, s.Input.PadMap[0],
                          world().State.WindowSkin};
    return values[n];
  }
  void Steps(int n, int direction) {
    for (int i = 0; i < n; ++i) Press(0, direction);
  }
};

// The page as queued: the row cursor bar, the value bars over the settings
// in effect (not the rows' values), the volume blocks filled up to the level,
// and the value labels on their rows.
TEST_F(ConfigPage, ThePageShowsTheSettingsInEffect) {
  System& s = sys();
  s.FullScreen = 0;
  s.VSync = 1;
  s.TimerMode = 2;
  s.FrameSkip = 0;
  s.ConfigValues[1] = 1;  // the rows as the settings were read at start-up
  s.ConfigValues[2] = 2;
  s.BgmVolume = 3000;     // 6 blocks
  s.SeVolume = 10000;     // 20
  s.Input.PadMap[2] = 7;  // its row still says 2: the bar shows the button in effect
  world().State.WindowSkin = 4;
  SystemMessageNames& messages = world().Data.SystemMessageTable;
  messages.Name(68)[0] = u'\u25a0';  // a filled block
  messages.Lengths[68] = 1;
  messages.Name(69)[0] = u'\u25a1';  // an empty one
  messages.Lengths[69] = 1;
  ToRow(2);
  Frame();
  const CDx_Gr& gr = *g_game->dx_gr;
  // A cursor bar's fill is (x + 4, y + 4, w - 8, h - 8).
  auto bar = [&](int x, int y, int w, int h) { return HasQuadAt(gr, x + 4, y + 4, w - 8, h - 8); };
  EXPECT_TRUE(bar(356, 52 * 2 + 54, 188, 20)) << "row cursor";
  EXPECT_TRUE(bar(394, 78, 188, 20)) << "window mode";
  EXPECT_TRUE(bar(394 + 188, 130, 188, 20)) << "vsync on";
  EXPECT_TRUE(bar(394 + 376, 182, 188, 20)) << "timer 2";
  EXPECT_TRUE(bar(394, 234, 188, 20)) << "frame skip off";
  const int pad[4] = {0, 1, 7, 3};
  for (int k = 0; k < 4; ++k) EXPECT_TRUE(bar(576 + 30 * pad[k], 52 * (6 + k) + 78, 30, 20)) << "pad row " << k;
  EXPECT_TRUE(bar(576 + 120, 598, 30, 20)) << "skin 4";
  CMenuIcDX::GlyphCell filled{}, empty{};
  CMenuIcDX menu;
  menu.GetGlyphCell(u'\u25a0', &filled);
  menu.GetGlyphCell(u'\u25a1', &empty);
  for (int i = 0; i < 20; ++i) {
    for (int row = 0; row < 2; ++row) {
      const bool full = row == 0 ? i < 6 : true;
      const CMenuIcDX::GlyphCell& want = full ? filled : empty;
      bool found = false;
      for (const QueuedQuad& q : QueuedQuads(gr)) {
        if (q.x == 398 + 20 * i && q.y == 284 + 52 * row && q.w == 25 && q.sx == want.SourceX && q.sy == want.SourceY)
          found = true;
      }
      EXPECT_TRUE(found) << "block " << i << " of row " << row;
    }
  }
  // The labels' runs start on their rows: "Window" at 398 and "FullScreen"
  // at 586 on row 0, the digits of the pad rows at 586.
  EXPECT_TRUE(HasQuadAt(gr, 398, 76, 16, 32));
  EXPECT_TRUE(HasQuadAt(gr, 586, 76, 16, 32));
  for (int row = 6; row <= 10; ++row) EXPECT_TRUE(HasQuadAt(gr, 586, 52 * row + 76, 16, 32)) << row;
}

TEST_F(ConfigPage, EachRowChangesItsSettingAndStopsOrWraps) {
  struct Case {
    const char* what;
    int row, lefts, rights;
    int value;
    int setting;  // Setting(n)
    int expect;
  };
  const Case cases[] = {
      {"vsync on", 1, 0, 1, 1, 0, 1},
      {"vsync wraps off", 1, 0, 2, 0, 0, 0},
      {"timer mode", 2, 0, 2, 2, 1, 2},
      {"timer mode wraps", 2, 1, 0, 3, 1, 3},
      {"frame skip", 3, 0, 1, 1, 2, 1},
      {"music stops at 0", 4, 2, 0, 0, 3, 0},
      {"music up", 4, 0, 3, 3, 3, 1500},
      {"music stops at 20", 4, 0, 23, 20, 3, 10000},
      {"effects", 5, 1, 4, 4, 4, 2000},
      {"confirm button 9", 6, 1, 0, 9, 5, 9},
      {"skin wraps to 9", 10, 1, 0, 9, 6, 9},
      {"skin 3", 10, 0, 3, 3, 6, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    ToRow(c.row);
    Steps(c.lefts, Left);
    Steps(c.rights, Right);
    EXPECT_EQ(sys().ConfigValues[c.row], c.value);
    EXPECT_EQ(Setting(c.setting), c.expect);
  }
}

TEST_F(ConfigPage, NoWaitTurnsVsyncOnAndItStaysOn) {
  ToRow(2);
  Steps(1, Left);  // 0 wraps to No Wait
  EXPECT_EQ(sys().TimerMode, 3);
  Frames(30);
  EXPECT_EQ(sys().VSync, 1);
  EXPECT_EQ(sys().ConfigValues[1], 1);
}

// The shell's switch answers each request by writing the new mode (0 or
// -1) back into the row, so every step of the key, its repeats included,
// switches the mode once: a held key repeats at frames 1, 49, 52, 55, 58.
TEST_F(ConfigPage, EveryStepOfTheKeySwitchesTheScreenMode) {
  int switches = 0;
  auto frame = [&](int directions) {
    Frame(0, directions);
    if (sys().FullScreenToggleRequest) {
      ++switches;
      sys().FullScreen = ~sys().FullScreen;
      sys().ConfigValues[0] = sys().FullScreen;
      sys().FullScreenToggleRequest = 0;
    }
  };
  frame(Right);
  for (int i = 0; i < 5; ++i) frame(0);
  EXPECT_EQ(switches, 1);
  EXPECT_EQ(sys().FullScreen, -1);
  for (int i = 0; i < 5; ++i) frame(Left);
  for (int i = 0; i < 5; ++i) frame(0);
  EXPECT_EQ(switches, 2);
  EXPECT_EQ(sys().FullScreen, 0);
  for (int i = 0; i < 60; ++i) frame(Right);
  for (int i = 0; i < 5; ++i) frame(0);
  EXPECT_EQ(switches, 7);
  EXPECT_EQ(sys().FullScreen, -1);  // an odd number of steps
}

// A pad button is given to the function chosen, even when another function
// has it too; the other keeps it. Choices 4-9 select no button.
TEST_F(ConfigPage, APadButtonIsAssignedAsChosen) {
  ToRow(7);         // cancel, button 1
  Steps(1, Right);  // to 2, which the menu button has
  EXPECT_EQ(sys().Input.PadMap[1], 2);
  EXPECT_EQ(sys().Input.PadMap[2], 2);
  EXPECT_EQ(sys().ConfigValues[7], 2);
  EXPECT_EQ(sys().ConfigValues[8], 2);
  Steps(3, Right);  // 5: no face button
  EXPECT_EQ(sys().Input.PadMap[1], 5);
  EXPECT_EQ(sys().Input.PadMap[2], 2);
  Press(X);  // X cannot close the page on a pad row
  EXPECT_EQ(ms().PageWindowState, kWindowActive);
}

TEST_F(ConfigPage, SettingsGiveTheirGameIniBytesAndDamagedVolumesAreClamped) {
  ToRow(1);
  Steps(1, Right);  // vsync on
  Press(0, Down);
  Steps(2, Right);  // timer 2
  Press(0, Down);
  Steps(1, Right);  // frame skip on
  Press(0, Down);
  Steps(7, Right);  // music 7
  Press(0, Down);
  Steps(12, Right);  // effects 12
  Press(0, Down);
  Steps(3, Right);  // confirm to Y (3); the others keep theirs
  CLoadFile files;
  const std::u16string path = dir_.game_path() + u"Game.ini";
  ASSERT_TRUE(files.WriteGameIni(path.c_str()));
  std::ifstream in(dir_.file("Game.ini"), std::ios::binary);
  const std::string b{std::istreambuf_iterator<char>(in), {}};
  ASSERT_GE(b.size(), 36u);
  EXPECT_EQ(b[3], 1);
  EXPECT_EQ(b[18], 2);
  EXPECT_EQ(b[20], 1);
  EXPECT_EQ(b.substr(24, 4), std::string("\x03\x01\x02\x03", 4));
  EXPECT_EQ(b[34], 7);
  EXPECT_EQ(b[35], 12);

  std::string damaged = b;
  damaged[34] = static_cast<char>(200);
  damaged[35] = static_cast<char>(21);
  dir_.write("Game.ini", damaged);
  ASSERT_TRUE(files.ReadGameIni(path.c_str()));
  EXPECT_EQ(sys().BgmVolume, 20);
  EXPECT_EQ(sys().SeVolume, 20);
}

}  // namespace
