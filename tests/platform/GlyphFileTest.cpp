// Font files held open while they are added: the descriptor lives exactly as
// long as the registry or a font made from it needs it, files that are not
// fonts leave nothing open, glyphs read through it are the ones FreeType
// draws from the file itself, and a file cut short under the running game
// draws blank glyphs instead of crashing or hanging.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/Glyph.h"
#include "platform/Text16.h"

namespace {

namespace fs = std::filesystem;

const fs::path kFont = "/usr/share/fonts/truetype/vlgothic/VL-Gothic-Regular.ttf";

class GlyphFile : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("tamsi-glyphfile-" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // A copy of the real font in the temporary folder, as a game path.
  std::u16string CopyFont(const char* name) {
    fs::copy_file(kFont, dir_ / name);
    return Path(name);
  }
  std::u16string Path(const char* name) const { return text16::FromUtf8((dir_ / name).string().c_str()); }

  fs::path dir_;
};

// Descriptors of this process open on files in folder.
int OpenIn(const fs::path& folder) {
  int n = 0;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator("/proc/self/fd", ec)) {
    fs::path target = fs::read_symlink(e.path(), ec);
    if (!ec && target.parent_path() == folder) ++n;
  }
  return n;
}

int LitPixels(const platform::DibSection& b) {
  int n = 0;
  for (std::uint8_t v : b.bits) n += v != 0;
  return n;
}

int DrawLit(const platform::GlyphFont& f, char16_t ch) {
  platform::DibSection b;
  EXPECT_TRUE(b.Create(48, 48, 32));
  f.DrawChar(b, ch, 0, 0, 48, 48, 0xFFFFFF);
  return LitPixels(b);
}

}  // namespace

TEST_F(GlyphFile, TheFileStaysOpenWhileAddedOrInUseAndNoLonger) {
  const std::u16string font = CopyFont("font.ttf");
  ASSERT_GT(platform::AddFontFile(font.c_str()), 0);
  EXPECT_EQ(1, OpenIn(dir_));
  // Adding it again shares the one descriptor.
  ASSERT_GT(platform::AddFontFile(font.c_str()), 0);
  EXPECT_EQ(1, OpenIn(dir_));
  EXPECT_TRUE(platform::RemoveFontFile(font.c_str()));
  EXPECT_EQ(1, OpenIn(dir_));
  EXPECT_TRUE(platform::RemoveFontFile(font.c_str()));
  EXPECT_EQ(0, OpenIn(dir_));

  // A font made from it keeps the file open past its removal, and closes it
  // when released.
  ASSERT_GT(platform::AddFontFile(font.c_str()), 0);
  {
    platform::GlyphFont f;
    ASSERT_TRUE(f.Create(u"VL Gothic", 26, 9, platform::GlyphQuality::Antialiased));
    EXPECT_TRUE(platform::RemoveFontFile(font.c_str()));
    EXPECT_EQ(1, OpenIn(dir_));
    EXPECT_GT(DrawLit(f, u'漢'), 0);
  }
  EXPECT_EQ(0, OpenIn(dir_));
}

TEST_F(GlyphFile, FilesThatAreNotFontsAddNothingAndLeaveNothingOpen) {
  std::ofstream(dir_ / "empty.ttf").close();
  std::ofstream(dir_ / "text.ttf") << "not a font at all\n";
  fs::create_directories(dir_ / "folder.ttf");
  CopyFont("short.ttf");
  fs::resize_file(dir_ / "short.ttf", 4096);
  for (const char* name : {"missing.ttf", "empty.ttf", "text.ttf", "folder.ttf", "short.ttf"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(0, platform::AddFontFile(Path(name).c_str()));
    EXPECT_FALSE(platform::RemoveFontFile(Path(name).c_str()));
    EXPECT_EQ(0, OpenIn(dir_));
  }
}

// The file is read as glyphs are drawn, so cutting it short after it was
// added must only make reads come up short.
TEST_F(GlyphFile, AFileCutShortAfterItWasAddedDrawsBlankGlyphs) {
  const std::u16string font = CopyFont("font.ttf");
  ASSERT_GT(platform::AddFontFile(font.c_str()), 0);
  platform::GlyphFont before;
  ASSERT_TRUE(before.Create(u"VL ゴシック", 26, 9, platform::GlyphQuality::Antialiased));
  EXPECT_GT(DrawLit(before, u'あ'), 0);

  fs::resize_file(dir_ / "font.ttf", 4096);
  // Glyphs not read before the cut: their outlines lie past the new end.
  for (char16_t ch : {u'漢', u'字', u'Z', u'ヲ'}) EXPECT_EQ(0, DrawLit(before, ch)) << int(ch);

  // Its tables are gone too, so no new font can be made from it.
  platform::GlyphFont after;
  EXPECT_FALSE(after.Create(u"VL ゴシック", 26, 9, platform::GlyphQuality::Default));
  EXPECT_EQ(0, DrawLit(after, u'あ'));
  EXPECT_TRUE(platform::RemoveFontFile(font.c_str()));
}

// Every glyph byte comes through the font's reads of the file, so glyphs from
// all over it (ASCII near the start, kanji deep inside, reads of neighbouring
// glyphs in between) must match FreeType's own rendering of the file opened
// by path: white on black, the cell height being the Windows ascent plus
// descent, as GDI sizes it.
TEST_F(GlyphFile, GlyphsReadThroughTheFileAreFreeTypesOwn) {
  const std::u16string font = CopyFont("font.ttf");
  ASSERT_GT(platform::AddFontFile(font.c_str()), 0);
  FT_Library lib = nullptr;
  ASSERT_EQ(0, FT_Init_FreeType(&lib));
  FT_Face ref = nullptr;
  ASSERT_EQ(0, FT_New_Face(lib, kFont.c_str(), 0, &ref));
  const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(ref, FT_SFNT_OS2));
  ASSERT_NE(nullptr, os2);
  const double cell = os2->usWinAscent + os2->usWinDescent;
  const std::u16string text = u"Ag~あゐヶ漢字鬱龠﨑：、。■♪";
  constexpr int kHeight = 26, kSize = 48;
  for (auto q : {platform::GlyphQuality::Antialiased, platform::GlyphQuality::Default}) {
    const bool aa = q != platform::GlyphQuality::Default;
    platform::GlyphFont f;
    ASSERT_TRUE(f.Create(u"VL Gothic", kHeight, 0, q));
    const double ppem = ref->units_per_EM * kHeight / cell;
    ASSERT_EQ(0, FT_Set_Char_Size(ref, std::lround(ppem * 64), std::lround(ppem * 64), 72, 72));
    const int ascent = static_cast<int>(std::lround(os2->usWinAscent * kHeight / cell));
    for (char16_t ch : text) {
      SCOPED_TRACE(testing::Message() << "U+" << std::hex << int(ch) << (aa ? " antialiased" : " plain"));
      platform::DibSection got;
      ASSERT_TRUE(got.Create(kSize, kSize, 32));
      f.DrawChar(got, ch, 0, 0, kSize, kSize, 0xFFFFFF);
      ASSERT_EQ(0, FT_Load_Char(ref, ch, FT_LOAD_RENDER | (aa ? FT_LOAD_TARGET_NORMAL : FT_LOAD_TARGET_MONO)));
      const FT_Bitmap& g = ref->glyph->bitmap;
      int lit = 0, wrong = 0;
      for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
          const int gx = x - ref->glyph->bitmap_left, gy = y - (ascent - ref->glyph->bitmap_top);
          int want = 0;
          if (gx >= 0 && gy >= 0 && gx < static_cast<int>(g.width) && gy < static_cast<int>(g.rows)) {
            const unsigned char* row = g.buffer + gy * g.pitch;
            want = aa ? row[gx] : (((row[gx >> 3] >> (7 - (gx & 7))) & 1) ? 255 : 0);
          }
          const std::uint8_t* p = got.Row(y) + 4 * x;
          lit += p[0] != 0;
          wrong += p[0] != want || p[1] != want || p[2] != want;
        }
      EXPECT_GT(lit, 0);
      EXPECT_EQ(0, wrong);
    }
  }
  FT_Done_Face(ref);
  FT_Done_FreeType(lib);
  EXPECT_TRUE(platform::RemoveFontFile(font.c_str()));
}
