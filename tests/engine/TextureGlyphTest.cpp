// Glyph pages and the ASCII sheets read back from their textures: each
// character's cell holds the pixels a FreeType rendering of it has, black
// is transparent, and the outlined sheet rings white with the blue outline.
#include <gtest/gtest.h>

#include "engine/CFontDX.h"
#include "platform/Glyph.h"
#include "tests/engine/TextureFixture.h"

namespace texturetest {
namespace {

class TextureGlyph : public GameTest {
 protected:
  // The character rendered alone by FreeType into a cell-sized 16-bit
  // bitmap: the pixels the texture must have lit.
  static platform::DibSection Reference(char16_t ch, int height, int width, platform::GlyphQuality q,
                                        int cell_w = 25, int cell_h = 25) {
    platform::GlyphFont f;
    EXPECT_TRUE(f.Create(u"VL ゴシック", height, width, q));
    platform::DibSection d;
    EXPECT_TRUE(d.Create(cell_w, cell_h, 16));
    f.DrawChar(d, ch, 0, 0, 25, 25, 0xFFFFFF);
    return d;
  }
  static bool RefLit(const platform::DibSection& d, int x, int y) {
    const std::uint8_t* p = d.Row(y) + 2 * x;
    return (p[0] | (p[1] << 8)) != 0;
  }
  // Draws the slot's texture 1:1 at the top left over black.
  void ShowSlot(int slot, int size = 512) {
    gr().ClearSprites();
    Quad(slot, 0, 0, size, size, 0, 0, size, size);
    PresentAndRead();
  }
};

TEST_F(TextureGlyph, PageCellsHoldTheirCharactersFromTheTable) {
  // Page 5 (slot 429) is GlyphTable[2000 .. 2399].
  char16_t* table = world().Data.GlyphTable;
  table[2000 + 7] = u'あ';
  table[2000 + 399] = u'漢';
  table[2000 + 210] = u'W';
  table[1999] = u'X';  // the last of page 4: not on this page
  CFontDX font;
  ASSERT_TRUE(font.MakeGlyphPage(26, 9, 1, 429));
  ASSERT_TRUE(gr().HasTexture(429));
  ShowSlot(429);
  int lit_total = 0;
  for (int y = 0; y < 512; ++y)
    for (int x = 0; x < 512; ++x) lit_total += Lit(x, y);
  int lit_cells = 0;
  for (int n : {7, 399, 210}) {
    SCOPED_TRACE(n);
    platform::DibSection ref = Reference(table[2000 + n], 26, 9, platform::GlyphQuality::Default);
    int cx = 25 * (n % 20), cy = 25 * (n / 20), mismatches = 0, lit = 0;
    for (int y = 0; y < 25; ++y)
      for (int x = 0; x < 25; ++x) {
        lit += RefLit(ref, x, y);
        if (RefLit(ref, x, y) != Lit(cx + x, cy + y)) ++mismatches;
        // Lit pixels are opaque white.
        if (Lit(cx + x, cy + y)) {
          EXPECT_TRUE(White(Pixel(cx + x, cy + y)));
        }
      }
    EXPECT_GT(lit, 15);
    EXPECT_EQ(0, mismatches);
    lit_cells += lit;
  }
  // Nothing else on the page: the zero entries draw nothing.
  EXPECT_EQ(lit_cells, lit_total);
}

TEST_F(TextureGlyph, AntialiasedPagesFollowFontQuality) {
  world().Data.GlyphTable[0] = u'永';
  CFontDX font;
  sys().FontQuality = 0;
  ASSERT_TRUE(font.MakeGlyphPage(26, 9, 1, 424));
  ShowSlot(424);
  int grey_plain = 0;
  for (int y = 0; y < 25; ++y)
    for (int x = 0; x < 25; ++x)
      if (Lit(x, y) && !White(Pixel(x, y))) ++grey_plain;
  sys().FontQuality = 1;
  ASSERT_TRUE(font.MakeGlyphPage(26, 9, 1, 424));
  ShowSlot(424);
  int grey_aa = 0;
  for (int y = 0; y < 25; ++y)
    for (int x = 0; x < 25; ++x)
      if (Lit(x, y) && !White(Pixel(x, y))) ++grey_aa;
  EXPECT_EQ(0, grey_plain);
  EXPECT_GT(grey_aa, 10);
}

TEST_F(TextureGlyph, AsciiSheetsPlainAndOutlined) {
  CFontDX font;
  ASSERT_TRUE(font.MakeAsciiSheet(1));
  ASSERT_TRUE(font.MakeAsciiSheet(2));
  ASSERT_TRUE(gr().HasTexture(6));
  ASSERT_TRUE(gr().HasTexture(7));
  // 'A' (0x41) sits at (16, 128); its 16 x 32 cell is what the status
  // strings draw.
  platform::DibSection ref = Reference(u'A', 26, 9, platform::GlyphQuality::Default, 16, 32);
  const int cx = 16, cy = 128;
  ShowSlot(6);
  int lit = 0;
  for (int y = 0; y < 25; ++y)
    for (int x = 0; x < 16; ++x) {
      EXPECT_EQ(RefLit(ref, x, y), Lit(cx + x, cy + y)) << x << "," << y;
      lit += RefLit(ref, x, y);
    }
  ASSERT_GT(lit, 15);
  // The digit cells the debug line and the numbers use are filled too.
  int digit = 0;
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 16; ++x) digit += Lit(16 * ('7' % 16) + x, 32 * ('7' / 16) + y);
  EXPECT_GT(digit, 10);
  // The space has no cell content of its own.
  ShowSlot(7);
  int white = 0, blue = 0, other = 0;
  for (int y = 0; y < 25; ++y)
    for (int x = 0; x < 16; ++x) {
      std::uint32_t c = Pixel(cx + x, cy + y) & 0xFFFFFF;
      if (RefLit(ref, x, y)) {
        EXPECT_TRUE(White(c)) << x << "," << y;
        ++white;
        continue;
      }
      bool next_to_white = (x > 0 && RefLit(ref, x - 1, y)) || (x < 15 && RefLit(ref, x + 1, y)) ||
                           (y > 0 && RefLit(ref, x, y - 1)) || (y < 24 && RefLit(ref, x, y + 1));
      if (next_to_white) {
        // COLORREF 0x00FF0505 in a 16-bit bitmap: pure blue.
        EXPECT_TRUE(R(c) == 0 && G(c) == 0 && B(c) >= 250) << x << "," << y;
        ++blue;
      } else if (c != 0) {
        ++other;
      }
    }
  EXPECT_EQ(lit, white);
  EXPECT_GT(blue, lit / 2);
  EXPECT_EQ(0, other);
}

TEST_F(TextureGlyph, APageThatDrawsNothingHasNoTexture) {
  // Page 3 (slot 427) holds one character, then only characters that draw
  // no pixel (spaces), then none at all; either empty page lets the slot's
  // old texture go, and the 32-bit pages follow the same rule.
  char16_t* table = world().Data.GlyphTable + 1200;
  CFontDX font;
  for (int bpp : {16, 32}) {
    SCOPED_TRACE(bpp);
    font.BitsPerPixel = bpp;
    table[17] = u'剣';
    ASSERT_TRUE(font.MakeGlyphPage(26, 9, 1, 427));
    EXPECT_TRUE(gr().HasTexture(427));
    for (int n = 0; n < CFontDX::kPageChars; ++n) table[n] = u' ';
    ASSERT_TRUE(font.MakeGlyphPage(26, 9, 1, 427));
    EXPECT_FALSE(gr().HasTexture(427));
    table[17] = u'剣';
    ASSERT_TRUE(font.MakeGlyphPage(26, 9, 1, 427));
    EXPECT_TRUE(gr().HasTexture(427));
    for (int n = 0; n < CFontDX::kPageChars; ++n) table[n] = 0;
    ASSERT_TRUE(font.MakeGlyphPage(26, 9, 1, 427));
    EXPECT_FALSE(gr().HasTexture(427));
  }
}

TEST_F(TextureGlyph, SingleGlyphTextureAndItsBounds) {
  CFontDX font;
  const char16_t ch = u'剣';
  ASSERT_TRUE(font.MakeGlyphTexture(600, &ch, 28, 11, 1));
  ASSERT_TRUE(gr().HasTexture(600));
  ShowSlot(600, 128);
  int inside = 0, outside = 0;
  for (int y = 0; y < 128; ++y)
    for (int x = 0; x < 128; ++x) (x < 25 && y < 25 ? inside : outside) += Lit(x, y);
  EXPECT_GT(inside, 20);
  EXPECT_EQ(0, outside);
  // Slots past the glyph pages make no page; 8 bits per pixel makes no texture.
  EXPECT_FALSE(font.MakeGlyphPage(26, 9, 1, 520));
  EXPECT_FALSE(font.MakeGlyphPage(26, 9, 1, 423));
  font.BitsPerPixel = 8;
  EXPECT_TRUE(font.MakeGlyphTexture(601, &ch, 28, 11, 1));
  EXPECT_FALSE(gr().HasTexture(601));
}

// Line ends and the other control characters have no glyph: a single glyph
// texture of one and a page cell holding one are empty, where the font alone
// draws its missing-glyph box.
TEST_F(TextureGlyph, ControlCharactersDrawNothing) {
  CFontDX font;
  const char16_t boxes[] = {u'\r', u'\n', u'\t', 0x1B, 0x7F, 0x85};
  int lit_by_font = 0;
  for (char16_t ch : boxes) {
    const platform::DibSection ref = Reference(ch, 28, 11, platform::GlyphQuality::Default);
    for (int y = 0; y < 25; ++y)
      for (int x = 0; x < 25; ++x) lit_by_font += RefLit(ref, x, y);
    ASSERT_TRUE(font.MakeGlyphTexture(600, &ch, 28, 11, 1));
    ShowSlot(600, 128);
    int lit = 0;
    for (int y = 0; y < 25; ++y)
      for (int x = 0; x < 25; ++x) lit += Lit(x, y);
    EXPECT_EQ(0, lit) << "character " << static_cast<int>(ch);
  }
  EXPECT_GT(lit_by_font, 0) << "the font draws boxes for them, so the test can see one";
  const char16_t a = u'A';
  ASSERT_TRUE(font.MakeGlyphTexture(600, &a, 28, 11, 1));
  ShowSlot(600, 128);
  int lit = 0;
  for (int y = 0; y < 25; ++y)
    for (int x = 0; x < 25; ++x) lit += Lit(x, y);
  EXPECT_GT(lit, 10);

  // Page 0 (slot 424): cells 0 and 1 hold CR and LF, cell 2 a letter.
  char16_t* table = world().Data.GlyphTable;
  table[0] = u'\r';
  table[1] = u'\n';
  table[2] = u'A';
  ASSERT_TRUE(font.MakeGlyphPage(26, 9, 1, 424));
  ShowSlot(424);
  int cells[3] = {0, 0, 0};
  for (int k = 0; k < 3; ++k)
    for (int y = 0; y < 25; ++y)
      for (int x = 25 * k; x < 25 * k + 25; ++x) cells[k] += Lit(x, y);
  EXPECT_EQ(0, cells[0]);
  EXPECT_EQ(0, cells[1]);
  EXPECT_GT(cells[2], 10);
}

}  // namespace
}  // namespace texturetest
