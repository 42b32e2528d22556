// The working state of one call of action resolution, shared by the blow
// blocks (CObjectIcDXBtl20.cpp) and the magic and item blocks
// (MagicBlocks.cpp).
#pragma once
#include <functional>

#include "battle/rules/BattleClasses.h"
#include "battle/rules/BattlerView.h"
#include "world/BattleRng.h"

namespace battle_rules {

struct Resolution {
  BattleRng& rng;  // the call's generator: every roll of the blocks
  CObjectIcDXBtl20* o = nullptr;
  BattleSceneEntity* b = nullptr;
  MapSceneEntity* m = nullptr;
  Side actor_side = Side::Party;
  int actor_slot = 0;
  int s = 0;  // the actor's action slot being carried out
  // Working targets, written back into the action slot at the end.
  int member_target = 0;
  int enemy_target = 0;

  BattleControl& C() const { return b->Control; }
  BattlerView Actor() const { return BattlerView(b, actor_side, actor_slot); }
  BattlerView On(Side side, int i) const;
  int& TargetOn(Side side) { return side == Side::Party ? member_target : enemy_target; }
  BattlerView Target(Side side) { return On(side, TargetOn(side)); }
  int Count(Side side) const { return SideCount(m, side); }

  // Replaces the side's working target by a battler drawn uniformly from
  // those that pass the rule; with none the target stays.
  void Repick(Side side, const std::function<bool(const BattlerView&)>& rule);
  void RepickInAction(Side side) {
    Repick(side, [](const BattlerView& v) { return v.InAction(); });
  }

  // The magic blocks (one target and all targets) and item blocks.
  void MagicOne(Side target_side);
  void MagicAll(Side target_side);
  void ItemOne(Side target_side);
  void ItemAll(Side target_side);
  // Blows of phases 4 to 7.
  void Blow(Side target_side);
};

}  // namespace battle_rules
