// The battle scene's drawing: background, battlers, weapons, monsters,
// markers, hit marks, particles and the impact flash.
#pragma once

class System;
class MapSceneEntity;
class BattleSceneEntity;

class CObjectIcDXBtl30 {
 public:
  CObjectIcDXBtl30();
  virtual ~CObjectIcDXBtl30() = default;

  System* system = nullptr;
  MapSceneEntity* map_scene = nullptr;
  BattleSceneEntity* battle_scene = nullptr;

  void DrawBattleBackground();
  void DrawBattleScene();
  void DrawImpactFlash();
};
