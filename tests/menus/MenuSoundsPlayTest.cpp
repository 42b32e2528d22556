// The sounds of the menus in the running game, the mixer driven by the test
// so that a started effect stays started: the field menu's windows open and
// close with effect 0 while the main menu shuts silently; the shop opens
// with it, confirms a purchase with it and shuts silently; the title's load
// grid opens and closes with it and a slot with no save is silent.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/CXa2.h"
#include "engine/Game.h"
#include "menus/Menu.h"
#include "tests/support/PlayScript.h"
#include "tests/support/SoundFixture.h"
#include "world/MapSceneEntity.h"

namespace {

using testsupport::PlayOptions;
using testsupport::PlayScript;

class MenuSounds : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetFieldMenuLatches();
    ResetQuitSaveLatches();
    CMenuIcDX::ResetShopLatches();
    PlayOptions o;
    o.present = false;
    play_ = std::make_unique<PlayScript>(std::move(o));
    ASSERT_TRUE(play_->started()) << play_->why();
    ASSERT_NE(xa2().se_voices[0], nullptr) << "effect 0 did not load";
    ASSERT_TRUE(play_->WaitUntil([&] { return ms().PartyColumnState == kWindowActive; }, 200));
  }
  void TearDown() override { play_.reset(); }
  void NewGame() {
    Run("press Z");
    ASSERT_TRUE(
        play_->WaitUntil([&] { return st().SceneId == kSceneField && st().FieldMapState.FadeLevel == 0; }, 300));
    Run("wait 60");
  }
  void Run(const std::string& script) { ASSERT_TRUE(play_->Run(script)) << play_->why(); }
  CXa2& xa2() { return *play_->game().xa2; }
  MenuStateBlock& ms() { return play_->world().MenuStateBlock; }
  WorldState& st() { return play_->world().State; }
  // Every effect stopped; then whether effect k has been started since.
  void Hush() {
    for (auto* v : xa2().se_voices)
      if (v) v->Stop();
  }
  bool Sounded(int k) { return xa2().se_voices[k] && xa2().se_voices[k]->IsStarted(); }
  // Hushed, the keys run, and whether effect 0 sounded.
  bool Sounds(const std::string& script) {
    Hush();
    EXPECT_TRUE(play_->Run(script)) << play_->why();
    return Sounded(0);
  }

  testsupport::ManualAudio manual_;
  std::unique_ptr<PlayScript> play_;
};

TEST_F(MenuSounds, TheFieldMenuShutsSilentlyButItsPagesDoNot) {
  NewGame();
  EXPECT_TRUE(Sounds("press A; wait 12"));
  ASSERT_EQ(ms().MainMenuState, kWindowActive);
  EXPECT_TRUE(Sounds("press Down; wait 4; press Down; wait 4; press Down; wait 4; press Z; wait 12"));  // status
  ASSERT_EQ(ms().PageWindowState, kWindowActive);
  EXPECT_TRUE(Sounds("press X; wait 14"));
  ASSERT_EQ(ms().PageWindowState, 0);
  EXPECT_FALSE(Sounds("press X; wait 14"));
  EXPECT_EQ(ms().MainMenuState, 0);
}

TEST_F(MenuSounds, TheShopOpensAndConfirmsWithASoundAndShutsSilently) {
  NewGame();
  const int goods[] = {1, 2, 3};
  for (int j = 0; j < 15; ++j) st().ShopGoods[j] = j < 3 ? goods[j] : 0;
  st().ShopGoodsCount = 3;
  st().Money = 1000;
  Hush();
  st().ShopOpen = 1;
  Run("wait 1");
  EXPECT_TRUE(Sounded(0));
  ASSERT_TRUE(play_->WaitUntil([&] { return ms().ShopState == kWindowActive; }, 30));
  // Buy, one, the first goods, yes: each step sounds.
  EXPECT_TRUE(Sounds("press Z; wait 12"));
  EXPECT_TRUE(Sounds("press Z; wait 12"));
  EXPECT_TRUE(Sounds("press Z; wait 12"));
  ASSERT_EQ(ms().ShopConfirmState, kWindowActive);
  Run("press Right; wait 2");
  ASSERT_EQ(ms().ColumnCursor, 1);
  const int money = st().Money;
  EXPECT_TRUE(Sounds("press Z; wait 12"));
  EXPECT_LT(st().Money, money);
  // Back out: each sub-window sounds, the top window shuts silently.
  Run("press X; wait 12; press X; wait 12");
  ASSERT_EQ(st().ShopMode, 0);
  EXPECT_FALSE(Sounds("press X; wait 14"));
  EXPECT_EQ(ms().ShopState, kWindowClosed);
}

TEST_F(MenuSounds, TheTitleGridOpensAndClosesWithASoundAndAnEmptySlotIsSilent) {
  Run("press Down; wait 4");
  ASSERT_EQ(ms().PartyCursor, 1);
  EXPECT_TRUE(Sounds("press Z; wait 12"));
  ASSERT_EQ(ms().PageWindowState, kWindowActive);
  EXPECT_FALSE(Sounds("press Z; wait 12"));  // slot 0 holds no save
  EXPECT_EQ(ms().PageWindowState, kWindowActive);
  EXPECT_TRUE(Sounds("press X; wait 14"));
  EXPECT_EQ(ms().PageWindowState, 0);
}

}  // namespace
