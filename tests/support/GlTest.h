// An offscreen OpenGL fixture for every test that draws: a hidden 1280 x 720
// window on SDL's offscreen video driver (Mesa's software GL through EGL),
// or, where that gives no 3.3 core context, on an Xvfb display started for
// the test program. The window is set as the game's main window, so a test
// gets a ready CDx_Gr exactly as the shell makes one.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/CDx_Gr.h"
#include "engine/System.h"

struct SDL_Window;

namespace testsupport {

// The process-wide GL window, made on first use and kept to the end.
// Returns nullptr (and why) when no driver gives a GL 3.3 core context.
SDL_Window* GlWindow(std::string* why = nullptr);

// Each test gets a fresh System and a CDx_Gr initialised on the GL window
// (Init run from the build folder, where the shader files lie). TearDown
// releases it all.
class GlTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  CDx_Gr* gr() { return gr_.get(); }
  System* sys() { return sys_.get(); }

  // Presents the queued quads and reads the window's picture back into
  // frame(), colour only (alpha bytes 0).
  void PresentAndRead();
  const std::vector<std::uint32_t>& frame() const { return frame_; }
  // 0xAARRGGBB of the read-back frame at (x, y), top-left origin.
  std::uint32_t Pixel(int x, int y) const;
  int width() const { return width_; }
  int height() const { return height_; }

  // A size x size texture in slot whose X1R5G5B5 pixels come from
  // px(x, y) (top row 0), made through the 16-bit DIB path as the text and
  // picture code makes them.
  void MakeSlot16(int slot, int size, const std::function<std::uint16_t(int x, int y)>& px);
  // The same with every pixel px.
  void FillSlot16(int slot, int size, std::uint16_t px) {
    MakeSlot16(slot, size, [px](int, int) { return px; });
  }
  // A quad of the whole source cell (0, 0, sw, sh) at (x, y) size w x h,
  // scale 1, with the colour and blend mode given.
  static SpriteParams Quad(int slot, int x, int y, int w, int h, int sw, int sh, std::uint32_t colour,
                           int blend_mode = 0);

 private:
  std::unique_ptr<System> sys_;
  std::unique_ptr<CDx_Gr> gr_;
  std::vector<std::uint32_t> frame_;
  int width_ = 0, height_ = 0;
};

// Channels of 0xAARRGGBB.
inline int ChanA(std::uint32_t c) { return static_cast<int>(c >> 24); }
inline int ChanR(std::uint32_t c) { return static_cast<int>((c >> 16) & 0xFF); }
inline int ChanG(std::uint32_t c) { return static_cast<int>((c >> 8) & 0xFF); }
inline int ChanB(std::uint32_t c) { return static_cast<int>(c & 0xFF); }

}  // namespace testsupport
