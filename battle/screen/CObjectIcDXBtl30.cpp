#include "battle/screen/CObjectIcDXBtl30.h"

#include "engine/Game.h"

CObjectIcDXBtl30::CObjectIcDXBtl30() {
  if (!g_game) return;
  system = g_game->system;
  map_scene = g_game->map_scene;
  battle_scene = g_game->battle_scene;
}

void CObjectIcDXBtl30::DrawBattleBackground() {}
void CObjectIcDXBtl30::DrawBattleScene() {}
void CObjectIcDXBtl30::DrawImpactFlash() {}
