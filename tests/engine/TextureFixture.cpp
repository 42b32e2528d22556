/*
 * Brings up and tears down a complete Game for tests that draw through the renderer and check
 * pixels. SetUp builds the Game, publishes it through g_game and starts the renderer with frame
 * capture on. A test then fills texture slots, hands over sprites with Quad and calls
 * PresentAndRead, which refreshes the frame that Pixel reads; until the next such call Pixel keeps
 * answering from the same frame.
 */
#include "tests/engine/TextureFixture.h"

#include "engine/CLoadTex.h"
#include "engine/CObjectIcDX.h"
#include "engine/CReSur.h"
#include "engine/GameScenes.h"
#include "platform/Glyph.h"
#include "platform/Text16.h"
#include "tests/support/GlTest.h"

namespace texturetest {

int R(std::uint32_t c) { return (c >> 16) & 0xFF; }
int G(std::uint32_t c) { return (c >> 8) & 0xFF; }
int B(std::uint32_t c) { return c & 0xFF; }

void GameTest::SetUp() {
  std::string why;
  ASSERT_NE(testsupport::GlWindow(&why), nullptr) << "no GL 3.3 core context: " << why;
  game_ = new Game();
  g_game = game_;
  gr().system = game_->system;
  gr().map_scene = game_->map_scene;
  ASSERT_EQ(gr().Init(), kGrInitOk);
  gr().SetFrameCapture(true);
  gr().ClearSprites();
  text16::Copy(sys().DataPath, data_.game_path().c_str());
  sys().FontChoice = 1;
  ResetReSurLatches();
  ResetPictureSceneLatches();
  ASSERT_GT(platform::AddFontFile(kFontPath), 0);
  messages_ = std::make_unique<testsupport::MessageCapture>();
}

void GameTest::TearDown() {
  messages_.reset();
  platform::RemoveFontFile(kFontPath);
  // GoogleTest runs TearDown even after a fatal failure in SetUp, and without a GL window game_ is
  // still null here. gr() reads through game_, so the textures must go before the Game is deleted.
  if (game_) {
    gr().ReleaseAll();
    game_->DeleteObjects();
    delete game_;
  }
  game_ = nullptr;
  g_game = nullptr;
}

std::u16string GameTest::DataFile(const std::string& name) const {
  return data_.game_path() + text16::FromUtf8(name);
}

void GameTest::SetWanted(int entry, const char16_t* name) {
  text16::Copy(world().Tables.PictureNameTable.Wanted[entry], kFileNameUnits, name);
}

void GameTest::LoadInterfaceSheet() {
  WritePicture("ui.png", 64, 16, {{255, 0, 255}, {0, 0, 0}},
               [](int x, int) { return (x >= 32 && x < 48) ? 1u : 0u; });
  CLoadTex loader;
  ASSERT_TRUE(loader.LoadPngTexture(kSlotInterface, DataFile("ui.png").c_str()));
}

void GameTest::FillSlot(int slot, std::uint16_t px, int size) {
  platform::DibSection dib;
  ASSERT_TRUE(dib.Create(size, size, 16));
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      // Low byte first: 0x7FFF is stored as FF 7F.
      dib.Row(y)[2 * x] = static_cast<std::uint8_t>(px & 0xFF);
      dib.Row(y)[2 * x + 1] = static_cast<std::uint8_t>(px >> 8);
    }
  ASSERT_NE(0, gr().CreateTextureFromDib16(slot, &dib, size, size));
}

void GameTest::Quad(int slot, int x, int y, int w, int h, int sx, int sy, int sw, int sh) {
  SpriteParams p = CObjectIcDX::Quad(slot, x, y, w, h, sx, sy, sw, sh, 0xFFFFFFFF);
  gr().SetSprite(&p);
}

void GameTest::PresentAndRead() {
  gr().Present();
  ASSERT_TRUE(gr().ReadFrame(frame_, &width_, &height_));
  for (std::uint32_t& px : frame_) px &= 0x00FFFFFFu;  // the window shows colour only
  ASSERT_EQ(1280, width_);
  ASSERT_EQ(720, height_);
}

std::uint32_t GameTest::Pixel(int x, int y) const {
  // Coordinates outside the frame read as 0, so Lit is false there instead of indexing past the
  // buffer.
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
  return frame_[static_cast<std::size_t>(y) * width_ + x];
}

}  // namespace texturetest
