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

// --- field objects (field/CObjectIcDXField.cpp) ---
// The next motion of a field object at rest, built afresh for each call.
struct MotionCommand {
  std::int32_t object;           // 1..254
  std::int32_t facing;           // 0-70
  std::int32_t mode;             // 0 stand and face, 1 random walk, 2 go on walking, 3+ face only
  std::int32_t restProgress;     // step progress when no step starts (48)
  std::int32_t restStepIndex;    // WalkStepTable index given with it (65)
};
// ---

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

  // --- field objects (field/CObjectIcDXField.cpp) ---
  // The player's step from the direction keys (idle frames only).
  void ReadPlayerInput();
  // Refuses or lets through obj's new step (objects, triggers, collision
  // grid); returns the touched object's index.
  int CheckCollision(int obj);
  // One frame of obj's step.
  void MoveObject(int obj);
  void AnimateObject(int obj);
  // Keeps obj on its map place while the map scrolls under the player.
  void ScrollObject(int obj);
  void SetObjectMotion(const MotionCommand& cmd);
  // Draws the object of draw-order slot slot with its shadow.
  void DrawObject(int slot);
  // The random-walk latches of SetObjectMotion, cleared for tests.
  static void ResetWalkLatches();
  // ---

  // An unturned, unflipped quad at scale 1 of the source cell (sx, sy, sw,
  // sh) of slot, drawn at (x, y) size w x h with blend mode 0.
  static SpriteParams Quad(int slot, int x, int y, int w, int h, int sx, int sy, int sw, int sh,
                           std::uint32_t colour);
};
