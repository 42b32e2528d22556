#include "battle/rules/BattleClasses.h"

#include "engine/Game.h"

CObjectIcDXBtl20::CObjectIcDXBtl20() {
  if (!g_game) return;
  xa2 = g_game->xa2;
  system = g_game->system;
  map_scene = g_game->map_scene;
  battle_scene = g_game->battle_scene;
}

void CObjectIcDXBtl20::ResolveActions() {}
