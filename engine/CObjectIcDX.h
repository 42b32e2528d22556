// Scene drawing of the objects on screen. A stack object holding the
// System, MapSceneEntity and BattleSceneEntity pointers from g_game. Every
// scene frame ends with the three overlays below, in this order.
#pragma once
#include <cstdint>

#include "engine/SpriteParams.h"

class System;
class MapSceneEntity;
class BattleSceneEntity;
class CDx_Gr;

class CObjectIcDX {
 public:
  CObjectIcDX();
  virtual ~CObjectIcDX() = default;

  System* system = nullptr;
  MapSceneEntity* map_scene = nullptr;
  BattleSceneEntity* battle_scene = nullptr;
  CDx_Gr* dx_gr = nullptr;

  // The fade fill: the plain fill cell over the whole screen with the fade
  // level as its alpha (0 invisible, 255 black).
  void DrawFade();
  // Four opaque masks around the view: outside battle they cover the
  // 16-pixel columns at either side; in battle they lie off screen.
  void DrawBorderMasks();
  // A status line above the visible screen (fade level, scene, map, battle
  // phase) from the plain ASCII sheet.
  void DrawDebugLine();

  // An unturned, unflipped quad at scale 1 of the source cell (sx, sy, sw,
  // sh) of slot, drawn at (x, y) size w x h with blend mode 0.
  static SpriteParams Quad(int slot, int x, int y, int w, int h, int sx, int sy, int sw, int sh,
                           std::uint32_t colour);
};
