/*
 * Draws the tile layers of a field map, works out the camera and the screen positions of objects,
 * and applies the settings of an entered map. UpdateScroll and PlaceObject write camera and step
 * values into the field objects, and DrawMap reads those of object 0, so they must be current
 * before it draws. Pass 0 stores the camera cell in shared latches and pass 1 reuses it, so pass 0
 * has to come first. EnterMap looks up a map's settings, records its track and hands over to
 * RestartBgm.
 */
#include "field/CBGIcDX.h"

#include <iterator>

#include "engine/CDx_Gr.h"
#include "engine/COggVStm.h"
#include "engine/CObjectIcDX.h"
#include "engine/Game.h"
#include "engine/System.h"
#include "world/MapSceneEntity.h"

namespace {

constexpr int kTile = 48;
constexpr int kDrawColumns = 28;
constexpr int kDrawRows = 17;
constexpr int kTileCell = 16;
constexpr int kFastTileFirst = 0x800;
constexpr int kBgmTracks = 64;

struct LayerDraw {
  int layer;
  int slot;
  std::uint32_t colour;
};
// Ascending layer order within each pass.
constexpr LayerDraw kPass0[] = {
    {0, 160, 0xFFFFFFFF}, {1, 161, 0xFFFFFFFF}, {2, 163, 0x7FFFFFFF}, {3, 162, 0xFFFFFFFF},
    {4, 160, 0xFFFFFFFF}, {5, 161, 0xFFFFFFFF}, {6, 163, 0x7FFFFFFF}, {7, 162, 0xFFFFFFFF},
    {8, 163, 0x7FFFFFFF}, {9, 163, 0x7FFFFFFF},
};
constexpr LayerDraw kPass1[] = {
    {10, 164, 0xFFFFFFFF}, {11, 165, 0xFFFFFFFF}, {12, 167, 0x7FFFFFFF}, {13, 166, 0xFFFFFFFF},
    {14, 167, 0x7FFFFFFF}, {15, 167, 0x7FFFFFFF}, {16, 167, 0x7FFFFFFF},
};
bool Animated(int layer) { return layer == 1 || layer == 5 || layer == 11; }

// One set shared by all CBGIcDX objects, so the camera cell and tile animation outlive the object
// that draws.
CBGIcDX::Latches g_latches = {};

}  // namespace

CBGIcDX::Latches& CBGIcDX::DrawLatches() { return g_latches; }
void CBGIcDX::ResetLatches() { g_latches = Latches{}; }

CBGIcDX::CBGIcDX() {
  if (g_game) {
    system = g_game->system;
    map_scene = g_game->map_scene;
  }
}

CBGIcDX::CBGIcDX(System* s, MapSceneEntity* m) : system(s), map_scene(m) {}

void CBGIcDX::DrawMap(int pass) {
  if (!system || !map_scene || !g_game || !g_game->dx_gr) return;
  const FieldMapState& map = map_scene->State.FieldMapState;
  const std::int64_t w = map.MapWidth;
  const std::int64_t h = map.MapHeight;
  const std::uint16_t* cells = map.LayerBuffer;
  // A layer smaller than 28 x 17 is not drawn. This also keeps w - kDrawColumns and h - kDrawRows
  // from going negative in the clamps below.
  if (!cells || w < kDrawColumns || h < kDrawRows) return;
  const FieldObject& p = map_scene->FieldObjects[0];
  const std::int32_t W = system->ViewWidth;
  const std::int32_t H = system->ViewHeight;

  if (pass == 0) {
    // The camera cell, held where the whole window lies inside the layer:
    // the camera rule keeps it there, so this only matters to a damaged
    // state, which must not read outside the buffer.
    std::int64_t cx = p[FieldObject::CameraX] / kTile;
    std::int64_t cy = p[FieldObject::CameraY] / kTile;
    if (cx < 0) cx = 0;
    if (cx > w - kDrawColumns) cx = w - kDrawColumns;
    if (cy < 0) cy = 0;
    if (cy > h - kDrawRows) cy = h - kDrawRows;
    g_latches.MapDrawCursor = cy * w + cx;
  }
  // ScrollX is 1 when the map moves and 0 when the sprite does. At rest xo is 48 and column 0 is
  // drawn at x = -32; 12 pixels into a step right xo is 60 and column 0 is at -44, so the tiles
  // slide left.
  const int xo = p[FieldObject::DirectionX] * p[FieldObject::ScrollX] * p[FieldObject::StepProgress] + kTile;
  const int yo = p[FieldObject::DirectionY] * p[FieldObject::ScrollY] * p[FieldObject::StepProgress] + kTile;

  const LayerDraw* layers = pass == 0 ? kPass0 : kPass1;
  const int count = pass == 0 ? static_cast<int>(std::size(kPass0)) : static_cast<int>(std::size(kPass1));
  CDx_Gr& gr = *g_game->dx_gr;
  const std::int64_t layerCells = w * h;
  // The cursor walks through the layers in ascending order from the first
  // layer of the pass; its offset within a layer stays the camera cell.
  const std::int64_t within = g_latches.MapDrawCursor % layerCells;
  for (int k = 0; k < count; ++k) {
    const LayerDraw& L = layers[k];
    const std::uint16_t* base = cells + L.layer * layerCells + within;
    for (int j = 0; j < kDrawRows && kTile * j < H + 96; ++j) {
      for (int i = 0; i < kDrawColumns && kTile * i < W + 96; ++i) {
        std::uint32_t v = base[j * w + i];
        if (v == 0) continue;
        // The low byte of v is the sheet column and the high byte the row, so adding 0 to 3 moves
        // to cells on the right: 0x0203 reads texel (48, 32) at first and (96, 32) at the last
        // step. Rows 8 and up use the fast counter.
        if (Animated(L.layer))
          v += v < kFastTileFirst ? g_latches.SlowTileAnim / 12 : g_latches.FastTileAnim / 12;
        SpriteParams s = CObjectIcDX::Quad(L.slot, kTile * i - xo + 16, kTile * j - yo, kTile, kTile,
                                           static_cast<int>(v & 255) * kTileCell,
                                           static_cast<int>((v >> 8) & 255) * kTileCell, kTileCell,
                                           kTileCell, L.colour);
        gr.SetSprite(&s);
      }
    }
  }
  // Only pass 0 counts, so drawing both passes advances the animation once. Divided by 12 the
  // counters give steps 0 to 3; the slow one holds a step for 12 draws, the fast one for 3.
  if (pass == 0) {
    g_latches.SlowTileAnim = (g_latches.SlowTileAnim + 1) % 48;
    g_latches.FastTileAnim = (g_latches.FastTileAnim + 4) % 48;
  }
}

// The camera follows the player, object 0, but is stored in object obj itself. With W = 640 and w
// = 40, a player at x = 200 gives camera 0, at 800 gives 480, and at 1600 gives 1920 - 96 - 640 =
// 1184.
void CBGIcDX::PlaceObject(int obj) {
  if (!system || !map_scene || obj < 0 || obj >= kFieldObjectCount) return;
  FieldObject& o = map_scene->FieldObjects[obj];
  const FieldObject& player = map_scene->FieldObjects[0];
  const std::int32_t W = system->ViewWidth;
  const std::int32_t H = system->ViewHeight;
  const std::int32_t w = map_scene->State.FieldMapState.MapWidth;
  const std::int32_t h = map_scene->State.FieldMapState.MapHeight;
  const std::int32_t px = player[FieldObject::MapX];
  const std::int32_t py = player[FieldObject::MapY];
  const std::int32_t mx = o[FieldObject::MapX];
  const std::int32_t my = o[FieldObject::MapY];

  std::int32_t cx;
  if (px <= W / 2)
    cx = 0;
  else if (px >= kTile * w - W / 2 - kTile)
    cx = kTile * w - 96 - W;
  else
    cx = px - W / 2;
  o[FieldObject::CameraX] = cx;
  o[FieldObject::ScreenX] = mx - cx;

  std::int32_t cy;
  // An odd number of whole tile rows in the view (H = 720 gives 15) shifts the camera limits by
  // half a tile, 24 pixels.
  if ((H / kTile) % 2 != 0) {
    if (py <= H / 2) {
      cy = 24;
      o[FieldObject::ScreenY] = my - 24;
    } else if (py >= kTile * h - kTile - H / 2) {
      cy = kTile * h - 72 - H;
      o[FieldObject::ScreenY] = my - cy;
    } else {
      cy = py - H / 2 - 24;
      // Uses py - H / 2 and not cy, which is 24 less, so the player itself lands at exactly H / 2.
      o[FieldObject::ScreenY] = my - py + H / 2;
    }
  } else {
    if (py <= H / 2)
      cy = 0;
    else if (py >= kTile * h - H / 2)
      cy = kTile * h - 96 - H;
    else
      cy = py - H / 2;
    o[FieldObject::ScreenY] = my - cy;
  }
  o[FieldObject::CameraY] = cy;
}

// Each axis ends in one of two states: Scroll 1 with Step 0 moves the map, Scroll 0 with Step at
// Speed moves the sprite.
void CBGIcDX::UpdateScroll() {
  if (!system || !map_scene) return;
  FieldObject& p = map_scene->FieldObjects[0];
  const std::int32_t W = system->ViewWidth;
  const std::int32_t H = system->ViewHeight;
  const std::int32_t w = map_scene->State.FieldMapState.MapWidth;
  const std::int32_t h = map_scene->State.FieldMapState.MapHeight;
  const std::int32_t px = p[FieldObject::MapX];
  const std::int32_t py = p[FieldObject::MapY];
  const std::int32_t dx = p[FieldObject::DirectionX];
  const std::int32_t dy = p[FieldObject::DirectionY];
  const std::int32_t v = p[FieldObject::Speed];

  p[FieldObject::StepX] = 0;
  p[FieldObject::StepY] = 0;
  p[FieldObject::ScrollX] = 1;
  p[FieldObject::ScrollY] = 1;

  if (px <= W / 2 - kTile || px >= kTile * w - W / 2 - kTile) {
    p[FieldObject::StepX] = v;
    p[FieldObject::ScrollX] = 0;
  } else if ((px == W / 2 && dx == -1) || (px == kTile * w - 96 - W / 2 && dx == 1)) {
    // The player is on the last scrolling position and steps outwards: with W = 640 and px = 320,
    // dx = -1 moves the sprite while dx = 1 scrolls the map.
    p[FieldObject::StepX] = v;
    p[FieldObject::ScrollX] = 0;
    p[FieldObject::CameraX] = px - W / 2;
  } else {
    p[FieldObject::CameraX] = px - W / 2;
  }

  const bool odd = (H / kTile) % 2 != 0;
  const std::int32_t low = odd ? H / 2 - 24 : H / 2 - kTile;
  const std::int32_t high = odd ? kTile * h - H / 2 - 24 : kTile * h - H / 2 - kTile;
  // Each edge lies one tile inside its limit: H = 720 gives low 336 and edgeUp 384.
  const std::int32_t edgeUp = odd ? H / 2 + 24 : H / 2;
  const std::int32_t edgeDown = odd ? kTile * h - H / 2 - 72 : kTile * h - H / 2 - 96;
  if (py <= low || py >= high) {
    p[FieldObject::StepY] = v;
    p[FieldObject::ScrollY] = 0;
  } else if ((py == edgeUp && dy == -1) || (py == edgeDown && dy == 1)) {
    p[FieldObject::StepY] = v;
    p[FieldObject::ScrollY] = 0;
    p[FieldObject::CameraY] = py - H / 2;
  } else {
    p[FieldObject::CameraY] = py - H / 2;
  }
}

// --- CDungeon ----------------------------------------------------------------

CDungeon::CDungeon() {
  if (g_game) {
    system = g_game->system;
    map_scene = g_game->map_scene;
  }
}

// out may be null when only the answer matters, and is left untouched on false.
bool CDungeon::SettingsOf(int map, MapSettings* out) {
  MapSettings s;
  switch (map) {
    case 900: case 906: case 917: s = {1, 1, 5}; break;
    case 901: case 902: case 903: case 904: case 905: case 907: s = {0, 0, 6}; break;
    case 910: case 911: case 912: case 913: s = {1, 2, 11}; break;
    case 914: case 915: case 916: s = {1, 3, 11}; break;
    default: return false;  // 908, 909 and every number outside 900-917
  }
  if (out) *out = s;
  return true;
}

int CDungeon::EnterMap(int map) {
  if (!system || !map_scene) return 1;
  MapSettings s;
  if (!SettingsOf(map, &s)) return 1;
  WorldState& st = map_scene->State;
  st.EncountersEnabled = s.encounters;
  st.BattleBackgroundIndex = s.battleBackground;
  // Saved before BgmTrack changes, because RestartBgm compares the two. Going from map 901 to 902
  // leaves both at 6, so the change of map alone does not rewind the stream.
  system->BgmPreviousTrack = system->BgmTrack;
  system->BgmTrack = s.track;
  RestartBgm(s.track);
  st.MapSetupPending = 0;
  return 1;
}

int CDungeon::RestartBgm(int track) {
  if (!system || !map_scene) return 1;
  if (system->BgmTrack != system->BgmPreviousTrack || system->BgmRestartRequest == 1) {
    // Without usable sound, or for a track outside 0-63, only the rewind is skipped; the fade-in
    // and player input still follow.
    if (system->SoundMode == 2 && system->AudioUnavailable == 0 && track >= 0 && track < kBgmTracks)
      COggVStm(system).RewindStream(track);
  }
  system->BgmRestartRequest = 0;
  FieldMapState& f = map_scene->State.FieldMapState;
  f.FadeOutRequest = 0;
  f.FadeInRequest = 1;
  map_scene->State.PlayerInputEnabled = 1;
  return 1;
}
