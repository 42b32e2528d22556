// A whole Game on the offscreen GL window, as the shell makes one, with a
// scratch data folder, the VL Gothic font added and message boxes captured:
// the fixture of the texture, title and overlay tests.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/CDx_Gr.h"
#include "engine/Game.h"
#include "engine/System.h"
#include "tests/engine/PngFixtures.h"
#include "tests/support/TestSupport.h"
#include "world/BattleSceneEntity.h"
#include "world/MapSceneEntity.h"

namespace texturetest {

constexpr const char16_t* kFontPath = u"/usr/share/fonts/truetype/vlgothic/VL-Gothic-Regular.ttf";

class GameTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  Game& game() { return *game_; }
  System& sys() { return *game_->system; }
  MapSceneEntity& world() { return *game_->map_scene; }
  CDx_Gr& gr() { return *game_->dx_gr; }
  const testsupport::TempDir& data() const { return data_; }
  const testsupport::MessageCapture& messages() const { return *messages_; }
  // The data folder path + name as the game spells it.
  std::u16string DataFile(const std::string& name) const;
  void SetWanted(int entry, const char16_t* name);

  // A palette picture in the data folder.
  template <class F>
  void WritePicture(const std::string& name, int w, int h, const std::vector<pngfixtures::Rgb>& palette, F f) {
    ASSERT_TRUE(pngfixtures::WritePalette(data_.file(name), w, h, 8, palette, f));
  }
  // The interface sheet, slot 120: its plain fill cell (32, 0, 16, 16) opaque
  // black, the rest transparent.
  void LoadInterfaceSheet();
  // A texture in slot, every pixel the X1R5G5B5 value px (16-bit DIB).
  void FillSlot(int slot, std::uint16_t px, int size = 512);
  // A quad of source (sx, sy, sw, sh) at (x, y, w, h), white, blend mode 0.
  void Quad(int slot, int x, int y, int w, int h, int sx, int sy, int sw, int sh);

  void PresentAndRead();
  std::uint32_t Pixel(int x, int y) const;  // 0xAARRGGBB, top-left origin
  bool Lit(int x, int y) const { return (Pixel(x, y) & 0xFFFFFF) != 0; }

 private:
  Game* game_ = nullptr;
  testsupport::TempDir data_;
  std::unique_ptr<testsupport::MessageCapture> messages_;
  std::vector<std::uint32_t> frame_;
  int width_ = 0, height_ = 0;
};

int R(std::uint32_t c);
int G(std::uint32_t c);
int B(std::uint32_t c);
// Vertex colours are byte / 256 and blending multiplies by the alpha once
// more, so a white quad of colour 0xFFFFFFFF reads back as 253 and an opaque
// black one keeps 1/256 of what lies under it.
inline bool White(std::uint32_t c) { return R(c) >= 250 && G(c) >= 250 && B(c) >= 250; }
inline bool Black(std::uint32_t c) { return R(c) <= 1 && G(c) <= 1 && B(c) <= 1; }

}  // namespace texturetest
