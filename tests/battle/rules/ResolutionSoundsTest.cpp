// The sounds of resolution on the real sound object (its mixer driven by
// the test): a landing blow, an item that took effect, a heal, attack magic
// by its element; and silence for a miss.
#include <gtest/gtest.h>

#include "engine/CXa2.h"
#include "engine/System.h"
#include "platform/Text16.h"
#include "tests/battle/rules/RulesBench.h"
#include "tests/support/SoundFixture.h"
#include "tests/support/TestSupport.h"

namespace {

using rulesbench::kAttack;
using rulesbench::kItem;
using rulesbench::kMagic;

// Resolves single actions on the rules bench with a real sound object attached and reads which
// effect voices have started. SetUp loads one short signal into the five slots the rules may use,
// so a sound is told apart by its slot number alone. Each test sets up an action, scripts its
// rolls, runs one frame and compares the whole list of started voices, which also proves that no
// other slot sounded.
class ResolutionSoundsTest : public rulesbench::RulesBench {
 protected:
  void SetUp() override {
    RulesBench::SetUp();
    sys.SoundMode = 2;
    sys.SeVolume = 10000;
    xa2.system = &sys;
    ASSERT_TRUE(xa2.Init());
    dir.write("se.ogg", testsupport::EncodeOgg(testsupport::MakeTestSignal(4410, 3)));
    for (int k : {4, 5, 6, 14, 15}) ASSERT_TRUE(xa2.LoadOggSe((dir.game_path() + u"se.ogg").c_str(), k));
    r20.xa2 = &xa2;
  }
  void TearDown() override {
    xa2.Release();
    RulesBench::TearDown();
  }
  std::vector<int> Playing() {
    std::vector<int> on;
    // Slots without a voice are null and are skipped; the list comes out in ascending order.
    for (int k = 0; k < kSeCount; ++k)
      if (xa2.se_voices[k] && xa2.se_voices[k]->IsStarted()) on.push_back(k);
    return on;
  }

  // Declared before the sound object, so it is constructed first and destroyed last.
  testsupport::ManualAudio manual;
  testsupport::TempDir dir;
  System sys;
  CXa2 xa2;
};

TEST_F(ResolutionSoundsTest, ALandingBlowSoundsAndAMissIsSilent) {
  Enemy(0);
  P(0)[PartyBattler::Critical] = 0;
  MemberDoes(0, kAttack, 0, 0, false, false);
  C()[BattleControl::PartyBlowCounter] = 3;
  {
    ScriptedDraws d({0, 99, 99});  // the accuracy roll fails
    Frame(4, 3);
  }
  EXPECT_TRUE(Playing().empty());
  // The counter and the done mark are put back so that the same member can strike again in the
  // same battle.
  C()[BattleControl::PartyBlowCounter] = 3;
  C()[BattleControl::BlowDone] = 0;
  {
    ScriptedDraws d({0, 0, 99, 0});
    Frame(4, 3);
  }
  EXPECT_EQ(Playing(), std::vector<int>{4});
}

TEST_F(ResolutionSoundsTest, ItemsHealsAndAttackMagicHaveTheirOwnSounds) {
  Item(1, 2, 30);
  ms->Data.Inventory.Entries[0] = {0, 1};
  ms->Data.Inventory.Quantities[0] = 2;
  ms->Data.Inventory.Count = 1;
  MemberDoes(1, kItem, 0, 2, true, false);
  P(1)[PartyBattler::ItemId] = 1;
  CastFrame();
  EXPECT_EQ(Playing(), std::vector<int>{15});

  // A voice started by the previous action would still be listed, so the sound object is released
  // and loaded afresh between actions.
  TearDown();
  SetUp();
  Spell(1, 1, 1, 8, 3);
  MemberDoes(1, kMagic, 0, 2, true, false);
  P(1)[PartyBattler::MagicId] = 1;
  {
    ScriptedDraws d({0, 0});
    CastFrame();
  }
  EXPECT_EQ(Playing(), std::vector<int>{14});

  TearDown();
  SetUp();
  Enemy(0);
  Spell(11, 13, 2, 2, 2);  // fire
  MemberDoes(1, kMagic, 0, 0, false, false);
  P(1)[PartyBattler::MagicId] = 11;
  {
    ScriptedDraws d({0, 50, 0});
    CastFrame();
  }
  EXPECT_EQ(Playing(), std::vector<int>{6});
}

}  // namespace
