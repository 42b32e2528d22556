// The battle scene's drawing: background, battlers, weapons, monsters,
// markers, hit marks, particles and the impact flash. DrawBattleScene also
// keeps the visible state of the battlers (HP limits, knock-outs, fading and
// dying enemies, weapon cells) in step with the rules.
#pragma once
#include <vector>

#include "engine/SpriteParams.h"

class System;
class MapSceneEntity;
class BattleSceneEntity;
class CDx_Gr;

class CObjectIcDXBtl30 {
 public:
  CObjectIcDXBtl30();
  virtual ~CObjectIcDXBtl30() = default;

  System* system = nullptr;
  MapSceneEntity* map_scene = nullptr;
  BattleSceneEntity* battle_scene = nullptr;
  CDx_Gr* dx_gr = nullptr;

  // The background sprite of slot 280 + n (n 0-15; slot 280 otherwise).
  void DrawBattleBackground(int n);
  // The same with the world's BattleBackgroundIndex, as the battle frame calls it.
  void DrawBattleBackground();
  void DrawBattleScene();
  void DrawImpactFlash();
  // Body of the acting party member, and of the acting humanoid enemy.
  void DrawActingMember();
  void DrawActingEnemy();
  // The two quads of the impact flash: white over the screen, and the
  // invisible one queued on the other frames of a running round.
  void DrawFlashQuad();
  void DrawBlankQuad();

  // Every quad this class queues is also appended here while it is set
  // (tests inspect the queued records; nothing sets it in the game).
  static std::vector<SpriteParams>* sprite_log;

  // Queues one quad (and logs it); a slot outside the texture table draws nothing.
  void Queue(const SpriteParams& p);

 private:
  void UpdateBattlerState();
  void DeriveWeaponCells(bool party);
  void DrawParty();
  void DrawPartyBody(int slot, bool with_marker);
  void DrawActingMemberWithWeapon();
  void DrawCommandMarker();
  void DrawEnemyShadows();
  void DrawHumanoids();
  void DrawHumanoidBody(int slot, bool with_marker);
  void DrawActingEnemyWithWeapon();
  void DrawEnemyPictures();
  void DrawHitMarks();
  bool ActingMemberRule() const;
  bool ActingEnemyRule() const;
  void StepSwing();
};
