// Limits of the loaded tables that the statistics, the learning pass and
// the save checks share.
#pragma once
#include <cstdint>

constexpr int kLoadedItemCount = 304;   // item records 0-303
constexpr int kLoadedSpellCount = 121;  // magic records 0-120
constexpr int kMinLevel = 1;
constexpr int kMaxLevel = 99;           // LevelTable has no level 100

// a + b, a x b held within int32: growth figures and item values come from
// data files and saves, and a wrapped statistic is worse than a capped one.
std::int32_t SaturatedAdd(std::int32_t a, std::int32_t b);
std::int32_t SaturatedMul(std::int32_t a, std::int32_t b);

struct CharacterRecord;
// The figures a level gives (power, speed, vitality, magic and the maximum
// HP, EN and MP) from the growths; attack and defence, which follow the
// equipment, are left alone.
void DeriveLevelFigures(CharacterRecord& r);
