// The formula tables at the points the game relies on.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "world/Tables.h"

namespace {

// A[i] is 2 * i * i, the experience needed to leave level i, and B[i] is the sum of the A entries
// below i, the total at which level i begins. B[3] is therefore 0 + 2 + 8 = 10.
TEST(LevelTableTest, ExperiencePerLevelAndTotals) {
  LevelTable t;
  FillLevelTable(t);
  EXPECT_EQ(t.A[0], 0);
  EXPECT_EQ(t.A[1], 2);
  EXPECT_EQ(t.A[7], 98);
  EXPECT_EQ(t.A[99], 19602);
  EXPECT_EQ(t.B[0], 0);
  EXPECT_EQ(t.B[1], 0);
  EXPECT_EQ(t.B[2], 2);
  EXPECT_EQ(t.B[3], 10);
  EXPECT_EQ(t.B[10], 570);
  // B[i] = 2 (i-1) i (2i-1) / 6, the last one the table holds.
  EXPECT_EQ(t.B[99], 2 * 98 * 99 * 197 / 6);
  for (int i = 1; i < LevelTable::kLevels; ++i) ASSERT_EQ(t.B[i], t.B[i - 1] + t.A[i - 1]);
}

// A full turn is 256 steps, so index 64 is a quarter turn and 32 an eighth. The zeros at 64 and
// 128 are compared with a tolerance, because pi has no exact double and the computed value is only
// close to 0.
TEST(TrigTableTest, QuarterTurnsAndAnEighth) {
  TrigTable t;
  FillTrigTable(t);
  EXPECT_DOUBLE_EQ(t.Cos[0], 1.0);
  EXPECT_DOUBLE_EQ(t.Sin[0], 0.0);
  EXPECT_NEAR(t.Cos[64], 0.0, 1e-15);
  EXPECT_DOUBLE_EQ(t.Sin[64], 1.0);
  EXPECT_DOUBLE_EQ(t.Cos[128], -1.0);
  EXPECT_NEAR(t.Sin[128], 0.0, 1e-15);
  EXPECT_DOUBLE_EQ(t.Sin[192], -1.0);
  EXPECT_DOUBLE_EQ(t.Cos[32], std::sqrt(0.5));
  EXPECT_DOUBLE_EQ(t.Sin[32], std::sqrt(0.5));
  for (int k = 0; k < TrigTable::kSteps; ++k)
    ASSERT_NEAR(t.Cos[k] * t.Cos[k] + t.Sin[k] * t.Sin[k], 1.0, 1e-12) << k;
}

TEST(WalkStepTableTest, SixRunsOfTheElevenStepPatternMakeOneTile) {
  std::int32_t t[kWalkStepCount];
  FillWalkStepTable(t);
  const std::int32_t run[11] = {1, 1, 1, 0, 1, 1, 1, 0, 1, 1, 0};
  // One run of the pattern adds up to 8, so six runs give 48.
  int sum = 0;
  for (int i = 0; i < kWalkStepCount; ++i) {
    ASSERT_EQ(t[i], run[i % 11]) << i;
    sum += t[i];
  }
  EXPECT_EQ(sum, 48);
}

class CellTablesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The test framework builds a new fixture for each test, so every test gets freshly filled
    // tables and cannot see another's changes.
    t = std::make_unique<CharacterCellTables>();
    FillCharacterCellTables(*t);
  }
  std::unique_ptr<CharacterCellTables> t;
};

TEST_F(CellTablesTest, FieldBobRepeatsAfterTwentyFour) {
  // The value swings around 4 between 0 and 8 in steps of 2, each held for three entries. Checking
  // 48 entries covers two periods: entry 27 must equal entry 3, which is 6.
  const std::int32_t bob[24] = {4, 4, 4, 6, 6, 6, 8, 8, 8, 6, 6, 6, 4, 4, 4, 2, 2, 2, 0, 0, 0, 2, 2, 2};
  for (int i = 0; i < 48; ++i) ASSERT_EQ(t->FieldBob[i], bob[i % 24]) << i;
}

TEST_F(CellTablesTest, WeaponAnglesByPhase) {
  // The two sides mirror each other: party and enemy angles add up to 256, as 208 + 48 in phase 5,
  // or are both 0 in phase 4.
  const std::int32_t party[8] = {32, 32, 32, 32, 0, 208, 176, 176};
  const std::int32_t enemy[8] = {224, 224, 224, 224, 0, 48, 80, 80};
  for (int p = 0; p < 8; ++p) {
    EXPECT_EQ(t->PartyWeaponAngles[p], party[p]);
    EXPECT_EQ(t->EnemyWeaponAngles[p], enemy[p]);
  }
}

// Rows of each party table by build; a row not named takes the leading one.
TEST_F(CellTablesTest, PartyPoseRowsByBuild) {
  // One expected pattern of eight phases and the rows of one table that must hold it. The table
  // index counts from 0, while the failure message counts from P1.
  struct Build {
    int table;
    std::vector<std::int32_t> pattern;
    std::vector<int> rows;  // empty: the leading pattern, checked on rows 0, 2, 47
  };
  // The grouping of rows differs from table to table, so a row has to be looked up in each one.
  // Row 14 has a pattern of its own group in table 0, the leading one in table 1 and that of row 1
  // in table 3.
  const Build builds[] = {
      {0, {54, 54, 54, 54, 6, -42, -34, -34}, {0, 2, 4, 47}},
      {0, {56, 56, 56, 56, 10, -32, -32, -32}, {1, 7, 10, 13, 15, 17, 19, 22, 23, 26, 29, 31, 34, 37, 39, 41, 43}},
      {0, {52, 52, 52, 52, 14, -35, -30, -30}, {3, 25, 33}},
      {0, {54, 54, 54, 54, 6, -44, -34, -34}, {8, 9, 14, 20, 21, 30, 38}},
      {0, {54, 54, 54, 54, 6, -34, -33, -33}, {11, 27, 35}},
      {1, {-42, -42, -42, -42, -70, -8, 44, 44}, {0, 2, 14, 19, 47}},
      {1, {-32, -32, -32, -32, -62, -4, 34, 34}, {1, 7, 10, 13, 15, 17, 18, 20, 21, 26, 29, 31, 34, 37, 39, 41, 43}},
      {1, {-18, -18, -18, -18, -60, 7, 48, 48}, {3, 25, 33}},
      {1, {-45, -45, -45, -45, -73, -12, 48, 48}, {8, 9}},
      {1, {-39, -39, -39, -39, -67, -2, 47, 47}, {11, 27, 35}},
      {2, {-8, -8, -8, -8, -14, -26, -36, -36}, {0, 1, 3, 8, 11, 47}},
      {3, {-8, -8, -8, -8, -11, 4, 4, 4}, {0, 2, 15, 47}},
      {3, {-2, -2, -2, -2, -5, 8, 8, 8}, {1, 7, 10, 13, 14, 16, 18, 20, 21, 26, 29, 30, 34, 37, 38, 41, 43}},
      {3, {-11, -11, -11, -11, -14, 1, 1, 1}, {8, 9, 25, 33}},
      {3, {-5, -5, -5, -5, -8, 9, 9, 9}, {11, 27, 35}},
      {4, {10, 10, 10, 10, 10, 6, 6, 6}, {0, 2, 3, 8, 47}},
      {4, {8, 8, 8, 8, 8, 8, 8, 8}, {1, 7, 10, 13, 15, 17, 18, 19, 22, 23, 26, 29, 31, 34, 37, 39, 41, 43}},
      {5, {-2, -2, -2, -2, -2, -2, -2, -2}, {0, 2, 3, 25, 47}},
      {5, {0, 0, 0, 0, 0, 0, 0, 0},
       {1, 7, 10, 11, 13, 15, 17, 18, 20, 21, 22, 23, 26, 27, 29, 31, 34, 35, 37, 39, 41, 43}},
      {5, {-5, -5, -5, -5, -5, -5, -5, -5}, {8, 9}},
  };
  for (const Build& b : builds)
    for (int row : b.rows)
      for (int p = 0; p < 8; ++p)
        ASSERT_EQ(t->PartyPose[b.table][row][p], b.pattern[p]) << "P" << b.table + 1 << " row " << row << " phase " << p;
}

TEST_F(CellTablesTest, EnemyPosesFollowThePartyButForTheSwungX) {
  for (int row = 0; row < 48; ++row) {
    // The same in all 48 rows, whatever the party's build. It mirrors the leading party pattern of
    // table 0, each pair adding up to 32: 54 - 22, 6 + 26, -42 + 74 and -34 + 66.
    const std::int32_t e1[8] = {-22, -22, -22, -22, 26, 74, 66, 66};
    for (int p = 0; p < 8; ++p) ASSERT_EQ(t->EnemyPose[0][row][p], e1[p]) << row;
    // Starts at 1 because table 0 is the one that differs; the other five must match the party's
    // entry for entry, so a change to a party pattern there has to reach the enemy table too.
    for (int table = 1; table < 6; ++table)
      for (int p = 0; p < 8; ++p) ASSERT_EQ(t->EnemyPose[table][row][p], t->PartyPose[table][row][p]);
  }
}

}  // namespace
