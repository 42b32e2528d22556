// Character statistics: the new-game start statistics, the statistics
// derived from level, growth and equipment, the level table and the
// learning pass.
#include "world/Stats.h"

#include <cstdint>
#include <limits>
#include <vector>

#include "engine/Game.h"
#include "platform/FileIo.h"
#include "world/CLoadFile.h"
#include "world/MapSceneEntity.h"
#include "world/PackedBytes.h"

namespace {

// Loads one start record per character from the statistics file, copies it into the live record
// and recomputes the figures that follow from level, growth and equipment. The derivation runs
// before the current HP, EN and MP are set, because they are filled from the new maxima. Party
// members then get their remaining experience and the spells their level allows. A later
// recalculation repeats the derivation and learning on the live records without reading the file.
constexpr int kStatsRecordBytes = 256;
constexpr int kStatsFileBytes = kStatsRecordBytes * kCharacterCount;  // 0x3000

// Callers widen to 64 bits before they add or multiply, so the exact result arrives here and only
// then is clamped: 2000000000 + 2000000000 becomes 2147483647 instead of wrapping negative.
std::int32_t Saturate(std::int64_t v) {
  if (v > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
  if (v < std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(v);
}

// The value of an equipped item; an id outside the item table counts as the
// empty slot (item 0).
std::int32_t ItemValue(const MapSceneEntity& world, std::int32_t id) {
  if (id < 0 || id >= kLoadedItemCount) id = 0;
  return world.Data.ItemRecords[id][ItemRecord::Value];
}

bool ValidCharacter(int c) { return c >= 0 && c < kCharacterCount; }

}  // namespace

std::int32_t SaturatedAdd(std::int32_t a, std::int32_t b) {
  return Saturate(static_cast<std::int64_t>(a) + b);
}
std::int32_t SaturatedMul(std::int32_t a, std::int32_t b) {
  return Saturate(static_cast<std::int64_t>(a) * b);
}

// Vitality and magic must be set before the maxima that read them. A vitality growth of 3 at level
// 10 gives vitality 30, maximum HP 120 and maximum EN 7, since the division drops the fraction.
void DeriveLevelFigures(CharacterRecord& r) {
  const std::int32_t level = r[CharacterRecord::Level];
  r[CharacterRecord::PowerBase] = SaturatedMul(r[CharacterRecord::PowerGrowth], level);
  r[CharacterRecord::Speed] = SaturatedMul(r[CharacterRecord::SpeedGrowth], level);
  r[CharacterRecord::Vitality] = SaturatedMul(r[CharacterRecord::VitalityGrowth], level);
  r[CharacterRecord::Magic] = SaturatedMul(r[CharacterRecord::MagicGrowth], level);
  r[CharacterRecord::MaxHp] = SaturatedMul(4, r[CharacterRecord::Vitality]);
  r[CharacterRecord::MaxEn] = r[CharacterRecord::Vitality] / 4;
  r[CharacterRecord::MaxMp] = r[CharacterRecord::Magic] / 4;
}

// Rebuilds each figure from its sources instead of adjusting the old value, so repeated calls do
// not stack equipment bonuses. Current HP, EN and MP are not refilled or capped here.
void Game::DeriveStats(int c) {
  if (!ValidCharacter(c)) return;
  CharacterRecord& r = map_scene->Characters[c];
  DeriveLevelFigures(r);
  r[CharacterRecord::Attack] =
      SaturatedAdd(r[CharacterRecord::PowerBase], ItemValue(*map_scene, r[CharacterRecord::Weapon]));
  std::int32_t defence = r[CharacterRecord::Vitality];
  for (int a = 0; a < CharacterRecord::kArmourCount; ++a)
    defence = SaturatedAdd(defence, ItemValue(*map_scene, r[CharacterRecord::Armour + a]));
  r[CharacterRecord::Defence] = defence;
  r[CharacterRecord::MagicPower] = r[CharacterRecord::Magic];
  r[CharacterRecord::MagicDefence] = r[CharacterRecord::Magic];
}

// Subtracts the experience held from the total the next level needs: at level 2 with 5 points,
// B[3] = 10 leaves 5. The result is negative when the character already holds more than that
// total.
std::int32_t Game::ExpToNextLevel(int c) const {
  if (!ValidCharacter(c)) return 0;
  const CharacterRecord& r = map_scene->Characters[c];
  const std::int32_t level = r[CharacterRecord::Level];
  // The table ends at level 99: nothing more to earn there.
  if (level >= kMaxLevel) return 0;
  // A negative level counts as 0, so the index stays within 1 to 99.
  const int next = (level < 0 ? 0 : level) + 1;
  return Saturate(static_cast<std::int64_t>(map_scene->Data.LevelTable.B[next]) -
                  r[CharacterRecord::Experience]);
}

// Resumes at the stored index and stops at the first entry that needs a higher level or holds
// spell 0. Entries behind that one are not examined, even if their level is already reached.
void Game::LearnSpells(int c) {
  if (!ValidCharacter(c)) return;
  CharacterRecord& r = map_scene->Characters[c];
  LevelUpNotices& notices = map_scene->State.LevelUpNotices;
  std::int32_t& count = map_scene->Data.LearnedSkills.Counts[c];
  std::int32_t k = r[CharacterRecord::NextLearnIndex];
  const std::int32_t offset = r[CharacterRecord::LearnedListOffset];
  // Indexes from a damaged save must not reach outside the lists.
  if (k < 0 || offset < 0 || static_cast<std::int64_t>(k) + offset >= kLearningListLength) return;
  notices.LeadingIndex[c] = k;
  int l = 0;
  // Spell k of the learning list lands in entry offset + k. The count
  // stays within the 120 entries a save keeps, so what is saved loads again.
  while (k < kLearningListLength && count >= 0 && count < kLearningListLength &&
         r[CharacterRecord::Level] >= r[CharacterRecord::LearnLevel + k] &&
         r[CharacterRecord::LearnSpell + k] != 0) {
    const std::int32_t spell = r[CharacterRecord::LearnSpell + k];
    map_scene->Data.LearnedSkills.Lists[c][offset + k].SpellId = spell;
    ++count;
    notices.NewSpellIds[c][l] = spell;
    notices.NoticeFlag[c] = 1;
    ++notices.NewSpellCount[c];
    ++l;
    ++k;
  }
  // Storing the stop position keeps the next call from counting and announcing the same spells
  // again.
  r[CharacterRecord::NextLearnIndex] = k;
}

bool Game::LoadStartStats() {
  CLoadFile files;
  char16_t path[CLoadFile::kPathUnits];
  files.MakeDataPath(path, u"sys\\stat0002.dat");
  std::vector<std::uint8_t> bytes;
  if (!platform::ReadFileBytes(path, bytes, kStatsFileBytes)) {
    CLoadFile::ReportMissingFile(path);
    return false;
  }
  // A short file is padded with zeros, so every record can be read in full. A character absent
  // from it starts at level 1 with item 0 in each equipment slot.
  bytes.resize(kStatsFileBytes, 0);

  WorldState& state = map_scene->State;
  for (int i = 0; i < kCharacterCount; ++i) {
    StartStatsRecord& s = state.StartStats[i];
    const std::uint8_t* rec = bytes.data() + kStatsRecordBytes * i;
    for (int f = 0; f < StartStatsRecord::kUsedFields; ++f) s[f] = ReadI32Le(rec + 4 * f);

    CharacterRecord& r = map_scene->Characters[i];
    std::int32_t level = s[StartStatsRecord::Level];
    // Only the live record gets the clamped level; the start record keeps the value as read.
    if (level < kMinLevel) level = kMinLevel;
    if (level > kMaxLevel) level = kMaxLevel;
    r[CharacterRecord::Level] = level;
    r[CharacterRecord::Experience] = s[StartStatsRecord::Experience];
    // Copies four consecutive growths by position, so both records must keep them in the same
    // order.
    for (int g = 0; g < 4; ++g) r[CharacterRecord::PowerGrowth + g] = s[StartStatsRecord::Growth + g];
    for (int e = 0; e < CharacterRecord::kEquipmentCount; ++e) {
      std::int32_t id = s[StartStatsRecord::Equipment + e];
      // An id outside the item table would be read by every equipment list.
      if (id < 0 || id >= kLoadedItemCount) id = 0;
      r[CharacterRecord::Equipment + e] = id;
    }
    r[CharacterRecord::Evasion] = s[StartStatsRecord::Evasion];
    r[CharacterRecord::Accuracy] = s[StartStatsRecord::Accuracy];
    r[CharacterRecord::MagicResistance] = s[StartStatsRecord::MagicResistance];
    r[CharacterRecord::MagicSuccess] = s[StartStatsRecord::MagicSuccess];
    r[CharacterRecord::Critical] = s[StartStatsRecord::Critical];
    // Needs the level, growths and equipment copied above, and must precede the refill from the
    // maxima below.
    DeriveStats(i);
    r[CharacterRecord::Hp] = r[CharacterRecord::MaxHp];
    r[CharacterRecord::En] = r[CharacterRecord::MaxEn];
    r[CharacterRecord::Mp] = r[CharacterRecord::MaxMp];
    for (int a = 0; a < kAilmentCount; ++a) r[CharacterRecord::Ailments + a] = 0;
  }

  // The party order must already be set when this runs, since it decides who learns spells here.
  const PartyOrder& party = state.PartyOrder;
  for (int s = 0; s < party.PartySize && s < kPartySlots; ++s) {
    const int c = party.PartyIds[s];
    if (!ValidCharacter(c)) continue;
    map_scene->Characters[c][CharacterRecord::ExpToNext] = ExpToNextLevel(c);
    LearnSpells(c);
  }
  return true;
}

// Derives figures for all characters but teaches only party members. Ids need no check here
// because LearnSpells ignores those out of range.
bool Game::RecalcParty() {
  for (int c = 0; c < kCharacterCount; ++c) DeriveStats(c);
  const PartyOrder& party = map_scene->State.PartyOrder;
  for (int s = 0; s < party.PartySize && s < kPartySlots; ++s) LearnSpells(party.PartyIds[s]);
  return true;
}
