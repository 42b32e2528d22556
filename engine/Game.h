// The root of all lasting state. Built once by the shell; every part of the
// program reaches it through g_game. Members are released explicitly by
// ReleaseGame, never by destructors.
#pragma once
#include <cstdint>

class System;
class MapSceneEntity;
class BattleSceneEntity;
class CDx_Gr;
class CXi;
class CXa2;

class Game {
 public:
  Game();
  virtual ~Game() = default;

  System* system = nullptr;
  MapSceneEntity* map_scene = nullptr;
  BattleSceneEntity* battle_scene = nullptr;
  CDx_Gr* dx_gr = nullptr;
  CXi* xi = nullptr;
  CXa2* xa2 = nullptr;

  // Shell (engine/Game.cpp).
  int DeleteObjects();
  int StepBgmFade();
  int StepScreenFade();
  int Present();
  // Forgets the fade-in in progress of StepBgmFade (its between-frames
  // latch), for tests.
  static void ResetBgmFadeLatch();

  // Scene frames. Title and picture: engine/GameScenes.cpp.
  int TitleFrame();
  int PictureFrame();

  // Start-up data load (world/).
  bool LoadGameData();

  // Map loading, statistics and learning (world/).
  bool LoadStartStats();
  bool RecalcParty();
};

extern Game* g_game;
