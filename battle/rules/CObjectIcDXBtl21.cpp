// Landing: the number resolution left in a pop-up value becomes the final
// one (elements, halvings, ailments, the minimum) and is taken from HP.
#include "battle/rules/BattleClasses.h"

#include "battle/rules/BattlerView.h"
#include "engine/Game.h"
#include "world/BattleRng.h"

CObjectIcDXBtl21::CObjectIcDXBtl21() {
  if (!g_game) return;
  system = g_game->system;
  map_scene = g_game->map_scene;
  battle_scene = g_game->battle_scene;
}

namespace battle_rules {
namespace {

constexpr std::int32_t kElementBits = 0xFF;
// Poison .. Silence are bits 16-21, Down bit 23.
constexpr int AilmentBit(int a) { return a == Ailment::Down ? 23 : 16 + a; }

enum class Relation { Immune, Resisted, Weak, Neutral };

Relation ElementRelation(std::int32_t attack, const BattleAttributes& t) {
  const std::int32_t a = attack & kElementBits;
  if (a & t[BattleAttributes::ImmuneSet]) return Relation::Immune;
  if (a & t[BattleAttributes::ResistedSet]) return Relation::Resisted;
  if (a & t[BattleAttributes::WeaknessSet]) return Relation::Weak;
  return Relation::Neutral;
}

std::int32_t Pow2(int n) { return n >= 30 ? (1 << 30) : (1 << n); }

struct Landing {
  BattleSceneEntity* b;
  MapSceneEntity* m;
  BattlerView actor;
  int s;
  bool blow;
  bool all;
  BattleRng& rng;  // the call's generator
  // Halvings that count, told by the case.
  bool attacker_back_row = false;
  bool target_back_row = false;
  bool guard_even_if_critical = false;
  bool neutral_halved = false;

  bool Guarding(const BattlerView& t) const {
    if (t.party()) return m->State.PartyCommandKind[t.slot] == 2;
    int k = b->Control[BattleControl::EnemyActionSlot] & 7;
    return b->Enemies[t.slot][EnemyBattler::ActGuard + k] == 1;
  }

  bool MagicAttack() const {
    if (blow) return false;
    bool magic = actor.party() ? m->State.PartyCommandKind[actor.slot] == 1
                               : b->Enemies[actor.slot][EnemyBattler::ActMagic + s] == 1;
    return actor.ItemId(s) == 0 && magic && MagicOf(m, actor.MagicId(s))[MagicRecord::Type] == 13;
  }

  void Ailments(const BattlerView& t, int formation_kind) const {
    const BattleAttributes& ts = t.Attr();
    std::int32_t mask = 0;
    for (int a = 0; a < kAilmentCount; ++a) mask |= 1 << AilmentBit(a);
    const std::int32_t a_set = actor.Attr()[BattleAttributes::AttackSet] & mask;
    if (a_set & ts[BattleAttributes::ImmuneSet]) return;
    std::int32_t rolled;
    int rate;
    if (a_set & ts[BattleAttributes::ResistedSet]) {
      rolled = a_set & ts[BattleAttributes::ResistedSet];
      rate = all ? 10 : 20;
    } else if (a_set & ts[BattleAttributes::WeaknessSet]) {
      rolled = a_set & ts[BattleAttributes::WeaknessSet];
      rate = all ? 33 : 66;
    } else {
      rolled = a_set;
      rate = all ? 20 : 40;
    }
    for (int a = 0; a < kAilmentCount; ++a) {
      if (!(rolled & (1 << AilmentBit(a)))) continue;
      int r = rate;
      // Formations of a special kind keep everything but Sleep off.
      if (formation_kind >= 1 && a != Ailment::Sleep) r -= all ? 70 : 140;
      if (rng.Draw(0, 99) >= r) continue;
      if (a == Ailment::Down) {
        t.Hp() = 0;
        if (t.party() || b->Enemies[t.slot][EnemyBattler::DownProof] != 1) t.Ail(Ailment::Down) = 1;
        continue;
      }
      t.Ail(a) = 1;
      if (a == Ailment::Silence) b->Control[BattleControl::SilenceLanded] = 1;
    }
  }

  // Lands the number v on t. True when the steps past the success and
  // affected test ran.
  bool One(const BattlerView& t, std::int32_t& v, int formation_kind) const {
    const BattlerView& a = actor;
    bool ran = false;
    if (a.Success() == 1 && t.Affected() == 1) {
      ran = true;
      const bool attack_magic = MagicAttack();
      if (blow || attack_magic) {
        int n = 0;
        const bool critical = a.CritFlag() == 1;
        if (blow) {
          if (attacker_back_row && a.party() && a.F(PartyBattler::BackRow, 0) == 1) ++n;
          if (target_back_row && t.party() && t.F(PartyBattler::BackRow, 0) == 1) ++n;
          if (Guarding(t) && (guard_even_if_critical || !critical)) ++n;
        } else {
          if (all) ++n;
          if (Guarding(t)) ++n;
        }
        switch (ElementRelation(a.Attr()[BattleAttributes::AttackSet], t.Attr())) {
          case Relation::Immune: v = 0; break;
          case Relation::Resisted: v = v / Pow2(n + 1); break;
          case Relation::Weak: v = n == 0 ? 2 * v : (n == 1 ? v : v / Pow2(n - 1)); break;
          case Relation::Neutral: v = v / Pow2(neutral_halved ? n + 1 : n); break;
        }
        Ailments(t, formation_kind);
        if (v <= 0) v = 1;  // an immune target still takes 1
      }
      bool take = true;
      if (!blow) {
        const BattleControl& c = b->Control;
        // A drain has already moved its amount; an MP item touches no HP.
        take = ItemOf(m, a.ItemId(s))[ItemRecord::Type] != 4 && c[BattleControl::MpDrain] == 0 &&
               c[BattleControl::EnDrain] == 0 && c[BattleControl::HpDrain] == 0;
        if (all && t.Reflect() == 1) take = false;
      }
      if (take) t.Hp() -= v;
    }
    if (t.Hp() <= 0) t.Hp() = 0;
    return ran;
  }
};

}  // namespace
}  // namespace battle_rules

void CObjectIcDXBtl21::ApplyActionEffects() {
  using namespace battle_rules;
  if (!battle_scene || !map_scene) return;
  BattleRng rng;
  BattleSceneEntity* b = battle_scene;
  BattleControl& c = b->Control;
  WorldState& w = map_scene->State;
  if (c[BattleControl::PhaseTick] != 1 || c[BattleControl::BattleOverCounter] != 0 ||
      c[BattleControl::EndOfRound] != 0)
    return;
  const int phase = c[BattleControl::ActionPhase];
  if (phase != 0 && phase != 5) return;

  const bool party_actor = c[BattleControl::CurrentActor] < w.PartyOrder.PartySize;
  int slot = party_actor ? c[BattleControl::CurrentActor] : c[BattleControl::ActingEnemySlot];
  const int cap = party_actor ? kPartySlots : kEnemySlots;
  slot = slot < 0 ? 0 : (slot >= cap ? cap - 1 : slot);
  const BattlerView a(b, party_actor ? Side::Party : Side::Enemy, slot);
  const int s = (party_actor ? c[BattleControl::PartyActionSlot] : c[BattleControl::EnemyActionSlot]) & 7;
  if (a.Dead() != 0) return;

  int fi = w.FormationIndex;
  const int formation_kind = (fi >= 0 && fi < kFormationCount) ? w.FormationTable.KindFlags[fi] : 0;

  bool attack, magic_or_item;
  const bool silenced = a.Ail(Ailment::Silence) == 1;
  if (party_actor) {
    const int cmd = w.PartyCommandKind[slot];
    attack = cmd == 0;
    magic_or_item = (cmd == 1 && !silenced) || cmd == 3;
  } else {
    const EnemyBattler& e = b->Enemies[slot];
    attack = e[EnemyBattler::ActAttack + s] == 1;
    magic_or_item = (e[EnemyBattler::ActMagic + s] == 1 && !silenced) || e[EnemyBattler::ActItem + s] == 1;
  }
  const bool own = a.OwnSide(s) == 1;
  const bool all = a.AllTargets(s) == 1;
  const Side ts = own ? a.side : Other(a.side);

  Landing l{b, map_scene, a, s, false, all, rng};
  auto target_of = [&](Side side) {
    int i = side == Side::Party ? a.MemberTarget(s) : a.EnemyTarget(s);
    int tcap = side == Side::Party ? kPartySlots : kEnemySlots;
    return BattlerView(b, side, i < 0 ? 0 : (i >= tcap ? tcap - 1 : i));
  };

  if (phase == 5 && attack && !all) {
    l.blow = true;
    if (party_actor && !own) {  // a member's blow on an enemy
      l.attacker_back_row = true;
    } else if (party_actor) {  // on a member
      l.attacker_back_row = true;
      l.target_back_row = true;
      l.guard_even_if_critical = true;
    } else if (!own) {  // an enemy's blow on a member
      l.target_back_row = true;
    } else {  // on another enemy
      l.neutral_halved = true;
    }
    l.One(target_of(ts), BattlerView(b, ts, 0).PopUp(), formation_kind);
    return;
  }
  if (phase != 0 || !magic_or_item) return;
  if (!all) {
    l.One(target_of(ts), BattlerView(b, ts, 0).PopUp(), formation_kind);
    return;
  }

  // All targets: each keeps its own number. The earliest affected target's
  // number is copied to slot 0 of the caster's side, after that target's HP
  // change; a slot that was out or missed shows it and takes no HP. When
  // the caster is that slot, its own number (a drain's total) gives way:
  // the gain has already been moved, and nothing shows the caster's number
  // for an all-target action.
  const BattlerView copy_to(b, a.side, 0);
  const bool reflected = ts != a.side && c[BattleControl::ReflectAllFlags + (party_actor ? 0 : 2)] == 1;
  bool copied = false;
  for (int i = 0; i < SideCount(map_scene, ts); ++i) {
    const BattlerView t(b, ts, i);
    if (t.Dead() != 0 || t.InStone() || t.Gone() != 0 || t.Absent() != 0) continue;
    if (l.One(t, t.PopUp(), formation_kind) && !copied) {
      copy_to.PopUp() = t.PopUp();
      copied = true;
    }
  }
  // A spell reflected by the other side: the caster loses that number as it
  // stands, without elements or ailments of its own.
  if (reflected) {
    a.Hp() -= copy_to.PopUp();
    if (a.Hp() <= 0) a.Hp() = 0;
  }
}
