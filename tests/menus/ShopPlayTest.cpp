// The shop in the real game on the demo data: a new game walks into the
// town, the item shop's goods are put up as the event script puts them, and
// the keys alone buy ten for the price of nine, sell one back and leave.
// The buy list and the sell grid are written out as PNG pictures
// (shop-buy-list.png, shop-sell-grid.png in the working folder) to be looked at.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "engine/CXa2.h"
#include "engine/Game.h"
#include "engine/System.h"
#include "menus/Menu.h"
#include "tests/menus/QueuedQuads.h"
#include "platform/Audio.h"
#include "tests/support/PlayScript.h"
#include "tests/support/TestSupport.h"
#include "world/MapSceneEntity.h"

namespace {

using testsupport::PlayOptions;
using testsupport::PlayScript;

class ShopPlay : public ::testing::Test {
 protected:
  void SetUp() override {
    CMenuIcDX::ResetShopLatches();
    PlayOptions o;
    o.present = false;
    play_ = std::make_unique<PlayScript>(std::move(o));
    ASSERT_TRUE(play_->started()) << play_->why();
  }
  PlayScript& play() { return *play_; }
  MenuStateBlock& menu() { return play_->world().MenuStateBlock; }
  WorldState& state() { return play_->world().State; }
  void Run(const std::string& script) { ASSERT_TRUE(play_->Run(script)) << play_->why(); }

  void NewGameInTown() {
    ASSERT_TRUE(play_->WaitUntil([&] { return menu().PartyColumnState == kWindowActive; }, 200));
    Run("press Z");
    ASSERT_TRUE(play_->WaitUntil([&] { return state().SceneId == kSceneField; }, 200));
    Run("wait 60");
    ASSERT_EQ(state().FieldMapState.FadeLevel, 0);
  }
  // The item shop's goods and ShopOpen, as the event script sets them.
  void PutUpGoods() {
    const int goods[] = {1, 2, 3, 6, 7, 8, 9, 15, 17, 19};
    for (int j = 0; j < 15; ++j) state().ShopGoods[j] = j < 10 ? goods[j] : 0;
    state().ShopGoodsCount = 10;
    state().ShopOpen = 1;
  }
  void Shot(const char* name) {
    play_->SetPresenting(true);
    Run("wait 2");
    const std::vector<std::uint32_t>& s = play_->Screen();
    ASSERT_EQ(s.size(), 1280u * 720u);
    const std::string path = (std::filesystem::current_path() / name).string();
    EXPECT_TRUE(testsupport::WritePng(path, s, 1280, 720)) << path;
    std::printf("screenshot: %s\n", path.c_str());
    play_->SetPresenting(false);
  }
  int Quantity(int id) {
    const Inventory& inv = play_->world().Data.Inventory;
    for (int k = 0; k < inv.Count; ++k)
      if (inv.Entries[k].ItemId == id) return inv.Quantities[k];
    return 0;
  }

  std::unique_ptr<PlayScript> play_;
};

TEST_F(ShopPlay, KeysBuyTenSellOneAndLeaveTheShop) {
  NewGameInTown();
  Inventory& inv = play().world().Data.Inventory;
  const std::pair<int, int> carried[] = {{22, 1}, {1, 3}, {17, 12}, {29, 1}, {19, 2}, {300, 1}, {61, 1}, {5, 4}};
  inv.Count = 0;
  for (const auto& [id, q] : carried) {
    inv.Entries[inv.Count] = {inv.Count, id};
    inv.Quantities[inv.Count++] = q;
  }
  const int playerX = play().world().FieldObjects[0][FieldObject::MapX];

  play().SetPresenting(true);
  Run("wait 1");
  const std::uint32_t fieldPixel = play().Pixel(640, 300);
  play().SetPresenting(false);

  PutUpGoods();
  Run("wait 1");
  EXPECT_TRUE(play().game().xa2->se_voices[0] == nullptr || play().game().xa2->se_voices[0]->IsStarted())
      << "the shop opens with a sound";
  ASSERT_TRUE(play().WaitUntil([&] { return menu().ShopState == kWindowActive; }, 20));
  EXPECT_EQ(menu().TalkState, kWindowLocked);
  EXPECT_EQ(menu().MainMenuState, kWindowLocked);
  // The sorted inventory.
  for (int k = 1; k < inv.Count; ++k) EXPECT_LT(inv.Entries[k - 1].ItemId, inv.Entries[k].ItemId);

  // Buy: ten of the second goods (price 30) for 270 gold.
  Run("press Z; wait 12; press Right; wait 2; press Z; wait 12; press Down; wait 2");
  ASSERT_EQ(state().ShopMode, 3);
  EXPECT_EQ(menu().TargetCursor, 1);
  Shot("shop-buy-list.png");
  EXPECT_NE(play().Pixel(640, 300), fieldPixel) << "the list window covers the field";
  Run("press Z; wait 12; press Right; wait 2; press Z; wait 12");
  EXPECT_EQ(Quantity(2), 10);
  EXPECT_EQ(state().Money, 730);
  EXPECT_EQ(state().ShopMode, 3);

  // Back to the choice, over to Sell, and sell one of them (half of 30).
  Run("press X; wait 12; press X; wait 12");
  ASSERT_EQ(state().ShopMode, 0);
  Run("press Right; wait 2; press Z; wait 12; press Z; wait 12");
  ASSERT_EQ(state().ShopMode, 3);
  EXPECT_EQ(menu().BuySellCursor, 1);
  // The bought stack is the second entry: row 0, column 1.
  ASSERT_EQ(inv.Entries[1].ItemId, 2);
  Run("press Right; wait 2");
  Shot("shop-sell-grid.png");
  Run("press Z; wait 12; press Right; wait 2; press Z; wait 12");
  EXPECT_EQ(Quantity(2), 9);
  EXPECT_EQ(state().Money, 745);

  // X window by window, then out of the shop; the script's end of the visit.
  Run("press X; wait 12; press X; wait 12");
  ASSERT_EQ(state().ShopMode, 0);
  Run("press X");
  ASSERT_TRUE(play().WaitUntil(
      [&] {
        if (menu().ShopState != kWindowClosedWaiting) return false;
        state().ShopOpen = 0;
        return true;
      },
      20));
  EXPECT_EQ(menu().TalkState, 0);
  EXPECT_EQ(menu().MainMenuState, 0);
  EXPECT_EQ(play().world().FieldObjects[0][FieldObject::MapX], playerX) << "nobody walked while shopping";
}

// The description of the goods under the cursor, once typed out, ends in
// the blinking mark at the shop's place, (1039, 90), 25 x 12, bobbing down
// 0..4 pixels.
TEST_F(ShopPlay, TheDescriptionEndsInTheMarkAtTheShopsPlace) {
  NewGameInTown();
  PutUpGoods();
  ASSERT_TRUE(play().WaitUntil([&] { return menu().ShopState == kWindowActive; }, 20));
  Run("press Z; wait 12; press Z; wait 12");
  ASSERT_EQ(state().ShopMode, 3);
  play().SetPresenting(true);
  ASSERT_TRUE(play().WaitUntil([&] { return play().world().Data.TalkTextState.CompletionFlag == 1; }, 900));
  std::set<int> ys;
  for (int f = 0; f < 48; ++f) {
    Run("wait 1");
    for (const menutest::QueuedQuad& q : menutest::QueuedQuads(*play().game().dx_gr)) {
      if (q.x == 1039 && q.w == 25) {
        EXPECT_EQ(q.h, 12);
        ys.insert(q.y);
      }
    }
  }
  Shot("shop-description-mark.png");
  ASSERT_FALSE(ys.empty()) << "no end mark";
  EXPECT_EQ(*ys.begin(), 90);
  EXPECT_EQ(*ys.rbegin(), 94);
}

}  // namespace
