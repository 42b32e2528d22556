// PNG pictures through the real libpng into texture slots, drawn by the real
// renderer and read back: palette index 0 transparent whatever its colour,
// the small palette depths, and every refusal with its path and message.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/CLoadTex.h"
#include "platform/Text16.h"
#include "tests/engine/TextureFixture.h"

namespace texturetest {
namespace {

class TexturePicture : public GameTest {
 protected:
  // A white backdrop, then the picture of slot 11 over it, both 1:1.
  void DrawOverWhite() {
    FillSlot(10, 0x7FFF);
    Quad(10, 0, 0, 512, 512, 0, 0, 512, 512);
    Quad(11, 0, 0, 512, 512, 0, 0, 512, 512);
    PresentAndRead();
  }
  std::string LastMessage() const {
    auto t = messages().texts();
    return t.empty() ? "" : t.back();
  }
};

TEST_F(TexturePicture, IndexZeroIsTransparentWhateverItsColour) {
  // Index 0 bright green, 1 red, 2 black: 0 shows the backdrop, 2 stays an
  // opaque black.
  WritePicture("p.png", 60, 40, {{0, 255, 0}, {255, 0, 0}, {0, 0, 0}},
               [](int x, int) { return static_cast<std::uint32_t>(x / 20); });
  CLoadTex loader;
  ASSERT_TRUE(loader.LoadPngTexture(11, DataFile("p.png").c_str()));
  DrawOverWhite();
  EXPECT_TRUE(White(Pixel(5, 5)));
  std::uint32_t red = Pixel(25, 5);
  EXPECT_TRUE(R(red) >= 250 && G(red) <= 1 && B(red) <= 1) << std::hex << red;
  EXPECT_TRUE(Black(Pixel(45, 5)));
  // Beyond the picture's 60 x 40 the texture is transparent too.
  EXPECT_TRUE(White(Pixel(100, 5)));
  EXPECT_TRUE(White(Pixel(25, 45)));
  EXPECT_TRUE(messages().boxes().empty());
}

TEST_F(TexturePicture, SmallPaletteDepthsKeepTheirIndices) {
  const std::vector<pngfixtures::Rgb> pal = {{9, 9, 9},   {255, 0, 0},   {0, 0, 255}, {0, 255, 0},
                                             {255, 255, 0}, {0, 255, 255}, {255, 0, 255}, {128, 128, 128}};
  const std::uint32_t want[8] = {0xFFFFFF, 0xFF0000, 0x0000FF, 0x00FF00, 0xFFFF00, 0x00FFFF, 0xFF00FF, 0x848484};
  for (int depth : {1, 2, 4}) {
    SCOPED_TRACE(depth);
    int colours = 1 << depth < 8 ? 1 << depth : 8;
    ASSERT_TRUE(pngfixtures::WritePalette(data().file("d.png"), 80, 10, depth, pal,
                                          [&](int x, int) { return static_cast<std::uint32_t>((x / 10) % colours); }));
    CLoadTex loader;
    ASSERT_TRUE(loader.LoadPngTexture(11, DataFile("d.png").c_str()));
    gr().ClearSprites();
    DrawOverWhite();
    for (int k = 0; k < 8; ++k) {
      std::uint32_t c = Pixel(10 * k + 5, 5) & 0xFFFFFF;
      // 5-bit channels: 128 comes back as 132, 255 as 253.
      std::uint32_t w = want[k % colours];
      EXPECT_NEAR(R(w), R(c), 5) << k;
      EXPECT_NEAR(G(w), G(c), 5) << k;
      EXPECT_NEAR(B(w), B(c), 5) << k;
    }
  }
}

TEST_F(TexturePicture, RgbPicturesShowOpaqueInTheirColours) {
  std::vector<std::uint32_t> s;
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 20; ++x) {
      bool left = x < 10;
      s.insert(s.end(), {left ? 0u : 250u, 0u, left ? 0u : 40u});
    }
  ASSERT_TRUE(pngfixtures::Write(data().file("rgb.png"), 20, 10, 8, 2, s));
  CLoadTex loader;
  ASSERT_TRUE(loader.LoadPngTexture(11, DataFile("rgb.png").c_str()));
  DrawOverWhite();
  EXPECT_TRUE(Black(Pixel(5, 5)));  // black is a colour here, not transparency
  EXPECT_GT(R(Pixel(15, 5)), 240);
  EXPECT_NEAR(40, B(Pixel(15, 5)), 5);
  EXPECT_TRUE(White(Pixel(25, 5)));  // beyond the picture
}

TEST_F(TexturePicture, RefusalsNameThePathAndTheReason) {
  std::vector<std::uint32_t> rgba(4 * 4 * 4, 200), grey16(4 * 4, 40000);
  ASSERT_TRUE(pngfixtures::Write(data().file("rgba.png"), 4, 4, 8, 6, rgba));
  ASSERT_TRUE(pngfixtures::Write(data().file("deep.png"), 4, 4, 16, 0, grey16));
  WritePicture("big.png", 600, 8, {{0, 0, 0}, {1, 1, 1}}, [](int, int) { return 1u; });
  WritePicture("ok.png", 64, 64, {{0, 0, 0}, {200, 10, 10}}, [](int x, int y) { return (x ^ y) & 1u; });
  std::string bytes = data().read("ok.png");
  data().write("cut.png", bytes.substr(0, bytes.size() / 2));
  std::filesystem::create_directories(data().file("dir.png"));
  struct Case {
    std::string file, message;
  } cases[] = {
      {"deep.png", "色数が多すぎます"},
      {"rgba.png", "このパレットタイプには対応していません"},
      {"big.png", "画像が大きすぎます"},
      {"cut.png", "PNGファイルが壊れています"},
      {"dir.png", "ファイルが見つかりません"},
      {"none.png", "ファイルが見つかりません"},
      {"", "ファイルが見つかりません"},
  };
  for (const Case& c : cases) {
    std::u16string path = DataFile(c.file);
    CLoadTex loader;
    EXPECT_FALSE(loader.LoadPngTexture(11, path.c_str())) << c.file;
    ASSERT_FALSE(messages().boxes().empty());
    EXPECT_EQ(text16::ToUtf8(path.c_str()) + " " + c.message, LastMessage());
    EXPECT_EQ(u"Message", messages().boxes().back().caption);
    EXPECT_FALSE(gr().HasTexture(11)) << c.file;
  }
  EXPECT_EQ(std::size(cases), messages().boxes().size());
}

}  // namespace
}  // namespace texturetest
