#include "engine/CObjectIcDX.h"

#include <cstdio>

#include "engine/CDx_Gr.h"
#include "engine/Game.h"
#include "engine/System.h"
#include "world/BattleSceneEntity.h"
#include "world/MapSceneEntity.h"

namespace {

// The plain fill cell of the interface sheet.
SpriteParams FillCell(int x, int y, int w, int h, std::uint32_t colour) {
  SpriteParams p{};
  p.x = x;
  p.y = y;
  p.w = w;
  p.h = h;
  p.source_x = 32;
  p.source_y = 0;
  p.source_w = 16;
  p.source_h = 16;
  p.scale_x = 1.0f;
  p.scale_y = 1.0f;
  p.blend_mode = 0;
  p.colour = colour;
  p.texture_slot = kSlotInterface;
  return p;
}

}  // namespace

CObjectIcDX::CObjectIcDX() {
  if (g_game) {
    system = g_game->system;
    map_scene = g_game->map_scene;
    battle_scene = g_game->battle_scene;
    dx_gr = g_game->dx_gr;
  }
}

void CObjectIcDX::DrawFade() {
  if (!dx_gr || !system || !map_scene) return;
  std::uint32_t level = map_scene->State.FieldMapState.FadeLevel;
  SpriteParams p = FillCell(0, 0, system->ScreenWidth, system->ScreenHeight, (level << 24) | 0x00FFFFFF);
  dx_gr->SetSprite(&p);
}

void CObjectIcDX::DrawBorderMasks() {
  if (!dx_gr || !system || !map_scene) return;
  const int w = system->ViewWidth, h = system->ViewHeight;
  const bool battle = map_scene->State.SceneId == kSceneBattle;
  const SpriteParams masks[4] = {
      FillCell(-256, -256, w + 512, 256, 0xFFFFFFFF),
      FillCell(-256, h, w + 512, 256, 0xFFFFFFFF),
      FillCell(battle ? -256 : -240, -256, 256, h + 512, 0xFFFFFFFF),
      FillCell(battle ? w + 32 : w + 16, -256, 256, h + 512, 0xFFFFFFFF),
  };
  for (const SpriteParams& p : masks) dx_gr->SetSprite(&p);
}

void CObjectIcDX::DrawDebugLine() {
  if (!dx_gr || !map_scene) return;
  const WorldState& st = map_scene->State;
  int phase = battle_scene ? battle_scene->Control[BattleControl::ActionPhase] : 0;
  char line[64];
  std::snprintf(line, sizeof line, " %8d %8d %8d %8d", static_cast<int>(st.FieldMapState.FadeLevel),
                static_cast<int>(st.SceneId), static_cast<int>(st.CurrentMap), phase);
  char16_t units[64] = {};
  for (int i = 0; i < 64 && line[i]; ++i) units[i] = static_cast<unsigned char>(line[i]);
  for (int i = 0; i < 36; ++i) {
    unsigned c = units[i];
    SpriteParams p{};
    p.x = 10 * i;
    p.y = -100;
    p.w = 16;
    p.h = 32;
    p.source_x = static_cast<int>((c & 15) * 16);
    p.source_y = static_cast<int>((c & 0xF0) * 2);
    p.source_w = 16;
    p.source_h = 32;
    p.scale_x = 1.0f;
    p.scale_y = 1.0f;
    p.colour = 0xFFFFFFFF;
    p.texture_slot = kSlotAsciiPlain;
    dx_gr->SetSprite(&p);
  }
}
