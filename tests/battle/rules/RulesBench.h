// A small battle for the rule tests: the world and battle state filled as
// the battle set-up fills them (five members, the enemies a test adds, the
// rest of the slots absent), an actor chosen by the test, and the resolution
// and landing steps called at the phase and tick of the test's choosing.
// Spells and items are the test's own records.
#pragma once
#include <gtest/gtest.h>

#include <memory>

#include "battle/rules/BattleClasses.h"
#include "world/BattleRng.h"
#include "world/BattleSceneEntity.h"
#include "world/MapSceneEntity.h"

namespace rulesbench {

constexpr int kAttack = 0, kMagic = 1, kGuard = 2, kItem = 3;

class RulesBench : public ::testing::Test {
 protected:
  void SetUp() override {
    ms = std::make_unique<MapSceneEntity>();
    ms->Init();
    bs = std::make_unique<BattleSceneEntity>();
    bs->Reset();
    ms->State.PartyOrder.PartySize = 5;
    ms->State.PartyOrder.EnemySlotCount = 6;
    ms->State.CommandsEntered = 1;
    for (int i = 0; i < kPartySlots; ++i) Member(i);
    for (int k = 0; k < kEnemySlots; ++k) {
      bs->Enemies[k][EnemyBattler::Absent] = 1;
      bs->Enemies[k][EnemyBattler::Dead] = 1;
    }
    r20.map_scene = ms.get();
    r20.battle_scene = bs.get();
    r21.map_scene = ms.get();
    r21.battle_scene = bs.get();
  }
  void TearDown() override { ms->ReleaseLayerBuffer(); }

  PartyBattler& P(int i) { return bs->Party[i]; }
  EnemyBattler& E(int k) { return bs->Enemies[k]; }
  BattleControl& C() { return bs->Control; }

  // A member in action with plain statistics.
  PartyBattler& Member(int i, int hp = 100) {
    PartyBattler& p = P(i);
    p[PartyBattler::Hp] = hp;
    p[PartyBattler::MaxHp] = 200;
    p[PartyBattler::Mp] = p[PartyBattler::MaxMp] = 50;
    p[PartyBattler::En] = p[PartyBattler::MaxEn] = 30;
    p[PartyBattler::Pow] = p[PartyBattler::PowBase] = 50;
    p[PartyBattler::Def] = p[PartyBattler::DefBase] = 10;
    p[PartyBattler::Spd] = p[PartyBattler::SpdBase] = 20;
    p[PartyBattler::MgcPow] = p[PartyBattler::MgcPowBase] = 10;
    p[PartyBattler::MgcDef] = p[PartyBattler::MgcDefBase] = 10;
    p[PartyBattler::Accuracy] = 95;
    p[PartyBattler::Evasion] = 5;
    p[PartyBattler::Critical] = 5;
    p[PartyBattler::MagicSuccess] = 90;
    p[PartyBattler::MagicResistance] = 10;
    return p;
  }
  // An enemy in action in slot k.
  EnemyBattler& Enemy(int k, int hp = 500) {
    EnemyBattler& e = E(k);
    e[EnemyBattler::Absent] = 0;
    e[EnemyBattler::Dead] = 0;
    e[EnemyBattler::Hp] = hp;
    e[EnemyBattler::MaxHp] = 500;
    e[EnemyBattler::Mp] = e[EnemyBattler::MaxMp] = 40;
    e[EnemyBattler::En] = e[EnemyBattler::MaxEn] = 20;
    e[EnemyBattler::Pow] = e[EnemyBattler::PowBase] = 40;
    e[EnemyBattler::Def] = e[EnemyBattler::DefBase] = 10;
    e[EnemyBattler::Spd] = e[EnemyBattler::SpdBase] = 15;
    e[EnemyBattler::MgcPow] = e[EnemyBattler::MgcPowBase] = 8;
    e[EnemyBattler::MgcDef] = e[EnemyBattler::MgcDefBase] = 10;
    e[EnemyBattler::Accuracy] = 90;
    e[EnemyBattler::Evasion] = 10;
    e[EnemyBattler::Critical] = 5;
    e[EnemyBattler::MagicSuccess] = 90;
    e[EnemyBattler::MagicResistance] = 10;
    return e;
  }

  // The battler whose turn it is (0-4 members, 5-10 enemies).
  void ActAs(int battler) {
    C()[BattleControl::TurnPosition] = 0;
    C()[BattleControl::TurnOrder] = battler;
    C()[BattleControl::CurrentActor] = battler;
    if (battler >= kPartySlots) C()[BattleControl::ActingEnemySlot] = battler - kPartySlots;
  }
  // A member's command on its action slot 0.
  void MemberDoes(int i, int command, int enemyTarget, int memberTarget, bool ownSide, bool all) {
    ActAs(i);
    ms->State.PartyCommandKind[i] = command;
    P(i)[PartyBattler::EnemyTarget] = enemyTarget;
    P(i)[PartyBattler::MemberTarget] = memberTarget;
    P(i)[PartyBattler::OwnSide] = ownSide;
    P(i)[PartyBattler::AllTargets] = all;
  }
  // An enemy's action on its action slot 0: field one of ActAttack,
  // ActMagic, ActItem.
  void EnemyDoes(int k, int actionField, int memberTarget, int enemyTarget, bool ownSide, bool all) {
    ActAs(kPartySlots + k);
    E(k)[actionField] = 1;
    E(k)[EnemyBattler::MemberTarget] = memberTarget;
    E(k)[EnemyBattler::EnemyTarget] = enemyTarget;
    E(k)[EnemyBattler::OwnSide] = ownSide;
    E(k)[EnemyBattler::AllTargets] = all;
  }
  MagicRecord& Spell(int id, int type, int power, int code = 0, int mp = 0, int en = 0) {
    MagicRecord& m = ms->Data.MagicRecords[id];
    m[MagicRecord::Type] = type;
    m[MagicRecord::Power] = power;
    m[MagicRecord::ElementCode] = code;
    m[MagicRecord::MpCost] = mp;
    m[MagicRecord::EnCost] = en;
    return m;
  }
  ItemRecord& Item(int id, int type, int value, int usedUp = 1) {
    ItemRecord& it = ms->Data.ItemRecords[id];
    it[ItemRecord::Type] = type;
    it[ItemRecord::Value] = value;
    it[ItemRecord::UsedUp] = usedUp;
    return it;
  }

  void At(int phase, int tick) {
    C()[BattleControl::ActionPhase] = phase;
    C()[BattleControl::PhaseTick] = tick;
  }
  // One battle frame's resolution and landing at the given point.
  void Frame(int phase, int tick) {
    At(phase, tick);
    r20.ResolveActions();
    r21.ApplyActionEffects();
  }
  // The magic and item frame: tick 1 of phase 0.
  void CastFrame() { Frame(0, 1); }
  // The frames of a blow action's phases 4 to 7 as the turn engine steps
  // them (4-frame phases 4 and 5 for a member, 8-frame ones for an enemy),
  // landing at tick 1 of phase 5.
  void BlowPhases(bool memberAttack) {
    for (int phase = 4; phase <= 7; ++phase) {
      int len = (memberAttack && phase <= 5) ? 4 : 8;
      for (int tick = 0; tick < len; ++tick) Frame(phase, tick);
    }
  }

  std::unique_ptr<MapSceneEntity> ms;
  std::unique_ptr<BattleSceneEntity> bs;
  CObjectIcDXBtl20 r20;
  CObjectIcDXBtl21 r21;
};

}  // namespace rulesbench
