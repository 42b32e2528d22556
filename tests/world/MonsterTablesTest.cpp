// The compiled-in monster rows and enemy action tables, value by value, and
// the live records derived from them.
#include <gtest/gtest.h>

#include <memory>
#include <numeric>

#include "world/MonsterTables.h"

namespace {

// Each test gets its own WorldState, zeroed and then filled by BuildMonsterTables, so no test sees
// rows another one changed. The tests read the raw base rows and action tables, or pass a base row
// to DeriveMonsterRecord and check the record that results.
class MonsterTablesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    w = std::make_unique<WorldState>();
    // Zeroing has to come before the build. The tests expect exact zeros past the defined slots
    // and past the used values of a row, and zeroing afterwards would wipe the tables.
    ZeroFill(*w);
    BuildMonsterTables(w->MonsterBaseTable, w->EnemyAiTable);
  }
  std::unique_ptr<WorldState> w;
};

// A row here starts with its slot, so figure c sits at r[c + 1] and belongs to base column
// columns[c]. For slot 0, c = 5 compares B11 with r[6], which is 2.
TEST_F(MonsterTablesTest, RowsHoldTheirFigures) {
  // slot, then B0-B4, B11, B14-B18.
  const std::int32_t rows[][12] = {
      {0, 1, 18, 20, 15, 20, 2, 1, 1, 1, 5, 15},
      {3, 1, 22, 20, 37, 25, 1, 5, 5, 2, 3, 37},
      {4, 1, 6, 30, 32, 22, 1, 10, 2, 4, 20, 0},
      {15, 1, 6, 30, 32, 22, 1, 10, 2, 4, 20, 0},
      {19, 5, 22, 26, 37, 25, 1, 20, 30, 24, 1, 185},
      {32, 8, 18, 26, 15, 20, 3, 8, 16, 1, 5, 120},
      {47, 1, 6, 30, 32, 22, 1, 40, 8, 4, 20, 0},
      {51, 15, 22, 30, 37, 25, 1, 80, 120, 68, 1, 555},
      {64, 18, 18, 25, 38, 20, 3, 32, 48, 1, 5, 608},
      {66, 20, 24, 25, 30, 20, 1, 128, 240, 78, 1, 600},
      {80, 30, 60, 20, 33, 20, 1, 3200, 480, 1, 5, 60000},
      {81, 35, 70, 40, 50, 35, 1, 4800, 480, 1, 5, 90000},
      {83, 1, 22, 30, 37, 25, 1, 80, 32, 2, 20, 0},
      {84, 1, 6, 30, 32, 22, 1, 160, 32, 4, 20, 0},
  };
  const int columns[11] = {0, 1, 2, 3, 4, 11, 14, 15, 16, 17, 18};
  for (const auto& r : rows) {
    const std::int32_t* b = w->MonsterBaseTable[r[0]];
    for (int c = 0; c < 11; ++c) EXPECT_EQ(b[columns[c]], r[c + 1]) << "slot " << r[0] << " B" << columns[c];
  }
}

// The defined slots run without a gap from 0 to kDefinedMonsters - 1 and share these eight values.
// The slots after them must be zero throughout, so the expected value depends only on which side
// of that limit m lies.
TEST_F(MonsterTablesTest, CommonValuesAndUndefinedSlots) {
  for (int m = 0; m < kMonsterSlots; ++m) {
    const std::int32_t* b = w->MonsterBaseTable[m];
    const bool defined = m < kDefinedMonsters;
    EXPECT_EQ(b[MonsterBase::Evasion], defined ? 2 : 0) << m;
    EXPECT_EQ(b[MonsterBase::Accuracy], defined ? 99 : 0) << m;
    EXPECT_EQ(b[MonsterBase::MagicResistance], defined ? 1 : 0) << m;
    EXPECT_EQ(b[MonsterBase::MagicSuccess], defined ? 99 : 0) << m;
    EXPECT_EQ(b[MonsterBase::Critical], defined ? 3 : 0) << m;
    EXPECT_EQ(b[MonsterBase::AttackCode], defined ? 1 : 0) << m;
    EXPECT_EQ(b[MonsterBase::ResistedCode], defined ? 1 : 0) << m;
    EXPECT_EQ(b[MonsterBase::ImmuneCode], defined ? 1 : 0) << m;
    // The tail of a row is zero in defined slots too. ASSERT ends the test at the first stray
    // value instead of printing one failure per entry.
    for (int i = MonsterBase::kUsedValues; i < kMonsterBaseInts; ++i) ASSERT_EQ(b[i], 0) << m;
    if (!defined) {
      for (int i = 0; i < kMonsterBaseInts; ++i) ASSERT_EQ(b[i], 0) << m;
    }
    const std::int32_t* ai = w->EnemyAiTable[m];
    // A defined slot is checked from kReadInts on, because its earlier numbers are compared in
    // EachActionTableAndItsSlots. An undefined slot is checked from 0, its whole row.
    for (int i = defined ? EnemyAi::kReadInts : 0; i < kEnemyAiInts; ++i) ASSERT_EQ(ai[i], 0) << m << "/" << i;
  }
}

// Kinds: 0 Attack, 1 MagicOne, 2 MagicAll, 3 ItemOne, 5 Guard, 6 Escape, 7 NoAction.
struct AiTableCase {
  const char* name;
  // The first number of an entry is its kind and the fourth its weight in percent; the weights are
  // summed in EachActionTableAndItsSlots.
  std::int32_t entries[7][4];
  std::int32_t fallback;
  // What the seven weights leave of 100. T4 has 11 + 6 x 7 = 53, so 47 is left; T1 has 51 + 6 x 7
  // = 93, so 7 is left.
  int fallback_share;  // percent left to the fallback
  std::vector<int> slots;
};

// The slot lists together name slots 0 to 84 once each. A slot moved to another table must leave
// its old list, or one of the comparisons fails, since no two tables are equal.
const AiTableCase kAiTables[] = {
    {"T1", {{0, 0, 0, 51}, {1, 43, 0, 7}, {2, 43, 0, 7}, {1, 47, 0, 7}, {2, 47, 0, 7}, {5, 0, 0, 7}, {6, 0, 0, 7}}, 7, 7,
     {0, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32,
      36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47, 48, 52, 53, 54, 55, 56, 57, 58, 59, 60, 61, 62, 63, 64,
      68, 69, 70, 71, 72, 73, 74, 75, 76, 77, 78, 79, 84}},
    {"T2", {{0, 0, 0, 51}, {1, 51, 0, 7}, {2, 51, 0, 7}, {1, 55, 0, 7}, {2, 55, 0, 7}, {3, 1, 1, 7}, {5, 0, 0, 7}}, 6, 7,
     {1, 17, 33, 49, 65}},
    {"T3", {{0, 0, 0, 51}, {0, 0, 0, 7}, {0, 0, 0, 7}, {0, 0, 0, 7}, {0, 0, 0, 7}, {3, 1, 1, 7}, {5, 0, 0, 7}}, 6, 7,
     {2, 18, 34, 50, 66, 82}},
    {"T4", {{0, 0, 0, 11}, {1, 43, 0, 7}, {2, 43, 0, 7}, {1, 47, 0, 7}, {2, 47, 0, 7}, {5, 0, 0, 7}, {6, 0, 0, 7}}, 7, 47,
     {3, 19, 35, 51, 67, 83}},
    {"T5", {{0, 0, 0, 51}, {1, 43, 0, 7}, {2, 43, 0, 7}, {1, 47, 0, 7}, {2, 47, 0, 7}, {5, 0, 0, 7}, {0, 0, 0, 7}}, 0, 7,
     {80, 81}},
};

TEST_F(MonsterTablesTest, EachActionTableAndItsSlots) {
  int slots_seen = 0;
  for (const AiTableCase& t : kAiTables) {
    int weights = 0;
    for (const auto& e : t.entries) weights += e[3];
    EXPECT_EQ(100 - weights, t.fallback_share) << t.name;
    for (int slot : t.slots) {
      ++slots_seen;
      const std::int32_t* ai = w->EnemyAiTable[slot];
      // A slot's table is one flat run of integers: number i of entry k lies at kEntryInts * k +
      // i, and the fallback is read from its own offset.
      for (int k = 0; k < 7; ++k)
        for (int i = 0; i < 4; ++i)
          ASSERT_EQ(ai[EnemyAi::kEntryInts * k + i], t.entries[k][i]) << t.name << " slot " << slot << " entry " << k;
      EXPECT_EQ(ai[EnemyAi::Fallback], t.fallback) << t.name << " slot " << slot;
      EXPECT_EQ(ai[EnemyAi::Fallback + 1], 0);
      EXPECT_EQ(ai[EnemyAi::Fallback + 2], 0);
    }
  }
  EXPECT_EQ(slots_seen, kDefinedMonsters);  // every defined slot has exactly one table
}

// Most figures are a base value times the level: attack is 60 x 30 = 1800 and vitality 33 x 30 =
// 990. HP is taken from B18 as it stands, and a fresh record starts with HP and EN at their
// maximum.
TEST_F(MonsterTablesTest, LiveRecordsFollowTheLevel) {
  MonsterRecord r;
  DeriveMonsterRecord(w->MonsterBaseTable[80], r);  // L 30, B1 60, B2 20, B3 33, B4 20
  EXPECT_EQ(r[MonsterRecord::Level], 30);
  EXPECT_EQ(r[MonsterRecord::MaxHp], 60000);
  EXPECT_EQ(r[MonsterRecord::Hp], 60000);
  EXPECT_EQ(r[MonsterRecord::MaxEn], 495);  // 33 x 30 / 2
  EXPECT_EQ(r[MonsterRecord::En], 495);
  EXPECT_EQ(r[MonsterRecord::MaxMp], 600);
  EXPECT_EQ(r[MonsterRecord::PowerGrowth], 60);
  EXPECT_EQ(r[MonsterRecord::SpeedByLevel], 600);
  EXPECT_EQ(r[MonsterRecord::VitalityByLevel], 990);
  EXPECT_EQ(r[MonsterRecord::Attack], 1800);
  EXPECT_EQ(r[MonsterRecord::Defence], 990);
  EXPECT_EQ(r[MonsterRecord::MagicPower], 600);
  EXPECT_EQ(r[MonsterRecord::MagicDefence], 600);
  EXPECT_EQ(r[MonsterRecord::Evasion], 2);
  EXPECT_EQ(r[MonsterRecord::Accuracy], 99);
  EXPECT_EQ(r[MonsterRecord::ExperienceGiven], 3200);
  EXPECT_EQ(r[MonsterRecord::GoldGiven], 480);
  EXPECT_EQ(r[MonsterRecord::DropItem], 1);
  EXPECT_EQ(r[MonsterRecord::DropPercent], 5);

  DeriveMonsterRecord(w->MonsterBaseTable[0], r);  // L 1, B3 15: EN 15 / 2
  // The halving rounds down: 15 x 1 / 2 gives 7. The product for slot 80, 990, is even and would
  // not show this.
  EXPECT_EQ(r[MonsterRecord::MaxEn], 7);
  EXPECT_EQ(r[MonsterRecord::WeaknessCode], 2);
}

// Both HP figures come from B18, which RowsHoldTheirFigures shows as 0 for slots 4, 15, 47, 83 and
// 84.
TEST_F(MonsterTablesTest, SlotsWithoutHpGiveRecordsWithoutHp) {
  for (int m : {4, 15, 20, 31, 36, 47, 52, 63, 68, 79, 82, 83, 84}) {
    MonsterRecord r;
    DeriveMonsterRecord(w->MonsterBaseTable[m], r);
    EXPECT_EQ(r[MonsterRecord::Hp], 0) << m;
    EXPECT_EQ(r[MonsterRecord::MaxHp], 0) << m;
  }
}

}  // namespace
