// The three overlays drawn by the real renderer and read back: the border
// masks outside and inside battle, and the fade fill at half level.
#include <gtest/gtest.h>

#include "engine/CObjectIcDX.h"
#include "tests/engine/TextureFixture.h"

namespace texturetest {
namespace {

class OverlayDraw : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    if (HasFatalFailure()) return;
    LoadInterfaceSheet();
    // A bright picture over the whole screen, drawn first.
    FillSlot(3, 0x7FFF);
    Quad(3, 0, 0, 1280, 720, 0, 0, 512, 512);
  }
};

TEST_F(OverlayDraw, BorderMasksCoverTheSideColumnsOutsideBattle) {
  world().State.SceneId = kSceneField;
  CObjectIcDX objects;
  objects.DrawBorderMasks();
  PresentAndRead();
  for (int y : {0, 360, 719}) {
    for (int x = 0; x < 16; ++x) EXPECT_TRUE(Black(Pixel(x, y))) << x << "," << y;
    for (int x = 1264; x < 1280; ++x) EXPECT_TRUE(Black(Pixel(x, y))) << x << "," << y;
    EXPECT_TRUE(White(Pixel(16, y)));
    EXPECT_TRUE(White(Pixel(1263, y)));
  }
}

TEST_F(OverlayDraw, BorderMasksLieOffScreenInBattle) {
  world().State.SceneId = kSceneBattle;
  CObjectIcDX objects;
  objects.DrawBorderMasks();
  PresentAndRead();
  for (int y : {0, 719})
    for (int x : {0, 15, 1264, 1279}) EXPECT_TRUE(White(Pixel(x, y))) << x << "," << y;
}

TEST_F(OverlayDraw, FadeFillDarkensByItsLevel) {
  FieldMapState& fade = world().State.FieldMapState;
  struct Case {
    int level, low, high;
  } cases[] = {{0, 250, 255}, {128, 120, 135}, {255, 0, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    gr().ClearSprites();
    Quad(3, 0, 0, 1280, 720, 0, 0, 512, 512);
    fade.FadeLevel = static_cast<std::uint8_t>(c.level);
    CObjectIcDX objects;
    objects.DrawFade();
    PresentAndRead();
    for (auto [x, y] : {std::pair{0, 0}, {640, 360}, {1279, 719}}) {
      std::uint32_t px = Pixel(x, y);
      EXPECT_GE(R(px), c.low);
      EXPECT_LE(R(px), c.high);
      EXPECT_EQ(R(px), G(px));
      EXPECT_EQ(R(px), B(px));
    }
  }
}

TEST_F(OverlayDraw, DebugLineStaysAboveTheScreen) {
  CObjectIcDX objects;
  world().State.FieldMapState.FadeLevel = 77;
  gr().ClearSprites();
  objects.DrawDebugLine();
  ASSERT_EQ(36u, gr().QuadCount());
  // " %8d": quad 8 is the last digit of the fade level, '7' (0x37), from
  // its cell at (7 x 16, 0x30 x 2) of the plain sheet.
  const SpriteVertex* v = gr().Vertices() + 4 * 8;
  EXPECT_NEAR(112.0 / 512, v[1].u, 1e-4);
  EXPECT_NEAR(96.0 / 512, v[1].v, 1e-4);
  for (std::uint32_t q = 0; q < 36; ++q)
    EXPECT_GT(gr().Vertices()[4 * q].y, 1.0f) << q;  // the whole line above clip space
}

}  // namespace
}  // namespace texturetest
