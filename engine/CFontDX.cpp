#include "engine/CFontDX.h"

#include <algorithm>

#include "engine/CDx_Gr.h"
#include "engine/Game.h"
#include "engine/System.h"
#include "platform/Glyph.h"
#include "platform/GpuDib.h"
#include "platform/Text16.h"
#include "world/MapSceneEntity.h"

namespace {

constexpr std::uint32_t kWhite = 0x00FFFFFF;

// The finished bitmap becomes the slot's texture, as the renderer's makers
// take it at the bitmap's depth.
void StoreBitmap(CDx_Gr* gr, int slot, const platform::DibSection& dib) {
  if (!gr) return;
  // The makers release too, but a depth other than 16 or 32 reaches neither of them, and the slot
  // would keep its old picture.
  gr->ReleaseTexture(slot);
  if (dib.bits_per_pixel == 16)
    gr->CreateTextureFromDib16(slot, &dib, dib.width, dib.height);
  else if (dib.bits_per_pixel == 32)
    gr->CreateTextureFromDib32(slot, &dib, dib.width, dib.height);
}

bool ValidSlot(int slot) { return slot >= 0 && slot < kTextureSlotCount; }

// Line ends (CR, LF) and the other control characters have no glyph; the
// font would draw its missing-glyph box for them.
bool DrawsNothing(char16_t c) { return c < 0x20 || (c >= 0x7F && c < 0xA0); }

// The bitmap each rendering here draws into, size x size, black: one kept
// from call to call, so a glyph page clears memory it already has instead
// of taking 512 KB afresh (the page faults and the system's zero-fill of
// new memory on top of the clear). Text is only drawn on the main thread.
platform::DibSection& CanvasStore() {
  static platform::DibSection dib;
  return dib;
}
platform::DibSection* Canvas(int size, int bits_per_pixel) {
  platform::DibSection& dib = CanvasStore();
  return dib.Create(size, size, bits_per_pixel) ? &dib : nullptr;
}

// Every byte of the bitmap zero: as a texture, transparent black throughout.
bool AllBlack(const platform::DibSection& dib) {
  return std::all_of(dib.bits.begin(), dib.bits.end(), [](std::uint8_t b) { return b == 0; });
}

}  // namespace

void CFontDX::ReleaseCanvas() { CanvasStore() = platform::DibSection{}; }

CFontDX::CFontDX() {
  if (g_game) {
    dx_gr = g_game->dx_gr;
    system = g_game->system;
    map_scene = g_game->map_scene;
  }
  text16::Copy(FaceNames[0], u"メイリオ");
  text16::Copy(FaceNames[1], u"VL ゴシック");
}

// A face other than 1 falls back to face 0, and a FontQuality other than 1 or 2 to the default
// quality.
bool CFontDX::CreateFont(platform::GlyphFont& font, int height, int width, int face) const {
  platform::GlyphQuality q = platform::GlyphQuality::Default;
  if (system && system->FontQuality == 1) q = platform::GlyphQuality::Antialiased;
  if (system && system->FontQuality == 2) q = platform::GlyphQuality::ClearType;
  return font.Create(FaceNames[face == 1 ? 1 : 0], height, width, q);
}

bool CFontDX::PageHasCharacters(int page) const {
  if (!map_scene || page < 0 || page >= kGlyphPageSlotEnd - kGlyphPageSlotFirst) return false;
  const char16_t* chars = map_scene->Data.GlyphTable + kPageChars * page;
  return !std::all_of(chars, chars + kPageChars, [](char16_t c) { return c == 0; });
}

bool CFontDX::MakeGlyphPage(int height, int width, int face, int slot) {
  int page = slot - kGlyphPageSlotFirst;
  if (page < 0 || slot >= kGlyphPageSlotEnd || !map_scene) return false;
  const char16_t* chars = map_scene->Data.GlyphTable + kPageChars * page;
  if (PageHasCharacters(page)) {
    platform::DibSection* dib = Canvas(kLargeTextureSize, BitsPerPixel);
    if (!dib) return true;
    platform::GlyphFont font;
    CreateFont(font, height, width, face);
    for (int n = 0; n < kPageChars; ++n) {
      int x = kPageCellSize * (n % kPageColumns), y = kPageCellSize * (n / kPageColumns);
      if (!DrawsNothing(chars[n])) font.DrawChar(*dib, chars[n], x, y, x + kPageCellSize, y + kPageCellSize, kWhite);
    }
    if (!AllBlack(*dib)) {
      StoreBitmap(dx_gr, slot, *dib);
      return true;
    }
  }
  // A page that draws nothing gets no texture: the empty slot samples as the
  // all-black page would, transparent black. (The table fills only the first
  // pages.)
  if (dx_gr) dx_gr->ReleaseTexture(slot);
  return true;
}

bool CFontDX::MakeAsciiSheet(int kind) {
  int slot = kind == 1 ? kSlotAsciiPlain : kSlotAsciiOutline;
  if (dx_gr) dx_gr->ReleaseTexture(slot);
  platform::DibSection* dib = Canvas(kLargeTextureSize, BitsPerPixel);
  if (!dib) return true;
  platform::GlyphFont font;
  CreateFont(font, 26, 9, 1);
  static constexpr int kOutline[4][2] = {{-1, 0}, {0, -1}, {1, 0}, {0, 1}};
  for (int c = 0x21; c <= 0x7F; ++c) {
    int x = 16 * (c % 16), y = 32 * (c / 16);
    if (kind == 2)
      for (const auto& o : kOutline)
        font.DrawChar(*dib, static_cast<char16_t>(c), x + o[0], y + o[1], x + o[0] + kPageCellSize,
                      y + o[1] + kPageCellSize, kOutlineColour);
    font.DrawChar(*dib, static_cast<char16_t>(c), x, y, x + kPageCellSize, y + kPageCellSize, kWhite);
  }
  StoreBitmap(dx_gr, slot, *dib);
  return true;
}

bool CFontDX::MakeGlyphTexture(int slot, const char16_t* character, int height, int width, int face) {
  if (!ValidSlot(slot)) return false;
  if (dx_gr) dx_gr->ReleaseTexture(slot);
  platform::DibSection* dib = Canvas(kSmallTextureSize, BitsPerPixel);
  if (!dib) return true;
  platform::GlyphFont font;
  CreateFont(font, height, width, face);
  if (character && !DrawsNothing(*character))
    font.DrawChar(*dib, *character, 0, 0, kPageCellSize, kPageCellSize, kWhite);
  StoreBitmap(dx_gr, slot, *dib);
  return true;
}
