#include "battle/rules/BattleClasses.h"

#include "engine/Game.h"

CObjectIcDXBtl40::CObjectIcDXBtl40() {
  if (!g_game) return;
  system = g_game->system;
  map_scene = g_game->map_scene;
  battle_scene = g_game->battle_scene;
}

void CObjectIcDXBtl40::UpdateResults() {}
