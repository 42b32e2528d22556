/*
 * Holds the compiled-in monster data and turns it into the integer tables of WorldState.
 * BuildMonsterTables expands each row of kMonsterRows over its run of slots, adds the values
 * shared by all monsters, and has WriteAiTable flatten the action table that TableFor picks for
 * the slot. DeriveMonsterRecord is a separate step: it takes one finished base row and computes a
 * monster record from it, so the base table has to be built first. Slots beyond the last row are
 * not written here.
 */
#include "world/MonsterTables.h"

namespace {

// The values that differ between monsters, a row per slot or run of slots.
struct MonsterRow {
  // The rows cover slots 0 to 84 with no gap or overlap. An overlap would let the later row
  // overwrite the earlier one.
  int first, last;  // slots, both included
  // Rows are filled by position and all these fields share one type, so a changed order would
  // compile and silently misplace values. The row for slot 19 reads level 5, power 22, speed 26,
  // vitality 37, magic 25, weakness 1, experience 20, gold 30, drop 24 at 1 percent, hp 185.
  std::int32_t level, power, speed, vitality, magic, weakness, experience, gold, drop, drop_percent, hp;
};

constexpr MonsterRow kMonsterRows[] = {
    {0, 0, 1, 18, 20, 15, 20, 2, 1, 1, 1, 5, 15},
    {1, 1, 1, 20, 20, 38, 22, 1, 2, 2, 2, 3, 38},
    {2, 2, 1, 24, 20, 30, 20, 1, 4, 5, 2, 3, 30},
    {3, 3, 1, 22, 20, 37, 25, 1, 5, 5, 2, 3, 37},
    {4, 15, 1, 6, 30, 32, 22, 1, 10, 2, 4, 20, 0},
    {16, 16, 3, 18, 38, 15, 20, 2, 4, 6, 1, 5, 45},
    {17, 17, 3, 20, 20, 38, 22, 1, 8, 12, 2, 3, 114},
    {18, 18, 4, 24, 25, 30, 20, 1, 16, 30, 2, 3, 120},
    {19, 19, 5, 22, 26, 37, 25, 1, 20, 30, 24, 1, 185},
    {20, 31, 1, 6, 30, 32, 22, 1, 20, 12, 4, 20, 0},
    {32, 32, 8, 18, 26, 15, 20, 3, 8, 16, 1, 5, 120},
    {33, 33, 8, 20, 24, 38, 22, 1, 16, 32, 2, 3, 304},
    {34, 34, 9, 24, 25, 30, 20, 1, 32, 80, 2, 3, 270},
    {35, 35, 10, 22, 30, 37, 25, 1, 40, 80, 2, 3, 370},
    {36, 47, 1, 6, 30, 32, 22, 1, 40, 8, 4, 20, 0},
    {48, 48, 13, 18, 28, 15, 20, 1, 16, 24, 1, 5, 195},
    {49, 49, 13, 20, 29, 38, 22, 1, 32, 48, 2, 2, 494},
    {50, 50, 14, 24, 25, 30, 20, 1, 64, 120, 2, 2, 420},
    {51, 51, 15, 22, 30, 37, 25, 1, 80, 120, 68, 1, 555},
    {52, 63, 1, 6, 30, 32, 22, 1, 80, 16, 4, 20, 0},
    {64, 64, 18, 18, 25, 38, 20, 3, 32, 48, 1, 5, 608},
    {65, 65, 19, 20, 26, 38, 22, 1, 64, 96, 2, 2, 722},
    {66, 66, 20, 24, 25, 30, 20, 1, 128, 240, 78, 1, 600},
    {67, 67, 20, 22, 25, 37, 25, 1, 160, 240, 28, 1, 740},
    {68, 79, 1, 6, 30, 32, 22, 1, 160, 32, 4, 20, 0},
    {80, 80, 30, 60, 20, 33, 20, 1, 3200, 480, 1, 5, 60000},
    {81, 81, 35, 70, 40, 50, 35, 1, 4800, 480, 1, 5, 90000},
    {82, 82, 1, 24, 25, 30, 20, 1, 64, 80, 2, 20, 0},
    {83, 83, 1, 22, 30, 37, 25, 1, 80, 32, 2, 20, 0},
    {84, 84, 1, 6, 30, 32, 22, 1, 160, 32, 4, 20, 0},
};

// Enemy action kinds as the turn engine reads them.
constexpr std::int32_t kAttack = 0;
constexpr std::int32_t kMagicOne = 1;
constexpr std::int32_t kMagicAll = 2;
constexpr std::int32_t kItemOne = 3;
// These numbers are stored in EnemyAiTable unchanged, so they must agree with the code that reads
// it. The sequence skips 4, and no table here uses that value.
constexpr std::int32_t kGuard = 5;
constexpr std::int32_t kEscape = 6;
constexpr std::int32_t kNoAction = 7;

struct AiEntry {
  std::int32_t kind, value, own_side, weight;
};
struct AiTable {
  AiEntry entries[EnemyAi::kEntries];
  std::int32_t fallback;  // kind; its value and argument are 0
};

// The listed weights add up to 51 + 6 x 7 = 93, as they also do in kT2, kT3 and kT5.
constexpr AiTable kT1 = {{{kAttack, 0, 0, 51}, {kMagicOne, 43, 0, 7}, {kMagicAll, 43, 0, 7},
                          {kMagicOne, 47, 0, 7}, {kMagicAll, 47, 0, 7}, {kGuard, 0, 0, 7},
                          {kEscape, 0, 0, 7}},
                         kNoAction};
// Only kT2 and kT3 contain an entry with own_side 1, in both cases the item entry.
constexpr AiTable kT2 = {{{kAttack, 0, 0, 51}, {kMagicOne, 51, 0, 7}, {kMagicAll, 51, 0, 7},
                          {kMagicOne, 55, 0, 7}, {kMagicAll, 55, 0, 7}, {kItemOne, 1, 1, 7},
                          {kGuard, 0, 0, 7}},
                         kEscape};
// Attack is spread over five entries, with a combined weight of 51 + 4 x 7 = 79.
constexpr AiTable kT3 = {{{kAttack, 0, 0, 51}, {kAttack, 0, 0, 7}, {kAttack, 0, 0, 7},
                          {kAttack, 0, 0, 7}, {kAttack, 0, 0, 7}, {kItemOne, 1, 1, 7},
                          {kGuard, 0, 0, 7}},
                         kEscape};
// Same entries as kT1 except that the first attack weighs 11 instead of 51, which brings the sum
// down to 53.
constexpr AiTable kT4 = {{{kAttack, 0, 0, 11}, {kMagicOne, 43, 0, 7}, {kMagicAll, 43, 0, 7},
                          {kMagicOne, 47, 0, 7}, {kMagicAll, 47, 0, 7}, {kGuard, 0, 0, 7},
                          {kEscape, 0, 0, 7}},
                         kNoAction};
// Matches kT1 except at the end: the last entry and the fallback are both attack, so kEscape
// appears nowhere in this table.
constexpr AiTable kT5 = {{{kAttack, 0, 0, 51}, {kMagicOne, 43, 0, 7}, {kMagicAll, 43, 0, 7},
                          {kMagicOne, 47, 0, 7}, {kMagicAll, 47, 0, 7}, {kGuard, 0, 0, 7},
                          {kAttack, 0, 0, 7}},
                         kAttack};

// Which table each defined slot uses: the second, third and fourth monster
// of each group of sixteen take T2, T3 and T4 (82 and 83 too), the two
// bosses T5, every other slot T1.
const AiTable& TableFor(int slot) {
  switch (slot) {
    // The cases are listed because slot % 16 alone would not do: 81 leaves 1 like the slots here,
    // yet it takes kT5.
    case 1: case 17: case 33: case 49: case 65:
      return kT2;
    case 2: case 18: case 34: case 50: case 66: case 82:
      return kT3;
    case 3: case 19: case 35: case 51: case 67: case 83:
      return kT4;
    case 80: case 81:
      return kT5;
    // Takes in the first slot of the groups before 80, the long runs such as 4 to 15, and slot 84.
    default:
      return kT1;
  }
}

void WriteAiTable(const AiTable& table, std::int32_t (&out)[kEnemyAiInts]) {
  for (int k = 0; k < EnemyAi::kEntries; ++k) {
    // Entries lie back to back in the flat array, kEntryInts apart, so entry k starts at
    // kEntryInts * k.
    std::int32_t* e = out + EnemyAi::kEntryInts * k;
    e[EnemyAi::Kind] = table.entries[k].kind;
    e[EnemyAi::Value] = table.entries[k].value;
    e[EnemyAi::OwnSide] = table.entries[k].own_side;
    e[EnemyAi::Weight] = table.entries[k].weight;
  }
  out[EnemyAi::Fallback] = table.fallback;
  out[EnemyAi::Fallback + 1] = 0;
  out[EnemyAi::Fallback + 2] = 0;
}

}  // namespace

// Slots above 84 keep whatever the caller left in them, which is zero when State has just been
// cleared. The array references fix both table sizes at compile time.
void BuildMonsterTables(std::int32_t (&base)[kMonsterSlots][kMonsterBaseInts],
                        std::int32_t (&ai)[kMonsterSlots][kEnemyAiInts]) {
  for (const MonsterRow& row : kMonsterRows) {
    for (int m = row.first; m <= row.last; ++m) {
      std::int32_t* b = base[m];
      b[MonsterBase::Level] = row.level;
      b[MonsterBase::PowerGrowth] = row.power;
      b[MonsterBase::SpeedGrowth] = row.speed;
      b[MonsterBase::VitalityGrowth] = row.vitality;
      b[MonsterBase::MagicGrowth] = row.magic;
      // Evasion, accuracy, the magic rates, critical, and the attack, resisted and immune codes
      // are the same for every slot, so they are set here and have no column in MonsterRow.
      b[MonsterBase::Evasion] = 2;
      b[MonsterBase::Accuracy] = 99;
      b[MonsterBase::MagicResistance] = 1;
      b[MonsterBase::MagicSuccess] = 99;
      b[MonsterBase::Critical] = 3;
      b[MonsterBase::AttackCode] = 1;
      b[MonsterBase::WeaknessCode] = row.weakness;
      b[MonsterBase::ResistedCode] = 1;
      b[MonsterBase::ImmuneCode] = 1;
      b[MonsterBase::Experience] = row.experience;
      b[MonsterBase::Gold] = row.gold;
      b[MonsterBase::DropItem] = row.drop;
      b[MonsterBase::DropPercent] = row.drop_percent;
      b[MonsterBase::Hp] = row.hp;
      // Chosen by slot rather than by row, so slots sharing one row of statistics could still be
      // given different actions.
      WriteAiTable(TableFor(m), ai[m]);
    }
  }
}

// Current HP, EN and MP start equal to their maxima. HP is copied from the base row, while EN, MP
// and the battle values are growth times level. Slot 19, at level 5 with power 22 and magic 25,
// gets attack 110 and MP 125. Fields of out not assigned here keep their old contents.
void DeriveMonsterRecord(const std::int32_t (&base)[kMonsterBaseInts], MonsterRecord& out) {
  const std::int32_t level = base[MonsterBase::Level];
  const std::int32_t power = base[MonsterBase::PowerGrowth];
  const std::int32_t speed = base[MonsterBase::SpeedGrowth];
  const std::int32_t vitality = base[MonsterBase::VitalityGrowth];
  const std::int32_t magic = base[MonsterBase::MagicGrowth];
  out[MonsterRecord::Level] = level;
  out[MonsterRecord::MaxHp] = base[MonsterBase::Hp];
  out[MonsterRecord::Hp] = base[MonsterBase::Hp];
  // Multiplying before the integer division loses at most one half: vitality 15 at level 3 gives
  // 45 / 2 = 22, whereas halving first would give 21.
  out[MonsterRecord::MaxEn] = vitality * level / 2;
  out[MonsterRecord::En] = vitality * level / 2;
  out[MonsterRecord::MaxMp] = magic * level;
  out[MonsterRecord::Mp] = magic * level;
  out[MonsterRecord::PowerGrowth] = power;
  out[MonsterRecord::SpeedGrowth] = speed;
  out[MonsterRecord::VitalityGrowth] = vitality;
  out[MonsterRecord::MagicGrowth] = magic;
  out[MonsterRecord::PowerByLevel] = power * level;
  out[MonsterRecord::SpeedByLevel] = speed * level;
  out[MonsterRecord::VitalityByLevel] = vitality * level;
  out[MonsterRecord::MagicByLevel] = magic * level;
  // Attack repeats PowerByLevel, and Defence below repeats VitalityByLevel; a change to one
  // formula does not carry over to the other.
  out[MonsterRecord::Attack] = power * level;
  out[MonsterRecord::Defence] = vitality * level;
  out[MonsterRecord::Evasion] = base[MonsterBase::Evasion];
  out[MonsterRecord::Accuracy] = base[MonsterBase::Accuracy];
  out[MonsterRecord::MagicPower] = magic * level;
  out[MonsterRecord::MagicDefence] = magic * level;
  out[MonsterRecord::MagicResistance] = base[MonsterBase::MagicResistance];
  out[MonsterRecord::MagicSuccess] = base[MonsterBase::MagicSuccess];
  out[MonsterRecord::Critical] = base[MonsterBase::Critical];
  out[MonsterRecord::AttackCode] = base[MonsterBase::AttackCode];
  out[MonsterRecord::WeaknessCode] = base[MonsterBase::WeaknessCode];
  out[MonsterRecord::ResistedCode] = base[MonsterBase::ResistedCode];
  out[MonsterRecord::ImmuneCode] = base[MonsterBase::ImmuneCode];
  out[MonsterRecord::ExperienceGiven] = base[MonsterBase::Experience];
  out[MonsterRecord::GoldGiven] = base[MonsterBase::Gold];
  out[MonsterRecord::DropItem] = base[MonsterBase::DropItem];
  out[MonsterRecord::DropPercent] = base[MonsterBase::DropPercent];
}

// The leading :: is required in the call: inside the class the plain name finds this member, which
// takes no arguments, and hides the free function.
void MapSceneEntity::BuildMonsterTables() {
  ::BuildMonsterTables(State.MonsterBaseTable, State.EnemyAiTable);
}
