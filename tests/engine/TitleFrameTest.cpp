// The title and picture scene frames: the staged loading stepped by the
// title, its failure message, the overlays queued last, and the picture
// scene's hand-over to the title on its 233rd frame.
#include <gtest/gtest.h>

#include "engine/CReSur.h"
#include "engine/Shell.h"
#include "engine/GameScenes.h"
#include "tests/engine/TextureFixture.h"

namespace texturetest {
namespace {

class TitleFrame : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    if (HasFatalFailure()) return;
    ResetFatalEnd();
    WritePicture("null0000.png", 8, 8, {{0, 0, 0}, {255, 255, 255}}, [](int, int) { return 1u; });
    for (int i = 0; i < kFileNameCount; ++i) SetWanted(i, u"null0000.png");
  }
};

TEST_F(TitleFrame, StepsTheLoadingOncePerFrameAndQueuesTheOverlaysLast) {
  constexpr std::uint32_t kOverlayQuads = 1 + 4 + 36;
  // The loading picture and its label while the loading runs; then the
  // title's five quads and the opening menu's cursor bar.
  for (int frame = 1; frame <= 97; ++frame) {
    ASSERT_EQ(1, game().TitleFrame());
    ASSERT_EQ(frame < 97 ? frame : 96, ReSurLatches().StagedStep) << frame;
    EXPECT_EQ((frame < 97 ? 2u : 5u + 9u) + kOverlayQuads, gr().QuadCount()) << frame;
  }
  EXPECT_EQ(0, world().State.PictureReloadPending);
  EXPECT_TRUE(messages().boxes().empty());
}

// A picture that fails in a later step is reported once, not on every
// frame, and the game ends in order.
TEST_F(TitleFrame, AFailedStepIsReportedOnceAndEndsTheGame) {
  for (int frame = 0; frame < 3; ++frame) ASSERT_EQ(1, game().TitleFrame());
  SetWanted(35, u"gone.png");  // step 3
  gr().ClearSprites();
  Quad(0, 0, 0, 10, 10, 0, 0, 1, 1);
  Quad(0, 0, 0, 10, 10, 0, 0, 1, 1);
  const std::size_t before = messages().boxes().size();
  for (int frame = 0; frame < 3; ++frame) {
    EXPECT_EQ(1, game().TitleFrame());
    EXPECT_EQ(2u, gr().QuadCount());  // nothing cleared, nothing queued
  }
  auto boxes = messages().boxes();
  ASSERT_EQ(before + 2, boxes.size()) << "the loader's message and the step's, once";
  EXPECT_EQ(u"Message", boxes[before].caption);
  EXPECT_EQ(u"失敗しました。4", boxes[before + 1].text);
  EXPECT_EQ(u"Error", boxes[before + 1].caption);
  EXPECT_EQ(3, ReSurLatches().StagedStep);
  EXPECT_TRUE(FatalEndRequested());
  ResetFatalEnd();
}

TEST_F(TitleFrame, PictureSceneHandsOverToTheTitleOnItsTwoHundredThirtyThirdFrame) {
  // Entered black with a fade-in running, as the field leaves for it.
  world().State.SceneId = kScenePicture;
  FieldMapState& fade = world().State.FieldMapState;
  fade.FadeLevel = 255;
  fade.FadeInRequest = 1;
  world().State.CurrentMap = 901;
  world().MenuStateBlock.TalkState = 8;
  int frame = 0, clear_at = 0, fade_out_at = 0;
  while (world().State.SceneId == kScenePicture && frame < 400) {
    ASSERT_EQ(1, game().PictureFrame());
    ++frame;
    if (!clear_at && fade.FadeLevel == 0) clear_at = frame;
    if (!fade_out_at && fade.FadeOutRequest == 1) fade_out_at = frame;
  }
  EXPECT_EQ(51, clear_at);
  EXPECT_EQ(182, fade_out_at);
  EXPECT_EQ(233, frame);
  EXPECT_EQ(kSceneTitle, world().State.SceneId);
  EXPECT_EQ(255, fade.FadeLevel);
  EXPECT_EQ(1, fade.FadeInRequest);
  EXPECT_EQ(0, fade.FadeOutRequest);
  EXPECT_EQ(0, world().State.CurrentMap);
  EXPECT_EQ(0, world().MenuStateBlock.TalkState);
  // The counter is a latch of its own: it ran on through the fade-out and a
  // later visit goes on from there.
  EXPECT_EQ(233 - 182, PictureSceneLatch().FrameCounter);
  // The picture and the overlays are queued every frame.
  EXPECT_EQ(1u + 1 + 4 + 36, gr().QuadCount());
}

}  // namespace
}  // namespace texturetest
