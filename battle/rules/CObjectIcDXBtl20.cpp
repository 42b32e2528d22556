// Action resolution: at the resolution frame of the current action, decide
// what it does (target, critical, hit, evasion, base damage; for magic and
// items see MagicBlocks.cpp) and leave the number in a pop-up value for the
// landing step (CObjectIcDXBtl21).
#include "battle/rules/BattleClasses.h"

#include <vector>

#include "battle/rules/Resolution.h"
#include "engine/Game.h"
#include "world/BattleRng.h"

CObjectIcDXBtl20::CObjectIcDXBtl20() {
  if (!g_game) return;
  xa2 = g_game->xa2;
  system = g_game->system;
  map_scene = g_game->map_scene;
  battle_scene = g_game->battle_scene;
}

namespace battle_rules {

namespace {
constexpr int kCommandAttack = 0;
constexpr int kCommandMagic = 1;
constexpr int kCommandItem = 3;
}  // namespace

BattlerView Resolution::On(Side side, int i) const {
  int cap = side == Side::Party ? kPartySlots : kEnemySlots;
  return BattlerView(b, side, i < 0 ? 0 : (i >= cap ? cap - 1 : i));
}

void Resolution::Repick(Side side, const std::function<bool(const BattlerView&)>& rule) {
  int candidates[kEnemySlots];
  int n = 0;
  for (int i = 0; i < Count(side); ++i)
    if (rule(On(side, i))) candidates[n++] = i;
  if (n == 0) return;
  TargetOn(side) = candidates[rng.Draw(0, n - 1)];
}

// One frame of the blow phases. The attacker's counter makes every 4th frame
// a blow frame; the first blow frame decides critical, hit and evasion and
// the base damage, later ones only shake the target (unless the target went
// out of action, which re-picks and decides again).
void Resolution::Blow(Side ts) {
  BattleControl& c = C();
  const bool party_attacker = actor_side == Side::Party;
  const bool same_side = ts == actor_side;
  const int counter = party_attacker ? BattleControl::PartyBlowCounter : BattleControl::EnemyBlowCounter;
  const int index = party_attacker ? BattleControl::PartyBlowIndex : BattleControl::EnemyBlowIndex;
  const BattlerView a = Actor();

  // Once the number has landed (tick 1 of phase 5), a target that the
  // landing put out of action (turned to Stone) is not traded for another:
  // a new decision would only be shown, never taken from anyone.
  const int phase = c[BattleControl::ActionPhase];
  const bool landed = phase > 5 || (phase == 5 && c[BattleControl::PhaseTick] >= 1);
  const int old = c[counter];
  c[counter] = old + 1;
  if (old == 3) {
    const bool index_allows = !same_side || c[index] == 0;
    const bool t_was_in_action = Target(ts).InAction();
    bool decide = false;
    if (t_was_in_action) {
      decide = c[BattleControl::BlowDone] == 0 && index_allows;
    } else if (c[BattleControl::RepickedTarget] == 0 && index_allows && !landed) {
      RepickInAction(ts);
      a.CritFlag() = 0;
      a.Success() = 0;
      Target(ts).Affected() = 0;
      decide = true;
    }
    BattlerView t = Target(ts);
    if (decide) {
      if (rng.Draw(0, 99) < a.CritPct()) {
        a.CritFlag() = 1;
        a.Success() = 1;
        t.Affected() = 1;
      } else {
        a.Success() = rng.Draw(0, 99) < a.Accuracy() ? 1 : 0;
        t.Affected() = rng.Draw(0, 99) < t.Evasion() ? 0 : 1;
      }
      bool has_damage = false;
      std::int32_t base = 0;
      if (a.CritFlag() == 1) {
        base = 2 * a.Pow();  // a critical blow ignores defence
        has_damage = true;
      } else if (a.Success() == 1 && t.Affected() == 1) {
        base = a.Pow() - t.Def();
        has_damage = true;
      }
      if (has_damage) {
        std::int32_t v = Variance(rng, base);
        On(ts, 0).PopUp() = v <= 0 ? 1 : v;
      }
      if (a.Success() == 1 && t.Affected() == 1) o->PlayHitSe();
      c[BattleControl::BlowDone] = 1;
      if (!t_was_in_action) c[BattleControl::RepickedTarget] = 1;
    }
    if (a.Success() == 1 && t.Affected() == 1) {
      t.Ail(Ailment::Sleep) = 0;
      t.Shake() += a.CritFlag() == 1 ? 9 : 6;
      if (ts == Side::Party || (party_attacker && !t_was_in_action)) t.Hit() = 1;
    }
    if (same_side) c[index] = (c[index] + 1) % 8;
    c[counter] = 0;
  }
  // The struck pose ends with the last blow frame of the action; an enemy's
  // is cleared here too, so it does not stay struck into later actions.
  if (c[BattleControl::ActionPhase] == 7 && c[BattleControl::PhaseTick] == 7) {
    if (ts == Side::Party || party_attacker) Target(ts).Hit() = 0;
  }
}

}  // namespace battle_rules

void CObjectIcDXBtl20::ResolveActions() {
  using namespace battle_rules;
  if (!battle_scene || !map_scene) return;
  BattleRng rng;
  BattleSceneEntity* b = battle_scene;
  BattleControl& c = b->Control;
  WorldState& w = map_scene->State;

  Resolution r{rng};
  r.o = this;
  r.b = b;
  r.m = map_scene;
  const int party_size = r.Count(Side::Party);
  const int enemy_count = r.Count(Side::Enemy);

  for (int i = 0; i < party_size; ++i) b->Party[i][PartyBattler::ShakeX] = 0;
  for (int k = 0; k < enemy_count; ++k) b->Enemies[k][EnemyBattler::ShakeX] = 0;

  // The current actor, as the turn engine reads it.
  int pos = c[BattleControl::TurnPosition];
  pos = pos < 0 ? 0 : (pos >= kBattlerCount ? kBattlerCount - 1 : pos);
  const int actor = c[BattleControl::TurnOrder + 2 * pos];
  if (actor < w.PartyOrder.PartySize) {
    r.actor_side = Side::Party;
    r.actor_slot = actor < 0 ? 0 : (actor >= kPartySlots ? kPartySlots - 1 : actor);
    r.s = c[BattleControl::PartyActionSlot] & 7;
  } else {
    int k = actor - w.PartyOrder.PartySize;
    r.actor_side = Side::Enemy;
    r.actor_slot = k < 0 ? 0 : (k >= kEnemySlots ? kEnemySlots - 1 : k);
    r.s = c[BattleControl::EnemyActionSlot] & 7;
  }
  const BattlerView a = r.Actor();
  r.member_target = a.MemberTarget(r.s);
  r.enemy_target = a.EnemyTarget(r.s);

  const int phase = c[BattleControl::ActionPhase];
  const int tick = c[BattleControl::PhaseTick];
  bool guard = w.CommandsEntered == 1 && c[BattleControl::BattleOverCounter] == 0 && a.Dead() == 0;
  if (a.party())
    guard = guard && pos < party_size + enemy_count;
  else
    guard = guard && c[BattleControl::EndOfRound] == 0;

  if (guard) {
    bool attack, magic, item;
    if (a.party()) {
      const int cmd = w.PartyCommandKind[r.actor_slot];
      attack = cmd == kCommandAttack;
      magic = cmd == kCommandMagic;
      item = cmd == kCommandItem;
    } else {
      const EnemyBattler& e = b->Enemies[r.actor_slot];
      attack = e[EnemyBattler::ActAttack + r.s] == 1;
      magic = e[EnemyBattler::ActMagic + r.s] == 1;
      item = e[EnemyBattler::ActItem + r.s] == 1;
    }
    const bool own = a.OwnSide(r.s) == 1;
    const bool all = a.AllTargets(r.s) == 1;
    const Side ts = own ? r.actor_side : Other(r.actor_side);
    const bool timing_a = phase == 0 && tick == 1;
    const bool timing_b = phase >= 4 && phase <= 7;
    if (attack && !all && timing_b) {
      r.Blow(ts);
    } else if (timing_a && magic && a.Ail(Ailment::Silence) == 0) {
      if (all)
        r.MagicAll(ts);
      else
        r.MagicOne(ts);
    } else if (timing_a && item) {
      if (all)
        r.ItemAll(ts);
      else
        r.ItemOne(ts);
    }
  }

  // Struck poses from magic and items end at the last frame of phase 7.
  if (phase == 7 && tick == 7) {
    if (c[BattleControl::HitClearOwnSingle] == 1 || c[BattleControl::HitClearEnemyOnPartySingle] == 1)
      r.On(Side::Party, r.member_target).Hit() = 0;
    if (c[BattleControl::HitClearOwnAll] == 1 || c[BattleControl::HitClearEnemyOnPartyAll] == 1)
      for (int i = 0; i < party_size; ++i)
        if (r.On(Side::Party, i).InAction()) r.On(Side::Party, i).Hit() = 0;
  }

  a.MemberTarget(r.s) = r.member_target;
  a.EnemyTarget(r.s) = r.enemy_target;
}
