// The window painters, the pulsing highlight, the common window step and
// the cursor auto-repeat.
#include "engine/CDx_Gr.h"
#include "engine/CObjectIcDX.h"
#include "engine/Game.h"
#include "engine/TextureSlots.h"
#include "menus/Menu.h"
#include "world/MapSceneEntity.h"

namespace {

// Paints windows, cursor bars and band frames as nine stretched pieces of a skin texture, and
// steps the pulsing alpha, the window state and the held-key repeat. The painters that take a step
// draw nothing at zero or below and reach full size at 8, where StepWindowState stops counting up.
// Bars and band frames draw with a latched edge colour shared by all menus, then latch the next
// one from the map's highlight alpha.
constexpr std::uint32_t kFillColour = 0x7FFFFFFF;
constexpr std::uint32_t kFrameColour = 0xBFFFFFFF;
constexpr int kCursorBarColumn = 160;
constexpr int kBandFrameColumn = 176;

void Put(int x, int y, int w, int h, int sx, int sy, int sw, int sh, std::uint32_t colour) {
  if (!g_game || !g_game->dx_gr) return;
  SpriteParams p = CObjectIcDX::Quad(kSlotWindowSkins, x, y, w, h, sx, sy, sw, sh, colour);
  g_game->dx_gr->SetSprite(&p);
}

// The edge colour the next bar or frame shines in: alpha 0x40..0xC0.
std::uint32_t PulseColour(const MapSceneEntity* map) {
  const std::int32_t a = map ? map->State.FieldMapState.HighlightAlpha : 0;
  return (static_cast<std::uint32_t>(a + 64) << 24) | 0x00FFFFFFu;
}

}  // namespace

PainterLatches& PainterLatch() {
  static PainterLatches latches;
  return latches;
}

void ResetPainterLatches() { PainterLatch() = PainterLatches{}; }

// sx picks a 16-pixel texture column: rows 0 to 15 hold the fill, rows 16 to 31 the frame. Corners
// stay 4 by 4 while edges and centre stretch.
void Menu::DrawNineSlice(int sx, int x, int y, int w, int h, std::uint32_t frame_colour) {
  Put(x + 4, y + 4, w - 8, h - 8, sx, 0, 16, 16, kFillColour);
  Put(x, y, 4, 4, sx, 16, 4, 4, frame_colour);
  Put(x + w - 4, y, 4, 4, sx + 12, 16, 4, 4, frame_colour);
  Put(x, y + h - 4, 4, 4, sx, 28, 4, 4, frame_colour);
  Put(x + w - 4, y + h - 4, 4, 4, sx + 12, 28, 4, 4, frame_colour);
  Put(x + 4, y, w - 8, 4, sx + 4, 16, 4, 4, frame_colour);
  Put(x, y + 4, 4, h - 8, sx, 20, 4, 4, frame_colour);
  Put(x + 4, y + h - 4, w - 8, 4, sx + 4, 28, 4, 4, frame_colour);
  Put(x + w - 4, y + 4, 4, h - 8, sx + 12, 20, 4, 4, frame_colour);
}

void Menu::DrawWindow(int x, int y, int w, int h) {
  const std::int32_t skin = map_scene ? map_scene->State.WindowSkin : 0;
  DrawNineSlice(16 * skin, x, y, w, h, kFrameColour);
}

void Menu::DrawWindowScaled(int x, int y, int w, int h, const std::int32_t* step) {
  const std::int32_t s = *step;
  if (s <= 0) return;
  DrawWindow(x, y, w * s / 8, h * s / 8);
}

void Menu::DrawWindowFromCentre(int x, int y, int w, int h, const std::int32_t* step) {
  const std::int32_t s = *step;
  if (s <= 0) return;
  // Half of the missing size goes on each side: with w 160 and step 4 the window is 80 wide and
  // starts at x + 40.
  DrawWindow(x + (8 - s) * w / 16, y + (8 - s) * h / 16, w * s / 8, h * s / 8);
}

void Menu::DrawCursorBar(int x, int y, int w, int h, const std::int32_t* step) {
  const std::int32_t s = *step;
  if (s <= 0) return;
  PainterLatches& latch = PainterLatch();
  // Only the height grows. The colour is the one latched by the previous bar, so the pulse shows
  // one draw late.
  DrawNineSlice(kCursorBarColumn, x, y + (8 - s) * h / 16, w, h * s / 8, latch.CursorBarColour);
  latch.CursorBarColour = PulseColour(map_scene);
}

void Menu::DrawBandFrame(int, int y, int, int, const std::int32_t* step) {
  const std::int32_t s = *step;
  if (s <= 0) return;
  PainterLatches& latch = PainterLatch();
  const int h = 11 * s;
  // Keeps the band centred on y + 44: step 4 gives height 44 and top y + 22, step 8 gives 88 and
  // y.
  const int top = y + (704 - 88 * s) / 16;
  const int sx = kBandFrameColumn;
  const std::uint32_t c = latch.BandFrameColour;
  Put(32, top + 4, 150, h - 8, sx, 0, 16, 16, kFillColour);
  Put(28, top, 4, 4, sx, 16, 4, 4, c);
  Put(182, top, 4, 4, sx + 12, 16, 4, 4, c);
  Put(28, top + h - 4, 4, 4, sx, 28, 4, 4, c);
  Put(182, top + h - 4, 4, 4, sx + 12, 28, 4, 4, c);
  Put(32, top, 150, 4, sx + 4, 16, 4, 4, c);
  Put(28, top + 4, 4, h - 8, sx, 20, 4, 4, c);
  Put(32, top + h - 4, 150, 4, sx + 4, 28, 4, 4, c);
  Put(182, top + 4, 4, h - 8, sx + 12, 20, 4, 4, c);
  latch.BandFrameColour = PulseColour(map_scene);
}

void StepHighlight(std::int32_t& alpha, HighlightLatch& latch) {
  // From 0 the alpha climbs by 4 to 128 and falls back, 64 calls per cycle.
  if (alpha >= 128 || alpha < 0) {
    latch.falling = true;
    alpha -= 4;
  } else if (alpha == 0) {
    latch.falling = false;
    alpha += 4;
  } else {
    alpha += latch.falling ? -4 : 4;
  }
}

WindowStepResult StepWindowState(std::int32_t& state, std::int32_t& counter, bool open_condition,
                                 bool opening_key_held, bool close_condition, bool z_or_x_held) {
  WindowStepResult r;
  if (state == kWindowClosed && open_condition) {
    r.opened = true;
    state = kWindowOpening;
  }
  if (state == kWindowOpening) {
    // The opening call already counts to 1, so the eighth call reaches 8 and the ninth starts the
    // wait for the key's release.
    if (counter < 8) ++counter;
    else state = kWindowOpenWaiting;
  } else if (state == kWindowOpenWaiting && !opening_key_held) {
    state = kWindowActive;
  }
  // Tested after the step above, so a window can become active and start closing in one call.
  if (state == kWindowActive && close_condition) {
    r.closed = true;
    state = kWindowClosing;
  }
  if (state == kWindowClosing) {
    if (counter > 0) --counter;
    else state = kWindowClosedWaiting;
  } else if (state == kWindowClosedWaiting && !z_or_x_held) {
    state = kWindowClosed;
    r.reset = true;
  }
  return r;
}

int StepKeyRepeat(std::int32_t& counter, KeyRepeatPhase& phase, std::int32_t threshold, bool minus_held,
                  bool plus_held, bool may_move_minus, bool may_move_plus) {
  int moved = 0;
  if (counter == threshold) {
    // Minus wins when both are held. A blocked move leaves the counter at the threshold, so it
    // happens as soon as it is allowed.
    if (minus_held && may_move_minus) moved = -1;
    else if (!minus_held && plus_held && may_move_plus) moved = 1;
    if (moved) counter = 0;
  }
  if (!minus_held && !plus_held) {
    counter = threshold;
    phase.fast = false;
  } else if (counter < threshold) {
    // With threshold 32, the first move is followed by another 32 calls later, then one every
    // second call.
    counter += phase.fast ? 16 : 1;
    if (counter >= threshold) {
      counter = threshold;
      phase.fast = true;
    }
  }
  return moved;
}
