/*
 * Copies the engine pointers a window class needs out of g_game as it is constructed; without a
 * game they stay null.
 */
#include "menus/Menu.h"

#include "engine/Game.h"

Menu::Menu() {
  if (g_game) map_scene = g_game->map_scene;
}

CMenuIcDX::CMenuIcDX() {
  if (!g_game) return;
  system = g_game->system;
  // This sets the derived member, which hides Menu::map_scene; the painters read the base's copy,
  // set by Menu().
  map_scene = g_game->map_scene;
  battle_scene = g_game->battle_scene;
  dx_gr = g_game->dx_gr;
  xi = g_game->xi;
  xa2 = g_game->xa2;
}

CMenuIcDXBtl::CMenuIcDXBtl() {
  if (!g_game) return;
  dx_gr = g_game->dx_gr;
  xa2 = g_game->xa2;
  system = g_game->system;
  map_scene = g_game->map_scene;
  battle_scene = g_game->battle_scene;
}

CTitleIcDX::CTitleIcDX() {
  if (!g_game) return;
  xa2 = g_game->xa2;
  system = g_game->system;
  map_scene = g_game->map_scene;
}
