// The map change of an exit or a door: the player's new place and map, the
// load, and what stays when the load fails.
#pragma once
#include <cstdint>

class MapSceneEntity;

namespace field {

struct MapTarget {
  std::int32_t map;
  std::int32_t x, y;            // map pixels
  std::int32_t facing = -1;     // -1 keeps the player's facing
  std::int32_t countdownMap = -1;  // -1 leaves CountdownMap
};

// Loads target.map with the player at (x, y), held inside the new map.
// False when the load fails: the map, its number, CountdownMap and the
// player's place and facing are those from before, the screen fades back
// in and input comes back. The exit object of the failed change is held
// (ExitHeld) until the player stands off it, so the loader's message is
// shown once.
bool ChangeMap(MapSceneEntity& world, const MapTarget& target, int exitObject);

// True while exitObject is the exit of a failed change on this map and the
// player has not left it; the exit and door steps start nothing then.
bool ExitHeld(const MapSceneEntity& world, int exitObject);
// Lets the held exit go once the player touches something else (the field
// frame calls it after the collision of every idle frame).
void ReleaseHeldExit(const MapSceneEntity& world);
void ResetHeldExit();

}  // namespace field
