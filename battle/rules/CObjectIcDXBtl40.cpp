// What follows the blows: the pop-ups over the targets, the party written
// back into its character records, the end of each round, the decision that
// the battle is over, the settlement with its rewards and level-ups, the way
// out of the battle and the status lines of the party window.
#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "battle/rules/BattleClasses.h"
#include "battle/rules/BattleLists.h"
#include "engine/COggVStm.h"
#include "engine/Game.h"
#include "engine/System.h"
#include "world/BattleRng.h"
#include "world/BattleSceneEntity.h"
#include "world/MapSceneEntity.h"
#include "world/Stats.h"

namespace {

constexpr std::uint32_t kWhite = 0xFFFFFFFF;
constexpr std::uint32_t kGainColour = 0xFF00FF9F;
constexpr std::uint32_t kMpGainColour = 0xFF00FFFF;
constexpr std::uint32_t kEnDrainColour = 0xFFFFFF00;
// The field menu's upkeep holds experience to this too.
constexpr std::int32_t kMaxExperience = 999999999;
// The battle-over counter stops at this value: DecideBattleOver raises it only while it is 500 or
// less, so it rests at 501 however long the result stays on screen.
constexpr std::int32_t kBattleOverLast = 501;

// The order is part of the logic. Entries 0-6 are indexed by ailment, 7-19 by SpellLabel and 20
// onwards by the kLabel constants, so an insertion shifts them all. Each text is padded to nine
// characters, the width of "%9d", so labels and numbers line up.
const char kLabels[24][10] = {
    "   Poison", "Paralysis", "    Sleep", "Confusion", "    Stone", "  Silence", "     Down", "    PowUp",
    "    DefUp", "   SpdUp",  " MgcPowUp", " MgcDefUp", "   PowDwn", "   DefDwn", "   SpdDwn", " MgcPwDwn",
    " MgcDfDwn", " release!", " invalid!", " reflect!", "  guard!!", " escape!!", " MgcNoPow", " NoAction"};
const char kMiss[] = "   miss!!";
constexpr int kLabelGuard = 20, kLabelEscape = 21, kLabelSilence = 5, kLabelNoAction = 23;

// Ids and slots used as indexes pass through here, so a bad value reads a neighbouring entry
// instead of leaving the array: with bounds 0 and 7, -1 gives 0 and 12 gives 7.
int Clamp(std::int32_t n, int lo, int hi) { return std::clamp<std::int32_t>(n, lo, hi); }

const MagicRecord& Magic(const MapSceneEntity& w, std::int32_t id) {
  return w.Data.MagicRecords[Clamp(id, 0, kMagicRecordSlots - 1)];
}
const ItemRecord& Item(const MapSceneEntity& w, std::int32_t id) {
  return w.Data.ItemRecords[Clamp(id, 0, kItemRecordSlots - 1)];
}

// Item types whose pop-up is the amount restored.
bool ItemShowsNumber(std::int32_t type) {
  return type == 2 || type == 4 || type == 12 || type == 13 || type == 19 || type == 20;
}

// The label a stat or support spell shows, -1 for none.
int SpellLabel(std::int32_t type) {
  // The position in this list, not the type's value, picks the label. Type 28 stands at position
  // 3, which gives 7 + 3 = 10, " MgcPowUp"; type 20 at position 10 gives 17, " release!".
  static const std::int32_t kTypes[13] = {14, 15, 16, 28, 29, 17, 18, 19, 30, 31, 20, 21, 22};
  for (int k = 0; k < 13; ++k)
    if (kTypes[k] == type) return 7 + k;
  return -1;
}

bool SpellShowsNumber(std::int32_t type) {
  return type == 1 || type == 11 || type == 12 || type == 13 || type == 23 || type == 24 || type == 25;
}

// One action as the pop-ups see it.
struct ActionView {
  int command = -1;  // BattleCommand Attack, Magic or Item; -1 nothing to show
  std::int32_t magic = 0, item = 0;
  // The actor's half of the hit test. The target's Affected flag is the other half, and a pop-up
  // shows a miss unless both are set.
  bool success = false;
  bool silenced = false;
};

}  // namespace

// One static set serves every instance. The colours are chosen on a single frame of phase 5 but
// drawn through the later phases, so they must outlast the call that set them.
CObjectIcDXBtl40::Latches& CObjectIcDXBtl40::Latch() {
  static Latches latches;
  return latches;
}
void CObjectIcDXBtl40::ResetLatches() { Latch() = Latches{}; }

// Without g_game nothing is connected. UpdateResults tests the two scene pointers once for the
// methods it calls, which then use them untested; system is tested where LeaveBattle needs it.
CObjectIcDXBtl40::CObjectIcDXBtl40() {
  if (!g_game) return;
  system = g_game->system;
  map_scene = g_game->map_scene;
  battle_scene = g_game->battle_scene;
}

// HP plays no part here: a member at 0 HP still counts as in the fight until DownFlag is set.
// RunEndOfRound relies on this to show the poison number before the member drops.
bool CObjectIcDXBtl40::PartyOut(int s) const {
  const PartyBattler& m = battle_scene->Party[s];
  return m[PartyBattler::DownFlag] == 1 || m[PartyBattler::Ailments + Ailment::Stone] == 1 ||
         m[PartyBattler::Escaped] == 1 || m[PartyBattler::Absent] == 1;
}

// An enemy at 0 HP likewise stays in until Dead is set, which RunEndOfRound does only when its
// fade has finished.
bool CObjectIcDXBtl40::EnemyOut(int e) const {
  const EnemyBattler& x = battle_scene->Enemies[e];
  return x[EnemyBattler::Dead] == 1 || x[EnemyBattler::Ailments + Ailment::Stone] == 1 ||
         x[EnemyBattler::Fled] == 1 || x[EnemyBattler::Absent] == 1;
}

// The order matters. Colours and signs are settled before the numbers are drawn, the end of round
// runs before the decision so that its deaths count on the same frame, and the party is written
// back before LeaveBattle can reset the scene it is copied from.
void CObjectIcDXBtl40::UpdateResults() {
  if (!map_scene || !battle_scene) return;
  BattleRng rng;
  UpdatePopupColours();
  DrawActionPopups();
  WriteBackParty();
  if (battle_scene->Control[BattleControl::EndOfRound] == 1) RunEndOfRound(rng);
  DecideBattleOver(rng);
  if (map_scene->MenuStateBlock.TargetWindowState == 8) LeaveBattle();
  WriteStatusLines();
}

// ---------------------------------------------------------------------------
// Pop-ups

void CObjectIcDXBtl40::UpdatePopupColours() {
  // Landing subtracts the number from HP, so a healing amount is held as a negative value. This
  // method turns such values positive for display and remembers in the latched colour that they
  // were gains.
  BattleSceneEntity& b = *battle_scene;
  const BattleControl& c = b.Control;
  const WorldState& st = map_scene->State;
  Latches& l = Latch();
  const std::int32_t phase = c[BattleControl::ActionPhase];
  const std::int32_t tick = c[BattleControl::PhaseTick];
  if (phase == 0 && tick == 1) l.PopupValueColour = kWhite;
  // Must act once per action. If -30 has been turned into 30, a second pass would find nothing
  // negative and set the colour back to white.
  if (phase != 5 || tick != 1) return;

  const int party = Clamp(st.PartyOrder.PartySize, 0, kPartySlots);
  const std::int32_t actor = c[BattleControl::CurrentActor];
  const bool party_actor = actor >= 0 && actor < party;
  const int enemy_slot = Clamp(c[BattleControl::ActingEnemySlot], 0, kEnemySlots - 1);

  // In a drain the caster's number has the opposite sign to the target's. Only the caster's is
  // turned here, because the general flip further down would make the target's loss negative.
  if (c[BattleControl::HpDrain] == 1 || c[BattleControl::MpDrain] == 1 || c[BattleControl::EnDrain] == 1) {
    bool some_p_neg = false, all_p_neg = true, all_p_nonneg = true, all_p_zero = true;
    bool some_e_neg = false, some_e_nonneg = false, all_e_zero = true;
    for (const auto& m : b.Party) {
      const std::int32_t v = m[PartyBattler::PopUp];
      some_p_neg |= v < 0;
      all_p_neg &= v < 0;
      all_p_nonneg &= v >= 0;
      all_p_zero &= v == 0;
    }
    for (const auto& e : b.Enemies) {
      const std::int32_t v = e[EnemyBattler::PopUp];
      some_e_neg |= v < 0;
      some_e_nonneg |= v >= 0;
      all_e_zero &= v == 0;
    }
    std::int32_t* a = party_actor ? &b.Party[actor][PartyBattler::PopUp] : nullptr;
    std::int32_t& bv = b.Enemies[enemy_slot][EnemyBattler::PopUp];
    // Example: a member drains 40 from an enemy, leaving -40 in the member's own slot and 40 on
    // the enemies' side. The member's value becomes 40, nothing is negative any more, and the loss
    // is drawn in white beside the gain in its drain colour. The third branch does the same for an
    // enemy that drains.
    if (a && some_p_neg && !some_e_neg) *a = -*a;
    else if (a && *a <= 0 && !all_p_neg && all_e_zero) *a = -*a;
    else if (all_p_nonneg && some_e_neg) bv = -bv;
    else if (bv <= 0 && all_p_zero && some_e_nonneg) bv = -bv;

    if (c[BattleControl::MpDrain] == 1) l.DrainPopupColour = kMpGainColour;
    else if (c[BattleControl::EnDrain] == 1) l.DrainPopupColour = kEnDrainColour;
    else l.DrainPopupColour = kGainColour;
  }

  // Any negative value left at this point marks the whole action as a gain, since one colour
  // serves all its targets.
  bool none_negative = true;
  for (const auto& m : b.Party) none_negative &= m[PartyBattler::PopUp] >= 0;
  for (const auto& e : b.Enemies) none_negative &= e[EnemyBattler::PopUp] >= 0;
  if (none_negative) {
    l.PopupValueColour = kWhite;
    return;
  }
  // Every slot is flipped, not just the targets, so a heal stored as -120 shows as 120 wherever
  // the number is kept.
  for (auto& m : b.Party) m[PartyBattler::PopUp] = -m[PartyBattler::PopUp];
  for (auto& e : b.Enemies) e[EnemyBattler::PopUp] = -e[EnemyBattler::PopUp];
  std::int32_t item = 0;
  if (party_actor)
    item = b.Party[actor][PartyBattler::ItemId + Clamp(c[BattleControl::PartyActionSlot], 0, kActionSlots - 1)];
  else
    item = b.Enemies[enemy_slot][EnemyBattler::ItemId + Clamp(c[BattleControl::EnemyActionSlot], 0, kActionSlots - 1)];
  // Item type 4 restores MP and leaves HP alone, hence its own colour; other gains share the
  // general one.
  l.PopupValueColour = Item(*map_scene, item)[ItemRecord::Type] == 4 ? kMpGainColour : kGainColour;
}

void CObjectIcDXBtl40::DrawOverEnemy(int e, const char* t, std::uint32_t colour) {
  const WorldState& st = map_scene->State;
  const EnemyBattler& x = battle_scene->Enemies[e];
  const std::int32_t rise = battle_scene->Control[BattleControl::PopUpRise];
  // The formation's size type for this slot moves the text to suit the picture: types 1 and 3 use
  // the larger x offset, types 2 and 3 the larger y offset. A type 3 enemy at (300, 100) with a
  // rise of 6 gets its text at (412, 534).
  const std::int32_t size = st.FormationTable.SizeTypes[Clamp(st.FormationIndex, 0, kFormationCount - 1)][e];
  const int dx = (size == 1 || size == 3) ? 112 : 16;
  const int dy = (size == 2 || size == 3) ? 440 : 200;
  DrawPopupText(t, x[EnemyBattler::ScreenX] + dx, x[EnemyBattler::ScreenY] - rise + dy, colour);
}

void CObjectIcDXBtl40::DrawOverMember(int s, const char* t, std::uint32_t colour) {
  const PartyBattler& m = battle_scene->Party[s];
  const std::int32_t rise = battle_scene->Control[BattleControl::PopUpRise];
  DrawPopupText(t, m[PartyBattler::ScreenX] - 48, m[PartyBattler::ScreenY] - rise + 200, colour);
}

void CObjectIcDXBtl40::DrawActionPopups() {
  const MapSceneEntity& w = *map_scene;
  const WorldState& st = w.State;
  BattleSceneEntity& b = *battle_scene;
  BattleControl& c = b.Control;
  const int party = Clamp(st.PartyOrder.PartySize, 0, kPartySlots);
  const std::int32_t actor = c[BattleControl::CurrentActor];
  const bool party_actor = actor >= 0 && actor < party;
  const int enemy_slot = Clamp(c[BattleControl::ActingEnemySlot], 0, kEnemySlots - 1);
  const std::int32_t phase = c[BattleControl::ActionPhase];
  const bool actor_down = party_actor ? b.Party[actor][PartyBattler::DownFlag] == 1
                                      : b.Enemies[enemy_slot][EnemyBattler::Dead] == 1;
  // Pop-ups belong to phases 6 to 11 of an action whose actor is still up. The end of round is
  // excluded because RunEndOfRound moves the same PopUpRise for its poison numbers; two users on
  // one frame would double the speed.
  if (st.CommandsEntered != 1 || c[BattleControl::EndOfRound] != 0 || actor_down || phase < 6 || phase > 11 ||
      c[BattleControl::BattleOverCounter] > 17)
    return;

  // The rise changes by 2 on each call, so this method must run once per frame, and the text comes
  // back to its start only if the falling phases last as long as the rising ones. The last branch
  // removes any remainder.
  if (phase == 6 || phase == 7) c[BattleControl::PopUpRise] += 2;
  else if (phase == 8 || phase == 9) c[BattleControl::PopUpRise] -= 2;
  else c[BattleControl::PopUpRise] = 0;

  const std::uint32_t colour = Latch().PopupValueColour;
  // Set when landing inflicted Silence during this action. An actor silenced by its own spell did
  // cast it, so the result must still be shown and not be taken for a spell that Silence stopped.
  const bool silence_landed = c[BattleControl::SilenceLanded] == 1;
  const int pslot = Clamp(c[BattleControl::PartyActionSlot], 0, kActionSlots - 1);
  const int eslot = Clamp(c[BattleControl::EnemyActionSlot], 0, kActionSlots - 1);

  ActionView v;
  bool on_party = false, all = false;
  int target = 0;
  if (party_actor) {
    const PartyBattler& m = b.Party[actor];
    const std::int32_t k = st.PartyCommandKind[actor];
    // Other commands, such as guard, leave -1, which skips the target pop-ups altogether.
    if (k == BattleCommand::Attack || k == BattleCommand::Magic || k == BattleCommand::Item) v.command = k;
    v.magic = m[PartyBattler::MagicId + pslot];
    v.item = m[PartyBattler::ItemId + pslot];
    v.success = m[PartyBattler::Success] == 1;
    v.silenced = m[PartyBattler::Ailments + Ailment::Silence] == 1;
    on_party = m[PartyBattler::OwnSide + pslot] == 1;
    all = m[PartyBattler::AllTargets + pslot] == 1;
    target = on_party ? m[PartyBattler::MemberTarget + pslot] : m[PartyBattler::EnemyTarget + pslot];
  } else {
    const EnemyBattler& x = b.Enemies[enemy_slot];
    // The flags are tested in a fixed order, so if more than one were set for this slot the
    // earlier one would decide: attack, then magic, then item.
    if (x[EnemyBattler::ActAttack + eslot] == 1) v.command = BattleCommand::Attack;
    else if (x[EnemyBattler::ActMagic + eslot] == 1) v.command = BattleCommand::Magic;
    else if (x[EnemyBattler::ActItem + eslot] == 1) v.command = BattleCommand::Item;
    v.magic = x[EnemyBattler::MagicId + eslot];
    v.item = x[EnemyBattler::ItemId + eslot];
    v.success = x[EnemyBattler::Success] == 1;
    v.silenced = x[EnemyBattler::Ailments + Ailment::Silence] == 1;
    on_party = x[EnemyBattler::OwnSide + eslot] == 0;  // an enemy's own side is the enemies'
    all = x[EnemyBattler::AllTargets + eslot] == 1;
    target = on_party ? x[EnemyBattler::MemberTarget + eslot] : x[EnemyBattler::EnemyTarget + eslot];
  }

  // The text over one target: its value, affected flag and ailments.
  auto text_for = [&](std::int32_t value, bool affected, const std::int32_t* ailments, char* buf) -> const char* {
    // The returned text is a constant, or buf, which the next call overwrites, so each result is
    // drawn before the next target is asked for. A null result means nothing is drawn.
    if (v.command == BattleCommand::Attack) {
      if (!(v.success && affected)) return kMiss;
      std::snprintf(buf, 16, "%9d", value);
      return buf;
    }
    // A spell stopped by Silence reached nobody, so the targets show neither a number nor a miss.
    if (v.command == BattleCommand::Magic && v.silenced && !silence_landed) return nullptr;
    if (v.command != BattleCommand::Magic && v.command != BattleCommand::Item) return nullptr;
    if (!(v.success && affected)) return kMiss;
    const bool magic = v.command == BattleCommand::Magic;
    const std::int32_t type = magic ? Magic(w, v.magic)[MagicRecord::Type] : Item(w, v.item)[ItemRecord::Type];
    if (magic ? SpellShowsNumber(type) : ItemShowsNumber(type)) {
      if (c[BattleControl::ItemOutOfStock] == 1) return kMiss;
      const std::int32_t code = magic ? Magic(w, v.magic)[MagicRecord::ElementCode] : 0;
      // Element codes 14-20 stand for ailments 0-6 and replace the number with a word. Code 16
      // looks at ailment 2 and shows "    Sleep" if the target has it, else a miss. The flag is
      // read as it stands now, so a target that was already asleep shows the label too.
      if (code >= 14 && code <= 20) return ailments[code - 14] == 1 ? kLabels[code - 14] : kMiss;
      std::snprintf(buf, 16, "%9d", value);
      return buf;
    }
    // Stat and support spells have words for their effect; an item that restores no amount shows
    // nothing when it works.
    if (!magic) return nullptr;
    const int label = SpellLabel(type);
    return label >= 0 ? kLabels[label] : nullptr;
  };

  char buf[16];
  if (v.command >= 0) {
    if (!all) {
      if (on_party) {
        const int t = Clamp(target, 0, kPartySlots - 1);
        const PartyBattler& m = b.Party[t];
        // For a single target the number always lies in slot 0 of the target's side, where
        // resolution and landing keep it, while the affected flag and ailments come from the
        // target itself. Reading the target's own PopUp would show an unrelated value.
        if (const char* s = text_for(b.Party[0][PartyBattler::PopUp], m[PartyBattler::Affected] == 1,
                                     &m[PartyBattler::Ailments], buf))
          DrawOverMember(t, s, colour);
      } else {
        const int t = Clamp(target, 0, kEnemySlots - 1);
        const EnemyBattler& x = b.Enemies[t];
        if (const char* s = text_for(b.Enemies[0][EnemyBattler::PopUp], x[EnemyBattler::Affected] == 1,
                                     &x[EnemyBattler::Ailments], buf))
          DrawOverEnemy(t, s, colour);
      }
    } else if (on_party) {
      // Every target of an all-target action shows its own number: those it
      // affected, and those still in the fight that it missed.
      for (int t = 0; t < party; ++t) {
        const PartyBattler& m = b.Party[t];
        // Being out is not enough to skip a member: one that this very action put out of the fight
        // is affected and must still show its number.
        if (m[PartyBattler::Absent] == 1 || (m[PartyBattler::Affected] != 1 && PartyOut(t))) continue;
        if (const char* s = text_for(m[PartyBattler::PopUp], m[PartyBattler::Affected] == 1,
                                     &m[PartyBattler::Ailments], buf))
          DrawOverMember(t, s, colour);
      }
    } else {
      for (int t = 0; t < kEnemySlots; ++t) {
        const EnemyBattler& x = b.Enemies[t];
        if (x[EnemyBattler::Absent] == 1 || (x[EnemyBattler::Affected] != 1 && EnemyOut(t))) continue;
        if (const char* s = text_for(x[EnemyBattler::PopUp], x[EnemyBattler::Affected] == 1,
                                     &x[EnemyBattler::Ailments], buf))
          DrawOverEnemy(t, s, colour);
      }
    }
  }

  if (party_actor) {
    const PartyBattler& m = b.Party[actor];
    const bool drain = c[BattleControl::HpDrain] == 1 || c[BattleControl::MpDrain] == 1 || c[BattleControl::EnDrain] == 1;
    // A single-target drain shows a second number over the casting member, taken from the member's
    // own slot, where UpdatePopupColours has already made a gain positive.
    if (v.command == BattleCommand::Magic && !all && drain && !PartyOut(actor)) {
      std::snprintf(buf, sizeof buf, "%9d", m[PartyBattler::PopUp]);
      DrawOverMember(actor, buf, Latch().DrainPopupColour);
    }
  } else if (!EnemyOut(enemy_slot)) {
    const EnemyBattler& x = b.Enemies[enemy_slot];
    int label = -1;
    // An enemy's choice that has no target is announced over the enemy itself. The silenced label
    // comes last and is held back when Silence landed during this same action.
    if (x[EnemyBattler::ActGuard + eslot] == 1) label = kLabelGuard;
    else if (x[EnemyBattler::ActEscape + eslot] == 1) label = kLabelEscape;
    else if (x[EnemyBattler::ActNone + eslot] == 1) label = kLabelNoAction;
    else if (x[EnemyBattler::ActMagic + eslot] == 1 && x[EnemyBattler::Ailments + Ailment::Silence] == 1 &&
             !silence_landed)
      label = kLabelSilence;
    if (label >= 0) DrawOverEnemy(enemy_slot, kLabels[label], colour);
  }
}

// ---------------------------------------------------------------------------
// Write-back, end of round

void CObjectIcDXBtl40::WriteBackParty() {
  // Runs on every update, so the character records follow the battle closely. Slots are matched to
  // records through PartyIds, and a slot with an invalid id is left out.
  WorldState& st = map_scene->State;
  const int party = Clamp(st.PartyOrder.PartySize, 0, kPartySlots);
  for (int s = 0; s < party; ++s) {
    const int id = st.PartyOrder.PartyIds[s];
    if (id < 0 || id >= kCharacterCount) continue;
    PartyBattler& m = battle_scene->Party[s];
    CharacterRecord& r = map_scene->Characters[id];
    // DownFlag is the authority. The Down entry among the ailments is only a copy and is
    // overwritten here on each call, so a change made to that entry alone does not last.
    m[PartyBattler::Ailments + Ailment::Down] = m[PartyBattler::DownFlag];
    r[CharacterRecord::Hp] = m[PartyBattler::Hp];
    r[CharacterRecord::En] = m[PartyBattler::En];
    r[CharacterRecord::Mp] = m[PartyBattler::Mp];
    // Only these ailments, and Down below, are carried into the record; Paralysis, Sleep and
    // Confusion are not copied.
    for (int a : {Ailment::Poison, Ailment::Stone, Ailment::Silence})
      r[CharacterRecord::Ailments + a] = m[PartyBattler::Ailments + a];
    r[CharacterRecord::Ailments + Ailment::Down] = m[PartyBattler::DownFlag];
    r[CharacterRecord::BackRow] = m[PartyBattler::BackRow];
  }
}

void CObjectIcDXBtl40::RunEndOfRound(BattleRng& rng) {
  // Called on each frame while EndOfRound is 1. Each call does the upkeep, advances the step clock
  // and then either returns to wait for poison or fading enemies, or closes the round at the
  // bottom.
  WorldState& st = map_scene->State;
  BattleSceneEntity& b = *battle_scene;
  BattleControl& c = b.Control;
  const int party = Clamp(st.PartyOrder.PartySize, 0, kPartySlots);
  const int pslot = Clamp(c[BattleControl::PartyActionSlot], 0, kActionSlots - 1);
  const int eslot = Clamp(c[BattleControl::EnemyActionSlot], 0, kActionSlots - 1);

  // Items used up this round leave the list in one go, so no entry or
  // cursor is left on an empty place.
  RemoveEmptyInventoryEntries(map_scene->Data.Inventory);

  // Paralysis is rolled on every frame the end of round lasts; poison is
  // taken once.
  for (int s = 0; s < party; ++s) {
    if (PartyOut(s)) continue;
    PartyBattler& m = b.Party[s];
    // The chance is 15 in 100 per call, so the length of the round's end matters: a single frame
    // gives one roll, while the poison steps, counted from zero, give up to 96 and make recovery
    // nearly certain.
    if (m[PartyBattler::Ailments + Ailment::Paralysis] == 1 && rng.Draw(0, 99) < 15)
      m[PartyBattler::Ailments + Ailment::Paralysis] = 0;
    if (m[PartyBattler::Ailments + Ailment::Poison] == 1 && m[PartyBattler::PoisonApplied] == 0) {
      m[PartyBattler::AllTargets + pslot] = 1;
      // Integer division: a MaxHp of 100 loses 6, and a MaxHp below 16 loses nothing. The amount
      // is stored because the number is drawn many frames after it was taken.
      m[PartyBattler::PoisonAmount] = m[PartyBattler::MaxHp] / 16;
      m[PartyBattler::Hp] = std::max(0, m[PartyBattler::Hp] - m[PartyBattler::PoisonAmount]);
      m[PartyBattler::PoisonApplied] = 1;
    }
  }
  for (int e = 0; e < kEnemySlots; ++e) {
    if (EnemyOut(e)) continue;
    EnemyBattler& x = b.Enemies[e];
    if (x[EnemyBattler::Ailments + Ailment::Paralysis] == 1 && rng.Draw(0, 99) < 15)
      x[EnemyBattler::Ailments + Ailment::Paralysis] = 0;
    if (x[EnemyBattler::Ailments + Ailment::Poison] == 1 && x[EnemyBattler::PoisonApplied] == 0) {
      x[EnemyBattler::AllTargets + eslot] = 1;
      x[EnemyBattler::PoisonAmount] = x[EnemyBattler::MaxHp] / 16;
      x[EnemyBattler::Hp] = std::max(0, x[EnemyBattler::Hp] - x[EnemyBattler::PoisonAmount]);
      x[EnemyBattler::PoisonApplied] = 1;
    }
  }

  // The old tick is compared before it is raised, so it runs 0 to 7 and each step lasts eight
  // calls. Step 12, which ends the wait for poison, comes on the 96th call.
  if (c[BattleControl::EndOfRoundTick]++ == 7) {
    ++c[BattleControl::EndOfRoundStep];
    c[BattleControl::EndOfRoundTick] = 0;
  }
  const std::int32_t step = c[BattleControl::EndOfRoundStep];

  if (step == 11)
    for (int s = 0; s < party; ++s) {
      // Members at 0 HP drop only now, after the poison number has risen and fallen in steps 6 to
      // 9. The step lasts several frames, but a member already out is skipped, so the change is
      // made once.
      if (PartyOut(s)) continue;
      PartyBattler& m = b.Party[s];
      if (m[PartyBattler::Hp] > 0) continue;
      m[PartyBattler::DownFlag] = 1;
      for (int a = Ailment::Poison; a <= Ailment::Silence; ++a) m[PartyBattler::Ailments + a] = 0;
    }

  // One poisoned battler on either side is enough to make the round's end run its full steps. The
  // flag tested is PoisonApplied, which stays set even if the ailment is cleared on the way.
  bool poison_steps = false;
  for (const auto& m : b.Party) poison_steps |= m[PartyBattler::PoisonApplied] == 1;
  for (const auto& x : b.Enemies) poison_steps |= x[EnemyBattler::PoisonApplied] == 1;

  // A beaten enemy fades out and then is dead. Without poison the end of the
  // round would last one frame, too short for the fade; it waits for it.
  bool fading = false;
  for (int e = 0; e < kEnemySlots; ++e) {
    if (EnemyOut(e)) continue;
    EnemyBattler& x = b.Enemies[e];
    if (x[EnemyBattler::Hp] > 0) continue;
    auto colour = static_cast<std::uint32_t>(x[EnemyBattler::Colour]);
    std::uint32_t alpha = colour >> 24;
    // With poison in play the fade waits for step 10, so the number is seen first. From 0xFF,
    // steps of 0x11 take 15 calls, which fits in the 16 calls of steps 10 and 11.
    if (alpha > 0 && (step >= 10 || !poison_steps)) {
      alpha = alpha > 0x11 ? alpha - 0x11 : 0;
      colour = (colour & 0x00FFFFFF) | (alpha << 24);
      x[EnemyBattler::Colour] = static_cast<std::int32_t>(colour);
    }
    // Tests the alpha just lowered, so the enemy is dead on the same call that makes it fully
    // transparent and does not hold the round for another frame.
    if (alpha == 0) {
      x[EnemyBattler::Dead] = 1;
      for (int a = Ailment::Poison; a <= Ailment::Silence; ++a) x[EnemyBattler::Ailments + a] = 0;
    } else {
      fading = true;
    }
  }

  if (step >= 6 && step <= 11) {
    // Two steps of eight calls raise the text by 32 in all, and the next two bring it back to 0.
    if (step == 6 || step == 7) c[BattleControl::PopUpRise] += 2;
    else if (step == 8 || step == 9) c[BattleControl::PopUpRise] -= 2;
    else c[BattleControl::PopUpRise] = 0;
    char buf[16];
    for (int e = 0; e < kEnemySlots; ++e)
      if (!EnemyOut(e) && b.Enemies[e][EnemyBattler::Ailments + Ailment::Poison] == 1) {
        std::snprintf(buf, sizeof buf, "%9d", b.Enemies[e][EnemyBattler::PoisonAmount]);
        DrawOverEnemy(e, buf, kWhite);
      }
    for (int s = 0; s < party; ++s)
      if (!PartyOut(s) && b.Party[s][PartyBattler::Ailments + Ailment::Poison] == 1) {
        std::snprintf(buf, sizeof buf, "%9d", b.Party[s][PartyBattler::PoisonAmount]);
        DrawOverMember(s, buf, kWhite);
      }
  }

  if ((poison_steps && step < 12) || fading) return;
  c[BattleControl::TurnPosition] = 0;
  c[BattleControl::TurnPositionTwin] = 0;
  for (auto& stance : st.BattleStance) stance = BattleStanceKind::Idle;
  // Once the battle has been decided these flags stay as they are, so closing the round does not
  // open command entry for another.
  if (c[BattleControl::BattleOverCounter] == 0) {
    c[BattleControl::RoundStarted] = 0;
    st.CommandsEntered = 0;
    c[BattleControl::EndOfRound] = 0;
  }
}

// ---------------------------------------------------------------------------
// The decision, the settlement and the way out

void CObjectIcDXBtl40::DecideBattleOver(BattleRng& rng) {
  BattleControl& c = battle_scene->Control;
  // Every slot is checked, not only those up to PartySize, so an unused slot must count as out,
  // for instance by being marked Absent; otherwise the battle could never end.
  bool party_out = true, enemies_out = true;
  for (int s = 0; s < kPartySlots; ++s) party_out &= PartyOut(s);
  for (int e = 0; e < kEnemySlots; ++e) enemies_out &= EnemyOut(e);
  // Waits for the last phase of the action or the late steps of the round's end, so the final
  // blow's pop-ups and fades are not cut short. A party that is out may also end the battle once
  // RunStepCounter reaches 44.
  const bool late = c[BattleControl::ActionPhase] >= 11 || c[BattleControl::EndOfRoundStep] >= 11;
  const bool over = (party_out && (late || c[BattleControl::RunStepCounter] >= 44)) || (enemies_out && late);
  if (!over) return;
  std::int32_t& counter = c[BattleControl::BattleOverCounter];
  if (counter <= kBattleOverLast - 1) {
    ++counter;
    // The counter passes 1 only once, which is what keeps the rewards from being paid again on
    // later frames.
    if (counter == 1) Settle(rng);
  }
  // Holding the phase at 11 keeps the test above true, so the counter goes on rising on the
  // following frames.
  c[BattleControl::ActionPhase] = 11;
}

void CObjectIcDXBtl40::Settle(BattleRng& rng) {
  MapSceneEntity& w = *map_scene;
  WorldState& st = w.State;
  BattleSceneEntity& b = *battle_scene;
  const int party = Clamp(st.PartyOrder.PartySize, 0, kPartySlots);
  const int formation = Clamp(st.FormationIndex, 0, kFormationCount - 1);

  w.MenuStateBlock.TargetWindowState = 1;
  // Absence is kept by slot in the battle but by character id in the party order. It is copied
  // first because the experience loop below reads it by id.
  for (int s = 0; s < kPartySlots; ++s) {
    const int id = st.PartyOrder.PartyIds[s];
    if (id >= 0 && id < kCharacterCount) st.PartyOrder.Absent[id] = b.Party[s][PartyBattler::Absent];
  }

  // Summed in 64 bits so that several large rewards cannot overflow before they are clamped.
  std::int64_t experience = 0, gold = 0;
  for (int e = 0; e < kEnemySlots; ++e) {
    SortInventoryById(w.Data.Inventory);
    const EnemyBattler& x = b.Enemies[e];
    // An enemy turned to Stone pays like a dead one; one that fled pays nothing, whatever else is
    // set on it.
    const bool beaten = x[EnemyBattler::Dead] == 1 || x[EnemyBattler::Ailments + Ailment::Stone] == 1;
    if (!beaten || x[EnemyBattler::Absent] == 1 || x[EnemyBattler::Fled] == 1) continue;
    // Enemy ids in the formation table count from 1 and the records from 0, so id 5 reads record
    // 4. An id of 0 is clamped to record 0.
    const MonsterRecord& r = w.Monsters[Clamp(st.FormationTable.EnemyIds[formation][e] - 1, 0, kMonsterSlots - 1)];
    experience += r[MonsterRecord::ExperienceGiven];
    gold += r[MonsterRecord::GoldGiven];
    // The draw runs from 0 to 99, so a DropPercent of 0 never drops and 100 always does.
    if (rng.Draw(0, 99) < r[MonsterRecord::DropPercent]) {
      // The first kPartySlots flags report level-ups by member, and the drops follow by enemy
      // slot: enemy 2 uses kPartySlots + 2.
      st.ResultBoxFlags[kPartySlots + e] = 1;
      AddInventoryItem(w.Data.Inventory, r[MonsterRecord::DropItem]);
    } else {
      st.ResultBoxFlags[kPartySlots + e] = 0;
    }
  }
  // Rewards stop at their largest values instead of wrapping round.
  const auto exp_sum = static_cast<std::int32_t>(std::clamp<std::int64_t>(experience, 0, kMaxExperience));
  const auto gold_sum = static_cast<std::int32_t>(std::clamp<std::int64_t>(gold, 0, INT32_MAX));
  st.Money = SaturatedAdd(st.Money, gold_sum);

  for (int s = 0; s < party; ++s) {
    const PartyBattler& m = b.Party[s];
    const int id = st.PartyOrder.PartyIds[s];
    if (id < 0 || id >= kCharacterCount) continue;
    // Each member who qualifies gets the whole sum; it is not divided. Members who are down, in
    // Stone, escaped or absent get none, though the gold above is paid regardless.
    if (m[PartyBattler::DownFlag] == 1 || m[PartyBattler::Ailments + Ailment::Stone] == 1 ||
        m[PartyBattler::Escaped] == 1 || st.PartyOrder.Absent[id] == 1)
      continue;
    CharacterRecord& r = w.Characters[id];
    std::int32_t& exp = r[CharacterRecord::Experience];
    // The outer max keeps a total that already exceeds the limit from being lowered by the cap.
    exp = std::max(exp, std::min(SaturatedAdd(exp, exp_sum), kMaxExperience));

    const std::int32_t before = r[CharacterRecord::Level];
    // Starts from the present level and takes the highest one whose threshold is met, so a large
    // reward can pass several levels at once and a level is never lost.
    std::int32_t level = before;
    for (int L = kMinLevel; L <= kMaxLevel; ++L)
      if (exp >= w.Data.LevelTable.B[L]) level = std::max<std::int32_t>(level, L);
    level = std::max(level, kMinLevel);
    r[CharacterRecord::Level] = level;
    st.ResultBoxFlags[s] = level > before ? 1 : 0;
    // This call and the next receive only the id, so the new experience and level are stored in
    // the record beforehand.
    r[CharacterRecord::ExpToNext] = g_game->ExpToNextLevel(id);
    g_game->LearnSpells(id);
    // Growth times level is computed afresh rather than added to the old base, so gaining several
    // levels at once gives the same result as gaining them one by one.
    for (int g = 0; g < 4; ++g)
      r[CharacterRecord::PowerBase + g] = SaturatedMul(r[CharacterRecord::PowerGrowth + g], level);
    // Only the maximums are derived again; current HP, EN and MP are not refilled. A Vitality of
    // 50 gives 200 MaxHp and, rounded down, 12 MaxEn.
    r[CharacterRecord::MaxHp] = SaturatedMul(4, r[CharacterRecord::Vitality]);
    r[CharacterRecord::MaxEn] = r[CharacterRecord::Vitality] / 4;
    r[CharacterRecord::MaxMp] = r[CharacterRecord::Magic] / 4;
  }
}

void CObjectIcDXBtl40::LeaveBattle() {
  MapSceneEntity& w = *map_scene;
  WorldState& st = w.State;
  FieldMapState& fade = st.FieldMapState;
  // Read before Reset is called on the scene that holds it, since the choice of exit below still
  // depends on it.
  const bool defeated = battle_scene->Control[BattleControl::PartyDefeated] == 1;
  // Losing to these two formations does not end the game: the party returns to the field with the
  // defeat flag set.
  const bool boss = st.FormationIndex == 80 || st.FormationIndex == 81;
  fade.FadeOutRequest = 1;
  fade.FadeInRequest = 0;
  // Until the screen is fully covered each call only repeats the fade request. Everything after
  // this line happens behind the cover, so the change of scene is not seen.
  if (fade.FadeLevel != 255) return;

  battle_scene->Reset();
  if (defeated && !boss) {
    w.ReleaseLayerBuffer();
    if (system) {
      system->BgmTrack = 0;
      system->BgmRestartRequest = 0;
    }
    w.ResetWorld();
    st.SceneId = kSceneTitle;
  } else {
    // Items used up in the round that ended the battle leave the list as
    // every other round's end has them leave; that round's end never came.
    RemoveEmptyInventoryEntries(w.Data.Inventory);
    w.ClearMenuState();
    st.BattleSetupDone = 0;
    st.CommandsEntered = 0;
    if (!defeated) st.FledFlag = 0;
    // Settle writes an enemy's flag only if that enemy was beaten, so old flags must be cleared
    // here or they would show up in a later battle's result.
    for (auto& f : st.ResultBoxFlags) f = 0;
    LevelUpNotices& n = st.LevelUpNotices;
    for (int id = 0; id < kCharacterCount; ++id) {
      n.NoticeFlag[id] = 0;
      n.NewSpellCount[id] = 0;
      n.LeadingIndex[id] = 0;
      for (auto& spell : n.NewSpellIds[id]) spell = 0;
    }
    st.ResultBoxState = 1;
    if (system) {
      // Returns to the track that played before the battle. The stream is rewound only if a
      // restart was requested, and that request is then cleared so it takes effect once.
      system->BgmTrack = system->BgmTrackBeforeBattle;
      system->BgmPreviousTrack = system->BgmTrackBeforeBattle;
      if (system->BgmRestartRequest == 1) COggVStm(system).RewindStream(system->BgmTrack);
      system->BgmRestartRequest = 0;
      system->BgmFadeOutRequest = 0;
      system->BgmFadeInRequest = 1;
    }
    st.EventBattleLatch = 1;
    st.SceneId = kSceneField;
    if (defeated) {
      // The scripted boss fights go on in the field, with the lost talk.
      st.DefeatFlag = 1;
      st.FledFlag = 1;
    }
  }
  // Set after both exits, one of which resets the world, so either scene starts covered and fades
  // in.
  fade.FadeLevel = 255;
  fade.FadeOutRequest = 0;
  fade.FadeInRequest = 1;
}

void CObjectIcDXBtl40::WriteStatusLines() {
  WorldState& st = map_scene->State;
  const int party = Clamp(st.PartyOrder.PartySize, 0, kPartySlots);
  for (int s = 0; s < party; ++s) {
    const int id = st.PartyOrder.PartyIds[s];
    // The range test comes first and protects the Absent lookup from an invalid id.
    const bool absent = id < 0 || id >= kCharacterCount || st.PartyOrder.Absent[id] == 1;
    const PartyBattler& m = battle_scene->Party[s];
    const char* keys[3] = {"HP", "EN", "MP"};
    const int fields[3][2] = {{PartyBattler::Hp, PartyBattler::MaxHp},
                              {PartyBattler::En, PartyBattler::MaxEn},
                              {PartyBattler::Mp, PartyBattler::MaxMp}};
    for (int k = 0; k < 3; ++k) {
      char16_t* line = st.PartyHudLines[3 * s + 1 + k];
      char buf[64];
      if (absent)
        std::snprintf(buf, sizeof buf, "%14s", "");
      else
        std::snprintf(buf, sizeof buf, "%s %5d/%5d", keys[k], m[fields[k][0]], m[fields[k][1]]);
      int i = 0;
      // The text is plain ASCII, so each character widens to one UTF-16 unit. Copying stops one
      // unit short of the line's size to leave room for the terminator.
      for (; buf[i] && i < kHudLineUnits - 1; ++i) line[i] = static_cast<char16_t>(buf[i]);
      line[i] = 0;
    }
  }
}
