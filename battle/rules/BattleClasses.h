// The battle's rule classes. Each is built on the stack from g_game by the
// battle frame and dropped at its end; all battle state lives in
// BattleSceneEntity and the world state. Nothing here draws.
#pragma once

class System;
class MapSceneEntity;
class BattleSceneEntity;
class CXa2;

// Set-up and the turn engine (battle/rules/CObjectIcDXBtl.cpp).
class CObjectIcDXBtl {
 public:
  CObjectIcDXBtl();
  virtual ~CObjectIcDXBtl() = default;

  System* system = nullptr;
  MapSceneEntity* map_scene = nullptr;
  BattleSceneEntity* battle_scene = nullptr;

  // Once per battle, while BattleSetupDone is 0.
  void SetupBattle();
  void UpdateTurn();
};

// Action resolution and the effect appliers (battle/rules/CObjectIcDXBtl20.cpp).
class CObjectIcDXBtl20 {
 public:
  CObjectIcDXBtl20();
  virtual ~CObjectIcDXBtl20() = default;

  CXa2* xa2 = nullptr;
  System* system = nullptr;
  MapSceneEntity* map_scene = nullptr;
  BattleSceneEntity* battle_scene = nullptr;

  void ResolveActions();

  // The effect appliers: one spell or item of the current actor on one
  // target, by the target's slot on its side. The magic appliers return 1
  // when they carried the effect type out, 0 for a type they leave alone;
  // the item appliers always 1. A single-target applier leaves its number in
  // slot 0's pop-up value of the target's side, an all-target one in the
  // target's own.
  int CastMagicPartyOnEnemy(int target);
  int CastMagicPartyOnEnemyAll(int target);
  int CastMagicPartyOnParty(int target);
  int CastMagicPartyOnPartyAll(int target);
  int CastMagicEnemyOnParty(int target);
  int CastMagicEnemyOnPartyAll(int target);
  int CastMagicEnemyOnEnemy(int target);
  int CastMagicEnemyOnEnemyAll(int target);
  int UseItemPartyOnEnemy(int target);
  int UseItemPartyOnParty(int target);
  int UseItemEnemyOnParty(int target);
  int UseItemEnemyOnEnemy(int target);

  void PlayHitSe();   // a blow lands
  void PlayItemSe();  // an item takes effect
  void PlaySe(int n);
};

// Landing of damage and effects (battle/rules/CObjectIcDXBtl21.cpp).
class CObjectIcDXBtl21 {
 public:
  CObjectIcDXBtl21();
  virtual ~CObjectIcDXBtl21() = default;

  System* system = nullptr;
  MapSceneEntity* map_scene = nullptr;
  BattleSceneEntity* battle_scene = nullptr;

  void ApplyActionEffects();
};

// End of round and settlement (battle/rules/CObjectIcDXBtl40.cpp); the
// ailment icons are drawn by battle/screen.
class CObjectIcDXBtl40 {
 public:
  CObjectIcDXBtl40();
  virtual ~CObjectIcDXBtl40() = default;

  System* system = nullptr;
  MapSceneEntity* map_scene = nullptr;
  BattleSceneEntity* battle_scene = nullptr;

  void UpdateResults();
  void DrawAilmentIcons();
};
