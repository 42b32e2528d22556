/*
 * Fills tables supplied by the caller from formulas and built-in patterns, without reading files
 * or shared state. The trigonometry, level and walk tables each come from one loop and do not
 * depend on one another. The character tables are laid in layers: a base pattern goes into every
 * row, then chosen rows are overwritten. Enemy offsets are copied from the finished party offsets,
 * so the party tables have to be filled first.
 */
#include "world/Tables.h"

#include <cmath>
#include <initializer_list>

// Step 64 is a quarter turn, where the sine is 1 and the cosine is zero only up to rounding.
void FillTrigTable(TrigTable& table) {
  const double pi = std::acos(-1.0);
  for (int k = 0; k < TrigTable::kSteps; ++k) {
    table.Cos[k] = std::cos(k * pi / 128.0);
    table.Sin[k] = std::sin(k * pi / 128.0);
  }
}

// B[i] is stored before A[i] is added, so a level's own cost is not in its threshold: B[4] is 0 +
// 2 + 8 + 18 = 28. The final total, 656,700, is far inside int32.
void FillLevelTable(LevelTable& table) {
  std::int32_t total = 0;
  for (int i = 0; i < LevelTable::kLevels; ++i) {
    table.A[i] = 2 * i * i;
    table.B[i] = total;  // the sum of A[j] for j < i
    total += table.A[i];
  }
}

void FillWalkStepTable(std::int32_t (&table)[kWalkStepCount]) {
  for (int i = 0; i < kWalkStepCount; ++i) table[i] = kWalkStepPattern[i % kWalkStepPatternLength];
}

namespace {

using Pattern = std::int32_t[CharacterCellTables::kPhases];
using PoseTable = std::int32_t[CharacterCellTables::kPoseRows][CharacterCellTables::kPhases];

// Row numbers are not checked, so each must be below kPoseRows. Whole rows are replaced, which
// means this has to run after FillAllRows on the same table.
void FillRows(PoseTable& table, const Pattern& pattern, std::initializer_list<int> rows) {
  for (int row : rows)
    for (int p = 0; p < CharacterCellTables::kPhases; ++p) table[row][p] = pattern[p];
}

void FillAllRows(PoseTable& table, const Pattern& pattern) {
  for (int row = 0; row < CharacterCellTables::kPoseRows; ++row)
    for (int p = 0; p < CharacterCellTables::kPhases; ++p) table[row][p] = pattern[p];
}

// Weapon offsets of the six party tables: a leading pattern for every row,
// then the rows of the other builds.
void FillPartyPoses(PoseTable (&t)[CharacterCellTables::kPoseTables]) {
  // P1, swung style, x.
  FillAllRows(t[0], {54, 54, 54, 54, 6, -42, -34, -34});
  // The row lists within one table do not overlap, so their order is free. Row 0 is in none of
  // them and keeps 54 in its first phase, while row 1 gets 56.
  FillRows(t[0], {56, 56, 56, 56, 10, -32, -32, -32},
           {1, 7, 10, 13, 15, 17, 19, 22, 23, 26, 29, 31, 34, 37, 39, 41, 43});
  FillRows(t[0], {52, 52, 52, 52, 14, -35, -30, -30}, {3, 25, 33});
  FillRows(t[0], {54, 54, 54, 54, 6, -44, -34, -34}, {8, 9, 14, 20, 21, 30, 38});
  FillRows(t[0], {54, 54, 54, 54, 6, -34, -33, -33}, {11, 27, 35});
  // P2, swung style, y.
  FillAllRows(t[1], {-42, -42, -42, -42, -70, -8, 44, 44});
  // The groups differ from those of the x table: row 18 is listed here but not there, and row 19
  // the reverse. Regrouping a row in one table does not carry over to the other.
  FillRows(t[1], {-32, -32, -32, -32, -62, -4, 34, 34},
           {1, 7, 10, 13, 15, 17, 18, 20, 21, 26, 29, 31, 34, 37, 39, 41, 43});
  FillRows(t[1], {-18, -18, -18, -18, -60, 7, 48, 48}, {3, 25, 33});
  FillRows(t[1], {-45, -45, -45, -45, -73, -12, 48, 48}, {8, 9});
  FillRows(t[1], {-39, -39, -39, -39, -67, -2, 47, 47}, {11, 27, 35});
  // P3, thrust style, x.
  FillAllRows(t[2], {-8, -8, -8, -8, -14, -26, -36, -36});
  // P4, thrust style, y.
  FillAllRows(t[3], {-8, -8, -8, -8, -11, 4, 4, 4});
  FillRows(t[3], {-2, -2, -2, -2, -5, 8, 8, 8},
           {1, 7, 10, 13, 14, 16, 18, 20, 21, 26, 29, 30, 34, 37, 38, 41, 43});
  FillRows(t[3], {-11, -11, -11, -11, -14, 1, 1, 1}, {8, 9, 25, 33});
  FillRows(t[3], {-5, -5, -5, -5, -8, 9, 9, 9}, {11, 27, 35});
  // P5, animated style, x.
  FillAllRows(t[4], {10, 10, 10, 10, 10, 6, 6, 6});
  FillRows(t[4], {8, 8, 8, 8, 8, 8, 8, 8},
           {1, 7, 10, 13, 15, 17, 18, 19, 22, 23, 26, 29, 31, 34, 37, 39, 41, 43});
  // P6, animated style, y.
  FillAllRows(t[5], {-2, -2, -2, -2, -2, -2, -2, -2});
  FillRows(t[5], {0, 0, 0, 0, 0, 0, 0, 0},
           {1, 7, 10, 11, 13, 15, 17, 18, 20, 21, 22, 23, 26, 27, 29, 31, 34, 35, 37, 39, 41, 43});
  FillRows(t[5], {-5, -5, -5, -5, -5, -5, -5, -5}, {8, 9});
}

// A wave between 0 and 8 that starts at its middle and holds each value for three entries. It ends
// on 2 and restarts on 4, so repeating it makes no larger jump than its usual step of 2.
constexpr std::int32_t kFieldBob[24] = {4, 4, 4, 6, 6, 6, 8, 8, 8, 6, 6, 6,
                                        4, 4, 4, 2, 2, 2, 0, 0, 0, 2, 2, 2};
constexpr Pattern kPartyWeaponAngles = {32, 32, 32, 32, 0, 208, 176, 176};
// The party angles mirrored within a 256-step turn: 256 - 32 = 224 and 256 - 208 = 48, with 0
// unchanged.
constexpr Pattern kEnemyWeaponAngles = {224, 224, 224, 224, 0, 48, 80, 80};

}  // namespace

void FillCharacterCellTables(CharacterCellTables& tables) {
  for (int i = 0; i < CharacterCellTables::kBobLength; ++i) tables.FieldBob[i] = kFieldBob[i % 24];
  FillPartyPoses(tables.PartyPose);
  for (int p = 0; p < CharacterCellTables::kPhases; ++p) {
    tables.PartyWeaponAngles[p] = kPartyWeaponAngles[p];
    tables.EnemyWeaponAngles[p] = kEnemyWeaponAngles[p];
  }
  // A humanoid enemy takes the party offsets row for row, but for the x of
  // its swing, which faces the other way.
  for (int t = 0; t < CharacterCellTables::kPoseTables; ++t)
    for (int row = 0; row < CharacterCellTables::kPoseRows; ++row)
      for (int p = 0; p < CharacterCellTables::kPhases; ++p)
        tables.EnemyPose[t][row][p] = tables.PartyPose[t][row][p];
  // Must come after the copy, which would otherwise overwrite it. Each value is 32 minus the
  // leading party pattern, as in 32 - 54 = -22, and all rows share it, so the party's per-row
  // variants do not apply here.
  FillAllRows(tables.EnemyPose[0], {-22, -22, -22, -22, 26, 74, 66, 66});
}
