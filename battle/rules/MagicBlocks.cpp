// The magic and item blocks of action resolution, at tick 1 of phase 0:
// costs and stock, the success roll, barrier and reflect, the appliers, and
// the Stone cures, revivals and full restores that resolution does itself.
#include "battle/rules/BattleLists.h"
#include "battle/rules/Resolution.h"
#include "world/BattleRng.h"

namespace battle_rules {

namespace {

// Cleared one by one by the cure-all, which is magic type 10 and item type 11. ClearAll goes
// further and wipes the whole ailment array.
constexpr int kSixAilments[] = {Ailment::Poison, Ailment::Paralysis, Ailment::Sleep,
                                Ailment::Confusion, Ailment::Stone, Ailment::Silence};

// Spells of these ids and above pass barriers and are never reflected.
constexpr int kUnstoppableMagic = 88;

// The result goes into the EffectStyle control for each spell that gets past the cost check. Ids
// missing from the cases, such as 72 or 87, get style 0.
int EffectStyle(int id) {
  switch (id) {
    case 67: case 68: case 69: case 71: case 73: case 84: case 85: case 86: case 88:
      return 1;
    case 70: case 80:
      return 2;
    default:
      return 0;
  }
}

// Says nothing about death or Stone, so a dead battler passes. Revive and restore depend on that.
bool NotGone(const BattlerView& v) { return v.Gone() == 0 && v.Absent() == 0; }
bool StonedStanding(const BattlerView& v) { return v.InStone() && v.Dead() == 0 && NotGone(v); }

void ClearAll(const BattlerView& t) {
  for (int a = 0; a < kAilmentCount; ++a) t.Ail(a) = 0;
  t.Dead() = 0;
}

void Revive(BattleRng& rng, const BattlerView& t, std::int32_t& value) {
  ClearAll(t);
  value = -(rng.Draw(0, 8) + 1);
}

// Mp and En are refilled directly and for items only, while the Hp gain is left as a negative
// number in value. The view hands out references, so a const view can still write to the battler.
void Restore(const BattlerView& t, std::int32_t& value, bool item) {
  ClearAll(t);
  value = -t.MaxHp();
  if (item) {
    t.Mp() = t.MaxMp();
    t.En() = t.MaxEn();
  }
}

using Applier = int (CObjectIcDXBtl20::*)(int);

// Picks one of eight member functions by caster side, target side and reach. The caller passes a
// slot on the target side and charges the spell when the result is 1.
Applier MagicApplier(Side caster, Side target, bool all) {
  if (caster == Side::Party) {
    if (target == Side::Enemy) return all ? &CObjectIcDXBtl20::CastMagicPartyOnEnemyAll : &CObjectIcDXBtl20::CastMagicPartyOnEnemy;
    return all ? &CObjectIcDXBtl20::CastMagicPartyOnPartyAll : &CObjectIcDXBtl20::CastMagicPartyOnParty;
  }
  if (target == Side::Party) return all ? &CObjectIcDXBtl20::CastMagicEnemyOnPartyAll : &CObjectIcDXBtl20::CastMagicEnemyOnParty;
  return all ? &CObjectIcDXBtl20::CastMagicEnemyOnEnemyAll : &CObjectIcDXBtl20::CastMagicEnemyOnEnemy;
}

// There is no all-targets choice here, because ItemAll carries out its effects itself.
Applier ItemApplier(Side user, Side target) {
  if (user == Side::Party)
    return target == Side::Enemy ? &CObjectIcDXBtl20::UseItemPartyOnEnemy : &CObjectIcDXBtl20::UseItemPartyOnParty;
  return target == Side::Party ? &CObjectIcDXBtl20::UseItemEnemyOnParty : &CObjectIcDXBtl20::UseItemEnemyOnEnemy;
}

}  // namespace

// Stone cures, revivals and full restores on the side's working target,
// re-picking one that fits when it does not. True when a branch acted.
static bool CureReviveRestore(Resolution& r, Side ts, int type, bool item) {
  const BattlerView user = r.Actor();
  std::int32_t& reg = r.On(ts, 0).PopUp();
  const bool stone_cure = item ? (type == 8 || type == 11) : (type == 8 || type == 10);
  const bool six = item ? type == 11 : type == 10;
  const bool revive = item ? type == 12 : type == 11;
  const bool restore = item ? type == 13 : type == 12;
  bool acted = false;
  if (stone_cure) {
    if (!StonedStanding(r.Target(ts))) r.Repick(ts, StonedStanding);
    BattlerView t = r.Target(ts);
    if (six)
      for (int a : kSixAilments) t.Ail(a) = 0;
    else
      t.Ail(Ailment::Stone) = 0;
    user.Success() = 1;
    t.Affected() = 1;
    acted = true;
  }
  if (revive) {
    BattlerView t = r.Target(ts);
    if (!(t.Dead() == 1 && NotGone(t)))
      r.Repick(ts, [](const BattlerView& v) { return v.Dead() == 1 && !v.InStone() && NotGone(v); });
    t = r.Target(ts);
    user.Success() = 1;
    if (t.Dead() == 1) {
      Revive(r.rng, t, reg);
      t.Affected() = 1;
    } else {
      t.Affected() = 0;
    }
    acted = true;
  }
  if (restore) {
    if (!NotGone(r.Target(ts))) r.Repick(ts, NotGone);
    BattlerView t = r.Target(ts);
    Restore(t, reg, item);
    user.Success() = 1;
    t.Affected() = 1;
    acted = true;
  }
  return acted;
}

void Resolution::MagicOne(Side ts) {
  BattleControl& c = C();
  const BattlerView caster = Actor();
  const MagicRecord& rec = MagicOf(m, caster.MagicId(s));
  const int id = caster.MagicId(s);
  const int type = rec[MagicRecord::Type];
  if (ts == Side::Party)
    c[actor_side == Side::Party ? BattleControl::HitClearOwnSingle : BattleControl::HitClearEnemyOnPartySingle] = 1;
  if (caster.Mp() < rec[MagicRecord::MpCost] || caster.En() < rec[MagicRecord::EnCost]) {
    c[BattleControl::MgcNoPow] = 1;
    RepickInAction(ts);
    return;
  }
  caster.Success() = rng.Draw(0, 99) < caster.MagicSuccess() ? 1 : 0;

  const bool by_resolution = type == 8 || type == 11 || type == 12;
  const bool in_action = Target(ts).InAction();
  bool call = false;
  if (in_action) {
    call = id >= kUnstoppableMagic || (!(Target(ts).Barrier() == 1 && type != 20) && !by_resolution);
  } else {
    if (!by_resolution) RepickInAction(ts);
    call = id >= kUnstoppableMagic || !(Target(ts).Barrier() == 1 && type != 20);
  }
  const BattlerView t = Target(ts);
  int result = 0;
  if (call) result = (o->*MagicApplier(actor_side, ts, false))(t.slot);
  // A reflecting target turns the action on the caster. Across the sides
  // the caster's affected flag stays 0, so nothing lands on either; on its
  // own side the caster rolls its own resistance (a member when the target
  // was in action from the start, an enemy when the target was re-picked).
  if (id < kUnstoppableMagic && t.Reflect() == 1 && type != 22) {
    caster.OwnSide(s) = 1;
    TargetOn(actor_side) = actor_slot;
    c[BattleControl::ReflectTarget] = t.slot;
    c[BattleControl::ReflectMarks + 0] = ts == actor_side ? 2 : 1;
    const bool rolls = actor_side == Side::Party ? in_action : !in_action && !by_resolution;
    if (ts == actor_side && rolls) caster.Affected() = rng.Draw(0, 99) >= caster.MagicResist() ? 1 : 0;
  }
  if (type == 13 && t.party() && caster.Success() == 1 && t.Affected() == 1) t.Hit() = 1;
  c[BattleControl::EffectStyle] = EffectStyle(id);
  const bool acted = CureReviveRestore(*this, ts, type, false);
  if (result == 1 || acted) {
    caster.Mp() -= rec[MagicRecord::MpCost];
    caster.En() -= rec[MagicRecord::EnCost];
  }
}

void Resolution::MagicAll(Side ts) {
  BattleControl& c = C();
  const BattlerView caster = Actor();
  const MagicRecord& rec = MagicOf(m, caster.MagicId(s));
  const int id = caster.MagicId(s);
  const int type = rec[MagicRecord::Type];
  if (ts == Side::Party)
    c[actor_side == Side::Party ? BattleControl::HitClearOwnAll : BattleControl::HitClearEnemyOnPartyAll] = 1;
  if (caster.Mp() < rec[MagicRecord::MpCost] || caster.En() < rec[MagicRecord::EnCost]) {
    c[BattleControl::MgcNoPow] = 1;
    return;
  }
  caster.Success() = rng.Draw(0, 99) < caster.MagicSuccess() ? 1 : 0;
  const bool same_side = ts == actor_side;
  // Party on the enemies, party on the party, enemy on the party, enemy on
  // the enemies.
  const int reflect_flag = BattleControl::ReflectAllFlags +
                           (actor_side == Side::Party ? (same_side ? 1 : 0) : (same_side ? 3 : 2));
  const Applier applier = MagicApplier(actor_side, ts, true);
  bool paid = false;
  for (int e = 0; e < Count(ts); ++e) {
    const BattlerView t = On(ts, e);
    if (t.InAction()) {
      int result = 0;
      if (id >= kUnstoppableMagic) {
        result = (o->*applier)(e);
      } else {
        if (!(t.Barrier() == 1 && type != 20)) result = (o->*applier)(e);
        // The landing spares a reflecting target; across the sides the
        // caster loses the earliest affected target's number instead.
        if (t.Reflect() == 1 && type != 22) {
          c[reflect_flag] = 1;
          c[BattleControl::ReflectMarks + e] = same_side ? 2 : 1;
          TargetOn(actor_side) = actor_slot;
        }
      }
      if (result == 1) paid = true;
      if (type == 13 && t.party() && caster.Success() == 1 && t.Affected() == 1) t.Hit() = 1;
      c[BattleControl::EffectStyle] = EffectStyle(id);
    }
    if (StonedStanding(t) && (type == 8 || type == 10)) {
      if (type == 8)
        t.Ail(Ailment::Stone) = 0;
      else
        for (int a : kSixAilments) t.Ail(a) = 0;
      caster.Success() = 1;
      t.Affected() = 1;
      paid = true;
    }
    if (t.Dead() == 1 && NotGone(t) && type == 11) {
      Revive(rng, t, t.PopUp());
      caster.Success() = 1;
      t.Affected() = 1;
      paid = true;
    }
    if (NotGone(t) && type == 12) {
      Restore(t, t.PopUp(), false);
      caster.Success() = 1;
      t.Affected() = 1;
      paid = true;
    }
  }
  bool anyone = false;
  for (Side side : {Side::Party, Side::Enemy}) {
    for (int i = 0; i < Count(side); ++i) {
      const BattlerView v = On(side, i);
      if (!v.InAction()) continue;
      anyone = true;
      if (type != 20) continue;
      caster.Success() = 1;
      v.Affected() = 1;
      for (int k = 0; k < kStatCount; ++k) {
        v.StatValue(k) = v.StatBase(k);
        v.Up(k) = 0;
        v.Down(k) = 0;
      }
      v.Barrier() = 0;
      v.Reflect() = 0;
    }
  }
  if (paid || anyone) {
    caster.Mp() -= rec[MagicRecord::MpCost];
    caster.En() -= rec[MagicRecord::EnCost];
  }
}

// A member's item comes out of its chosen inventory entry; false when it ran
// out. Enemies carry no stock.
static bool TakeFromStock(Resolution& r) {
  if (r.actor_side != Side::Party) return true;
  BattleControl& c = r.C();
  Inventory& inv = r.m->Data.Inventory;
  int entry = r.b->Party[r.actor_slot][PartyBattler::InventoryEntry];
  // A command kept from an earlier round (the member was asleep while the
  // commands were entered, and woke) points at the place its item had then;
  // once used-up entries have left the list another item may stand there.
  // The item comes from the entry that holds it, or, with none, it ran out.
  const std::int32_t item = r.Actor().ItemId(r.s);
  if (entry >= 0 && entry < kListCapacity && inv.Entries[entry].ItemId != item) entry = FindInventoryItem(inv, item);
  if (entry < 0 || entry >= kListCapacity) {
    c[BattleControl::ItemOutOfStock] = 1;
    return false;
  }
  const ItemRecord& rec = ItemOf(r.m, inv.Entries[entry].ItemId);
  if (rec[ItemRecord::UsedUp] == 1) {
    if (inv.Quantities[entry] <= 0)
      c[BattleControl::ItemOutOfStock] = 1;
    else
      inv.Quantities[entry] -= 1;
  }
  return c[BattleControl::ItemOutOfStock] != 1;
}

// Items have no success roll, barrier or reflect here. Stock is taken first, so the item is spent
// even if it then affects nobody.
void Resolution::ItemOne(Side ts) {
  BattleControl& c = C();
  const BattlerView user = Actor();
  if (ts == Side::Party)
    c[actor_side == Side::Party ? BattleControl::HitClearOwnSingle : BattleControl::HitClearEnemyOnPartySingle] = 1;
  if (!TakeFromStock(*this)) return;
  const int type = ItemOf(m, user.ItemId(s))[ItemRecord::Type];
  // Type 11 is not among them, so it passes through an applier and then CureReviveRestore.
  const bool by_resolution = type == 8 || type == 12 || type == 13;
  if (!by_resolution) {
    if (!Target(ts).InAction()) RepickInAction(ts);
    (o->*ItemApplier(actor_side, ts))(Target(ts).slot);
  }
  CureReviveRestore(*this, ts, type, true);
  // The target is fetched again because CureReviveRestore may have moved it.
  if (user.Success() == 1 && Target(ts).Affected() == 1) o->PlayItemSe();
}

void Resolution::ItemAll(Side ts) {
  BattleControl& c = C();
  const BattlerView user = Actor();
  if (ts == Side::Party)
    c[actor_side == Side::Party ? BattleControl::HitClearOwnAll : BattleControl::HitClearEnemyOnPartyAll] = 1;
  if (!TakeFromStock(*this)) return;
  const ItemRecord& rec = ItemOf(m, user.ItemId(s));
  const int type = rec[ItemRecord::Type];
  const std::int32_t value = rec[ItemRecord::Value];
  bool any_affected = false;
  for (int e = 0; e < Count(ts); ++e) {
    const BattlerView t = On(ts, e);
    bool acted = false;
    if (t.InAction()) {
      acted = true;
      switch (type) {
        case 20:
          t.PopUp() = value < 1 ? 0 : -value;
          break;
        case 4:
          if (value >= 1) {
            t.Mp() += value;
            t.PopUp() = -value;
          } else {
            t.PopUp() = 0;
          }
          break;
        case 5: t.Ail(Ailment::Poison) = 0; break;
        case 7: t.Ail(Ailment::Paralysis) = 0; break;
        case 6: t.Ail(Ailment::Sleep) = 0; break;
        case 9: t.Ail(Ailment::Confusion) = 0; break;
        case 10: t.Ail(Ailment::Silence) = 0; break;
        case 11:
          for (int a : kSixAilments) t.Ail(a) = 0;
          break;
        default:
          acted = false;
      }
    }
    if (StonedStanding(t) && (type == 8 || type == 11)) {
      if (type == 8)
        t.Ail(Ailment::Stone) = 0;
      else
        for (int a : kSixAilments) t.Ail(a) = 0;
      acted = true;
    }
    if (t.Dead() == 1 && NotGone(t) && type == 12) {
      Revive(rng, t, t.PopUp());
      acted = true;
    }
    if (NotGone(t) && type == 19) {
      Restore(t, t.PopUp(), true);
      acted = true;
    }
    if (acted) {
      user.Success() = 1;
      t.Affected() = 1;
      any_affected = true;
    }
  }
  if (user.Success() == 1 && any_affected) o->PlayItemSe();
}

}  // namespace battle_rules
