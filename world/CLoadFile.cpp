/*
 * Takes the two pointers the loaders work through from g_game; with no game both stay null.
 */
#include "world/CLoadFile.h"

#include "engine/Game.h"

CLoadFile::CLoadFile() {
  if (g_game) {
    system = g_game->system;
    map_scene = g_game->map_scene;
  }
}
