// The demo set's spells and items as the battle uses them: every effect type
// the battle carries out has a spell or an item, the builder refuses a spell
// the battle could not carry out, and the demo's own spells and items work
// through resolution and landing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>

#include "engine/System.h"
#include "platform/Text16.h"
#include "tests/battle/rules/RulesBench.h"
#include "tests/support/TestSupport.h"
#include "tools/lib/DemoData.h"
#include "world/CLoadFile.h"

namespace {

using rulesbench::kItem;
using rulesbench::kMagic;

class MagicDemoDataTest : public rulesbench::RulesBench {
 protected:
  void SetUp() override {
    RulesBench::SetUp();
    ASSERT_TRUE(BuildDemoTables(dir_.path()));
    sys_ = std::make_unique<System>();
    text16::Copy(sys_->DataPath, dir_.game_path().c_str());
    CLoadFile f;
    f.system = sys_.get();
    f.map_scene = ms.get();
    ASSERT_TRUE(f.LoadItemRecords() && f.LoadMagicRecords());
  }
  testsupport::TempDir dir_;
  std::unique_ptr<System> sys_;
};

TEST_F(MagicDemoDataTest, EveryEffectTypeTheBattleKnowsHasASpellOrAnItem) {
  std::set<int> spellTypes, itemTypes;
  for (int id = 1; id < kMagicRecordsLoaded; ++id) {
    const MagicRecord& m = ms->Data.MagicRecords[id];
    spellTypes.insert(m[MagicRecord::Type]);
    const int t = m[MagicRecord::Type];
    if ((t >= 17 && t <= 19) || t == 30 || t == 31) {
      EXPECT_GE(m[MagicRecord::Power], 1) << "spell " << id;
    }
  }
  for (int id = 1; id < kItemRecordsLoaded; ++id) itemTypes.insert(ms->Data.ItemRecords[id][ItemRecord::Type]);
  for (int t : {1, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 28, 29, 30,
                31, 32})
    EXPECT_TRUE(spellTypes.count(t)) << "no spell of type " << t;
  for (int t : {2, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 19, 20})
    EXPECT_TRUE(itemTypes.count(t)) << "no item of type " << t;
}

TEST_F(MagicDemoDataTest, TheBuilderRefusesASpellTheBattleCannotCarryOut) {
  testsupport::TempDir content, out;
  const std::string good = DemoContentDir();
  auto copy = [&](const char* f) {
    std::ifstream in(good + f, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    content.write(f, ss.str());
  };
  for (const char* f : {"items.txt", "characters.txt", "monsters.txt", "system.txt", "talks.txt"}) copy(f);
  setenv("TAMSI_CONTENT_DIR", content.path().c_str(), 1);
  content.write("magic.txt", "1 | 弱りの呪い | 1 17 0 0 5 0 | 力を弱める。\n");  // lowering of power 0
  EXPECT_FALSE(BuildDemoTables(out.path()));
  content.write("magic.txt", "1 | 謎の光 | 1 33 0 1 5 0 | 何も起きない。\n");
  EXPECT_FALSE(BuildDemoTables(out.path()));
  content.write("magic.txt", "1 | 弱りの呪い | 1 17 0 1 5 0 | 力を弱める。\n");
  EXPECT_TRUE(BuildDemoTables(out.path()));
  content.write("items.txt", "1 | 謎の石 | 1 3 0 0 0 0 0 0 0 1 1 0 8 | - | 何も起きない。\n");
  EXPECT_FALSE(BuildDemoTables(out.path()));
  unsetenv("TAMSI_CONTENT_DIR");
}

TEST_F(MagicDemoDataTest, TheDemoFireSwirlBurnsEveryEnemyAndTheHerbHeals) {
  // Spell 12: all enemies, fire, power 1, 6 MP.
  Enemy(0);
  Enemy(2);
  P(1)[PartyBattler::MgcPow] = 30;
  MemberDoes(1, kMagic, 0, 0, false, true);
  P(1)[PartyBattler::MagicId] = 12;
  {
    ScriptedDraws d({0, 50, 0, 50, 0});
    CastFrame();
  }
  EXPECT_EQ(E(0)[EnemyBattler::Hp], 490);  // V(30 - 10) halved for all targets
  EXPECT_EQ(E(2)[EnemyBattler::Hp], 490);
  EXPECT_EQ(P(1)[PartyBattler::Mp], 44);

  // Item 1, the herb: 30 HP, one taken from the stock.
  SetUp();
  ms->Data.Inventory.Entries[0] = {0, 1};
  ms->Data.Inventory.Quantities[0] = 4;
  ms->Data.Inventory.Count = 1;
  MemberDoes(0, kItem, 0, 2, true, false);
  P(0)[PartyBattler::ItemId] = 1;
  P(0)[PartyBattler::InventoryEntry] = 0;
  CastFrame();
  EXPECT_EQ(P(2)[PartyBattler::Hp], 130);
  EXPECT_EQ(ms->Data.Inventory.Quantities[0], 3);
}

}  // namespace
