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
