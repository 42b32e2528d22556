// Text drawn into bitmaps, as the game draws its glyph textures: font files
// added for the run, fonts chosen by face name, and single characters drawn
// into the cells of a DIB section (16-bit X1R5G5B5 or 32-bit B, G, R, X
// pixels), which the renderer's texture makers turn into textures. Written
// on FreeType.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/GpuDib.h"

namespace platform {

// Adds a font file for this run (AddFontResourceW); the count of faces it
// added, 0 when the file is missing or not a font. Adding the same file again
// counts up; each removal counts down, the last one drops it. The file is
// not copied: it stays open, and is read as glyphs are drawn, while it is
// added and while a font made from it lives.
int AddFontFile(const char16_t* path);
// RemoveFontResourceW: false when the file was not added.
bool RemoveFontFile(const char16_t* path);

// The system's best font for Japanese text, found through fontconfig: the
// file of the best match for the language "ja" that covers Japanese, as a
// path the font functions take. Empty when the system has none.
std::u16string FindSystemJapaneseFont();

// Glyph rendering quality (the LOGFONT quality of the font).
enum class GlyphQuality { Default, Antialiased, ClearType };

// A font made from a face name, a cell height and an average character
// width (CreateFontIndirectW with a positive height: the height is that of
// the whole cell, ascent plus descent).
class GlyphFont {
 public:
  GlyphFont() = default;
  ~GlyphFont();
  GlyphFont(const GlyphFont&) = delete;
  GlyphFont& operator=(const GlyphFont&) = delete;

  // Chooses the added font whose family name (any of the names in its name
  // table, Japanese ones included) matches face; with no match, the font
  // mapper falls back to the earliest added font. False when no font at all
  // has been added.
  bool Create(const char16_t* face, int height, int width, GlyphQuality quality);
  void Release();

  // DrawTextExW of one character in its cell rectangle [left, right) x
  // [top, bottom): top-left aligned, clipped to the rectangle and the bitmap,
  // transparent background, colour as COLORREF 0x00BBGGRR. Antialiased
  // glyphs blend into what is already there; plain ones set whole pixels.
  // Depths other than 16 and 32 draw nothing.
  void DrawChar(DibSection& bmp, char16_t ch, int left, int top, int right, int bottom,
                std::uint32_t colorref) const;

  // The family name of the font chosen (UTF-8), for diagnostics and tests.
  const std::string& Family() const { return family_; }
  // True when Create matched the face name rather than falling back.
  bool MatchedByName() const { return matched_; }

 private:
  void* face_ = nullptr;  // FT_Face
  int ascent_ = 0;        // baseline below the cell top, pixels
  bool antialiased_ = false;
  bool matched_ = false;
  std::string family_;
};

}  // namespace platform
