// Leaving a shop by keys at its real keeper, through the event script: the
// shop ends whatever else is held when X closes it.
#include "field/CEvent001.h"
#include "field/EventTables.h"
#include "tests/field/EventPlayFixture.h"

namespace {

using eventplay::EventPlay;

class ShopLeave : public EventPlay {
 protected:
  // At the weapon keeper of map 904, greeted, the shop up and taking keys.
  void OpenTheShop() {
    NewGame();
    GoTo(904, 7, 12, 0);
    TalkTo("Up", 32);
    WaitPage();
    Run("press Z");
    ASSERT_TRUE(Until([&] { return ms().ShopState == kWindowActive; }, 80)) << "shop state " << ms().ShopState;
  }
  // Facing the keeper again from below: nothing starts until Z.
  void BackAtTheKeeperNothingWithoutZ() {
    PutPlayer(7, 12, 0);
    Run("hold Up 4; wait 60");
    EXPECT_EQ(world().Data.TalkTextState.TalkPartner, 32);
    EXPECT_EQ(st().ShopOpen, 0);
    EXPECT_EQ(ms().TalkState, 0);
  }
  bool ShopUp() const { return st_->ShopOpen != 0 && ms_->ShopState >= 1 && ms_->ShopState <= 8; }
  void SetUp() override {
    field::ResetEventLatches();
    CMenuIcDX::ResetShopLatches();
    EventPlay::SetUp();
    st_ = &st();
    ms_ = &ms();
  }
  WorldState* st_ = nullptr;
  MenuStateBlock* ms_ = nullptr;
};

// X closes the top window with an arrow down: the field takes the arrow on
// the frame the window has shut and the player turns from the keeper. The
// shop must not open again by itself, the keeper still says the farewell,
// and back at the keeper nothing starts without a Z.
TEST_F(ShopLeave, XWithAnArrowHeldEndsTheShop) {
  for (const char* arrow : {"Left", "Down", "Right"}) {
    SCOPED_TRACE(arrow);
    OpenTheShop();
    if (HasFatalFailure()) return;
    play().Key(arrow, true);
    Run("hold X 3");
    // The arrow stays down well past the close.
    int upAgain = 0;
    bool farewell = false;
    for (int f = 0; f < 300; ++f) {
      play().Frames(1);
      if (f > 20 && ShopUp()) ++upAgain;
      if (ms().TalkState == 4 && world().Data.TalkTextState.MessageNumber == field::kShopFarewellTalk) farewell = true;
    }
    play().Key(arrow, false);
    EXPECT_EQ(upAgain, 0) << "the shop came back up";
    EXPECT_TRUE(farewell) << "no farewell";
    if (farewell) {
      WaitPage();
      Run("press Z");
      WaitTalkClosed();
    }
    Run("wait 30");
    EXPECT_EQ(st().ShopOpen, 0);
    EXPECT_FALSE(ShopUp());
    // The field is free: no window holds the player.
    EXPECT_TRUE(ms().TalkState == 0 || ms().TalkState == 16) << "talk " << ms().TalkState;
    EXPECT_TRUE(ms().MainMenuState == 0 || ms().MainMenuState == 16) << "menu " << ms().MainMenuState;
    const int x0 = player()[FieldObject::MapX], y0 = player()[FieldObject::MapY];
    Run("hold Left 60; hold Down 60");
    EXPECT_TRUE(player()[FieldObject::MapX] != x0 || player()[FieldObject::MapY] != y0) << "the player cannot move";
    // Back at the keeper, facing him: nothing without a Z; with one, the
    // greeting as on the first visit.
    BackAtTheKeeperNothingWithoutZ();
    Run("press Z");
    EXPECT_TRUE(Until([&] { return ms().TalkState == 4; }, 40)) << "talk " << ms().TalkState;
    EXPECT_EQ(world().Data.TalkTextState.MessageNumber, field::kShops[0].greeting);
    play_.reset();
    SetUp();
  }
}

// The same keys without the arrow still say the farewell, and the shop
// opens again the next time.
TEST_F(ShopLeave, XAloneSaysTheFarewell) {
  OpenTheShop();
  Run("press X");
  ASSERT_TRUE(Until([&] { return ms().TalkState == 4; }, 60)) << "talk " << ms().TalkState;
  EXPECT_EQ(world().Data.TalkTextState.MessageNumber, field::kShopFarewellTalk);
  EXPECT_EQ(st().ShopOpen, 0);
  WaitPage();
  Run("press Z");
  WaitTalkClosed();
  // Asked again, the keeper greets and the shop opens as the first time.
  Run("wait 10");
  TalkTo("Up", 32);
  WaitPage();
  Run("press Z");
  ASSERT_TRUE(Until([&] { return ms().ShopState == kWindowActive; }, 80)) << "shop state " << ms().ShopState;
  EXPECT_EQ(st().ShopOpen, 1);
}

// The greeting read on with an arrow held: the field may turn the player
// from the keeper on the frame the greeting has shut; the shop still
// follows, and once it is left, back at the keeper nothing starts without
// a Z.
TEST_F(ShopLeave, TheGreetingReadOnWithAnArrowHeldStillOpensTheShop) {
  for (const char* arrow : {"Left", "Down", "Right"}) {
    SCOPED_TRACE(arrow);
    NewGame();
    GoTo(904, 7, 12, 0);
    TalkTo("Up", 32);
    WaitPage();
    play().Key(arrow, true);
    Run("press Z");
    const bool up = Until([&] { return ms().ShopState == kWindowActive; }, 80);
    play().Key(arrow, false);
    EXPECT_TRUE(up) << "shop state " << ms().ShopState << " talk " << ms().TalkState;
    if (up) {
      Run("press X");
      EXPECT_TRUE(Until([&] { return ms().TalkState == 4; }, 60)) << "talk " << ms().TalkState;
      EXPECT_EQ(world().Data.TalkTextState.MessageNumber, field::kShopFarewellTalk);
      WaitPage();
      Run("press Z");
      WaitTalkClosed();
    }
    BackAtTheKeeperNothingWithoutZ();
    play_.reset();
    SetUp();
  }
}

}  // namespace
