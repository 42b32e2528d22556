// The battle's set-up and its turn engine: the round start with the enemies'
// action choice and the turn order, the current actor's action with its
// timeline, the hand-over of the turn and the attribute sets.
#include <algorithm>
#include <cstring>

#include "battle/rules/BattleClasses.h"
#include "engine/Game.h"
#include "world/BattleRng.h"
#include "world/BattleSceneEntity.h"
#include "world/MapSceneEntity.h"

namespace {

// Spells a confused member may not cast: they become NoAction.
bool ConfusedSpellRefused(std::int32_t id) {
  return id == 0 || id == 8 || id == 9 || id == 10 || id == 26 || id == 74 || id >= 121 || id < 0;
}

int ClampedCount(std::int32_t n, int most) { return std::clamp<std::int32_t>(n, 0, most); }

// An id outside the table reads record 0, so callers may pass a battler's stored equipment number
// without checking it.
const ItemRecord& Item(const MapSceneEntity& w, std::int32_t id) {
  if (id < 0 || id >= kItemRecordSlots) id = 0;
  return w.Data.ItemRecords[id];
}
const MagicRecord& Magic(const MapSceneEntity& w, std::int32_t id) {
  if (id < 0 || id >= kMagicRecordSlots) id = 0;
  return w.Data.MagicRecords[id];
}

// The random-encounter maps and the first of their three formations.
int RandomFormationBase(std::int32_t map) {
  switch (map) {
    case 900: case 906: case 917: return 0;
    case 910: return 16;
    case 911: return 32;
    case 912: case 914: return 48;
    case 913: case 915: case 916: return 64;
    default: return -1;
  }
}

struct EnemyLayout {
  int base_x, row_step;
  bool mirrored;
};
// The enemies' layout of a formation; false for one the table does not list.
bool FormationLayout(std::int32_t f, EnemyLayout& out) {
  switch (f) {
    case 0: case 16: case 64: case 66: case 80: case 81: out = {231, 81, false}; return true;
    case 17: case 32: case 33: case 48: case 49: out = {231, 81, true}; return true;
    case 2: case 18: case 34: case 50: case 65: out = {231, 282, false}; return true;
    case 1: case 3: out = {132, 282, false}; return true;
    default: return false;
  }
}

bool BossFormation(std::int32_t f) { return f == 80 || f == 81; }

}  // namespace

// Slots run down the screen, each one 48 pixels further left, with every other slot pushed right
// by 207. Formation 0 puts slot 1 at x = 231 + 207 - 48 = 390, y = 81. In a mirrored layout the
// even slots are the pushed ones, so slot 0 stands at 438 and slot 1 at 183.
void CObjectIcDXBtl::EnemyScreenPosition(std::int32_t f, int k, std::int32_t& x, std::int32_t& y) {
  EnemyLayout layout;
  const bool listed = FormationLayout(f, layout);
  x = y = 0;
  if (listed && k >= kEnemySlots - 1) return;
  if (!listed) layout = {231, 81, false};
  const bool shifted = layout.mirrored ? (k % 2 == 0) : (k % 2 == 1);
  x = layout.base_x + (shifted ? 207 : 0) - 48 * k;
  y = k * layout.row_step;
}

CObjectIcDXBtl::CObjectIcDXBtl() {
  // Without a game object the three pointers keep their null defaults; the methods use them
  // unchecked, so they need g_game to be filled first.
  if (!g_game) return;
  system = g_game->system;
  map_scene = g_game->map_scene;
  battle_scene = g_game->battle_scene;
}

// ---------------------------------------------------------------------------
// Set-up

void CObjectIcDXBtl::SetupBattle() {
  BattleRng rng;
  MapSceneEntity& w = *map_scene;
  WorldState& st = w.State;
  if (st.BattleSetupDone != 0) return;
  BattleSceneEntity& b = *battle_scene;

  if (st.RandomBattleFlag == 1) {
    // A map that is not listed gives -1 and keeps the formation already chosen. Otherwise the
    // third formation has a 33 in 100 chance, and the second draw halves the remaining 67, about
    // 33.5 for each of the other two.
    const int base = RandomFormationBase(st.CurrentMap);
    if (base >= 0) {
      if (rng.Draw(0, 99) < 33)
        st.FormationIndex = base + 2;
      else
        st.FormationIndex = rng.Draw(0, 99) < 50 ? base + 1 : base;
    }
  }

  // The reset has to come before any battler is filled in, since it clears the whole scene. The
  // speed of 1 written after it also reaches slots that stay unfilled, because StartRound makes a
  // turn-order key for every slot.
  b.Reset();
  for (auto& m : b.Party) {
    m[PartyBattler::Spd] = 1;
    m[PartyBattler::Colour] = kBattlerColourAfterReset;
  }
  for (auto& e : b.Enemies) {
    e[EnemyBattler::Spd] = 1;
    e[EnemyBattler::Colour] = kBattlerColourAfterReset;
  }
  w.ClearMenuState();
  b.Control[BattleControl::PopUpRise] = 1;
  b.Control[BattleControl::TurnPosition] = 0;

  const int party = ClampedCount(st.PartyOrder.PartySize, kPartySlots);
  const int enemies = ClampedCount(st.PartyOrder.EnemySlotCount, kEnemySlots);
  for (int i = 0; i < party; ++i) {
    std::int32_t id = st.PartyOrder.PartyIds[i];
    // An id out of range falls back to character 0, and the corrected id also serves the Absent
    // lookup further down.
    if (id < 0 || id >= kCharacterCount) id = 0;
    const CharacterRecord& c = w.Characters[id];
    PartyBattler& m = b.Party[i];
    m[PartyBattler::MaxHp] = c[CharacterRecord::MaxHp];
    m[PartyBattler::Hp] = c[CharacterRecord::Hp];
    m[PartyBattler::MaxEn] = c[CharacterRecord::MaxEn];
    m[PartyBattler::En] = c[CharacterRecord::En];
    m[PartyBattler::MaxMp] = c[CharacterRecord::MaxMp];
    m[PartyBattler::Mp] = c[CharacterRecord::Mp];
    const std::int32_t spd = c[CharacterRecord::Speed];
    // A speed of 0 is stored as 1 in both the value and its base, so a spell that restores the
    // base does not bring the 0 back.
    m[PartyBattler::Spd] = spd == 0 ? 1 : spd;
    m[PartyBattler::SpdBase] = spd == 0 ? 1 : spd;
    // Current value and base start equal. Spells change only the current value, and the base is
    // what the appliers restore it from.
    m[PartyBattler::Pow] = m[PartyBattler::PowBase] = c[CharacterRecord::Attack];
    m[PartyBattler::Def] = m[PartyBattler::DefBase] = c[CharacterRecord::Defence];
    m[PartyBattler::Evasion] = c[CharacterRecord::Evasion];
    m[PartyBattler::Accuracy] = c[CharacterRecord::Accuracy];
    m[PartyBattler::MgcPow] = m[PartyBattler::MgcPowBase] = c[CharacterRecord::MagicPower];
    m[PartyBattler::MgcDef] = m[PartyBattler::MgcDefBase] = c[CharacterRecord::MagicDefence];
    m[PartyBattler::MagicResistance] = c[CharacterRecord::MagicResistance];
    m[PartyBattler::MagicSuccess] = c[CharacterRecord::MagicSuccess];
    m[PartyBattler::Critical] = c[CharacterRecord::Critical];
    for (int k = 0; k < CharacterRecord::kAttributeCount; ++k)
      m[PartyBattler::Attributes + k] = c[CharacterRecord::Attributes + k];
    // Ailments come in from the character record, so a member who is already poisoned or turned to
    // stone starts the battle that way.
    for (int k = 0; k < kAilmentCount; ++k) m[PartyBattler::Ailments + k] = c[CharacterRecord::Ailments + k];
    m[PartyBattler::Weapon] = c[CharacterRecord::Weapon];
    for (int k = 0; k < CharacterRecord::kArmourCount; ++k)
      m[PartyBattler::Armour + k] = c[CharacterRecord::Armour + k];
    m[PartyBattler::BackRow] = c[CharacterRecord::BackRow];
    m[PartyBattler::Absent] = st.PartyOrder.Absent[id];
  }
  for (int i = 0; i < party; ++i) {
    PartyBattler& m = b.Party[i];
    st.BattleStance[i] = BattleStanceKind::Idle;
    m[PartyBattler::PoseTimer] += rng.Draw(0, 22);
    m[PartyBattler::RowOffsetX] = m[PartyBattler::BackRow] ? 16 : 0;
    // The division drops the remainder: with 103 MaxHp the limit is 25, so 25 Hp counts as low and
    // 26 does not. A member with no Hp enters the battle down.
    m[PartyBattler::LowHp] = m[PartyBattler::Hp] <= m[PartyBattler::MaxHp] / 4 ? 1 : 0;
    m[PartyBattler::DownFlag] = m[PartyBattler::Hp] <= 0 ? 1 : 0;
  }
  // One stance array serves both sides, with the enemies' entries placed behind all party slots,
  // whatever the party's size.
  for (int i = 0; i < enemies; ++i) st.BattleStance[kPartySlots + i] = BattleStanceKind::Idle;

  const std::int32_t f = st.FormationIndex;
  const bool known = f >= 0 && f < kFormationCount;
  for (int i = 0; i < kEnemySlots; ++i)
    b.Enemies[i][EnemyBattler::ExtraActions] = (i == 0 && BossFormation(f)) ? 1 : 0;
  for (int i = 0; i < enemies; ++i) {
    EnemyBattler& e = b.Enemies[i];
    // Monster numbers in the formation table start at 1 and 0 means nobody, hence the id - 1 in
    // the lookups below. An unknown formation reads as 0 everywhere, so all its slots become
    // absent and the tables indexed by f are not touched.
    const std::int32_t id = known ? st.FormationTable.EnemyIds[f][i] : 0;
    if (id <= 0 || id > kMonsterSlots) {
      // An empty slot (a number past the table counts as one).
      e[EnemyBattler::Hp] = e[EnemyBattler::MaxHp] = 1;
      e[EnemyBattler::Absent] = 1;
      e[EnemyBattler::Colour] = kEmptyEnemyColour;
      continue;
    }
    const MonsterRecord& r = w.Monsters[id - 1];
    e[EnemyBattler::Hp] = r[MonsterRecord::Hp];
    e[EnemyBattler::MaxHp] = r[MonsterRecord::MaxHp];
    e[EnemyBattler::Mp] = r[MonsterRecord::Mp];
    e[EnemyBattler::MaxMp] = r[MonsterRecord::MaxMp];
    e[EnemyBattler::En] = r[MonsterRecord::En];
    e[EnemyBattler::MaxEn] = r[MonsterRecord::MaxEn];
    e[EnemyBattler::Spd] = e[EnemyBattler::SpdBase] = r[MonsterRecord::SpeedByLevel];
    e[EnemyBattler::MagicSuccess] = r[MonsterRecord::MagicSuccess];
    e[EnemyBattler::MagicResistance] = r[MonsterRecord::MagicResistance];
    e[EnemyBattler::Accuracy] = r[MonsterRecord::Accuracy];
    e[EnemyBattler::Evasion] = r[MonsterRecord::Evasion];
    e[EnemyBattler::Critical] = r[MonsterRecord::Critical];
    e[EnemyBattler::Pow] = e[EnemyBattler::PowBase] = r[MonsterRecord::Attack];
    e[EnemyBattler::Def] = e[EnemyBattler::DefBase] = r[MonsterRecord::Defence];
    e[EnemyBattler::MgcPow] = e[EnemyBattler::MgcPowBase] = r[MonsterRecord::MagicPower];
    e[EnemyBattler::MgcDef] = e[EnemyBattler::MgcDefBase] = r[MonsterRecord::MagicDefence];
    e[EnemyBattler::Colour] = kBattlerColourAfterReset;
    e[EnemyBattler::AttackCode] = r[MonsterRecord::AttackCode];
    // This copy of the attack code is the lasting one. UpdateAttributes rewrites the AttackCode
    // field every frame from the current action and comes back here for a plain attack.
    e[EnemyBattler::Attributes + 0] = r[MonsterRecord::AttackCode];
    e[EnemyBattler::Attributes + 1] = r[MonsterRecord::WeaknessCode];
    e[EnemyBattler::Attributes + 2] = r[MonsterRecord::ResistedCode];
    e[EnemyBattler::Attributes + 3] = r[MonsterRecord::ImmuneCode];
    e[EnemyBattler::Absent] = 0;
    const std::int32_t kind = st.FormationTable.KindFlags[f];
    if (kind == 1) {
      e[EnemyBattler::Weapon] = 21;
      e[EnemyBattler::Mirrored] = 1;
      e[EnemyBattler::DownProof] = 1;
    } else if (kind == 2) {
      e[EnemyBattler::DownProof] = 1;
    }
    // Each enemy gets its own copy of its monster's action table, eight entries of kind, value,
    // own-side flag and weight. The round start, the confusion redraw and the stalemate test all
    // read this copy.
    std::memcpy(&b.Control[BattleControl::EnemyActionTables + BattleControl::kEnemyActionInts * i],
                st.EnemyAiTable[id - 1], sizeof(std::int32_t) * BattleControl::kEnemyActionInts);
  }

  // Screen positions.
  for (int k = 0; k < kPartySlots; ++k) {
    // Members stand in two staggered columns: slot 0 is at (741, 18), slot 1 at 741 + 42 + 137 =
    // 920 and 99, slot 2 at (825, 180).
    b.Party[k][PartyBattler::ScreenX] = 741 + 42 * k + (k % 2 ? 137 : 0);
    b.Party[k][PartyBattler::ScreenY] = 18 + 81 * k;
  }
  for (int k = 0; k < kEnemySlots; ++k)
    EnemyScreenPosition(f, k, b.Enemies[k][EnemyBattler::ScreenX], b.Enemies[k][EnemyBattler::ScreenY]);

  st.BattleSetupDone = 1;
}

// ---------------------------------------------------------------------------
// Who is in the fight

bool CObjectIcDXBtl::PartyMemberInAction(int s) const {
  const PartyBattler& m = battle_scene->Party[s];
  return !m[PartyBattler::DownFlag] && !m[PartyBattler::Ailments + Ailment::Stone] && !m[PartyBattler::Escaped] &&
         !m[PartyBattler::Absent];
}
bool CObjectIcDXBtl::EnemyInAction(int s) const {
  const EnemyBattler& e = battle_scene->Enemies[s];
  return !e[EnemyBattler::Dead] && !e[EnemyBattler::Ailments + Ailment::Stone] && !e[EnemyBattler::Fled] &&
         !e[EnemyBattler::Absent];
}
bool CObjectIcDXBtl::PartyMemberOut(int s) const {
  const PartyBattler& m = battle_scene->Party[s];
  return !PartyMemberInAction(s) || m[PartyBattler::Ailments + Ailment::Sleep] ||
         m[PartyBattler::Ailments + Ailment::Paralysis];
}
bool CObjectIcDXBtl::EnemyOut(int s) const {
  const EnemyBattler& e = battle_scene->Enemies[s];
  return !EnemyInAction(s) || e[EnemyBattler::Ailments + Ailment::Sleep] ||
         e[EnemyBattler::Ailments + Ailment::Paralysis];
}
// Only sleep is added to the basic test, so a paralysed member passes here although PartyMemberOut
// counts it as out.
bool CObjectIcDXBtl::PartyMemberCanAct(int s) const {
  return PartyMemberInAction(s) && !battle_scene->Party[s][PartyBattler::Ailments + Ailment::Sleep];
}
bool CObjectIcDXBtl::EnemyCanAct(int s) const {
  return EnemyInAction(s) && !battle_scene->Enemies[s][EnemyBattler::Ailments + Ailment::Sleep];
}

// Collects the eligible slots first and draws once among them, so each has the same chance however
// many gaps the party has. With no candidate no number is drawn, and callers have to handle the
// -1.
int CObjectIcDXBtl::DrawPartyCandidate(BattleRng& rng) const {
  int list[kPartySlots];
  int n = 0;
  const int party = ClampedCount(map_scene->State.PartyOrder.PartySize, kPartySlots);
  for (int s = 0; s < party; ++s)
    if (PartyMemberInAction(s)) list[n++] = s;
  return n ? list[rng.Draw(0, n - 1)] : -1;
}
int CObjectIcDXBtl::DrawEnemyCandidate(BattleRng& rng) const {
  int list[kEnemySlots];
  int n = 0;
  const int enemies = ClampedCount(map_scene->State.PartyOrder.EnemySlotCount, kEnemySlots);
  for (int s = 0; s < enemies; ++s)
    if (EnemyInAction(s)) list[n++] = s;
  return n ? list[rng.Draw(0, n - 1)] : -1;
}

// The decision of the battle counts every slot, filled or not.
bool CObjectIcDXBtl::SideOut() const {
  // Both flags start true and one battler in action turns its side's flag false. Sleepers count as
  // in action, so a side that is wholly asleep has not lost.
  bool party_out = true, enemies_out = true;
  for (int s = 0; s < kPartySlots; ++s) party_out = party_out && !PartyMemberInAction(s);
  for (int s = 0; s < kEnemySlots; ++s) enemies_out = enemies_out && !EnemyInAction(s);
  return party_out || enemies_out;
}

// Whether an enemy's action table can ever move the fight on: a blow, a
// spell or an item aimed at the party, or a flight. Guard and NoAction
// alone never do.
bool CObjectIcDXBtl::EnemyTableMovesFightOn(const std::int32_t* table) {
  auto moves = [](std::int32_t kind, std::int32_t own_side) {
    switch (kind) {
      case EnemyActionKind::Attack: case EnemyActionKind::Escape: return true;
      case EnemyActionKind::MagicOne: case EnemyActionKind::MagicAll:
      case EnemyActionKind::ItemOne: case EnemyActionKind::ItemAll: return own_side == 0;
      default: return false;
    }
  };
  std::int32_t left = 100;  // the chance the earlier entries leave, as ChooseEnemyAction draws
  for (int k = 0; k < 7; ++k) {
    const std::int32_t weight = table[4 * k + 3];
    // An entry counts only while some chance is left for it. With weights 60 and 40 the first two
    // entries use up the 100, so an attack in the third is ignored because ChooseEnemyAction could
    // not reach it.
    if (left > 0 && weight > 0 && moves(table[4 * k], table[4 * k + 2])) return true;
    left -= std::max<std::int32_t>(weight, 0);
  }
  // The eighth entry, at ints 28 to 31, is the fallback; its weight is not read, only the chance
  // that the first seven leave.
  return left > 0 && moves(table[28], table[30]);
}

// The whole party still in the fight is asleep, and nothing on the enemies'
// side will ever wake it or end the fight: the enemies are asleep too, or
// their tables hold nothing but Guard and NoAction. Sleep only ends by a blow
// or a spell (paralysis wears off by itself).
bool CObjectIcDXBtl::Stalemate() const {
  const BattleControl& c = battle_scene->Control;
  int asleep = 0;
  for (int s = 0; s < kPartySlots; ++s) {
    if (!PartyMemberInAction(s)) continue;
    // One member awake is enough to rule a stalemate out, even a paralysed one, since it will be
    // able to act again.
    if (!battle_scene->Party[s][PartyBattler::Ailments + Ailment::Sleep]) return false;
    ++asleep;
  }
  // With nobody in action there is no one to wake; that case belongs to SideOut.
  if (asleep == 0) return false;
  for (int s = 0; s < kEnemySlots; ++s) {
    if (!EnemyInAction(s) || battle_scene->Enemies[s][EnemyBattler::Ailments + Ailment::Sleep]) continue;
    if (EnemyTableMovesFightOn(&c[BattleControl::EnemyActionTables + BattleControl::kEnemyActionInts * s]))
      return false;
  }
  return true;
}

// ---------------------------------------------------------------------------
// Enemy actions and the turn order

void CObjectIcDXBtl::SetEnemyAction(int enemy, int slot, int kind, int value, int own_side) {
  // A refused kind leaves the slot as it was. StartRound writes NoAction to the slots first, so a
  // bad table entry there ends up as no action rather than as last round's.
  if (kind < 0 || kind > EnemyActionKind::NoAction) return;
  if (enemy < 0 || enemy >= kEnemySlots || slot < 0 || slot >= kActionSlots) return;
  EnemyBattler& e = battle_scene->Enemies[enemy];
  // All six action flags are written on each call, so at most one is 1 and the previous action
  // leaves no trace. The spell and item ids are cleared in the same way when the kind does not use
  // them.
  e[EnemyBattler::ActAttack + slot] = kind == EnemyActionKind::Attack;
  e[EnemyBattler::ActMagic + slot] = kind == EnemyActionKind::MagicOne || kind == EnemyActionKind::MagicAll;
  e[EnemyBattler::ActItem + slot] = kind == EnemyActionKind::ItemOne || kind == EnemyActionKind::ItemAll;
  e[EnemyBattler::ActGuard + slot] = kind == EnemyActionKind::Guard;
  e[EnemyBattler::ActEscape + slot] = kind == EnemyActionKind::Escape;
  e[EnemyBattler::ActNone + slot] = kind == EnemyActionKind::NoAction;
  e[EnemyBattler::AllTargets + slot] = kind == EnemyActionKind::MagicAll || kind == EnemyActionKind::ItemAll;
  const bool magic = kind == EnemyActionKind::MagicOne || kind == EnemyActionKind::MagicAll;
  const bool item = kind == EnemyActionKind::ItemOne || kind == EnemyActionKind::ItemAll;
  e[EnemyBattler::MagicId + slot] = magic ? value : 0;
  e[EnemyBattler::ItemId + slot] = item ? value : 0;
  e[EnemyBattler::OwnSide + slot] = kind == EnemyActionKind::NoAction ? 0 : own_side;
}

int CObjectIcDXBtl::ChooseEnemyAction(BattleRng& rng, const std::int32_t* table) {
  // Each weight is its entry's absolute chance: every draw covers what the
  // earlier entries left. Weights adding up past 100 would leave an empty
  // range; it is taken as one value, so no draw is ever made from nothing.
  std::int32_t left = 100;
  for (int k = 0; k < 7; ++k) {
    const std::int32_t weight = table[4 * k + 3];
    // With weights 30, 50 and 20 the first draw is from 0 to 99 and takes entry 0 below 30. The
    // second is from 0 to 69 and succeeds below 50, which is 50 in 100 overall. The third, from 0
    // to 19, is certain. An entry of weight 0 cannot be chosen, because no draw is below 0.
    if (rng.Draw(0, std::max<std::int32_t>(left - 1, 0)) < weight) return k;
    left -= weight;
  }
  return 7;
}

std::int32_t CObjectIcDXBtl::TurnOrderKey(BattleRng& rng, std::int32_t spd) {
  // The spread grows with speed: 128 gives 128 + 0..4 - 2, so 126 to 130, while a speed from 0 to
  // 31 comes back unchanged. Slow battlers therefore differ only by their plain speed.
  return spd + rng.Draw(0, spd / 32) - spd / 64;
}

void CObjectIcDXBtl::SortTurnOrder(std::int32_t* pairs) {
  // The pass with gap 4 only shortens the way; the pass with gap 1 is a full insertion sort and
  // guarantees the order. Battler number and key are swapped together, and the strict comparison
  // leaves equal keys in place.
  for (int gap : {4, 1})
    for (int p = gap; p < kBattlerCount; ++p)
      for (int j = p; j >= gap && pairs[2 * (j - gap) + 1] < pairs[2 * j + 1]; j -= gap) {
        std::swap(pairs[2 * (j - gap)], pairs[2 * j]);
        std::swap(pairs[2 * (j - gap) + 1], pairs[2 * j + 1]);
      }
}

// Prepares a round once the commands are in: energy, counters, enemy actions, turn order and
// default targets, in that order. RoundStarted keeps UpdateTurn from running it again while the
// round lasts.
void CObjectIcDXBtl::StartRound(BattleRng& rng) {
  MapSceneEntity& w = *map_scene;
  WorldState& st = w.State;
  BattleSceneEntity& b = *battle_scene;
  BattleControl& c = b.Control;
  const int party = ClampedCount(st.PartyOrder.PartySize, kPartySlots);
  const int enemies = ClampedCount(st.PartyOrder.EnemySlotCount, kEnemySlots);

  for (int s = 0; s < party; ++s) {
    if (!PartyMemberInAction(s)) continue;
    PartyBattler& m = b.Party[s];
    // Adds 3 up to the maximum but does not cut down a value already above it: 98 of 100 becomes
    // 100, while 120 of 100 stays 120.
    m[PartyBattler::En] = std::min(m[PartyBattler::En] + 3, std::max(m[PartyBattler::En], m[PartyBattler::MaxEn]));
  }

  w.MenuStateBlock.PartyCursor = 0;
  c[BattleControl::EndOfRoundStep] = 0;
  c[BattleControl::EndOfRoundTick] = 0;
  c[BattleControl::PartyActionSlot] = 0;
  c[BattleControl::EnemyActionSlot] = 0;
  for (int n = 0; n < kBattlerCount; ++n) {
    c[BattleControl::PoseCellX + n] = 0;
    c[BattleControl::PoseCellY + n] = 0;
  }
  for (auto& m : b.Party) m[PartyBattler::PoisonApplied] = 0;
  for (auto& e : b.Enemies) e[EnemyBattler::PoisonApplied] = 0;

  for (int e = 0; e < kEnemySlots; ++e) {
    const std::int32_t extra = b.Enemies[e][EnemyBattler::ExtraActions];
    // Every enemy slot is first set to NoAction, and only those in action get a choice below, so a
    // fallen or absent enemy carries nothing over from the round before. The loop bound takes in
    // the extra actions, kept inside the action slots.
    for (int s = 0; s <= std::min(extra, kActionSlots - 1); ++s) SetEnemyAction(e, s, EnemyActionKind::NoAction, 0, 0);
  }
  for (int e = 0; e < enemies; ++e) {
    if (!EnemyInAction(e)) continue;
    const std::int32_t* table = &c[BattleControl::EnemyActionTables + BattleControl::kEnemyActionInts * e];
    const std::int32_t extra = b.Enemies[e][EnemyBattler::ExtraActions];
    for (int s = 0; s <= std::min(extra, kActionSlots - 1); ++s) {
      // An enemy with an extra action chooses separately for each slot and may pick the same entry
      // twice. Entry k starts at int 4 * k.
      const int k = ChooseEnemyAction(rng, table);
      SetEnemyAction(e, s, table[4 * k], table[4 * k + 1], table[4 * k + 2]);
    }
  }

  // The action-initialised flag is left as the round before left it: its
  // last action was followed by a preparation for its last actor, so the
  // round's first actor is not prepared again.
  c[BattleControl::RoundStarted] = 1;

  for (int i = 0; i < kBattlerCount; ++i) {
    c[BattleControl::TurnOrder + 2 * i] = i;
    // The speed is read as it stands now, so a raise or lowering cast in one round shows in the
    // order of the next.
    const std::int32_t spd = i < kPartySlots ? b.Party[i][PartyBattler::Spd] : b.Enemies[i - kPartySlots][EnemyBattler::Spd];
    c[BattleControl::TurnOrder + 2 * i + 1] = TurnOrderKey(rng, spd);
  }
  // UpdateTurn reads the actor by position in this list, so it must be sorted before the first
  // actor is looked up.
  SortTurnOrder(&c[BattleControl::TurnOrder]);

  // Default targets of the enemies, one draw per action slot.
  for (int side = 0; side < 2; ++side) {
    bool any = false;
    if (side == 0)
      for (int s = 0; s < party; ++s) any = any || PartyMemberInAction(s);
    else
      for (int s = 0; s < enemies; ++s) any = any || EnemyInAction(s);
    // With nobody on that side the targets are left alone; past this check the candidate draws
    // find someone, so no -1 is stored. Both a member and an enemy target are drawn for each slot,
    // because a confused enemy may change sides later in the round.
    if (!any) continue;
    for (int e = 0; e < enemies; ++e) {
      const std::int32_t extra = b.Enemies[e][EnemyBattler::ExtraActions];
      for (int s = 0; s <= std::min(extra, kActionSlots - 1); ++s) {
        if (side == 0)
          b.Enemies[e][EnemyBattler::MemberTarget + s] = DrawPartyCandidate(rng);
        else
          b.Enemies[e][EnemyBattler::EnemyTarget + s] = DrawEnemyCandidate(rng);
      }
    }
  }
}

// ---------------------------------------------------------------------------
// The current action

void CObjectIcDXBtl::InitialiseAction(BattleRng& rng) {
  MapSceneEntity& w = *map_scene;
  WorldState& st = w.State;
  BattleSceneEntity& b = *battle_scene;
  BattleControl& c = b.Control;
  c[BattleControl::ActionInitialised] = 1;

  const int party = ClampedCount(st.PartyOrder.PartySize, kPartySlots);
  const int enemies = ClampedCount(st.PartyOrder.EnemySlotCount, kEnemySlots);
  st.ActivePartyCount = party;
  st.StandingPartyCount = party;
  for (int s = 0; s < party; ++s) {
    // The two counts differ for members who are not down but out of the fight. Of four members
    // with one down and one in stone, two are active and three are standing.
    if (!PartyMemberInAction(s)) --st.ActivePartyCount;
    if (b.Party[s][PartyBattler::DownFlag]) --st.StandingPartyCount;
  }
  st.ActiveEnemyCount = enemies;
  st.StandingEnemyCount = enemies;
  for (int s = 0; s < enemies; ++s) {
    if (!EnemyInAction(s)) --st.ActiveEnemyCount;
    if (b.Enemies[s][EnemyBattler::Dead]) --st.StandingEnemyCount;
  }

  const std::int32_t actor = c[BattleControl::CurrentActor];
  if (actor >= 0 && actor < party) {
    PartyBattler& m = b.Party[actor];
    std::int32_t& command = st.PartyCommandKind[actor];
    if (m[PartyBattler::Ailments + Ailment::Confusion] == 1) {
      // Each test makes a new draw over what the earlier ones left: Attack 20 percent, Magic 95
      // percent of the remaining 80, so 76, and the last 4 percent split about evenly between
      // NoAction, Guard and Escape.
      if (rng.Draw(0, 9999) < 2000) {
        command = BattleCommand::Attack;
        m[PartyBattler::AllTargets] = 0;
        m[PartyBattler::OwnSide] = 0;
      } else if (rng.Draw(0, 9999) < 9500) {
        command = BattleCommand::Magic;
        std::int32_t id = st.PartyOrder.PartyIds[actor];
        if (id < 0 || id >= kCharacterCount) id = 0;
        const std::int32_t n = std::clamp<std::int32_t>(w.Data.LearnedSkills.Counts[id], 0, kListCapacity);
        if (n == 0) {
          command = BattleCommand::NoAction;
          // With no spell learned the command becomes NoAction, but an id is still stored because
          // the scope lookup below reads it.
          m[PartyBattler::MagicId] = w.Data.LearnedSkills.Lists[id][0].SpellId;
        } else {
          m[PartyBattler::MagicId] = w.Data.LearnedSkills.Lists[id][rng.Draw(0, n - 1)].SpellId;
        }
        if (ConfusedSpellRefused(m[PartyBattler::MagicId])) command = BattleCommand::NoAction;
        const std::int32_t scope = Magic(w, m[PartyBattler::MagicId])[MagicRecord::TargetScope];
        if (scope == 3 || scope == 8 || scope == 9 || scope == 14)
          m[PartyBattler::AllTargets] = 1;
        else if (scope == 4 || scope == 5 || (scope >= 10 && scope <= 13))
          m[PartyBattler::AllTargets] = rng.Draw(0, 99) >= 50 ? 1 : 0;
        else
          m[PartyBattler::AllTargets] = 0;
        m[PartyBattler::OwnSide] = 0;
      } else if (rng.Draw(0, 9999) < 3333) {
        command = BattleCommand::NoAction;
      } else if (rng.Draw(0, 9999) < 5000) {
        command = BattleCommand::Guard;
      } else {
        command = m[PartyBattler::Escaped] ? BattleCommand::NoAction : BattleCommand::Escape;
      }
      // In 67 of 100 cases the own-side flag is flipped. Attack and Magic have just set it to 0,
      // so for them the flip means striking their own party, and the target is drawn from there.
      // In the other cases the flag stays and an enemy is drawn.
      if (rng.Draw(0, 99) >= 33) {
        m[PartyBattler::OwnSide] ^= 1;
        const int t = DrawPartyCandidate(rng);
        // When the draw finds nobody, the earlier target stays instead of being overwritten with
        // -1.
        if (t >= 0) m[PartyBattler::MemberTarget] = t;
      } else {
        const int t = DrawEnemyCandidate(rng);
        if (t >= 0) m[PartyBattler::EnemyTarget] = t;
      }
    }
    if (m[PartyBattler::AllTargets] == 1) {
      const bool own = m[PartyBattler::OwnSide] == 1;
      // An all-target action with one possible target becomes a single-target one. This must
      // follow both the counting and the confusion step, since confusion can change the side aimed
      // at.
      if ((own ? st.ActivePartyCount : st.ActiveEnemyCount) == 1) m[PartyBattler::AllTargets] = 0;
    }
  } else if (actor >= party && actor - party < kEnemySlots) {
    const int slot = actor - party;
    EnemyBattler& e = b.Enemies[slot];
    const int a = std::clamp<std::int32_t>(c[BattleControl::EnemyActionSlot], 0, kActionSlots - 1);
    if (e[EnemyBattler::Ailments + Ailment::Confusion] == 1) {
      // Only the action about to be carried out is drawn again.
      const std::int32_t* table = &c[BattleControl::EnemyActionTables + BattleControl::kEnemyActionInts * slot];
      const int k = ChooseEnemyAction(rng, table);
      // A new table entry is chosen before the flip, so the flip acts on that entry's own side
      // flag: an action meant for the party turns on the enemies, and one meant for its own side
      // turns on the party.
      SetEnemyAction(slot, a, table[4 * k], table[4 * k + 1], table[4 * k + 2]);
      if (rng.Draw(0, 99) >= 33) {
        e[EnemyBattler::OwnSide + a] ^= 1;
        const int t = DrawEnemyCandidate(rng);
        if (t >= 0) e[EnemyBattler::EnemyTarget + a] = t;
      } else {
        const int t = DrawPartyCandidate(rng);
        if (t >= 0) e[EnemyBattler::MemberTarget + a] = t;
      }
    }
    if (e[EnemyBattler::AllTargets + a] == 1) {
      const bool own = e[EnemyBattler::OwnSide + a] == 1;
      if ((own ? st.ActiveEnemyCount : st.ActivePartyCount) == 1) e[EnemyBattler::AllTargets + a] = 0;
    }
  }

  for (auto& m : b.Party) {
    // The appliers count on these zeros: an attack weaker than the defence leaves the pop-up as it
    // finds it, and a drain of several targets adds up in the caster's. All slots are cleared,
    // since slot 0 serves as the register of its side.
    m[PartyBattler::PopUp] = 0;
    m[PartyBattler::Affected] = 0;
    m[PartyBattler::Success] = 0;
    m[PartyBattler::CriticalHit] = 0;
  }
  for (auto& e : b.Enemies) {
    e[EnemyBattler::PopUp] = 0;
    e[EnemyBattler::Affected] = 0;
    e[EnemyBattler::Success] = 0;
    e[EnemyBattler::CriticalHit] = 0;
  }
  // The drain flags are set by CastMagic and would otherwise make the next action look like a
  // drain too.
  for (int f : {BattleControl::HpDrain, BattleControl::MpDrain, BattleControl::EnDrain, BattleControl::EffectStyle,
                BattleControl::ItemOutOfStock, BattleControl::MgcNoPow, BattleControl::SilenceLanded,
                BattleControl::ReflectTarget, BattleControl::HitClearOwnSingle, BattleControl::HitClearOwnAll,
                BattleControl::HitClearEnemyOnPartySingle, BattleControl::HitClearEnemyOnPartyAll,
                BattleControl::PartyBlowCounter, BattleControl::EnemyBlowCounter, BattleControl::PartyBlowIndex,
                BattleControl::EnemyBlowIndex})
    c[f] = 0;
  for (int n = 0; n < kBattlerCount; ++n) c[BattleControl::ReflectMarks + n] = 0;
  for (int n = 0; n < BattleControl::kReflectAllFlagCount; ++n) c[BattleControl::ReflectAllFlags + n] = 0;
}

void CObjectIcDXBtl::RollEscape(BattleRng& rng) {
  const WorldState& st = map_scene->State;
  BattleControl& c = battle_scene->Control;
  const std::int32_t actor = c[BattleControl::CurrentActor];
  if (actor < 0 || actor >= ClampedCount(st.PartyOrder.PartySize, kPartySlots)) return;
  PartyBattler& m = battle_scene->Party[actor];
  if (st.PartyCommandKind[actor] != BattleCommand::Escape) return;
  if (m[PartyBattler::DownFlag] || m[PartyBattler::Absent]) return;
  // A member that cannot move keeps its command, but an Escape chosen in an
  // earlier round is not rolled again round after round while it cannot run.
  if (m[PartyBattler::Ailments + Ailment::Sleep] || m[PartyBattler::Ailments + Ailment::Paralysis] ||
      m[PartyBattler::Ailments + Ailment::Stone])
    return;
  // EscapeRolled holds the member to one roll per action, and EndAction clears it for the next
  // one. Without it, repeated calls during the same action would add up to more than the 40 in 100
  // chance.
  if (c[BattleControl::EscapeRolled] != 0) return;
  m[PartyBattler::Escaped] = rng.Draw(0, 99) < 40 ? 1 : 0;
  c[BattleControl::EscapeRolled] = 1;
}

// Moves the current action on by one tick. Blows, spells and items go through the numbered phases,
// walks count steps instead, and an actor that cannot or need not do anything jumps straight to
// kOver so that EndAction passes the turn in the same frame.
void CObjectIcDXBtl::StepTimeline() {
  const WorldState& st = map_scene->State;
  BattleControl& c = battle_scene->Control;
  std::int32_t& phase = c[BattleControl::ActionPhase];
  std::int32_t& tick = c[BattleControl::PhaseTick];
  if (phase < ActionPhase::kOver) ++tick;
  auto run_phases = [&](bool strike_short) {
    if (phase >= ActionPhase::kOver) return;
    const std::int32_t length =
        strike_short && (phase == 4 || phase == 5) ? ActionPhase::kStrikeFrames : ActionPhase::kPhaseFrames;
    // The tick was raised before this test, so a phase lasts exactly its length in calls. Twelve
    // phases of 8 make 96 ticks; a swung action has two phases of 4 and takes 88.
    if (tick >= length) {
      ++phase;
      tick = 0;
    }
  };
  const int party = ClampedCount(st.PartyOrder.PartySize, kPartySlots);
  const std::int32_t actor = c[BattleControl::CurrentActor];
  if (actor >= 0 && actor < party) {
    const PartyBattler& m = battle_scene->Party[actor];
    const std::int32_t command = st.PartyCommandKind[actor];
    // Escape has to be tested before PartyMemberOut: a member whose roll succeeded already has
    // Escaped set and would count as out, which would end the run before its first step.
    if (command == BattleCommand::Escape) {
      const bool runs = m[PartyBattler::Escaped] == 1 && !m[PartyBattler::DownFlag] && !m[PartyBattler::Absent] &&
                        !m[PartyBattler::Ailments + Ailment::Sleep] &&
                        !m[PartyBattler::Ailments + Ailment::Paralysis] && !m[PartyBattler::Ailments + Ailment::Stone];
      if (!runs) {
        phase = ActionPhase::kOver;
      } else if (tick >= ActionPhase::kStepFrames) {
        // The tick starts again at each step, so the phase stands still during the run and
        // EndAction goes by the step counter. 48 steps of 2 ticks take 96.
        ++c[BattleControl::RunStepCounter];
        tick = 0;
      }
    } else if (PartyMemberOut(actor)) {
      phase = ActionPhase::kOver;
    } else if (command == BattleCommand::Attack ||
               (command == BattleCommand::Magic && m[PartyBattler::MagicId] >= ActionPhase::kSwungMagicFirst)) {
      run_phases(true);
    } else if (command == BattleCommand::Magic || command == BattleCommand::Item) {
      run_phases(false);
    } else if (command == BattleCommand::Row) {
      // Counted like the run, with a counter of its own; EndAction changes the row once all steps
      // are done.
      if (tick >= ActionPhase::kStepFrames) {
        ++c[BattleControl::RowStepCounter];
        tick = 0;
      }
    } else {
      phase = ActionPhase::kOver;  // Guard, NoAction, or no command at all
    }
  } else if (actor >= party && actor - party < kEnemySlots) {
    if (EnemyOut(actor - party))
      phase = ActionPhase::kOver;
    else
      run_phases(false);
  } else {
    // An actor number that fits neither side ends its action at once, so the turn passes instead
    // of the battle hanging.
    phase = ActionPhase::kOver;
  }
}

void CObjectIcDXBtl::PassTurn() {
  const WorldState& st = map_scene->State;
  BattleControl& c = battle_scene->Control;
  // Four members and three enemies give positions 0 to 6. At position 6 the turn does not move on;
  // EndOfRound is raised instead, and UpdateTurn then stops stepping actions until that flag is 0
  // again.
  const int last = ClampedCount(st.PartyOrder.PartySize, kPartySlots) +
                   ClampedCount(st.PartyOrder.EnemySlotCount, kEnemySlots) - 1;
  if (c[BattleControl::TurnPosition] < last) {
    ++c[BattleControl::TurnPosition];
    ++c[BattleControl::TurnPositionTwin];
  } else {
    c[BattleControl::EndOfRound] = 1;
  }
}

// Decides whether the action that StepTimeline has just moved is finished and, if so, passes the
// turn and clears what belonged to it. Until then it returns without a change, so it can run every
// frame.
void CObjectIcDXBtl::EndAction() {
  WorldState& st = map_scene->State;
  BattleSceneEntity& b = *battle_scene;
  BattleControl& c = b.Control;
  const int party = ClampedCount(st.PartyOrder.PartySize, kPartySlots);
  const std::int32_t actor = c[BattleControl::CurrentActor];
  const std::int32_t phase = c[BattleControl::ActionPhase];
  const bool party_actor = actor >= 0 && actor < party;
  bool ended = false;
  if (party_actor) {
    const std::int32_t command = st.PartyCommandKind[actor];
    PartyBattler& m = b.Party[actor];
    if (phase == ActionPhase::kOver &&
        (command == BattleCommand::Attack || command == BattleCommand::Magic || command == BattleCommand::Item)) {
      st.BattleStance[actor] = BattleStanceKind::Idle;
      PassTurn();
      ended = true;
    } else if (command == BattleCommand::Row && c[BattleControl::RowStepCounter] >= ActionPhase::kWalkSteps) {
      m[PartyBattler::BackRow] ^= 1;
      st.BattleStance[actor] = BattleStanceKind::Idle;
      PassTurn();
      c[BattleControl::RowStepCounter] = 0;
      ended = true;
    } else if (command == BattleCommand::Escape && c[BattleControl::RunStepCounter] >= ActionPhase::kWalkSteps) {
      st.BattleStance[actor] = BattleStanceKind::Idle;
      PassTurn();
      c[BattleControl::RowStepCounter] = 0;
      c[BattleControl::RunStepCounter] = 0;
      ended = true;
    } else if (phase == ActionPhase::kOver) {
      PassTurn();
      ended = true;
    }
  } else if (phase == ActionPhase::kOver) {
    const int slot = std::clamp(actor - party, 0, kEnemySlots - 1);
    const int last = party + ClampedCount(st.PartyOrder.EnemySlotCount, kEnemySlots) - 1;
    if (BossFormation(st.FormationIndex) && c[BattleControl::TurnPosition] < last &&
        c[BattleControl::EnemyActionSlot] < b.Enemies[slot][EnemyBattler::ExtraActions] &&
        c[BattleControl::EnemyActionSlot] < kActionSlots - 1) {
      // In a boss formation an enemy with an action left keeps its turn: the action slot moves on
      // while the turn position stays. When the turn does pass, the slot goes back to 0, so the
      // next enemy begins with its first action.
      ++c[BattleControl::EnemyActionSlot];
    } else {
      PassTurn();
      c[BattleControl::EnemyActionSlot] = 0;
    }
    ended = true;
  }
  if (!ended) return;

  // At the round's end a sleeping party that nothing can ever wake would
  // stand still for good: the sleepers wake and the fight goes on. (Ending
  // it as a flight would count as a won boss fight.)
  if (c[BattleControl::EndOfRound] == 1 && Stalemate()) {
    for (auto& m : b.Party)
      if (m[PartyBattler::Absent] == 0) m[PartyBattler::Ailments + Ailment::Sleep] = 0;
    for (auto& e : b.Enemies)
      if (e[EnemyBattler::Absent] == 0) e[EnemyBattler::Ailments + Ailment::Sleep] = 0;
  }

  // With one side out the phase stays over, so that the battle is decided at
  // once even after an action that took no frames.
  c[BattleControl::ActionPhase] = SideOut() ? ActionPhase::kOver : 0;
  // The next action starts its timeline from its first tick.
  c[BattleControl::PhaseTick] = 0;
  c[BattleControl::BlowDone] = 0;
  c[BattleControl::RepickedTarget] = 0;
  c[BattleControl::EscapeRolled] = 0;
  // Makes UpdateTurn prepare the next actor in the following frame, after it has looked up the new
  // turn position.
  c[BattleControl::ActionInitialised] = 0;
  c[BattleControl::PopUpRise] = 0;
}

// ---------------------------------------------------------------------------
// Attribute sets

std::int32_t CObjectIcDXBtl::AttributeBits(std::int32_t code, bool attack_set) {
  // Turns a list of bit numbers into a mask: code 9 lists 0 and 5 and gives 1 + 32 = 33, code 11
  // lists 1, 3 and 4 and gives 2 + 8 + 16 = 26.
  auto bits = [](std::initializer_list<int> b) {
    std::int32_t s = 0;
    for (int i : b) s |= std::int32_t{1} << i;
    return s;
  };
  switch (code) {
    case 2: return bits({0});
    case 3: return bits({1});
    case 4: return bits({3});
    case 5: return bits({4});
    case 6: return bits({5});
    case 7: return bits({6});
    case 8: return bits({7});
    case 9: return bits({0, 5});
    case 10: return bits({2});
    case 11: return bits({1, 3, 4});
    case 12: return bits({0, 1, 3, 4, 5});
    case 13: return bits({0, 1, 3, 4, 5, 6, 7});
    case 14: return bits({16});
    case 15: return bits({17});
    case 16: return bits({18});
    case 17: return bits({19});
    case 18: return bits({20});
    case 19: return bits({21});
    case 20: return bits({23});
  }
  // Codes 21 to 25 are groups that exist only for the weak, resist and immune sets; as an attack
  // code they give an empty set, like any unknown code.
  if (attack_set) return 0;
  switch (code) {
    case 21: return bits({16, 17});
    case 22: return bits({16, 18});
    case 23: return bits({17, 18});
    case 24: return bits({16, 17, 18});
    case 25: return bits({16, 17, 18, 19, 20, 21, 23});
  }
  return 0;
}

void CObjectIcDXBtl::UpdateAttributes() {
  const MapSceneEntity& w = *map_scene;
  const WorldState& st = w.State;
  BattleSceneEntity& b = *battle_scene;
  const BattleControl& c = b.Control;
  // Every set is made anew each frame from what the battler holds now, so a
  // command or action of an earlier frame leaves nothing behind.
  for (auto& a : b.PartyAttributes) a = BattleAttributes{};
  for (auto& a : b.EnemyAttributes) a = BattleAttributes{};

  const int party = ClampedCount(st.PartyOrder.PartySize, kPartySlots);
  for (int s = 0; s < party; ++s) {
    PartyBattler& m = b.Party[s];
    BattleAttributes& a = b.PartyAttributes[s];
    // Only Attack and Magic carry an attribute; with any other command the code stays 0 and the
    // attack set is empty.
    std::int32_t code = 0;
    if (st.PartyCommandKind[s] == BattleCommand::Attack)
      code = Item(w, m[PartyBattler::Weapon])[ItemRecord::AttackCode];
    else if (st.PartyCommandKind[s] == BattleCommand::Magic)
      code = Magic(w, m[PartyBattler::MagicId])[MagicRecord::ElementCode];
    m[PartyBattler::Attributes] = code;
    for (int k = 0; k < CharacterRecord::kArmourCount; ++k) {
      const ItemRecord& armour = Item(w, m[PartyBattler::Armour + k]);
      m[PartyBattler::Attributes + 1 + 3 * k] = armour[ItemRecord::WeaknessCode];
      m[PartyBattler::Attributes + 2 + 3 * k] = armour[ItemRecord::ResistedCode];
      m[PartyBattler::Attributes + 3 + 3 * k] = armour[ItemRecord::ImmuneCode];
      // The sets of all armour pieces are joined with OR, so one piece is enough to give its
      // weakness, resistance or immunity. The fields above keep the codes piece by piece, three
      // each: piece 2 uses offsets 7, 8 and 9.
      a[BattleAttributes::WeaknessSet] |= AttributeBits(armour[ItemRecord::WeaknessCode], false);
      a[BattleAttributes::ResistedSet] |= AttributeBits(armour[ItemRecord::ResistedCode], false);
      a[BattleAttributes::ImmuneSet] |= AttributeBits(armour[ItemRecord::ImmuneCode], false);
    }
    a[BattleAttributes::AttackSet] = AttributeBits(code, true);
  }

  const int enemies = ClampedCount(st.PartyOrder.EnemySlotCount, kEnemySlots);
  const std::int32_t actor = c[BattleControl::CurrentActor];
  for (int s = 0; s < enemies; ++s) {
    EnemyBattler& e = b.Enemies[s];
    BattleAttributes& a = b.EnemyAttributes[s];
    // The acting enemy strikes with the action it is carrying out now.
    const int slot = actor == party + s ? std::clamp<std::int32_t>(c[BattleControl::EnemyActionSlot], 0, kActionSlots - 1) : 0;
    std::int32_t code = 0;
    if (e[EnemyBattler::ActAttack + slot])
      code = e[EnemyBattler::Attributes + 0];
    else if (e[EnemyBattler::ActMagic + slot])
      code = Magic(w, e[EnemyBattler::MagicId + slot])[MagicRecord::ElementCode];
    e[EnemyBattler::AttackCode] = code;
    a[BattleAttributes::AttackSet] = AttributeBits(code, true);
    a[BattleAttributes::WeaknessSet] = AttributeBits(e[EnemyBattler::Attributes + 1], false);
    a[BattleAttributes::ResistedSet] = AttributeBits(e[EnemyBattler::Attributes + 2], false);
    a[BattleAttributes::ImmuneSet] = AttributeBits(e[EnemyBattler::Attributes + 3], false);
  }
}

// ---------------------------------------------------------------------------
// The frame's turn step

void CObjectIcDXBtl::UpdateTurn() {
  BattleRng rng;
  MapSceneEntity& w = *map_scene;
  WorldState& st = w.State;
  BattleSceneEntity& b = *battle_scene;
  BattleControl& c = b.Control;

  if (st.CommandsEntered == 1 && c[BattleControl::RoundStarted] == 0) StartRound(rng);

  const int party = ClampedCount(st.PartyOrder.PartySize, kPartySlots);
  auto actor_at = [&](std::int32_t position) {
    // The position is clamped to the list, so a bad one still names an entry.
    return c[BattleControl::TurnOrder + 2 * std::clamp<std::int32_t>(position, 0, kBattlerCount - 1)];
  };
  c[BattleControl::CurrentActor] = actor_at(c[BattleControl::TurnPosition]);
  // While a party member acts, the slot of the enemy that acted last stays in place. The appliers
  // read ActingEnemySlot for an enemy's spell or item, so it has to be set before the action is
  // resolved.
  if (c[BattleControl::CurrentActor] >= party) c[BattleControl::ActingEnemySlot] = c[BattleControl::CurrentActor] - party;
  c[BattleControl::ActorTwin] = actor_at(c[BattleControl::TurnPositionTwin]);
  if (c[BattleControl::ActorTwin] >= party) c[BattleControl::EnemySlotTwin] = c[BattleControl::ActorTwin] - party;

  const std::int32_t alpha = st.FieldMapState.HighlightAlpha;
  // The highlight value is added to the top byte, so 0x20 turns 0x40FFFFFF into 0x60FFFFFF. The
  // sum is made unsigned because it can pass the largest signed number.
  c[BattleControl::MarkerColour] =
      static_cast<std::int32_t>(0x40FFFFFFu + (static_cast<std::uint32_t>(alpha) << 24));
  // Every member's colour is reset first, so the mark set below disappears in the first frame in
  // which its condition no longer holds.
  for (auto& m : b.Party) m[PartyBattler::Colour] = kBattlerColourAfterReset;
  const std::int32_t entry = c[BattleControl::EntrySlot];
  if (w.MenuStateBlock.MainMenuCounter >= 8 && entry >= 0 && entry < kPartySlots &&
      b.Party[entry][PartyBattler::EnteringCommands])
    b.Party[entry][PartyBattler::Colour] =
        static_cast<std::int32_t>(0xFFFF00FFu | ((static_cast<std::uint32_t>(0x60 + alpha) & 0xFFu) << 8));

  if (c[BattleControl::ActionInitialised] == 0) InitialiseAction(rng);

  UpdatePartyPoses();

  // Actions stand still while commands are being entered, after the battle is decided and during
  // the end of the round; poses and attributes go on.
  if (st.CommandsEntered == 1 && c[BattleControl::BattleOverCounter] == 0 && c[BattleControl::EndOfRound] == 0) {
    UpdateActorPoses(rng);
    StepTimeline();
    // EndAction follows StepTimeline directly, so an action that reaches its end in this frame
    // hands the turn over without an idle frame between.
    EndAction();
  }

  UpdateAttributes();
}
