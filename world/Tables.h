// The formula tables of the world state: trigonometry in 256 steps per turn,
// experience per level, the diagonal walk pattern and the sprite offset and
// angle tables of characters and humanoid enemies.
#pragma once
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "platform/Memory.h"

// cos and sin of k x pi / 128, k = 0..255 (256 steps per turn).
struct TrigTable {
  static constexpr int kSteps = 256;
  double Cos[kSteps];
  double Sin[kSteps];
};
void FillTrigTable(TrigTable& table);

// Experience per level: A[i] = 2 i i; B[i] = the total experience needed to
// reach level i, the sum of A[j] for j < i (B[2] = 2, B[3] = 10).
struct LevelTable {
  static constexpr int kLevels = 100;  // levels 0-99
  std::int32_t A[kLevels];
  std::int32_t B[kLevels];
};
void FillLevelTable(LevelTable& table);

// How many pixels an object advances in each of the 66 ticks of a 48-pixel
// diagonal step: the 11 values below six times over, summing to 48.
constexpr int kWalkStepCount = 66;
constexpr int kWalkStepPatternLength = 11;
constexpr std::int32_t kWalkStepPattern[kWalkStepPatternLength] = {1, 1, 1, 0, 1, 1, 1, 0, 1, 1, 0};
// The table lives among the game-state integers as a plain array.
void FillWalkStepTable(std::int32_t (&table)[kWalkStepCount]);

// Sprite offsets and angles of party weapons and humanoid enemies, filled
// once by MapSceneEntity::Init. Offsets are in source pixels; rows of the
// party tables are character ids, rows of the enemy tables enemy slots;
// columns are the action phases 0-7. Angles are in 256 steps per turn.
struct CharacterCellTables {
  static constexpr int kBobLength = 48;
  static constexpr int kPoseTables = 6;  // P1-P6 / E1-E6: swung x, y; thrust x, y; animated x, y
  static constexpr int kPoseRows = 48;
  static constexpr int kPhases = 8;
  std::int32_t FieldBob[kBobLength];  // read by the field-object drawing through the walk counter
  std::int32_t PartyPose[kPoseTables][kPoseRows][kPhases];
  std::int32_t PartyWeaponAngles[kPhases];
  std::int32_t EnemyPose[kPoseTables][kPoseRows][kPhases];
  std::int32_t EnemyWeaponAngles[kPhases];
};
static_assert(sizeof(CharacterCellTables) == 4672 * 4);
void FillCharacterCellTables(CharacterCellTables& tables);

// Zeroes one group of the world or battle state in a single clear. Only for
// plain-data groups; a group that holds an owning pointer is released first.
// Pages of the group that were never written are left unwritten (most of the
// fixed-size tables are room the data does not fill), so they never become
// resident; every written page is cleared.
template <typename T>
void ZeroFill(T& group) {
  static_assert(std::is_trivially_copyable_v<T>, "a cleared group must be plain data");
  platform::ClearWrittenPages(static_cast<void*>(&group), sizeof(T));
}
