// Queuing quads allocates nothing, and the frame survives a window resize.
#include <SDL.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>

#include "platform/MainWindow.h"
#include "tests/support/GlTest.h"

// The sanitizers' allocation hooks, present in sanitized builds only.
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*, std::size_t),
                                                         void (*free_hook)(const volatile void*))
    __attribute__((weak));

namespace {

// The hooks stay installed once set, so this flag confines the count to the stretch being
// measured.
std::atomic<bool> g_counting{false};
std::atomic<long> g_allocations{0};

// Runs inside the allocator, so it must not allocate itself; it touches only the atomics.
void OnMalloc(const volatile void*, std::size_t) {
  if (g_counting.load(std::memory_order_relaxed)) g_allocations.fetch_add(1, std::memory_order_relaxed);
}
void OnFree(const volatile void*) {}

class RendererQueue : public testsupport::GlTest {};

TEST_F(RendererQueue, QueuingAFullFrameAllocatesNothing) {
  // The weak symbol's address is null when no sanitizer runtime is linked in.
  if (!__sanitizer_install_malloc_and_free_hooks) GTEST_SKIP() << "allocation hooks need a sanitized build";
  // Static, so repeating the test in one process doesn't install the hooks again and count each
  // allocation twice.
  static const bool installed = __sanitizer_install_malloc_and_free_hooks(OnMalloc, OnFree) != 0;
  ASSERT_TRUE(installed);
  SpriteParams p = Quad(3, 10, 10, 30, 30, 16, 16, 0x80FFFFFF);
  p.angle_z = 17;
  p.flip = 3;
  g_allocations = 0;
  g_counting = true;
  gr()->ClearSprites();
  // The last 50 calls exceed the limit, so the path that drops quads is measured too.
  for (std::uint32_t i = 0; i < CDx_Gr::kMaxQuads + 50; ++i) {
    p.x = static_cast<int>(i % 1280);
    gr()->SetSprite(&p);
  }
  // Counting stops before the checks, whose own allocations would otherwise be included.
  g_counting = false;
  EXPECT_EQ(g_allocations.load(), 0);
  EXPECT_EQ(gr()->QuadCount(), CDx_Gr::kMaxQuads);
}

TEST_F(RendererQueue, ResizedWindowKeepsTheFrameOfItsCreationSize) {
  // Nothing resizes the render target: presentation stretches it.
  SDL_Window* w = platform::MainWindow();
  FillSlot16(4, 512, 0x7C00);
  // Covers x 1200 to 1279 and y 650 to 719, so its last pixel is the frame's bottom right corner.
  SpriteParams p = Quad(4, 1200, 650, 80, 70, 16, 16, 0xFFFFFFFF);
  gr()->SetSprite(&p);
  SDL_SetWindowSize(w, 640, 360);
  PresentAndRead();
  SDL_SetWindowSize(w, 1280, 720);
  EXPECT_EQ(width(), 1280);
  EXPECT_EQ(height(), 720);
  EXPECT_GT(testsupport::ChanR(Pixel(1279, 719)), 240);
  EXPECT_EQ(sys()->DeviceLost, 0);
}

}  // namespace
