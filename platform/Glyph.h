// Text drawn into bitmaps, as the game draws its glyph textures: font files
// added for the run, fonts chosen by face name, and single characters drawn
// into the cells of a bitmap. Written on FreeType; the bitmap keeps the
// layout of a bottom-up device-independent bitmap (16-bit X1R5G5B5 or 32-bit
// B, G, R, 0 pixels) so the renderer's texture makers read it as they would.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// Adds a font file for this run (AddFontResourceW); the count of faces it
// added, 0 when the file is missing or not a font. Adding the same file again
// counts up; each removal counts down, the last one drops it.
int AddFontFile(const char16_t* path);
// RemoveFontResourceW: false when the file was not added.
bool RemoveFontFile(const char16_t* path);

// A bitmap of the stated size and depth, rows stored bottom-up with a pitch
// rounded to 4 bytes, as a DIB section keeps them.
struct GlyphBitmap {
  int width = 0;
  int height = 0;
  int bits_per_pixel = 0;  // 16 or 32; anything else holds no pixels
  int pitch = 0;           // bytes per row
  std::vector<std::uint8_t> bits;

  // False (and empty) for a depth other than 16 or 32 or a size below 1.
  bool Create(int w, int h, int bpp);
  void FillBlack();
  // The pixel at (x, y) counted from the top, as 0x00RRGGBB (16-bit pixels
  // widened by repeating their top bits); 0 outside.
  std::uint32_t PixelAt(int x, int y) const;
  // The raw 16-bit value at (x, y) from the top; 0 outside or at 32 bits.
  std::uint16_t Pixel16At(int x, int y) const;
};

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
  void DrawChar(GlyphBitmap& bmp, char16_t ch, int left, int top, int right, int bottom,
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
