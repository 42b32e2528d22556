// What the renderer leaves out to save work changes no pixel: quads that
// blend by a factor of 0 are not sent, the frame goes straight to a window of
// the target's size instead of through a copy, and only the queued quads'
// corners are uploaded, written in place over the vertex store made once.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/MainWindow.h"
#include "tests/support/GlTest.h"

namespace {

constexpr std::uint16_t kRed = 0x7C00, kGreen = 0x03E0, kWhite = 0x7FFF;

class RendererFrameCost : public testsupport::GlTest {
 protected:
  void SetUp() override {
    GlTest::SetUp();
    if (HasFatalFailure()) return;
    MakeSlots();
  }
  void MakeSlots() {
    FillSlot16(20, 512, kRed);
    MakeSlot16(21, 512, [](int x, int y) -> std::uint16_t { return (x / 4 + y / 4) % 2 ? kWhite : 0; });
    MakeSlot16(120, 512, [](int x, int y) -> std::uint16_t { return x >= 32 && x < 48 && y < 16 ? kWhite : 0; });
    FillSlot16(600, 128, kGreen);
  }
  void Queue(SpriteParams p) { gr()->SetSprite(&p); }
  SpriteParams Fill(int x, int y, int w, int h, std::uint32_t colour, int mode = 0) {
    SpriteParams p = Quad(120, x, y, w, h, 16, 16, colour, mode);
    p.source_x = 32;
    return p;
  }
  // A frame as the scenes end theirs, with the invisible quads between
  // others of every blend state: pictures, a half fade, a special-mode
  // quad, the level-0 fade (white and tinted), a level-0 quad in the
  // special mode (which does change pixels), border masks.
  int QueueScene() {
    int invisible = 0;
    Queue(Quad(20, 0, 0, 640, 720, 16, 16, 0xFFFFFFFF));
    Queue(Quad(21, 300, 100, 500, 400, 64, 64, 0xFFFFFFFF));
    Queue(Fill(0, 0, 1280, 720, 0x00FFFFFF)), ++invisible;  // between two state-0 quads
    SpriteParams turned = Quad(600, 700, 300, 200, 100, 128, 128, 0xFFFFFFFF);
    turned.angle_z = 40;
    Queue(turned);
    Queue(Quad(21, 900, 50, 300, 300, 32, 32, 0xFF808080));
    Queue(Fill(100, 400, 600, 200, 0x80FFFFFF));
    Queue(Fill(0, 0, 1280, 720, 0x00FF2040)), ++invisible;
    Queue(Quad(600, 50, 500, 300, 150, 128, 128, 0x40FF8040, 1));
    Queue(Fill(600, 0, 500, 300, 0x00FFFFFF, 1));  // special mode: not invisible
    Queue(Fill(0, 0, 1280, 720, 0x00000000)), ++invisible;
    Queue(Fill(-256, -256, 1760, 256, 0xFFFFFFFF));
    Queue(Fill(-240, -256, 256, 1232, 0xFFFFFFFF));
    Queue(Fill(1264, -256, 256, 1232, 0xFFFFFFFF));
    return invisible;
  }
  // Draws the scene queue as configured and returns the window's picture.
  std::vector<std::uint32_t> Draw(bool skip, bool direct, bool batched, int* calls = nullptr) {
    gr()->SetSkipInvisible(skip);
    gr()->SetDirectDraw(direct);
    gr()->SetBatchedDraw(batched);
    PresentAndRead();
    if (calls) *calls = gr()->DrawCallsLastFrame();
    EXPECT_EQ(gr()->DrewDirect(), direct);
    return frame();
  }
  static std::size_t Differing(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b) {
    if (a.size() != b.size()) return std::max(a.size(), b.size());
    std::size_t n = 0;
    for (std::size_t i = 0; i < a.size(); ++i) n += a[i] != b[i];
    return n;
  }
};

TEST_F(RendererFrameCost, LeavingOutInvisibleQuadsAndTheCopyKeepsEveryPixel) {
  const int invisible = QueueScene();
  const int queued = static_cast<int>(gr()->QuadCount());
  // The reference: every quad sent, the frame copied to the window.
  int calls = 0;
  const std::vector<std::uint32_t> reference = Draw(false, false, false, &calls);
  EXPECT_EQ(calls, queued);
  std::size_t lit = std::count_if(reference.begin(), reference.end(), [](std::uint32_t v) { return v != 0; });
  ASSERT_GT(lit, reference.size() / 2);

  struct Way {
    bool skip, direct, batched;
  };
  for (const Way w : {Way{true, false, false}, Way{false, true, false}, Way{true, true, false},
                      Way{true, true, true}, Way{true, false, true}}) {
    const std::vector<std::uint32_t> got = Draw(w.skip, w.direct, w.batched, &calls);
    EXPECT_EQ(Differing(reference, got), 0u) << "skip " << w.skip << " direct " << w.direct << " batched "
                                             << w.batched;
    if (w.skip && !w.batched) {
      EXPECT_EQ(calls, queued - invisible);
    }
  }
}

TEST_F(RendererFrameCost, TheVertexStoreWrittenInPlaceDrawsEveryFrameAsOnAFreshDevice) {
  // Three queues: the scene, and two full ones (every entry of the store
  // written) that differ in every quad. Each is drawn first on a device of
  // its own, whose store held nothing before.
  auto queue = [&](int which) {
    gr()->ClearSprites();
    if (which == 0) {
      QueueScene();
      return;
    }
    for (std::uint32_t i = 0; i < CDx_Gr::kMaxQuads; ++i) {
      const int x = static_cast<int>(i % 160) * 8, y = static_cast<int>(i / 160 % 90) * 8;
      const std::uint32_t colour = 0xFF000000u | ((i + 977u * which) * 2654435761u >> 8);
      Queue(Quad((i + which) % 3 ? 21 : 600, x + which, y, 8 + static_cast<int>(i / 14400) * 3, 8, 16, 16,
                 colour, static_cast<int>((i + which) % 5 == 0)));
    }
  };
  std::vector<std::uint32_t> fresh[3];
  for (int which = 0; which < 3; ++which) {
    gr()->ReleaseAll();
    ASSERT_EQ(gr()->Init(), kGrInitOk);
    gr()->SetFrameCapture(true);
    MakeSlots();
    queue(which);
    fresh[which] = Draw(true, true, true);
  }
  ASSERT_NE(Differing(fresh[0], fresh[1]), 0u);
  ASSERT_NE(Differing(fresh[1], fresh[2]), 0u);
  // On one device, each after the others, longer and shorter, and after a
  // frame with nothing queued (which uploads nothing and shows black).
  for (int which : {1, 2, 0, 2, 1, 0, -1, 2, -1, 0, 1}) {
    if (which < 0) {
      gr()->ClearSprites();
      const std::vector<std::uint32_t> empty = Draw(true, true, true);
      EXPECT_EQ(std::count(empty.begin(), empty.end(), 0u), static_cast<std::ptrdiff_t>(empty.size()));
      continue;
    }
    queue(which);
    EXPECT_EQ(Differing(fresh[which], Draw(true, true, true)), 0u) << "queue " << which;
  }
  // Drawn per quad through the target, the same pixels again.
  queue(2);
  EXPECT_EQ(Differing(fresh[2], Draw(true, false, false)), 0u);
}

TEST_F(RendererFrameCost, AWindowOfAnotherSizeStillGetsTheStretchedCopy) {
  SDL_Window* w = platform::MainWindow();
  Queue(Quad(20, 1200, 650, 80, 70, 16, 16, 0xFFFFFFFF));
  SDL_SetWindowSize(w, 640, 360);
  gr()->Present();
  EXPECT_FALSE(gr()->DrewDirect());
  SDL_SetWindowSize(w, 1280, 720);
  PresentAndRead();
  EXPECT_TRUE(gr()->DrewDirect());
  EXPECT_GT(testsupport::ChanR(Pixel(1279, 719)), 240);
}

TEST_F(RendererFrameCost, AShorterQueueShowsNothingOfTheLongerOneBefore) {
  for (int i = 0; i < 500; ++i) Queue(Quad(20, (i % 50) * 25, (i / 50) * 70, 20, 20, 16, 16, 0xFFFFFFFF));
  PresentAndRead();
  ASSERT_GT(testsupport::ChanR(Pixel(30, 75)), 240);
  gr()->ClearSprites();
  // Every corner written before is zero again, the overflow entry included.
  for (std::uint32_t i = 0; i < CDx_Gr::kMaxQuads + 3; ++i) Queue(Quad(20, 0, 0, 1, 1, 1, 1, 0xFFFFFFFF));
  gr()->ClearSprites();
  const SpriteVertex* v = gr()->Vertices();
  std::size_t nonzero = 0;
  for (std::uint32_t i = 0; i < CDx_Gr::kVertexCount; ++i) {
    const SpriteVertex zero{};
    nonzero += std::memcmp(&v[i], &zero, sizeof zero) != 0;
  }
  EXPECT_EQ(nonzero, 0u);
  Queue(Quad(600, 1000, 600, 20, 20, 16, 16, 0xFFFFFFFF));
  PresentAndRead();
  EXPECT_GT(testsupport::ChanG(Pixel(1005, 605)), 240);
  std::size_t lit = std::count_if(frame().begin(), frame().end(), [](std::uint32_t c) { return c != 0; });
  EXPECT_EQ(lit, 400u);  // the one quad of this frame, nothing else
}

}  // namespace
