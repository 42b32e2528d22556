/*
 * Builds the overlay quads of a scene frame and queues them through CDx_Gr::SetSprite. Each
 * overlay fills its SpriteParams with Quad, directly or through FillCell, from the current System
 * and MapSceneEntity state. The renderer draws in queue order, so an overlay covers what was
 * queued before it. A missing pointer makes an overlay draw nothing.
 */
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
  return CObjectIcDX::Quad(kSlotInterface, x, y, w, h, 32, 0, 16, 16, colour);
}

}  // namespace

SpriteParams CObjectIcDX::Quad(int slot, int x, int y, int w, int h, int sx, int sy, int sw, int sh,
                               std::uint32_t colour) {
  // Fields not set below stay zero.
  SpriteParams p{};
  p.x = x;
  p.y = y;
  p.w = w;
  p.h = h;
  p.source_x = sx;
  p.source_y = sy;
  p.source_w = sw;
  p.source_h = sh;
  p.scale_x = 1.0f;
  p.scale_y = 1.0f;
  p.blend_mode = 0;
  p.colour = colour;
  p.texture_slot = slot;
  return p;
}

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
  // The level becomes the top byte: 128 gives 0x80FFFFFF. It must stay within 0 to 255, as the
  // shift drops higher bits and 256 would give alpha 0.
  SpriteParams p = FillCell(0, 0, system->ScreenWidth, system->ScreenHeight, (level << 24) | 0x00FFFFFF);
  dx_gr->SetSprite(&p);
}

void CObjectIcDX::DrawBorderMasks() {
  if (!dx_gr || !system || !map_scene) return;
  const int w = system->ViewWidth, h = system->ViewHeight;
  const bool battle = map_scene->State.SceneId == kSceneBattle;
  // Outside battle the left mask spans x -240 to 16 and so hides columns 0 to 15; in battle it
  // ends at 0.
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
  // Four fields of a blank and eight characters make 36; wider numbers are cut off here.
  for (int i = 0; i < 36; ++i) {
    int c = units[i];
    // The source cell must match MakeAsciiSheet's layout: 'A' (0x41) is at (16, 128).
    SpriteParams p = Quad(kSlotAsciiPlain, 10 * i, -100, 16, 32, (c & 15) * 16, (c & 0xF0) * 2, 16, 32, 0xFFFFFFFF);
    dx_gr->SetSprite(&p);
  }
}
