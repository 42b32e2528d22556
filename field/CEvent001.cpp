// The event script; built with the maps' story.
#include "field/CEvent001.h"

#include "engine/Game.h"

CEvent001::CEvent001() {
  if (g_game) {
    system = g_game->system;
    map_scene = g_game->map_scene;
    xa2 = g_game->xa2;
  }
}

int CEvent001::Run() { return 1; }
