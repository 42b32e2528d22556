// Glyph drawing on the real VL Gothic font: the added font found by its
// Japanese family name, cell metrics, antialiased against plain glyphs, and
// drawing kept inside its cell.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/Glyph.h"

namespace {

constexpr const char16_t* kFont = u"/usr/share/fonts/truetype/vlgothic/VL-Gothic-Regular.ttf";

class GlyphDraw : public testing::Test {
 protected:
  void SetUp() override { ASSERT_GT(platform::AddFontFile(kFont), 0); }
  void TearDown() override { platform::RemoveFontFile(kFont); }
};

// A pixel as 0x00RRGGBB (16-bit pixels widened), y from the top.
std::uint32_t PixelAt(const platform::DibSection& b, int x, int y) {
  const std::uint8_t* p = b.Row(y);
  if (b.bits_per_pixel == 32) return (p[4 * x + 2] << 16) | (p[4 * x + 1] << 8) | p[4 * x];
  std::uint32_t v = p[2 * x] | (p[2 * x + 1] << 8);
  auto w = [](std::uint32_t c) { return (c << 3) | (c >> 2); };
  return (w((v >> 10) & 31) << 16) | (w((v >> 5) & 31) << 8) | w(v & 31);
}

std::uint16_t Pixel16At(const platform::DibSection& b, int x, int y) {
  const std::uint8_t* p = b.Row(y);
  return static_cast<std::uint16_t>(p[2 * x] | (p[2 * x + 1] << 8));
}

struct Box {
  int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;
  int lit = 0;
};

Box LitBox(const platform::DibSection& b) {
  Box r;
  for (int y = 0; y < b.height; ++y)
    for (int x = 0; x < b.width; ++x)
      if (PixelAt(b, x, y)) {
        r.x0 = std::min(r.x0, x), r.y0 = std::min(r.y0, y);
        r.x1 = std::max(r.x1, x), r.y1 = std::max(r.y1, y);
        ++r.lit;
      }
  return r;
}

Box Draw(char16_t ch, int height, int width, platform::GlyphQuality q, int bpp = 32,
         platform::DibSection* out = nullptr) {
  platform::GlyphFont f;
  EXPECT_TRUE(f.Create(u"VL ゴシック", height, width, q));
  platform::DibSection b;
  EXPECT_TRUE(b.Create(64, 64, bpp));
  f.DrawChar(b, ch, 0, 0, 64, 64, 0xFFFFFF);
  if (out) *out = b;
  return LitBox(b);
}

}  // namespace

TEST_F(GlyphDraw, FaceIsFoundByItsJapaneseFamilyName) {
  platform::GlyphFont f;
  ASSERT_TRUE(f.Create(u"VL ゴシック", 26, 9, platform::GlyphQuality::Antialiased));
  EXPECT_TRUE(f.MatchedByName());
  EXPECT_EQ("VL Gothic", f.Family());
  ASSERT_TRUE(f.Create(u"vl gothic", 26, 9, platform::GlyphQuality::Default));
  EXPECT_TRUE(f.MatchedByName());
  // No such font here: the mapper falls back to the added one.
  ASSERT_TRUE(f.Create(u"メイリオ", 28, 18, platform::GlyphQuality::Default));
  EXPECT_FALSE(f.MatchedByName());
  EXPECT_EQ("VL Gothic", f.Family());
}

TEST(GlyphFonts, AddedFontsCountUpAndDown) {
  platform::GlyphFont f;
  EXPECT_EQ(0, platform::AddFontFile(u"/nonexistent/VL-Gothic-Regular.ttf"));
  EXPECT_EQ(0, platform::AddFontFile(u"/etc/hostname"));
  EXPECT_FALSE(f.Create(u"VL ゴシック", 26, 9, platform::GlyphQuality::Default));
  ASSERT_GT(platform::AddFontFile(kFont), 0);
  ASSERT_GT(platform::AddFontFile(kFont), 0);
  EXPECT_TRUE(platform::RemoveFontFile(kFont));
  EXPECT_TRUE(f.Create(u"VL ゴシック", 26, 9, platform::GlyphQuality::Default));
  EXPECT_TRUE(platform::RemoveFontFile(kFont));
  EXPECT_FALSE(platform::RemoveFontFile(kFont));
  // A font made before the removal keeps drawing.
  platform::DibSection b;
  ASSERT_TRUE(b.Create(32, 32, 16));
  f.DrawChar(b, u'A', 0, 0, 32, 32, 0xFFFFFF);
  EXPECT_GT(LitBox(b).lit, 0);
  platform::GlyphFont g;
  EXPECT_FALSE(g.Create(u"VL ゴシック", 26, 9, platform::GlyphQuality::Default));
}

TEST_F(GlyphDraw, HeightIsTheCellAndWidthTheAverageCharacter) {
  // A full-height mark spans most of the cell height; doubling the height
  // doubles it, doubling the width widens a Latin letter.
  Box tall = Draw(u'|', 40, 0, platform::GlyphQuality::Default);
  Box small = Draw(u'|', 20, 0, platform::GlyphQuality::Default);
  ASSERT_GT(small.lit, 0);
  EXPECT_LE(tall.y1, 39);
  EXPECT_GE(tall.y1 - tall.y0 + 1, 28);
  EXPECT_NEAR(2.0, double(tall.y1 - tall.y0 + 1) / (small.y1 - small.y0 + 1), 0.25);
  Box narrow = Draw(u'W', 26, 9, platform::GlyphQuality::Default);
  Box wide = Draw(u'W', 26, 18, platform::GlyphQuality::Default);
  EXPECT_NEAR(2.0, double(wide.x1 - wide.x0 + 1) / (narrow.x1 - narrow.x0 + 1), 0.35);
  EXPECT_EQ(narrow.y1 - narrow.y0, wide.y1 - wide.y0);
}

TEST_F(GlyphDraw, AntialiasedGlyphsHaveGreyEdgesPlainOnesDoNot) {
  for (int bpp : {16, 32}) {
    SCOPED_TRACE(bpp);
    platform::DibSection aa, plain;
    Draw(u'あ', 26, 9, platform::GlyphQuality::Antialiased, bpp, &aa);
    Draw(u'あ', 26, 9, platform::GlyphQuality::Default, bpp, &plain);
    int grey_aa = 0, grey_plain = 0, white_plain = 0;
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 64; ++x) {
        std::uint32_t a = PixelAt(aa, x, y), p = PixelAt(plain, x, y);
        if (a && a != 0xFFFFFF) ++grey_aa;
        if (p && p != 0xFFFFFF) ++grey_plain;
        if (p == 0xFFFFFF) ++white_plain;
      }
    EXPECT_GT(grey_aa, 10);
    EXPECT_EQ(0, grey_plain);
    EXPECT_GT(white_plain, 20);
    if (bpp == 16) {
      // White in a 16-bit bitmap is X1R5G5B5 0x7FFF.
      bool found = false;
      for (int y = 0; y < 64 && !found; ++y)
        for (int x = 0; x < 64 && !found; ++x) found = Pixel16At(plain, x, y) == 0x7FFF;
      EXPECT_TRUE(found);
    }
  }
}

TEST_F(GlyphDraw, DrawingStaysInsideItsCellAndTakesTheColour) {
  platform::GlyphFont f;
  ASSERT_TRUE(f.Create(u"VL ゴシック", 26, 9, platform::GlyphQuality::Default));
  platform::DibSection b;
  ASSERT_TRUE(b.Create(100, 100, 32));
  // A wide glyph in a narrow cell is cut at the cell's edges.
  f.DrawChar(b, u'■', 40, 30, 46, 40, 0x00FF0505);
  Box box = LitBox(b);
  ASSERT_GT(box.lit, 0);
  EXPECT_GE(box.x0, 40);
  EXPECT_LE(box.x1, 45);
  EXPECT_GE(box.y0, 30);
  EXPECT_LE(box.y1, 39);
  // COLORREF 0x00FF0505 is red 5, green 5, blue 255.
  EXPECT_EQ(0x0505FFu, PixelAt(b, box.x0, box.y1));
  // Off the bitmap and the zero character draw nothing.
  platform::DibSection c;
  ASSERT_TRUE(c.Create(20, 20, 16));
  f.DrawChar(c, u'A', -30, -30, -5, -5, 0xFFFFFF);
  f.DrawChar(c, u'A', 18, 18, 60, 60, 0xFFFFFF);
  f.DrawChar(c, 0, 0, 0, 20, 20, 0xFFFFFF);
  EXPECT_EQ(0, LitBox(c).lit);
  // An 8-bit bitmap takes no text.
  platform::DibSection e;
  if (e.Create(20, 20, 8)) {
    f.DrawChar(e, u'A', 0, 0, 20, 20, 0xFFFFFF);
    for (std::uint8_t v : e.bits) EXPECT_EQ(0, v);
  }
}

// The fallback for a missing data font: the system's Japanese font, which
// draws kana; none at all where fontconfig knows no font.
TEST(GlyphFonts, TheSystemsJapaneseFontIsFoundThroughFontconfig) {
  const std::u16string found = platform::FindSystemJapaneseFont();
  ASSERT_FALSE(found.empty()) << "the build machine has fonts-vlgothic";
  ASSERT_GT(platform::AddFontFile(found.c_str()), 0);
  {
    platform::GlyphFont f;
    ASSERT_TRUE(f.Create(u"no such face", 26, 9, platform::GlyphQuality::Default));
    platform::DibSection b;
    ASSERT_TRUE(b.Create(64, 64, 32));
    f.DrawChar(b, u'あ', 0, 0, 64, 64, 0xFFFFFF);
    EXPECT_GT(LitBox(b).lit, 20) << "kana are drawn";
  }
  platform::RemoveFontFile(found.c_str());

  const char* old = std::getenv("FONTCONFIG_FILE");
  const std::string saved = old ? old : "";
  char dir[] = "/tmp/fcXXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  const std::string conf = std::string(dir) + "/fonts.conf";
  {
    std::ofstream f(conf);
    f << "<?xml version=\"1.0\"?>\n<fontconfig><cachedir>" << dir << "/c</cachedir></fontconfig>\n";
  }
  setenv("FONTCONFIG_FILE", conf.c_str(), 1);
  EXPECT_EQ(platform::FindSystemJapaneseFont(), u"");
  if (old) setenv("FONTCONFIG_FILE", saved.c_str(), 1);
  else unsetenv("FONTCONFIG_FILE");
  std::filesystem::remove_all(dir);
}
