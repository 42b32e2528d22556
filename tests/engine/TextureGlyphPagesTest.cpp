// The glyph pages the start-up loading makes from the game's own glyph
// table: every page holding characters gets its texture and draws them; a
// page of none gets no texture, and its slot draws as the black page did,
// nothing at all.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/CDx_Gr.h"
#include "engine/CFontDX.h"
#include "engine/Game.h"
#include "engine/CObjectIcDX.h"
#include "engine/System.h"
#include "engine/TextureSlots.h"
#include "platform/Glyph.h"
#include "tests/support/PlayScript.h"
#include "world/MapSceneEntity.h"

namespace {

constexpr int kPages = kGlyphPageSlotEnd - kGlyphPageSlotFirst;

bool PageHasCharacters(const char16_t* table, int page) {
  for (int n = 0; n < CFontDX::kPageChars; ++n)
    if (table[CFontDX::kPageChars * page + n] != 0) return true;
  return false;
}

// The pixels a character lights in its 25 x 25 cell, rendered alone with
// the font the loading uses.
std::vector<bool> CellPixels(const System& s, char16_t ch) {
  int height = 20, width = 10, face = 0;
  if (s.FontChoice == 1) height = 26, width = 9, face = 1;
  if (s.FontChoice == 0) height = 28, width = 18, face = 0;
  platform::GlyphQuality q = platform::GlyphQuality::Default;
  if (s.FontQuality == 1) q = platform::GlyphQuality::Antialiased;
  if (s.FontQuality == 2) q = platform::GlyphQuality::ClearType;
  CFontDX names;
  platform::GlyphFont font;
  EXPECT_TRUE(font.Create(names.FaceNames[face], height, width, q));
  platform::DibSection dib;
  EXPECT_TRUE(dib.Create(25, 25, 16));
  font.DrawChar(dib, ch, 0, 0, 25, 25, 0xFFFFFF);
  std::vector<bool> lit(25 * 25);
  for (int y = 0; y < 25; ++y)
    for (int x = 0; x < 25; ++x) lit[y * 25 + x] = (dib.Row(y)[2 * x] | dib.Row(y)[2 * x + 1]) != 0;
  return lit;
}

TEST(TextureGlyphPages, EveryFilledPageDrawsAndEmptyPagesMakeNoTexture) {
  testsupport::PlayOptions options;
  options.sound = false;
  testsupport::PlayScript play(options);
  ASSERT_TRUE(play.started()) << play.why();
  ASSERT_TRUE(play.WaitUntil([&] { return play.world().State.PictureReloadPending == 0; }, 300));
  const char16_t* table = play.world().Data.GlyphTable;
  CDx_Gr& gr = *play.game().dx_gr;

  // Which pages get a texture: exactly those with characters.
  int filled = 0;
  for (int page = 0; page < kPages; ++page) {
    const bool has = PageHasCharacters(table, page);
    filled += has;
    EXPECT_EQ(gr.HasTexture(kGlyphPageSlotFirst + page), has) << "page " << page;
  }
  EXPECT_EQ(filled, 55);

  // One character of every filled page (the first that lights a pixel),
  // each in its own place on one frame; over them, a quad of every empty
  // page, which must leave the frame as it is.
  struct Drawn {
    int page, cell, x, y;
    std::vector<bool> lit;
  };
  std::vector<Drawn> drawn;
  gr.ClearSprites();
  for (int page = 0; page < kPages; ++page) {
    if (!PageHasCharacters(table, page)) continue;
    for (int n = 0; n < CFontDX::kPageChars; ++n) {
      std::vector<bool> lit = CellPixels(*play.game().system, table[CFontDX::kPageChars * page + n]);
      if (std::count(lit.begin(), lit.end(), true) == 0) continue;
      const int k = static_cast<int>(drawn.size());
      drawn.push_back({page, n, 40 * (k % 30), 40 * (k / 30), std::move(lit)});
      const int sx = CFontDX::kPageCellSize * (n % CFontDX::kPageColumns);
      const int sy = CFontDX::kPageCellSize * (n / CFontDX::kPageColumns);
      SpriteParams p = CObjectIcDX::Quad(kGlyphPageSlotFirst + page, drawn.back().x, drawn.back().y, 25, 25, sx,
                                         sy, 25, 25, 0xFFFFFFFF);
      gr.SetSprite(&p);
      break;
    }
  }
  ASSERT_EQ(static_cast<int>(drawn.size()), filled);
  for (int page = 0; page < kPages; ++page) {
    if (PageHasCharacters(table, page)) continue;
    SpriteParams p = CObjectIcDX::Quad(kGlyphPageSlotFirst + page, 0, 0, 1280, 720, 0, 0, 512, 512, 0xFFFFFFFF);
    gr.SetSprite(&p);
  }
  gr.SetFrameCapture(true);
  gr.Present();
  std::vector<std::uint32_t> frame;
  int w = 0, h = 0;
  ASSERT_TRUE(gr.ReadFrame(frame, &w, &h));
  ASSERT_EQ(w, 1280);
  std::size_t lit_total = 0;
  for (std::uint32_t px : frame) lit_total += (px & 0xFFFFFF) != 0;
  std::size_t want_total = 0;
  for (const Drawn& d : drawn) {
    int mismatches = 0;
    for (int y = 0; y < 25; ++y)
      for (int x = 0; x < 25; ++x) {
        const bool got = (frame[static_cast<std::size_t>(d.y + y) * w + d.x + x] & 0xFFFFFF) != 0;
        mismatches += got != d.lit[y * 25 + x];
      }
    want_total += std::count(d.lit.begin(), d.lit.end(), true);
    EXPECT_EQ(mismatches, 0) << "page " << d.page << " cell " << d.cell;
  }
  // Nothing lit but the characters: the empty pages drew nothing.
  EXPECT_EQ(lit_total, want_total);
}

}  // namespace
