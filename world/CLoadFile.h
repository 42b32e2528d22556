// File reading and writing of the world: settings files, saves, map files and
// raw data files. A stack object that holds only pointers from g_game; each
// group of methods lives in its own source file.
#pragma once
#include <cstdint>

class System;
class MapSceneEntity;

class CLoadFile {
 public:
  CLoadFile();
  virtual ~CLoadFile() = default;

  System* system = nullptr;
  MapSceneEntity* map_scene = nullptr;

  // --- Settings files: Game.ini and dir.txt (world/SettingsFiles.cpp) ---

  // --- Saves (world/SaveFiles.cpp) ---

  // --- Map files and picture lists (world/MapFiles.cpp) ---

  // --- Raw data files (world/DataFiles.cpp) ---
};
