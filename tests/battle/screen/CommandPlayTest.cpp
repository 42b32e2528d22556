// The battle windows on the real renderer: the real game started in-process
// on the demo data, a new game begun, a battle handed over as the field
// hands one over, and the windows read back as pixels.
#include <gtest/gtest.h>

#include <string>

#include "engine/System.h"
#include "menus/Menu.h"
#include "tests/support/PlayScript.h"
#include "world/BattleSceneEntity.h"
#include "world/MapSceneEntity.h"

namespace {

using testsupport::PlayScript;

class CommandPlay : public ::testing::Test {
 protected:
  void SetUp() override {
    CMenuIcDXBtl::ResetInputLatches();
    play_ = std::make_unique<PlayScript>();
    ASSERT_TRUE(play_->started()) << play_->why();
    ASSERT_TRUE(play_->WaitUntil([&] { return menu().PartyColumnState == kWindowActive; }, 200));
    Run("press Z");
    ASSERT_TRUE(play_->WaitUntil([&] { return state().SceneId == kSceneField; }, 300)) << play_->why();
  }
  void Run(const std::string& script) { ASSERT_TRUE(play_->Run(script)) << play_->why(); }
  MenuStateBlock& menu() { return play_->world().MenuStateBlock; }
  WorldState& state() { return play_->world().State; }
  // A battle of formation f as the field starts one, on a clear screen.
  void StartBattle(int f) {
    state().SceneId = kSceneBattle;
    state().BattleSetupDone = 0;
    state().RandomBattleFlag = 0;
    state().FormationIndex = f;
    state().CommandsEntered = 0;
    state().FieldMapState.FadeLevel = 0;
    state().FieldMapState.FadeOutRequest = 0;
  }
  // Pixels of the rectangle bright in all three colours (white text).
  int WhitePixels(int x, int y, int w, int h) {
    int n = 0;
    for (int j = y; j < y + h; ++j)
      for (int i = x; i < x + w; ++i) {
        const std::uint32_t p = play_->Pixel(i, j);
        if (((p >> 16) & 0xFF) > 200 && ((p >> 8) & 0xFF) > 200 && (p & 0xFF) > 200) ++n;
      }
    return n;
  }
  std::unique_ptr<PlayScript> play_;
};

TEST_F(CommandPlay, TheCommandWindowOpensWithItsNamesAndTheListWindowOverThePartyWindow) {
  StartBattle(9);
  Run("wait 1");
  const int names_before = WhitePixels(328, 720 - 136, 110, 120);
  ASSERT_TRUE(play_->WaitUntil([&] { return menu().MainMenuState == 5; }, 60));
  Run("wait 1");
  const int names_after = WhitePixels(328, 720 - 136, 110, 120);
  EXPECT_GT(names_after, names_before + 50) << "the six command names";
  // The party's status lines are up while no list is.
  const int status = WhitePixels(642, 720 - 136, 140, 24);
  EXPECT_GT(status, 20);

  Run("press Down; wait 1; press Z; wait 1");
  ASSERT_TRUE(play_->WaitUntil([&] { return menu().PageWindowState == kWindowActive; }, 60));
  EXPECT_EQ(menu().MainMenuState, 10);
  Run("wait 1");
  // The list window covers the status lines.
  EXPECT_LT(WhitePixels(642, 720 - 136, 140, 24), status);
  Run("press X; wait 20");
  EXPECT_EQ(menu().MainMenuState, 5);
}

TEST_F(CommandPlay, AWonBattleShowsItsResultPageAndReturnsToTheField) {
  StartBattle(9);
  ASSERT_TRUE(play_->WaitUntil([&] { return menu().MainMenuState == 5; }, 60));
  for (auto& e : play_->battle().Enemies)
    if (e[EnemyBattler::Absent] == 0) {
      e[EnemyBattler::Hp] = 0;
      e[EnemyBattler::Dead] = 1;
    }
  // Three members attack; the battle is decided at the first action.
  for (int n = 0; n < 600 && state().CommandsEntered == 0; ++n) {
    const std::int32_t c = menu().MainMenuState;
    Run(c == 5 || c == 4 ? "press Z" : "wait 1");
  }
  ASSERT_TRUE(play_->WaitUntil([&] { return menu().TargetWindowState == 1; }, 600));
  Run("wait 2");
  // The victory page's figures in the party window.
  EXPECT_GT(WhitePixels(466, 720 - 136, 90, 50), 20);
  for (int n = 0; n < 40 && menu().TargetWindowState != 8; ++n) Run("press Z; wait 1");
  ASSERT_TRUE(play_->WaitUntil([&] { return state().SceneId == kSceneField; }, 200));
}

}  // namespace
