// What the open field menu keeps tidy on every frame, after the pages have
// acted and before anything is drawn: sorted lists, pools within their
// maxima, levels and learning from experience, and the capped counts.
#include <algorithm>

#include "battle/rules/BattleLists.h"
#include "engine/Game.h"
#include "menus/FieldMenuCommon.h"
#include "menus/Menu.h"
#include "world/MapSceneEntity.h"
#include "world/Stats.h"

using namespace fieldmenu;

namespace {

constexpr std::int32_t kMaxExperience = 999999999;
constexpr int kQuantityEntries = 304;

}  // namespace

void CMenuIcDX::CharacterUpkeep() {
  MapSceneEntity& m = *map_scene;
  Inventory& inv = m.Data.Inventory;
  SortInventoryById(inv);
  for (int c = 0; c < kCharacterCount; ++c) SortLearnedSpells(m.Data.LearnedSkills, c);

  const std::int32_t* ids = m.State.PartyOrder.PartyIds;
  for (int s = 0; s < kPartySlots; ++s) {
    const int c = CharacterAt(m, s);
    if (c < 0) continue;
    CharacterRecord& r = m.Characters[c];
    if (r[CharacterRecord::Hp] <= 0) continue;
    r[CharacterRecord::Hp] = std::min(r[CharacterRecord::Hp], r[CharacterRecord::MaxHp]);
    r[CharacterRecord::Ailments + Ailment::Down] = r[CharacterRecord::Hp] == 0 ? 1 : 0;
    r[CharacterRecord::Mp] = std::min(r[CharacterRecord::Mp], r[CharacterRecord::MaxMp]);
    r[CharacterRecord::En] = std::min(r[CharacterRecord::En], r[CharacterRecord::MaxEn]);
  }

  const LevelTable& levels = m.Data.LevelTable;
  for (int s = 0; s < kPartySlots; ++s) {
    const int c = ids[s];
    if (c < 0 || c >= kCharacterCount) continue;
    CharacterRecord& r = m.Characters[c];
    for (int f = 1; f <= kMaxLevel; ++f) {
      if (r[CharacterRecord::Experience] >= levels.B[f]) r[CharacterRecord::Level] = std::max(r[CharacterRecord::Level], f);
      if (r[CharacterRecord::Level] <= 1) r[CharacterRecord::Level] = 1;
    }
    // The learning pass keeps its index inside the learning list and puts
    // new spells after the ones already learned.
    if (g_game) g_game->LearnSpells(c);
  }

  for (int s = 0; s < kPartySlots; ++s) {
    const int c = ids[s];
    if (c < 0 || c >= kCharacterCount) continue;
    DeriveLevelFigures(m.Characters[c]);
  }

  for (int e = 0; e < kQuantityEntries; ++e)
    if (inv.Quantities[e] >= 99) inv.Quantities[e] = 99;
  for (int c = 0; c < kCharacterCount; ++c) {
    CharacterRecord& r = m.Characters[c];
    if (r[CharacterRecord::Experience] > kMaxExperience) r[CharacterRecord::Experience] = kMaxExperience;
    if (r[CharacterRecord::ExpToNext] < 0) r[CharacterRecord::ExpToNext] = 0;
  }
}
