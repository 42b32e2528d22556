#include "field/MapChange.h"

#include "field/CBGIcDX.h"
#include "world/MapSceneEntity.h"

namespace field {
namespace {

struct HeldExit {
  std::int32_t map;
  std::int32_t object;  // 0 none
};
HeldExit g_held = {};

constexpr int kTile = 48;

std::int32_t Clamp(std::int32_t v, std::int32_t lo, std::int32_t hi) { return v < lo ? lo : v > hi ? hi : v; }

}  // namespace

bool ChangeMap(MapSceneEntity& world, const MapTarget& target, int exitObject) {
  WorldState& st = world.State;
  FieldObject& p = world.FieldObjects[0];
  const std::int32_t oldMap = st.CurrentMap;
  const std::int32_t oldCountdown = st.CountdownMap;
  const std::int32_t oldX = p[FieldObject::MapX];
  const std::int32_t oldY = p[FieldObject::MapY];
  const std::int32_t oldFacing = p[FieldObject::Facing];

  p[FieldObject::MapX] = target.x;
  p[FieldObject::MapY] = target.y;
  if (target.facing >= 0) p[FieldObject::Facing] = target.facing;
  st.CurrentMap = target.map;
  if (target.countdownMap >= 0) st.CountdownMap = target.countdownMap;

  if (!world.LoadMapByNumber(target.map)) {
    // The loader replaced nothing: put back what was changed for it.
    st.CurrentMap = oldMap;
    st.CountdownMap = oldCountdown;
    p[FieldObject::MapX] = oldX;
    p[FieldObject::MapY] = oldY;
    p[FieldObject::Facing] = oldFacing;
    st.FieldMapState.FadeOutRequest = 0;
    st.FieldMapState.FadeInRequest = 1;
    st.PlayerInputEnabled = 1;
    g_held = {oldMap, exitObject};
    return false;
  }
  g_held = {};

  // The map change ends any step under way: the fade can reach black
  // before the step onto the exit is walked, and the rest of that step
  // must not carry the player off the new map's grid.
  p[FieldObject::DirectionX] = 0;
  p[FieldObject::DirectionY] = 0;
  p[FieldObject::StepX] = 0;
  p[FieldObject::StepY] = 0;
  p[FieldObject::StepProgress] = kTile;
  p[FieldObject::StepTableIndex] = 65;
  p[FieldObject::WalkCounter] = 0;

  // A target outside the new map stands on its nearest tile instead (the
  // footprint is two tiles wide); everything is placed again from there.
  const FieldMapState& m = st.FieldMapState;
  const std::int32_t x = Clamp(p[FieldObject::MapX], 0, kTile * (m.MapWidth - 2));
  const std::int32_t y = Clamp(p[FieldObject::MapY], 0, kTile * (m.MapHeight - 1));
  if (x != p[FieldObject::MapX] || y != p[FieldObject::MapY]) {
    p[FieldObject::MapX] = x;
    p[FieldObject::MapY] = y;
    CBGIcDX bg;
    bg.map_scene = &world;
    for (int j = 0; j < kFieldObjectCount; ++j) bg.PlaceObject(j);
  }
  return true;
}

bool ExitHeld(const MapSceneEntity& world, int exitObject) {
  return g_held.object != 0 && g_held.object == exitObject && g_held.map == world.State.CurrentMap;
}

void ReleaseHeldExit(const MapSceneEntity& world) {
  if (g_held.object != 0 &&
      (world.Data.TalkTextState.TalkPartner != g_held.object || g_held.map != world.State.CurrentMap))
    g_held = {};
}

void ResetHeldExit() { g_held = {}; }

}  // namespace field
