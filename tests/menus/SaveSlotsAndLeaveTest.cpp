// The save slots' file names and play-time texts, and leaving the field
// once the screen is black.
#include <gtest/gtest.h>

#include <string>

#include "engine/CDx_Gr.h"
#include "engine/Game.h"
#include "engine/System.h"
#include "menus/Menu.h"
#include "platform/Text16.h"
#include "tests/menus/QueuedQuads.h"
#include "tests/support/TestSupport.h"
#include "world/BattleSceneEntity.h"
#include "world/MapSceneEntity.h"

namespace {

// Checks the menu code for save slot names, slot play times and leaving the field, on a real Game
// without a window loop. The fixture builds the global g_game anew for each test that uses it and
// points ExeDir at a temporary folder, so slot files written there are the ones the menu finds.
// Drawing is checked through the quads left queued in dx_gr, leaving the field through the world
// state before and after the call.
class MenuGame : public ::testing::Test {
 protected:
  void SetUp() override {
    g_game = new Game();
    g_game->dx_gr->system = g_game->system;
    text16::Copy(g_game->system->ExeDir, dir_.game_path().c_str());
  }
  void TearDown() override {
    g_game->map_scene->ReleaseLayerBuffer();
    g_game->DeleteObjects();
    delete g_game;
    g_game = nullptr;
  }
  MapSceneEntity& world() { return *g_game->map_scene; }
  System& sys() { return *g_game->system; }
  testsupport::TempDir dir_;
};

TEST(SaveSlotFiles, SlotNumbersNameTheirFiles) {
  const std::pair<int, std::u16string> cases[] = {
      {0, u"save0001.dat"}, {7, u"save0008.dat"}, {9, u"save0010.dat"}, {15, u"save0016.dat"}};
  for (const auto& [slot, name] : cases) {
    // Twelve characters and the closing NUL; the number in the name is the slot plus one, padded
    // to four digits.
    char16_t out[13];
    SaveSlotFileName(slot, out);
    EXPECT_EQ(std::u16string(out), name) << slot;
  }
}

// The characters the times of the slots drew, slot by slot, read back from
// the ASCII sheet cells of their quads.
TEST_F(MenuGame, PlayTimesRightAlignedAndCappedWhenWrapped) {
  struct Case {
    int slot;
    std::uint32_t frames, wraps;
    const char* text;
  };
  // At 60 frames a second, 223380 frames are 3723 seconds, or 1:02:03. A nonzero wrap count gives
  // the capped text whatever the frames say. Slots stand in ascending order because the quads are
  // read back in that order.
  const Case cases[] = {
      {0, 223380, 0, "   1: 2: 3"},
      {3, 0, 0, "   0: 0: 0"},
      {6, 5, 1, "9999:59:59"},
      {15, 36000000, 0, " 166:40: 0"},
  };
  for (const Case& c : cases) {
    char16_t name[13];
    SaveSlotFileName(c.slot, name);
    // An empty file is enough: the times come from SaveSlots in memory, not from the file.
    dir_.write(text16::ToUtf8(name, 12), "");
    world().SaveSlots[c.slot].PlayFrames = c.frames;
    world().SaveSlots[c.slot].PlayWraps = c.wraps;
  }
  CMenuIcDX menu;
  menu.DrawSaveSlotTimes();
  const std::vector<menutest::QueuedQuad> quads = menutest::QueuedQuads(*g_game->dx_gr);
  ASSERT_EQ(quads.size(), 40u);  // only the four slots whose file exists
  for (int i = 0; i < 4; ++i) {
    const Case& c = cases[i];
    std::string text;
    for (int k = 0; k < 10; ++k) {
      // Padding spaces are queued as quads too, so each slot takes exactly ten.
      const menutest::QueuedQuad& q = quads[10 * i + k];
      EXPECT_EQ(q.x, 314 + 440 * (c.slot % 2) + 10 * k);
      EXPECT_EQ(q.y, 60 + 90 * (c.slot / 2));
      // Cells are 16 by 32 with 16 to a row: '1' (49) sits at sx 16, sy 96, giving 1 + 16 * 3.
      text += static_cast<char>(q.sx / 16 + 16 * (q.sy / 32));
    }
    EXPECT_EQ(text, c.text) << c.slot;
  }
}

TEST_F(MenuGame, LeavingWaitsForBlackThenClearsTheWorldForTheTitleOrThePicture) {
  // Everything is set again on each pass, since the pass before cleared it.
  for (int to_picture : {0, 1}) {
    SCOPED_TRACE(to_picture);
    WorldState& st = world().State;
    st.SceneId = kSceneField;
    st.CurrentMap = 901;
    st.CountdownMap = 901;
    st.Money = 55;
    st.FieldMapState.FadeOutRequest = 1;
    st.FieldMapState.SceneRequest = 2;
    ASSERT_TRUE(world().MakeLayerBuffer(4, 4));
    world().MenuStateBlock.MainMenuState = 4;
    sys().BgmTrack = 3;
    g_game->battle_scene->Control[BattleControl::ActionPhase] = 7;

    // One step short of black, so the call must change nothing.
    st.FieldMapState.FadeLevel = 254;
    CMenuIcDX().LeaveFieldAfterFade(to_picture);
    EXPECT_EQ(st.SceneId, kSceneField);
    EXPECT_EQ(st.CurrentMap, 901);
    EXPECT_EQ(sys().BgmTrack, 3);
    EXPECT_NE(st.FieldMapState.LayerBuffer, nullptr);

    st.FieldMapState.FadeLevel = 255;
    CMenuIcDX().LeaveFieldAfterFade(to_picture);
    EXPECT_EQ(st.SceneId, to_picture ? kScenePicture : kSceneTitle);
    EXPECT_EQ(st.CurrentMap, 0);
    EXPECT_EQ(st.CountdownMap, 0);
    EXPECT_EQ(st.Money, 0);
    EXPECT_EQ(st.FieldMapState.LayerBuffer, nullptr);
    // The screen stays black while the fade-in is requested, so the next scene starts from black.
    EXPECT_EQ(st.FieldMapState.FadeLevel, 255);
    EXPECT_EQ(st.FieldMapState.FadeInRequest, 1);
    EXPECT_EQ(st.FieldMapState.FadeOutRequest, 0);
    EXPECT_EQ(st.FieldMapState.SceneRequest, 0);
    EXPECT_EQ(world().MenuStateBlock.MainMenuState, 0);
    EXPECT_EQ(sys().BgmTrack, 0);
    EXPECT_EQ(sys().BgmRestartRequest, 0);
    EXPECT_EQ(g_game->battle_scene->Control[BattleControl::ActionPhase], 0);
  }
}

}  // namespace
