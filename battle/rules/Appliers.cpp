// What one spell or one item does to one target: the effect appliers of
// action resolution, and the battle's three sound calls.
#include "battle/rules/BattleClasses.h"
#include "battle/rules/BattlerView.h"
#include "engine/CXa2.h"
#include "world/BattleRng.h"

namespace battle_rules {

// The middle term adds 0 to (c - 1) / 32 and the last takes c / 64 off, so the result stays within
// a few percent of c. For c = 640 the draw adds 0 to 19 and 10 comes off, giving 630 to 649. Up to
// c = 32 both divisions give 0 and c comes back exactly. Values below 1 return before the draw,
// whose range would otherwise be empty.
std::int32_t Variance(BattleRng& rng, std::int32_t c) {
  if (c < 1) return c;
  return c + rng.Draw(0, c - 1) / 32 - c / 64;
}

namespace {

// The stat each raising and lowering type works on, -1 for other types.
int RaisedStat(int type) {
  switch (type) {
    case 14: return kPow;
    case 15: return kDef;
    case 16: return kSpd;
    case 28: return kMgcPow;
    case 29: return kMgcDef;
    default: return -1;
  }
}
int LoweredStat(int type) {
  switch (type) {
    case 17: return kPow;
    case 18: return kDef;
    case 19: return kSpd;
    case 30: return kMgcPow;
    case 31: return kMgcDef;
    default: return -1;
  }
}

// The sound of attack magic by the spell's code; -1 plays nothing.
int AttackMagicSound(int code) {
  switch (code) {
    case 2: return 6;
    case 3: return 7;
    case 4: return 5;
    case 5: return 9;
    case 6: return 8;
    case 9: return 13;
    case 10: return 10;
    default: return -1;
  }
}

constexpr int kSixAilments[] = {Ailment::Poison, Ailment::Paralysis, Ailment::Sleep,
                                Ailment::Confusion, Ailment::Stone, Ailment::Silence};

// The resistance roll of hostile magic: the spell gets through at or above
// the target's magic resistance.
void ResistanceRoll(BattleRng& rng, const BattlerView& t) {
  // The draw covers 100 values, so a resistance of 30 lets 70 of them through, 0 or less lets
  // every spell through and 100 or more stops every one. The result stays in Affected, which the
  // callers read back or leave for the pop-up.
  t.Affected() = rng.Draw(0, 99) >= t.MagicResist() ? 1 : 0;
}

// Expects the caller to have set Affected to 1, since it only clears the flag when nothing
// changes. The new value is the product of power and the current stat, not an addition: power 2 on
// a stat of 50 gives 100, which Variance turns into 99 to 102. The Up flag limits a stat to one
// raise until something resets it.
void Raise(BattleRng& rng, const BattlerView& t, int k, int power) {
  if (t.Down(k) == 1) {  // a lowered stat is first brought back
    t.StatValue(k) = t.StatBase(k);
    t.Up(k) = 0;
    t.Down(k) = 0;
    return;
  }
  std::int32_t c = power * t.StatValue(k);
  if (c < 1) {
    t.Affected() = 0;
  } else if (t.Up(k) == 1) {
    t.Affected() = 0;
  } else {
    t.Up(k) = 1;
    t.StatValue(k) = Variance(rng, c);
  }
}

struct Caster {
  BattlerView who;
  int slot_index;  // the action slot being carried out
};

// Finds who acts from the control block that UpdateTurn keeps: CurrentActor is used directly as a
// party slot, while an enemy comes from ActingEnemySlot. Both are clamped so that a stray number
// still indexes a real record, and the mask keeps the action slot within 0 to 7.
Caster ActingBattler(BattleSceneEntity* b, Side side) {
  BattleControl& c = b->Control;
  if (side == Side::Party) {
    int p = c[BattleControl::CurrentActor];
    p = p < 0 ? 0 : (p >= kPartySlots ? kPartySlots - 1 : p);
    int s = c[BattleControl::PartyActionSlot] & 7;
    return {BattlerView(b, Side::Party, p), s};
  }
  int e = c[BattleControl::ActingEnemySlot];
  e = e < 0 ? 0 : (e >= kEnemySlots ? kEnemySlots - 1 : e);
  int s = c[BattleControl::EnemyActionSlot] & 7;
  return {BattlerView(b, Side::Enemy, e), s};
}

// A target of -1, which the candidate draws give when nobody is left, becomes slot 0 here instead
// of indexing before the array.
int ClampSlot(Side side, int i) {
  int cap = side == Side::Party ? kPartySlots : kEnemySlots;
  return i < 0 ? 0 : (i >= cap ? cap - 1 : i);
}

// Carries out one spell on one target; an all-target spell needs one call for each target, and
// `all` only decides where the numbers go. Types that cannot fail set the caster's Success
// themselves, while attack and drain read it, so it must be decided before the call.
int CastMagic(CObjectIcDXBtl20& o, Side casterSide, Side targetSide, int targetSlot, bool all) {
  BattleRng rng;  // each applier call draws from its own generator
  BattleSceneEntity* b = o.battle_scene;
  const Caster cs = ActingBattler(b, casterSide);
  const BattlerView& caster = cs.who;
  const BattlerView t(b, targetSide, ClampSlot(targetSide, targetSlot));
  const MagicRecord& rec = MagicOf(o.map_scene, caster.MagicId(cs.slot_index));
  const int type = rec[MagicRecord::Type];
  const int power = rec[MagicRecord::Power];
  // A single target's number goes to slot 0 of its side; every target of an
  // all-target spell keeps its own.
  std::int32_t& value = all ? t.PopUp() : BattlerView(b, targetSide, 0).PopUp();

  switch (type) {
    case 1: {
      caster.Success() = 1;
      t.Affected() = 1;
      // Healing is kept as a negative number: power 3 with magic power 40 gives 120, varied to 119
      // to 122 and stored as -119 to -122. Hp itself is not touched in this case. A product below
      // 1 leaves the 0 that InitialiseAction put in the pop-up.
      std::int32_t c = power * caster.MgcPow();
      if (c >= 1) value = Variance(rng, c);
      value = -value;
      if (value >= 0) value = 0;
      o.PlaySe(14);
      break;
    }
    case 4: case 5: case 6: case 7: case 9: {
      // Indexed by the effect type itself. The zeros at 0 to 3 and at 8 are fillers that no case
      // label here can reach.
      static constexpr int cured[10] = {0, 0, 0, 0, Ailment::Poison, Ailment::Paralysis, Ailment::Sleep,
                                        Ailment::Confusion, 0, Ailment::Silence};
      caster.Success() = 1;
      t.Affected() = 1;
      t.Ail(cured[type]) = 0;
      break;
    }
    case 10:
      caster.Success() = 1;
      t.Affected() = 1;
      for (int a : kSixAilments) t.Ail(a) = 0;
      break;
    case 13: {
      ResistanceRoll(rng, t);
      if (caster.Success() == 1 && t.Affected() == 1) {
        // Defence comes off once, after the multiplication: power 5 with magic power 20 against
        // defence 30 gives 70, varied to 69 to 71. When defence swallows everything, the value is
        // still the cleared 0 and is lifted to 1, so a spell that lands does at least 1.
        std::int32_t u = power * caster.MgcPow() - t.MgcDef();
        if (u >= 1) value = Variance(rng, u);
        if (value <= 0) value = 1;
        int se = AttackMagicSound(rec[MagicRecord::ElementCode]);
        if (se >= 0) o.PlaySe(se);
      }
      break;
    }
    case 14: case 15: case 16: case 28: case 29:
      caster.Success() = 1;
      t.Affected() = 1;
      Raise(rng, t, RaisedStat(type), power);
      break;
    case 17: case 18: case 19: case 30: case 31: {
      // The roll only decides what the pop-up shows: the stat changes
      // whatever it gave, and the caster's success plays no part.
      ResistanceRoll(rng, t);
      const int k = LoweredStat(type);
      // A raised stat only goes back to its base, whatever the power; a second cast is needed to
      // bring it below. Otherwise the stat is divided by the power, so 50 at power 2 becomes 25.
      if (t.Up(k) == 1) {
        t.StatValue(k) = t.StatBase(k);
        t.Up(k) = 0;
        t.Down(k) = 0;
        break;
      }
      // A power below 1 would divide by zero: it lowers as little as a
      // power of 1 does.
      std::int32_t c = t.StatValue(k) / (power < 1 ? 1 : power);
      if (c < 1) {
        t.Affected() = 0;
      } else if (t.Down(k) == 1) {
        t.Affected() = 0;
      } else {
        t.Down(k) = 1;
        t.StatValue(k) = Variance(rng, c);
      }
      break;
    }
    case 20:
      caster.Success() = 1;
      // Values and flags have to be reset together: an Up or Down flag left at 1 beside a base
      // value would make the next raise or lowering of that stat fail or merely restore it.
      for (int k = 0; k < kStatCount; ++k) t.StatValue(k) = t.StatBase(k);
      t.Affected() = 1;
      for (int k = 0; k < kStatCount; ++k) t.Up(k) = t.Down(k) = 0;
      t.Barrier() = 0;
      t.Reflect() = 0;
      break;
    case 21:
      caster.Success() = 1;
      t.Affected() = 1;
      t.Barrier() = 1;
      break;
    case 22:
      caster.Success() = 1;
      t.Affected() = 1;
      t.Reflect() = 1;
      break;
    case 32:
      caster.Success() = 1;
      t.Affected() = 1;
      t.Barrier() = 1;
      Raise(rng, t, kDef, power);
      break;
    case 23: case 24: case 25: {
      ResistanceRoll(rng, t);
      if (caster.Success() != 1 || t.Affected() != 1) break;
      std::int32_t r;
      if (type == 23) {
        // A caster without magic power draws from no range: it drains 1.
        r = caster.MgcPow() >= 1 ? rng.Draw(0, caster.MgcPow() - 1) + 1 : 1;
      } else {
        r = rng.Draw(0, 29) + 1;
      }
      BattleControl& ctl = b->Control;
      const int flag = type == 23 ? BattleControl::HpDrain : (type == 24 ? BattleControl::EnDrain : BattleControl::MpDrain);
      if (!caster.Is(t)) {  // draining oneself moves nothing
        std::int32_t& pt = type == 23 ? t.Hp() : (type == 24 ? t.En() : t.Mp());
        std::int32_t& pc = type == 23 ? caster.Hp() : (type == 24 ? caster.En() : caster.Mp());
        std::int32_t amount;
        // The caster gains no more than the target had: with 5 points left and a roll of 8, the
        // target drops to 0, the caster gets 5 and the pop-up shows 5.
        if (pt - r > 0) {
          pt -= r;
          pc += r;
          amount = r;
        } else {
          pc += pt;
          amount = pt;
          pt = 0;
        }
        if (all) {
          t.PopUp() = amount;
          // Subtracted rather than assigned, because each target is a separate call: drains of 10,
          // 5 and 8 add up to -23 on the caster. This relies on InitialiseAction clearing the
          // pop-ups before the action.
          caster.PopUp() -= amount;
        } else {
          // The caster's own pop-up value shows its gain; when the caster is
          // the side's slot 0 that is the register itself, and the pop-ups'
          // sign rule turns it back into the target's loss.
          value = amount;
          caster.PopUp() = -amount;
        }
      }
      ctl[flag] = 1;
      break;
    }
    default:
      return 0;
  }
  return 1;
}

// Works like CastMagic without rolls or variance: the record's Value is used as it stands and the
// number goes to slot 0 of the target's side. Type 4 adds to Mp at once, whereas type 2 only
// leaves its negative number. Unlisted types change nothing and still return 1.
int UseItem(CObjectIcDXBtl20& o, Side userSide, Side targetSide, int targetSlot) {
  BattleSceneEntity* b = o.battle_scene;
  const Caster cs = ActingBattler(b, userSide);
  const BattlerView& user = cs.who;
  const BattlerView t(b, targetSide, ClampSlot(targetSide, targetSlot));
  const ItemRecord& rec = ItemOf(o.map_scene, user.ItemId(cs.slot_index));
  const int type = rec[ItemRecord::Type];
  const std::int32_t amount = rec[ItemRecord::Value];
  std::int32_t& value = BattlerView(b, targetSide, 0).PopUp();
  switch (type) {
    case 2:
      user.Success() = 1;
      t.Affected() = 1;
      value = amount > 0 ? -amount : 0;
      break;
    case 4:
      user.Success() = 1;
      t.Affected() = 1;
      if (amount >= 1) {
        t.Mp() += amount;
        value = -amount;
      } else {
        value = 0;
      }
      break;
    case 5: case 6: case 7: case 9: case 10: {
      // The numbering differs from the spells' table: type 6 is Sleep and 7 is Paralysis here, so
      // the two tables cannot be shared.
      static constexpr int cured[11] = {0, 0, 0, 0, 0, Ailment::Poison, Ailment::Sleep, Ailment::Paralysis,
                                        0, Ailment::Confusion, Ailment::Silence};
      user.Success() = 1;
      t.Ail(cured[type]) = 0;
      t.Affected() = 1;
      break;
    }
    case 11:
      user.Success() = 1;
      for (int a : kSixAilments) t.Ail(a) = 0;
      t.Affected() = 1;
      break;
    default:
      break;
  }
  return 1;
}

}  // namespace
}  // namespace battle_rules

using battle_rules::Side;

int CObjectIcDXBtl20::CastMagicPartyOnEnemy(int t) { return battle_rules::CastMagic(*this, Side::Party, Side::Enemy, t, false); }
int CObjectIcDXBtl20::CastMagicPartyOnEnemyAll(int t) { return battle_rules::CastMagic(*this, Side::Party, Side::Enemy, t, true); }
int CObjectIcDXBtl20::CastMagicPartyOnParty(int t) { return battle_rules::CastMagic(*this, Side::Party, Side::Party, t, false); }
int CObjectIcDXBtl20::CastMagicPartyOnPartyAll(int t) { return battle_rules::CastMagic(*this, Side::Party, Side::Party, t, true); }
int CObjectIcDXBtl20::CastMagicEnemyOnParty(int t) { return battle_rules::CastMagic(*this, Side::Enemy, Side::Party, t, false); }
int CObjectIcDXBtl20::CastMagicEnemyOnPartyAll(int t) { return battle_rules::CastMagic(*this, Side::Enemy, Side::Party, t, true); }
int CObjectIcDXBtl20::CastMagicEnemyOnEnemy(int t) { return battle_rules::CastMagic(*this, Side::Enemy, Side::Enemy, t, false); }
int CObjectIcDXBtl20::CastMagicEnemyOnEnemyAll(int t) { return battle_rules::CastMagic(*this, Side::Enemy, Side::Enemy, t, true); }
int CObjectIcDXBtl20::UseItemPartyOnEnemy(int t) { return battle_rules::UseItem(*this, Side::Party, Side::Enemy, t); }
int CObjectIcDXBtl20::UseItemPartyOnParty(int t) { return battle_rules::UseItem(*this, Side::Party, Side::Party, t); }
int CObjectIcDXBtl20::UseItemEnemyOnParty(int t) { return battle_rules::UseItem(*this, Side::Enemy, Side::Party, t); }
int CObjectIcDXBtl20::UseItemEnemyOnEnemy(int t) { return battle_rules::UseItem(*this, Side::Enemy, Side::Enemy, t); }

void CObjectIcDXBtl20::PlayHitSe() { PlaySe(4); }
void CObjectIcDXBtl20::PlayItemSe() { PlaySe(15); }
// Without a sound object the call does nothing, so the appliers can ask for sounds
// unconditionally.
void CObjectIcDXBtl20::PlaySe(int n) {
  if (xa2) xa2->PlaySe(n);
}
