// The monster definitions and enemy action tables compiled into the game.
// MapSceneEntity::BuildMonsterTables writes them into MonsterBaseTable and
// EnemyAiTable; the start-up load derives the live MonsterRecord table from
// MonsterBaseTable, and the battle set-up copies an enemy's action table into
// BattleControl.
#pragma once
#include <cstdint>

#include "world/MapSceneEntity.h"

// Values B0-B18 of a MonsterBaseTable slot.
struct MonsterBase {
  static constexpr int Level = 0;            // B0, L
  static constexpr int PowerGrowth = 1;      // B1: attack = B1 x L
  static constexpr int SpeedGrowth = 2;      // B2: speed = B2 x L
  static constexpr int VitalityGrowth = 3;   // B3: defence = B3 x L, EN = B3 x L / 2
  static constexpr int MagicGrowth = 4;      // B4: MP, magic power and defence = B4 x L
  static constexpr int Evasion = 5;
  static constexpr int Accuracy = 6;
  static constexpr int MagicResistance = 7;
  static constexpr int MagicSuccess = 8;
  static constexpr int Critical = 9;
  static constexpr int AttackCode = 10;
  static constexpr int WeaknessCode = 11;
  static constexpr int ResistedCode = 12;
  static constexpr int ImmuneCode = 13;
  static constexpr int Experience = 14;
  static constexpr int Gold = 15;
  static constexpr int DropItem = 16;
  static constexpr int DropPercent = 17;
  static constexpr int Hp = 18;
  static constexpr int kUsedValues = 19;
};

// Layout of an EnemyAiTable: seven entries {kind, value, own-side argument,
// weight percent} at 4k, then the fallback {kind, value, argument} at 28,
// which takes what the seven weights leave of 100. Int 31 is not read.
struct EnemyAi {
  static constexpr int kEntries = 7;
  static constexpr int kEntryInts = 4;
  static constexpr int Kind = 0;
  static constexpr int Value = 1;     // spell or item id
  static constexpr int OwnSide = 2;
  static constexpr int Weight = 3;
  static constexpr int Fallback = 28;  // kind, value, argument at 28, 29, 30
  static constexpr int kReadInts = 31;
};

// Writes the 85 defined slots of both tables and nothing else (the callers
// have zeroed them).
void BuildMonsterTables(std::int32_t (&base)[kMonsterSlots][kMonsterBaseInts],
                        std::int32_t (&ai)[kMonsterSlots][kEnemyAiInts]);

// The live record of one monster kind from its MonsterBaseTable slot (with
// L = B0, integer divisions).
void DeriveMonsterRecord(const std::int32_t (&base)[kMonsterBaseInts], MonsterRecord& out);
