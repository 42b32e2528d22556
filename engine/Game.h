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
  // Field: field/. Battle: battle/screen/BattleFrame.cpp.
  int FieldFrame();
  int BattleFrame();

  // Start-up data load (world/).
  bool LoadGameData();

  // Map loading, statistics and learning (world/).
  // One field map from its file list, its picture list and the common
  // picture list (names relative to the data folder). The map is read whole
  // before anything of the current map is replaced: false leaves the map
  // that was there.
  bool LoadMap(const char16_t* mapList, const char16_t* mapPictureList,
               const char16_t* commonPictureList);
  bool LoadStartStats();
  bool RecalcParty();
  // The derived statistics of character id c (maximum HP, EN and MP
  // included; current HP, EN and MP untouched).
  void DeriveStats(int c);
  // Experience still needed by character id c for its next level (0 at 99).
  std::int32_t ExpToNextLevel(int c) const;
  // The learning pass of character id c: teaches every spell of its
  // learning list that its level has reached, appending to its learned list
  // and announcing them in LevelUpNotices.
  void LearnSpells(int c);
};

extern Game* g_game;
