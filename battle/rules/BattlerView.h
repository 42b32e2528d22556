// One battler of either side seen through the fields both sides share, so
// resolution, the appliers and the landing can be written once for a member
// and for an enemy. Party and enemy records keep the same facts at different
// field numbers; this maps the name to the side's number.
#pragma once
#include <cstdint>

#include "engine/Game.h"
#include "world/BattleSceneEntity.h"
#include "world/MapSceneEntity.h"

class BattleRng;

namespace battle_rules {

enum class Side { Party, Enemy };

inline Side Other(Side s) { return s == Side::Party ? Side::Enemy : Side::Party; }

// The five stats that spells raise and lower, in the order of the up and
// down flags.
enum Stat : int { kPow = 0, kDef, kSpd, kMgcPow, kMgcDef, kStatCount };

struct BattlerView {
  BattleSceneEntity* b = nullptr;
  Side side = Side::Party;
  int slot = 0;

  BattlerView() = default;
  BattlerView(BattleSceneEntity* scene, Side s, int i) : b(scene), side(s), slot(i) {}

  bool party() const { return side == Side::Party; }
  std::int32_t& F(int partyField, int enemyField) const {
    return party() ? b->Party[slot][partyField] : b->Enemies[slot][enemyField];
  }
  BattleAttributes& Attr() const { return party() ? b->PartyAttributes[slot] : b->EnemyAttributes[slot]; }
  bool Is(const BattlerView& o) const { return side == o.side && slot == o.slot; }

  std::int32_t& Hp() const { return F(PartyBattler::Hp, EnemyBattler::Hp); }
  std::int32_t& MaxHp() const { return F(PartyBattler::MaxHp, EnemyBattler::MaxHp); }
  std::int32_t& Mp() const { return F(PartyBattler::Mp, EnemyBattler::Mp); }
  std::int32_t& MaxMp() const { return F(PartyBattler::MaxMp, EnemyBattler::MaxMp); }
  std::int32_t& En() const { return F(PartyBattler::En, EnemyBattler::En); }
  std::int32_t& MaxEn() const { return F(PartyBattler::MaxEn, EnemyBattler::MaxEn); }
  std::int32_t& Dead() const { return F(PartyBattler::DownFlag, EnemyBattler::Dead); }
  std::int32_t& Gone() const { return F(PartyBattler::Escaped, EnemyBattler::Fled); }
  std::int32_t& Absent() const { return F(PartyBattler::Absent, EnemyBattler::Absent); }
  std::int32_t& Ail(int a) const { return F(PartyBattler::Ailments + a, EnemyBattler::Ailments + a); }
  std::int32_t& Affected() const { return F(PartyBattler::Affected, EnemyBattler::Affected); }
  std::int32_t& Success() const { return F(PartyBattler::Success, EnemyBattler::Success); }
  std::int32_t& CritFlag() const { return F(PartyBattler::CriticalHit, EnemyBattler::CriticalHit); }
  std::int32_t& PopUp() const { return F(PartyBattler::PopUp, EnemyBattler::PopUp); }
  std::int32_t& Barrier() const { return F(PartyBattler::Barrier, EnemyBattler::Barrier); }
  std::int32_t& Reflect() const { return F(PartyBattler::Reflect, EnemyBattler::Reflect); }
  std::int32_t& Hit() const { return F(PartyBattler::Hit, EnemyBattler::Hit); }
  std::int32_t& Shake() const { return F(PartyBattler::ShakeX, EnemyBattler::ShakeX); }
  std::int32_t& Evasion() const { return F(PartyBattler::Evasion, EnemyBattler::Evasion); }
  std::int32_t& Accuracy() const { return F(PartyBattler::Accuracy, EnemyBattler::Accuracy); }
  std::int32_t& CritPct() const { return F(PartyBattler::Critical, EnemyBattler::Critical); }
  std::int32_t& MagicResist() const { return F(PartyBattler::MagicResistance, EnemyBattler::MagicResistance); }
  std::int32_t& MagicSuccess() const { return F(PartyBattler::MagicSuccess, EnemyBattler::MagicSuccess); }
  std::int32_t& Up(int k) const { return F(PartyBattler::UpFlags + k, EnemyBattler::UpFlags + k); }
  std::int32_t& Down(int k) const { return F(PartyBattler::DownFlags + k, EnemyBattler::DownFlags + k); }
  std::int32_t& StatValue(int k) const {
    static constexpr int p[kStatCount] = {PartyBattler::Pow, PartyBattler::Def, PartyBattler::Spd,
                                          PartyBattler::MgcPow, PartyBattler::MgcDef};
    static constexpr int e[kStatCount] = {EnemyBattler::Pow, EnemyBattler::Def, EnemyBattler::Spd,
                                          EnemyBattler::MgcPow, EnemyBattler::MgcDef};
    return F(p[k], e[k]);
  }
  std::int32_t& StatBase(int k) const {
    static constexpr int p[kStatCount] = {PartyBattler::PowBase, PartyBattler::DefBase, PartyBattler::SpdBase,
                                          PartyBattler::MgcPowBase, PartyBattler::MgcDefBase};
    static constexpr int e[kStatCount] = {EnemyBattler::PowBase, EnemyBattler::DefBase, EnemyBattler::SpdBase,
                                          EnemyBattler::MgcPowBase, EnemyBattler::MgcDefBase};
    return F(p[k], e[k]);
  }
  std::int32_t& Pow() const { return StatValue(kPow); }
  std::int32_t& Def() const { return StatValue(kDef); }
  std::int32_t& MgcPow() const { return StatValue(kMgcPow); }
  std::int32_t& MgcDef() const { return StatValue(kMgcDef); }

  // Action slot s.
  std::int32_t& EnemyTarget(int s) const { return F(PartyBattler::EnemyTarget + s, EnemyBattler::EnemyTarget + s); }
  std::int32_t& MemberTarget(int s) const { return F(PartyBattler::MemberTarget + s, EnemyBattler::MemberTarget + s); }
  std::int32_t& OwnSide(int s) const { return F(PartyBattler::OwnSide + s, EnemyBattler::OwnSide + s); }
  std::int32_t& AllTargets(int s) const { return F(PartyBattler::AllTargets + s, EnemyBattler::AllTargets + s); }
  std::int32_t& MagicId(int s) const { return F(PartyBattler::MagicId + s, EnemyBattler::MagicId + s); }
  std::int32_t& ItemId(int s) const { return F(PartyBattler::ItemId + s, EnemyBattler::ItemId + s); }

  bool InStone() const { return Ail(Ailment::Stone) == 1; }
  // Not dead, not in Stone, not escaped or fled, not absent.
  bool InAction() const { return Dead() == 0 && !InStone() && Gone() == 0 && Absent() == 0; }
};

// The number of battlers a side has in this battle (party size, enemy slot
// count), kept inside the record arrays.
inline int SideCount(const MapSceneEntity* m, Side s) {
  int n = s == Side::Party ? m->State.PartyOrder.PartySize : m->State.PartyOrder.EnemySlotCount;
  int cap = s == Side::Party ? kPartySlots : kEnemySlots;
  return n < 0 ? 0 : (n > cap ? cap : n);
}

// A record of the magic or item tables, record 0 for an id out of range.
inline const MagicRecord& MagicOf(const MapSceneEntity* m, int id) {
  return m->Data.MagicRecords[(id >= 0 && id < kMagicRecordSlots) ? id : 0];
}
inline const ItemRecord& ItemOf(const MapSceneEntity* m, int id) {
  return m->Data.ItemRecords[(id >= 0 && id < kItemRecordSlots) ? id : 0];
}

// V(c) = c + U(0..c - 1) / 32 - c / 64, for c of 1 or more, drawn from the
// calling routine's generator.
std::int32_t Variance(BattleRng& rng, std::int32_t c);

}  // namespace battle_rules
