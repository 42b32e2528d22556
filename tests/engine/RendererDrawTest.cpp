// The sprite renderer drawing real quads offscreen, read back pixel by pixel.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>

#include "tests/support/GlTest.h"
#include "world/MapSceneEntity.h"
#include "world/Tables.h"

using testsupport::ChanA;
using testsupport::ChanB;
using testsupport::ChanG;
using testsupport::ChanR;

namespace {

constexpr std::uint16_t kRed = 0x7C00, kGreen = 0x03E0, kBlue = 0x001F, kWhite = 0x7FFF;

class RendererDraw : public testsupport::GlTest {
 protected:
  // Slot 20: the 16 x 16 cell at (0, 0) has four quadrants, red top-left,
  // green top-right, blue bottom-left, white bottom-right.
  void MakeQuadrants() {
    MakeSlot16(20, 512, [](int x, int y) -> std::uint16_t {
      if (y < 8) return x < 8 ? kRed : kGreen;
      return x < 8 ? kBlue : kWhite;
    });
  }
  void Queue(SpriteParams p) { gr()->SetSprite(&p); }
};

// Every colour channel within tol: GL's conversions round a little
// differently from the float arithmetic of the expectations. (The window
// shows no alpha.)
bool Near(std::uint32_t got, std::uint32_t want, int tol = 2) {
  return std::abs(ChanR(got) - ChanR(want)) <= tol &&
         std::abs(ChanG(got) - ChanG(want)) <= tol && std::abs(ChanB(got) - ChanB(want)) <= tol;
}
std::string Hex(std::uint32_t v) {
  char b[16];
  std::snprintf(b, sizeof b, "%08X", v);
  return b;
}

// Which of the quadrant colours a pixel shows (by its strongest channels).
char Which(std::uint32_t px) {
  int r = ChanR(px), g = ChanG(px), b = ChanB(px);
  if (r > 200 && g > 200 && b > 200) return 'W';
  if (r > 200 && g < 50 && b < 50) return 'R';
  if (g > 200 && r < 50 && b < 50) return 'G';
  if (b > 200 && r < 50 && g < 50) return 'B';
  if (r < 10 && g < 10 && b < 10) return '.';
  return '?';
}

// ---- blend states ----

// The blend arithmetic of one quad, in floats: the texel times the quad
// colour, then the blend state chosen by blend mode and colour. Texels under
// half alpha are dropped (alpha-to-coverage on one sample) whatever the state.
std::uint32_t ExpectedBlend(int mode, std::uint32_t colour, const double tex[4], std::uint32_t dst_px) {
  if (tex[3] < 0.5) return dst_px;
  double c[4] = {((colour >> 16) & 0xFF) / 256.0, ((colour >> 8) & 0xFF) / 256.0, (colour & 0xFF) / 256.0,
                 (colour >> 24) / 256.0};
  double f[4] = {c[0] * c[3], c[1] * c[3], c[2] * c[3], c[3]};
  double s[4], d[4] = {ChanR(dst_px) / 255.0, ChanG(dst_px) / 255.0, ChanB(dst_px) / 255.0, ChanA(dst_px) / 255.0};
  for (int i = 0; i < 4; ++i) s[i] = tex[i] * c[i];
  int A = static_cast<int>(colour >> 24);
  int state = mode == 0 && A < 255 ? 1 : mode == 0 && colour != 0xFFFFFFFF ? 2 : mode == 1 ? 5 : 0;
  double out[4];
  for (int i = 0; i < 3; ++i) {
    switch (state) {
      case 0: out[i] = s[i] * s[3] + d[i] * (1 - s[3]); break;
      case 1: out[i] = s[i] * f[i] + d[i] * (1 - f[i]); break;
      case 2: out[i] = s[i] * f[i]; break;
      default: out[i] = s[i] * (1 - f[i]) + d[i] * d[i]; break;  // 5
    }
  }
  out[3] = s[3];
  auto b = [](double v) { return static_cast<std::uint32_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255.0)); };
  return b(out[3]) << 24 | b(out[0]) << 16 | b(out[1]) << 8 | b(out[2]);
}

struct BlendCase {
  const char* name;
  int mode;
  std::uint32_t colour;
};

void PrintTo(const BlendCase& c, std::ostream* os) { *os << c.name; }

class RendererBlend : public RendererDraw, public ::testing::WithParamInterface<BlendCase> {};

TEST_P(RendererBlend, QuadOverBackgroundMatchesItsBlendState) {
  const BlendCase& bc = GetParam();
  // Background: slot 30 opaque mid colour; top: slot 31, left half white,
  // right half black (transparent).
  const std::uint16_t bg = static_cast<std::uint16_t>(16 << 10 | 8 << 5 | 24);
  MakeSlot16(30, 512, [&](int, int) { return bg; });
  MakeSlot16(31, 512, [](int x, int) -> std::uint16_t { return x < 8 ? kWhite : 0; });
  Queue(Quad(30, 100, 100, 200, 100, 16, 16, 0xFFFFFFFF, 2));
  Queue(Quad(31, 120, 120, 64, 32, 16, 16, bc.colour, bc.mode));
  PresentAndRead();
  const std::uint32_t back = Pixel(110, 110);
  ASSERT_GT(ChanB(back), 100) << Hex(back);
  const double white[4] = {1, 1, 1, 1}, clear[4] = {0, 0, 0, 0};
  const std::uint32_t on_white = Pixel(130, 130), on_clear = Pixel(175, 130);
  const std::uint32_t want_white = ExpectedBlend(bc.mode, bc.colour, white, back);
  const std::uint32_t want_clear = ExpectedBlend(bc.mode, bc.colour, clear, back);
  EXPECT_TRUE(Near(on_white, want_white)) << "opaque texel " << Hex(on_white) << " want " << Hex(want_white);
  EXPECT_TRUE(Near(on_clear, want_clear)) << "transparent texel " << Hex(on_clear) << " want " << Hex(want_clear);
}

INSTANTIATE_TEST_SUITE_P(
    States, RendererBlend,
    ::testing::Values(BlendCase{"WhiteIsPlainAlpha", 0, 0xFFFFFFFF},        // state 0
                      BlendCase{"OpaqueGreyDarkens", 0, 0xFF808080},        // state 2, factor 0.5
                      BlendCase{"WhiteHalfAlphaBlends", 0, 0x80FFFFFF},     // state 1, factor 0.5
                      BlendCase{"TintedHalfAlpha", 0, 0x80FF8040},          // state 1 per channel
                      BlendCase{"FadeLevelZeroInvisible", 0, 0x00FFFFFF},   // state 1, factor 0
                      BlendCase{"SpecialGrey", 1, 0xFF808080},              // state 5
                      BlendCase{"SpecialFaintWhite", 1, 0x40FFFFFF},        // state 5
                      BlendCase{"ModeTwoGreyIsPlainAlpha", 2, 0xFF808080},  // state 0
                      BlendCase{"OtherModeIsPlainAlpha", 7, 0x80FFFFFF}),   // state 0
    [](const ::testing::TestParamInfo<BlendCase>& i) { return std::string(i.param.name); });

TEST_F(RendererDraw, BlendCasesFromTheGameReadAsExpected) {
  // The literal cases: white draws the texel as it is, opaque grey 128
  // darkens and covers, white at alpha 128 lets half the background through.
  MakeSlot16(30, 512, [](int, int) { return kRed; });
  MakeSlot16(31, 512, [](int, int) { return kWhite; });
  Queue(Quad(30, 0, 0, 600, 100, 16, 16, 0xFFFFFFFF, 2));
  Queue(Quad(31, 10, 10, 50, 50, 16, 16, 0xFFFFFFFF));
  Queue(Quad(31, 110, 10, 50, 50, 16, 16, 0xFF808080));
  Queue(Quad(31, 210, 10, 50, 50, 16, 16, 0x80FFFFFF));
  PresentAndRead();
  EXPECT_EQ(Which(Pixel(30, 30)), 'W') << Hex(Pixel(30, 30));
  const std::uint32_t grey = Pixel(130, 30), half = Pixel(230, 30);
  EXPECT_NEAR(ChanR(grey), 64, 2);  // texel x 0.5 (colour) x 0.5 (factor); red gone
  EXPECT_EQ(ChanR(grey), ChanG(grey));
  EXPECT_NEAR(ChanR(half), (253 + 255) / 2, 3);  // half white, half red
  EXPECT_NEAR(ChanG(half), 127, 2);
}

// ---- placement, flips, rotations ----

TEST_F(RendererDraw, QuadCoversExactlyItsDestination) {
  FillSlot16(10, 512, kWhite);
  Queue(Quad(10, 100, 50, 40, 30, 16, 16, 0xFFFFFFFF));
  PresentAndRead();
  EXPECT_EQ(width(), 1280);
  EXPECT_EQ(height(), 720);
  EXPECT_EQ(Which(Pixel(100, 50)), 'W');
  EXPECT_EQ(Which(Pixel(139, 79)), 'W');
  EXPECT_EQ(Pixel(99, 50), 0u);
  EXPECT_EQ(Pixel(140, 50), 0u);
  EXPECT_EQ(Pixel(100, 49), 0u);
  EXPECT_EQ(Pixel(100, 80), 0u);
}

TEST_F(RendererDraw, LaterQuadsDrawOverEarlierOnes) {
  FillSlot16(10, 512, kRed);
  FillSlot16(11, 512, kGreen);
  Queue(Quad(10, 0, 0, 100, 100, 16, 16, 0xFFFFFFFF));
  Queue(Quad(11, 50, 50, 100, 100, 16, 16, 0xFFFFFFFF));
  Queue(Quad(10, 75, 75, 10, 10, 16, 16, 0xFFFFFFFF));
  PresentAndRead();
  EXPECT_EQ(Which(Pixel(25, 25)), 'R');
  EXPECT_EQ(Which(Pixel(60, 60)), 'G');
  EXPECT_EQ(Which(Pixel(80, 80)), 'R');
}

struct PoseCase {
  const char* name;
  int flip, angle_x, angle_y, angle_z;
  const char* corners;  // what shows top-left, top-right, bottom-left, bottom-right
};

void PrintTo(const PoseCase& c, std::ostream* os) { *os << c.name; }

class RendererPose : public RendererDraw, public ::testing::WithParamInterface<PoseCase> {};

TEST_P(RendererPose, CellShowsTurnedAndStaysInPlace) {
  const PoseCase& pc = GetParam();
  MakeQuadrants();
  SpriteParams p = Quad(20, 200, 100, 64, 64, 16, 16, 0xFFFFFFFF);
  p.flip = pc.flip;
  p.angle_x = pc.angle_x;
  p.angle_y = pc.angle_y;
  p.angle_z = pc.angle_z;
  p.pivot_x = 32;  // turn about the centre
  p.pivot_y = 32;
  Queue(p);
  PresentAndRead();
  std::string got = {Which(Pixel(216, 116)), Which(Pixel(248, 116)), Which(Pixel(216, 148)), Which(Pixel(248, 148))};
  EXPECT_EQ(got, pc.corners);
  // The quad keeps its place: nothing outside it, every edge reached.
  EXPECT_EQ(Pixel(199, 130), 0u);
  EXPECT_EQ(Pixel(264, 130), 0u);
  EXPECT_EQ(Pixel(230, 99), 0u);
  EXPECT_EQ(Pixel(230, 164), 0u);
  EXPECT_NE(Which(Pixel(201, 102)), '.');
  EXPECT_NE(Which(Pixel(262, 162)), '.');
}

INSTANTIATE_TEST_SUITE_P(
    Turns, RendererPose,
    ::testing::Values(PoseCase{"None", 0, 0, 0, 0, "RGBW"},
                      PoseCase{"FlipHorizontal", 1, 0, 0, 0, "GRWB"},
                      PoseCase{"FlipVertical", 2, 0, 0, 0, "BWRG"},
                      PoseCase{"FlipBothIsUpsideDown", 3, 0, 0, 0, "WBGR"},
                      PoseCase{"HalfTurnInPlane", 0, 0, 0, 128, "WBGR"},
                      PoseCase{"QuarterTurnInPlane", 0, 0, 0, 64, "BRWG"},
                      PoseCase{"MinusQuarterTurnWraps", 0, 0, 0, -64, "GWRB"},
                      PoseCase{"HalfTurnAboutY", 0, 0, 128, 0, "GRWB"},
                      PoseCase{"HalfTurnAboutX", 0, 128, 0, 0, "BWRG"}),
    [](const ::testing::TestParamInfo<PoseCase>& i) { return std::string(i.param.name); });

TEST_F(RendererDraw, RotatedQuadTurnsAboutItsPivot) {
  // A 100 x 20 bar turned a quarter about its left end becomes a 20 x 100
  // bar hanging down from there (positive angles turn clockwise on screen).
  FillSlot16(10, 512, kWhite);
  SpriteParams p = Quad(10, 300, 300, 100, 20, 16, 16, 0xFFFFFFFF);
  p.pivot_x = 0;
  p.pivot_y = 10;
  p.angle_z = 64;
  Queue(p);
  PresentAndRead();
  EXPECT_EQ(Which(Pixel(300, 312)), 'W');
  EXPECT_EQ(Which(Pixel(300, 408)), 'W');
  EXPECT_EQ(Which(Pixel(291, 350)), 'W');
  EXPECT_EQ(Which(Pixel(308, 350)), 'W');
  EXPECT_EQ(Pixel(288, 350), 0u);
  EXPECT_EQ(Pixel(311, 350), 0u);
  EXPECT_EQ(Pixel(350, 310), 0u);  // where the unturned bar lay
  EXPECT_EQ(Pixel(300, 412), 0u);
  EXPECT_EQ(Pixel(300, 306), 0u);
}

TEST_F(RendererDraw, ScaleActsAboutThePivotAndZeroHidesTheQuad) {
  FillSlot16(10, 512, kWhite);
  SpriteParams p = Quad(10, 400, 400, 40, 40, 16, 16, 0xFFFFFFFF);
  p.pivot_x = 20;
  p.pivot_y = 20;
  p.scale_x = 2.0f;
  p.scale_y = 0.5f;
  Queue(p);
  SpriteParams hidden = Quad(10, 600, 400, 40, 40, 16, 16, 0xFFFFFFFF);
  hidden.scale_x = hidden.scale_y = 0.0f;
  Queue(hidden);
  PresentAndRead();
  EXPECT_EQ(Which(Pixel(381, 420)), 'W');  // 80 wide about x 420
  EXPECT_EQ(Which(Pixel(458, 420)), 'W');
  EXPECT_EQ(Pixel(378, 420), 0u);
  EXPECT_EQ(Which(Pixel(420, 411)), 'W');  // 20 high about y 420
  EXPECT_EQ(Pixel(420, 408), 0u);
  for (int y = 395; y < 445; ++y)
    for (int x = 595; x < 645; ++x) ASSERT_EQ(Pixel(x, y), 0u) << x << "," << y;
}

TEST_F(RendererDraw, RotationsReadTheWorldStateTable) {
  // A world state whose table was never filled turns every corner onto the
  // pivot; once filled it turns as the formula says.
  auto world = std::make_unique<MapSceneEntity>();
  std::memset(world->GetTrigTables(), 0, sizeof(TrigTable));
  gr()->map_scene = world.get();
  SpriteParams p = Quad(10, 100, 100, 40, 20, 16, 16, 0xFFFFFFFF);
  p.angle_z = 64;
  gr()->SetSprite(&p);
  EXPECT_FLOAT_EQ(gr()->Vertices()[0].x, gr()->Vertices()[3].x);
  FillTrigTable(*world->GetTrigTables());
  gr()->SetSprite(&p);
  // Left-bottom corner (-0, 20) about (100, 100) turns to (-20, 0).
  EXPECT_NEAR(gr()->Vertices()[4].x, (2.0f * 80 - 1280) * 0.00078125f, 1e-5);
  EXPECT_NEAR(gr()->Vertices()[4].y, (720 - 2.0f * 100) * 0.00138888f, 1e-5);
  gr()->map_scene = nullptr;
}

TEST_F(RendererDraw, DepthMarksRotatedQuads) {
  SpriteParams p = Quad(10, 0, 0, 10, 10, 16, 16, 0xFFFFFFFF);
  gr()->SetSprite(&p);
  p.angle_z = 3;
  gr()->SetSprite(&p);
  EXPECT_FLOAT_EQ(gr()->Vertices()[0].z, 0.5f * 0.0001f);
  EXPECT_FLOAT_EQ(gr()->Vertices()[4].z, 0.5f * 0.0001f + 0.8192f);
}

// ---- texture coordinates ----

TEST_F(RendererDraw, SmallSlotsDivideSourceBy128) {
  // Slot 600 (a 128 x 128 typewriter glyph): left half red, right half
  // green. Slot 100 (512 x 512): red up to column 128, then green.
  MakeSlot16(600, 128, [](int x, int) { return x < 64 ? kRed : kGreen; });
  MakeSlot16(100, 512, [](int x, int) { return x < 128 ? kRed : kGreen; });
  Queue(Quad(600, 0, 0, 64, 64, 64, 64, 0xFFFFFFFF));  // source x 0: red
  SpriteParams right = Quad(600, 100, 0, 64, 64, 64, 64, 0xFFFFFFFF);
  right.source_x = 64;  // 64/128 = 0.5: green
  Queue(right);
  SpriteParams big = Quad(100, 200, 0, 64, 64, 64, 64, 0xFFFFFFFF);
  big.source_x = 64;  // 64/512: still red in the big texture
  Queue(big);
  SpriteParams big2 = Quad(100, 300, 0, 64, 64, 64, 64, 0xFFFFFFFF);
  big2.source_x = 128;
  Queue(big2);
  PresentAndRead();
  EXPECT_EQ(Which(Pixel(32, 32)), 'R');
  EXPECT_EQ(Which(Pixel(102, 32)), 'G');
  EXPECT_EQ(Which(Pixel(161, 32)), 'G');
  EXPECT_EQ(Which(Pixel(232, 32)), 'R');
  EXPECT_EQ(Which(Pixel(332, 32)), 'G');
  EXPECT_FLOAT_EQ(gr()->Vertices()[4].u, 0.5f + sys()->TexelInset);
}

TEST_F(RendererDraw, SourceBeyondTheTextureWraps) {
  MakeSlot16(600, 128, [](int x, int) { return x < 64 ? kRed : kGreen; });
  SpriteParams p = Quad(600, 0, 0, 64, 64, 64, 64, 0xFFFFFFFF);
  p.source_x = 128 + 64;  // one whole texture further: the green half again
  Queue(p);
  PresentAndRead();
  EXPECT_EQ(Which(Pixel(32, 32)), 'G');
}

// ---- the per-frame limit ----

TEST_F(RendererDraw, QuadsPastTheLimitAreNotDrawn) {
  FillSlot16(10, 512, kRed);
  FillSlot16(11, 512, kGreen);
  SpriteParams filler = Quad(10, 0, 0, 1, 1, 1, 1, 0xFFFFFFFF);
  filler.scale_x = filler.scale_y = 0.0f;
  for (std::uint32_t i = 0; i + 1 < CDx_Gr::kMaxQuads; ++i) gr()->SetSprite(&filler);
  Queue(Quad(10, 10, 10, 20, 20, 16, 16, 0xFFFFFFFF));    // the 14,969th: drawn
  Queue(Quad(11, 100, 10, 20, 20, 16, 16, 0xFFFFFFFF));   // the 14,970th: dropped
  Queue(Quad(11, 200, 10, 20, 20, 16, 16, 0xFFFFFFFF));   // and the ones after
  EXPECT_EQ(gr()->QuadCount(), CDx_Gr::kMaxQuads);
  PresentAndRead();
  EXPECT_EQ(Which(Pixel(20, 20)), 'R');
  EXPECT_EQ(Pixel(110, 20), 0u);
  EXPECT_EQ(Pixel(210, 20), 0u);

  gr()->ClearSprites();
  EXPECT_EQ(gr()->QuadCount(), 0u);
  Queue(Quad(11, 100, 10, 20, 20, 16, 16, 0xFFFFFFFF));
  PresentAndRead();
  EXPECT_EQ(Which(Pixel(110, 20)), 'G');
  EXPECT_EQ(Pixel(20, 20), 0u);
}

// ---- textures from bitmaps ----

TEST_F(RendererDraw, SixteenBitBlackIsTransparentEverythingElseOpaque) {
  FillSlot16(30, 512, kRed);
  // Columns: black, the darkest blue, mid grey.
  MakeSlot16(31, 512, [](int x, int) -> std::uint16_t { return x < 4 ? 0 : x < 8 ? 0x0001 : 0x4210; });
  Queue(Quad(30, 0, 0, 200, 50, 16, 16, 0xFFFFFFFF));
  Queue(Quad(31, 0, 0, 12, 12, 12, 12, 0xFFFFFFFF));
  PresentAndRead();
  EXPECT_EQ(Which(Pixel(1, 5)), 'R');           // black: background shows
  EXPECT_LT(ChanR(Pixel(5, 5)), 10);            // near-black blue: covers
  EXPECT_NEAR(ChanR(Pixel(10, 5)), 131, 3);     // grey 16/31, opaque
  EXPECT_NEAR(ChanR(Pixel(10, 5)), ChanB(Pixel(10, 5)), 1);
}

TEST_F(RendererDraw, ThirtyTwoBitBitmapsKeepTheirColoursAndBlackIsTransparent) {
  FillSlot16(30, 512, kWhite);
  platform::DibSection dib;
  ASSERT_TRUE(dib.Create(16, 16, 32));
  for (int y = 0; y < 16; ++y)
    for (int x = 8; x < 16; ++x) {
      std::uint8_t* px = dib.Row(y) + 4 * x;
      px[0] = 0, px[1] = 0, px[2] = 255;  // blue, green, red: red
    }
  ASSERT_EQ(gr()->CreateTextureFromDib32(31, &dib, 16, 16), 1);
  Queue(Quad(30, 0, 0, 100, 50, 16, 16, 0xFFFFFFFF));
  // Slot 31 is 16 x 16 while the texel rule assumes 512: 512 source texels
  // span the whole bitmap once, 4 pixels per texel here.
  Queue(Quad(31, 0, 0, 64, 16, 512, 512, 0xFFFFFFFF));
  PresentAndRead();
  EXPECT_EQ(Which(Pixel(10, 8)), 'W');  // black texels: transparent
  EXPECT_EQ(Which(Pixel(50, 8)), 'R');
}

TEST_F(RendererDraw, UnreadableBitmapsMakeNoTexture) {
  platform::DibSection dib16, dib32;
  ASSERT_TRUE(dib16.Create(64, 64, 16));
  ASSERT_TRUE(dib32.Create(64, 64, 32));
  EXPECT_EQ(gr()->CreateTextureFromDib16(5, nullptr, 64, 64), 0);
  EXPECT_EQ(gr()->CreateTextureFromDib16(5, &dib32, 64, 64), 0);  // wrong depth
  EXPECT_EQ(gr()->CreateTextureFromDib32(5, &dib16, 64, 64), 0);
  EXPECT_EQ(gr()->CreateTextureFromDib16(5, &dib16, 65, 64), 0);  // larger than the bitmap
  EXPECT_EQ(gr()->CreateTextureFromDib16(5, &dib16, 64, 0), 0);
  EXPECT_EQ(gr()->CreateTextureFromDib16(-1, &dib16, 64, 64), 0);
  EXPECT_EQ(gr()->CreateTextureFromDib16(kTextureSlotCount, &dib16, 64, 64), 0);
  platform::DibSection truncated = dib16;
  truncated.bits.resize(truncated.bits.size() - 1);
  EXPECT_EQ(gr()->CreateTextureFromDib16(5, &truncated, 64, 64), 0);
  EXPECT_FALSE(gr()->HasTexture(5));
  EXPECT_EQ(gr()->CreateTextureFromDib16(5, &dib16, 64, 64), 1);
  EXPECT_TRUE(gr()->HasTexture(5));
}

TEST_F(RendererDraw, ReleasedOrEmptySlotDrawsNothing) {
  FillSlot16(30, 512, kRed);
  FillSlot16(31, 512, kWhite);
  gr()->ReleaseTexture(31);
  EXPECT_FALSE(gr()->HasTexture(31));
  Queue(Quad(30, 0, 0, 300, 50, 16, 16, 0xFFFFFFFF));
  // An empty slot samples as all zero, and a zero-alpha texel is dropped
  // under every blend state, so none of these covers the red.
  Queue(Quad(31, 10, 10, 20, 20, 16, 16, 0xFFFFFFFF));   // released slot, plain alpha
  Queue(Quad(32, 110, 10, 20, 20, 16, 16, 0xFF808080));  // never filled, opaque grey
  Queue(Quad(-5, 210, 10, 20, 20, 16, 16, 0xFF808080));  // no such slot
  PresentAndRead();
  EXPECT_EQ(Which(Pixel(20, 20)), 'R');
  EXPECT_EQ(Which(Pixel(120, 20)), 'R');
  EXPECT_EQ(Which(Pixel(220, 20)), 'R');
}

// ---- batching ----

TEST_F(RendererDraw, BatchedDrawingGivesTheSamePixelsAsPerQuad) {
  MakeQuadrants();
  FillSlot16(30, 512, kRed);
  MakeSlot16(600, 128, [](int x, int y) -> std::uint16_t { return (x / 8 + y / 8) % 2 ? kWhite : 0; });
  // A mixed frame: runs sharing texture and state, changes of texture, of
  // blend state and of factor within a state, overlaps, flips, rotations
  // and off-screen quads.
  const std::uint32_t colours[] = {0xFFFFFFFF, 0xFF808080, 0x80FFFFFF, 0x40FF8040, 0xC0204080};
  const int slots[] = {20, 20, 30, 600, 600, 7};
  int n = 0, empty = 0;
  for (int row = 0; row < 12; ++row)
    for (int col = 0; col < 30; ++col, ++n) {
      empty += slots[(n / 3) % 6] == 7;  // an empty slot's quads are left out
      SpriteParams p = Quad(slots[(n / 3) % 6], col * 40 - 20, row * 55, 70, 60, 16, 16,
                            colours[(n / 4) % 5], (n / 7) % 3);
      p.flip = n % 4;
      p.angle_z = (n % 5 == 0) ? n * 7 : 0;
      p.pivot_x = 35;
      p.pivot_y = 30;
      Queue(p);
    }
  gr()->SetBatchedDraw(false);
  PresentAndRead();
  const std::vector<std::uint32_t> per_quad = frame();
  const int per_quad_calls = gr()->DrawCallsLastFrame();
  gr()->SetBatchedDraw(true);
  PresentAndRead();
  ASSERT_GT(empty, 0);
  EXPECT_EQ(per_quad_calls, n - empty);
  EXPECT_LT(gr()->DrawCallsLastFrame(), n - empty);
  ASSERT_EQ(per_quad.size(), frame().size());
  std::size_t differing = 0;
  for (std::size_t i = 0; i < per_quad.size(); ++i) differing += per_quad[i] != frame()[i];
  EXPECT_EQ(differing, 0u);
  // The frame is not trivially empty.
  std::size_t lit = std::count_if(per_quad.begin(), per_quad.end(), [](std::uint32_t v) { return v != 0; });
  EXPECT_GT(lit, per_quad.size() / 2);
}

TEST_F(RendererDraw, ARunOfOneTextureAndStateIsOneDrawCall) {
  FillSlot16(10, 512, kRed);
  for (int i = 0; i < 100; ++i) Queue(Quad(10, i * 10, 0, 8, 8, 16, 16, 0xFFFFFFFF));
  for (int i = 0; i < 100; ++i) Queue(Quad(10, i * 10, 20, 8, 8, 16, 16, 0x80FFFFFF));
  for (int i = 0; i < 100; ++i) Queue(Quad(10, i * 10, 40, 8, 8, 16, 16, 0x40FFFFFF));
  PresentAndRead();
  EXPECT_EQ(gr()->DrawCallsLastFrame(), 3);
  EXPECT_EQ(Which(Pixel(994, 4)), 'R');
}

}  // namespace
