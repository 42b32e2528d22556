#include "tests/support/GlTest.h"

#include <SDL.h>

#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/CObjectIcDX.h"
#include "platform/MainWindow.h"
#include "tests/support/Xvfb.h"

namespace testsupport {

namespace {

// A window on the video driver now chosen, and whether a 3.3 core context
// can be made on it.
SDL_Window* TryWindow(std::string* why) {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    if (why) *why = SDL_GetError();
    return nullptr;
  }
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_Window* w = SDL_CreateWindow("Tamsi", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 1280, 720,
                                   SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
  if (w) {
    SDL_GLContext ctx = SDL_GL_CreateContext(w);
    if (ctx) {
      SDL_GL_DeleteContext(ctx);
      return w;
    }
    SDL_DestroyWindow(w);
  }
  if (why) *why = SDL_GetError();
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  return nullptr;
}

#if defined(__SANITIZE_ADDRESS__)
extern "C" void __lsan_do_leak_check();

// The leak check normally runs at exit, while the software rasteriser's
// threads are being torn down; stopping those threads mid-exit can crash the
// checker itself. Checking once after the last test, with the threads idle,
// finds the same leaks and turns the exit check off.
class EarlyLeakCheck : public ::testing::Environment {
 public:
  void TearDown() override { __lsan_do_leak_check(); }
};
const auto* const kEarlyLeakCheck = ::testing::AddGlobalTestEnvironment(new EarlyLeakCheck);
#endif

}  // namespace

SDL_Window* GlWindow(std::string* why) {
  // Kept to the end: unloading the driver would hide what it still holds
  // from the leak checker and report it as leaked.
  static SDL_Window* window = nullptr;
  static std::string failure;
  static bool tried = false;
  if (!tried) {
    tried = true;
    std::string reason;
    // Test frames are small; a few software-rasteriser threads are plenty
    // when many test programs run at once.
    setenv("LP_NUM_THREADS", "2", 0);
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    window = TryWindow(&reason);
    if (!window) {
      failure = "offscreen: " + reason;
      // A private X server for the rest of the program's life; it ends at exit.
      static XvfbDisplay xvfb;
      setenv("SDL_VIDEODRIVER", "x11", 1);
      if (xvfb.ok())
        window = TryWindow(&reason);
      else
        reason = xvfb.error();
      if (!window) failure += "; x11: " + reason;
    }
    if (window) platform::SetMainWindow(window);
  }
  if (!window && why) *why = failure;
  return window;
}

void GlTest::SetUp() {
  std::string why;
  ASSERT_NE(GlWindow(&why), nullptr) << "no GL 3.3 core context: " << why;
  sys_ = std::make_unique<System>();
  gr_ = std::make_unique<CDx_Gr>();
  gr_->system = sys_.get();
  // The shader files lie in the build folder, which is where tests run.
  ASSERT_EQ(gr_->Init(), kGrInitOk);
  // Read-backs see the window as Present leaves it, however it was drawn.
  gr_->SetFrameCapture(true);
  gr_->ClearSprites();
}

void GlTest::TearDown() {
  if (gr_) gr_->ReleaseAll();
  gr_.reset();
  sys_.reset();
}

void GlTest::PresentAndRead() {
  gr_->Present();
  ASSERT_TRUE(gr_->ReadFrame(frame_, &width_, &height_));
  // The window shows colour only; what its alpha reads is no part of the
  // picture.
  for (std::uint32_t& px : frame_) px &= 0x00FFFFFFu;
}

std::uint32_t GlTest::Pixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
  return frame_[static_cast<std::size_t>(y) * width_ + x];
}

void GlTest::MakeSlot16(int slot, int size, const std::function<std::uint16_t(int, int)>& px) {
  platform::DibSection dib;
  ASSERT_TRUE(dib.Create(size, size, 16));
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      const std::uint16_t v = px(x, y);
      dib.Row(y)[2 * x] = static_cast<std::uint8_t>(v & 0xFF);
      dib.Row(y)[2 * x + 1] = static_cast<std::uint8_t>(v >> 8);
    }
  ASSERT_EQ(gr_->CreateTextureFromDib16(slot, &dib, size, size), 1);
}

SpriteParams GlTest::Quad(int slot, int x, int y, int w, int h, int sw, int sh, std::uint32_t colour,
                          int blend_mode) {
  SpriteParams p = CObjectIcDX::Quad(slot, x, y, w, h, 0, 0, sw, sh, colour);
  p.blend_mode = blend_mode;
  return p;
}

}  // namespace testsupport
