// The field map: CBGIcDX draws the tile layers under and over the objects,
// places objects on the screen for the camera and decides at each tile
// boundary whether the player's step scrolls the map or moves the sprite.
// CDungeon applies the per-map settings once a map has been entered. Both
// are stack objects holding pointers copied from g_game.
#pragma once
#include <cstdint>

class System;
class MapSceneEntity;

class CBGIcDX {
 public:
  CBGIcDX();
  CBGIcDX(System* system, MapSceneEntity* map_scene);
  virtual ~CBGIcDX() = default;

  System* system = nullptr;
  MapSceneEntity* map_scene = nullptr;

  // Pass 0 draws layers 0-9 (under the objects), pass 1 layers 10-16.
  void DrawMap(int pass);
  // Screen position and camera of object obj from its map position and the
  // player's.
  void PlaceObject(int obj);
  // The scroll-or-move decision for the player's next step.
  void UpdateScroll();

  // The latches kept between frames, cleared for tests.
  struct Latches {
    std::int64_t MapDrawCursor;
    std::int32_t SlowTileAnim;  // 0..47, +1 per pass-0 draw
    std::int32_t FastTileAnim;  // 0..47, +4 per pass-0 draw
  };
  static Latches& DrawLatches();
  static void ResetLatches();
};

// One row of the per-map settings.
struct MapSettings {
  std::int32_t encounters;
  std::int32_t battleBackground;
  std::int32_t track;
};

class CDungeon {
 public:
  CDungeon();
  virtual ~CDungeon() = default;

  System* system = nullptr;
  MapSceneEntity* map_scene = nullptr;

  // The map's settings; maps without settings leave MapSetupPending set.
  // Returns 1.
  int EnterMap(int map);
  // Rewinds track when it changed or a restart was asked for, and starts
  // the screen's fade-in. Returns 1.
  int RestartBgm(int track);

  // The settings of map, or false for a map that has none.
  static bool SettingsOf(int map, MapSettings* out);
};
