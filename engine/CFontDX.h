// Glyph textures: glyph pages of 400 characters of the glyph table, the two
// ASCII sheets for numbers and status strings, and single glyphs for the
// battle typewriter. Text is drawn white on black into a DIB section and
// becomes a texture through CDx_Gr, which turns black into transparency.
// A stack object holding pointers from g_game.
#pragma once
#include <cstdint>

class CDx_Gr;
class System;
class MapSceneEntity;

namespace platform {
class GlyphFont;
}

class CFontDX {
 public:
  static constexpr int kFaceUnits = 64;
  static constexpr int kPageChars = 400;   // characters per glyph page
  static constexpr int kPageCellSize = 25; // cells of 25 x 25, 20 to a row
  static constexpr int kPageColumns = 20;
  static constexpr std::uint32_t kOutlineColour = 0x00FF0505;  // COLORREF: red 5, green 5, blue 255

  CFontDX();
  virtual ~CFontDX() = default;
  // Frees the bitmap every rendering draws into (kept from call to call);
  // the next rendering takes a new one.
  static void ReleaseCanvas();
  // Glyph page `page` (0-95) names a character at all; one that does not
  // gets no texture.
  bool PageHasCharacters(int page) const;

  CDx_Gr* dx_gr = nullptr;
  System* system = nullptr;
  MapSceneEntity* map_scene = nullptr;
  // Face 0 "メイリオ", face 1 "VL ゴシック".
  char16_t FaceNames[2][kFaceUnits] = {};
  // Depth of the DIB sections: 16 (what the game uses) or 32; 8 makes no
  // texture.
  int BitsPerPixel = 16;

  // Glyph page slot - 424 (GlyphTable[400 p .. 400 p + 399]) into slot, a
  // 512 x 512 texture. A page that draws no pixel makes no texture (the
  // slot's old one is released; the empty slot draws the same). Slots
  // outside the glyph-page range make nothing.
  bool MakeGlyphPage(int height, int width, int face, int slot);
  // Kind 1: the plain sheet into slot 6; kind 2: the outlined sheet into
  // slot 7. Characters '!' to 0x7F, character c at (16 (c mod 16), 32 (c / 16)).
  bool MakeAsciiSheet(int kind);
  // One character into slot, a 128 x 128 texture, drawn in (0, 0)-(25, 25).
  // Control characters (line ends among them) draw nothing, here and on the
  // glyph pages.
  bool MakeGlyphTexture(int slot, const char16_t* character, int height, int width, int face);

 private:
  bool CreateFont(platform::GlyphFont& font, int height, int width, int face) const;
};
