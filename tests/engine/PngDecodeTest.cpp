// The decoder on real files written by libpng: layouts it takes, layouts it
// refuses, and damaged files that must come back as a refusal, not a crash.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/Png.h"
#include "platform/Text16.h"
#include "tests/engine/PngFixtures.h"
#include "tests/support/TestSupport.h"

using platform::PngStatus;

namespace {

// Turns a name in the temporary directory into the UTF-16 path DecodePng takes, while the fixtures
// write through d.file with the same name. The string returned is a temporary, so its c_str()
// holds only until the end of the full expression that makes the call.
std::u16string G(const testsupport::TempDir& d, const std::string& name) {
  return d.game_path() + text16::FromUtf8(name);
}

const std::vector<pngfixtures::Rgb> kPal = {{10, 20, 30}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255},
                                            {1, 2, 3},    {4, 5, 6},   {7, 8, 9},   {200, 100, 50}};

}  // namespace

TEST(PngDecode, PaletteDepthsAreWidenedToOneIndexPerPixel) {
  testsupport::TempDir d;
  for (int depth : {1, 2, 4, 8}) {
    for (bool interlaced : {false, true}) {
      SCOPED_TRACE(testing::Message() << "depth " << depth << " interlaced " << interlaced);
      // Indices must stay below 2^depth and inside kPal, which has eight entries, so depths 4 and
      // 8 both use 0 to 7.
      int colours = depth == 1 ? 2 : depth == 2 ? 4 : 8;
      auto f = [&](int x, int y) { return static_cast<std::uint32_t>((x + 3 * y) % colours); };
      // A width of 37 leaves every packed row ending inside a byte: at depth 1 it takes 5 bytes
      // with 3 spare bits, at depth 4 it takes 19 bytes with 4.
      ASSERT_TRUE(pngfixtures::WritePalette(d.file("p.png"), 37, 21, depth, kPal, f, interlaced));
      platform::PngPicture pic;
      ASSERT_EQ(PngStatus::Ok, platform::DecodePng(G(d, "p.png").c_str(), pic));
      EXPECT_EQ(37, pic.width);
      EXPECT_EQ(21, pic.height);
      // The buffer keeps 512 x 512 elements whatever the picture's size, so rows are 512 apart and
      // not pic.width.
      ASSERT_EQ(512u * 512u, pic.pixels.size());
      bool same = true;
      for (int y = 0; y < 512; ++y)
        for (int x = 0; x < 512; ++x) {
          // Outside the picture the index must be 0, which is also a real colour. With 8 colours,
          // (37, 0) must give 0 where f would give 5.
          std::uint32_t want = (x < 37 && y < 21) ? f(x, y) : 0;
          if (pic.pixels[y * 512 + x] != want) same = false;
        }
      EXPECT_TRUE(same);
      if (colours == 8) {
        EXPECT_EQ(200, pic.palette[7][0]);
      }
      EXPECT_EQ(30, pic.palette[0][2]);
    }
  }
}

TEST(PngDecode, RefusesWhatTheGameCannotShow) {
  testsupport::TempDir d;
  std::vector<std::uint32_t> rgba(4 * 4 * 4, 200), grey16(4 * 4, 40000), rgb(3 * 4 * 4, 9);
  ASSERT_TRUE(pngfixtures::Write(d.file("rgba.png"), 4, 4, 8, 6, rgba));
  // Colour types are PNG's own: 0 grey, 2 RGB, 6 RGB with alpha. Grey is refused for its type at 8
  // bits but as TooManyColours at 16, so depth takes precedence over type.
  ASSERT_TRUE(pngfixtures::Write(d.file("grey16.png"), 4, 4, 16, 0, grey16));
  ASSERT_TRUE(pngfixtures::Write(d.file("rgb16.png"), 4, 4, 16, 2, std::vector<std::uint32_t>(48, 60000)));
  ASSERT_TRUE(pngfixtures::Write(d.file("grey.png"), 4, 4, 8, 0, grey16));
  // 513 is one past the limit, tried on each side alone; full.png shows that 512 on both sides is
  // still accepted.
  ASSERT_TRUE(pngfixtures::WritePalette(d.file("wide.png"), 513, 2, 8, kPal, [](int, int) { return 1u; }));
  ASSERT_TRUE(pngfixtures::WritePalette(d.file("tall.png"), 2, 513, 8, kPal, [](int, int) { return 1u; }));
  ASSERT_TRUE(pngfixtures::WritePalette(d.file("full.png"), 512, 512, 8, kPal, [](int, int) { return 1u; }));
  std::filesystem::create_directories(d.file("folder.png"));
  struct Case {
    std::string name;
    PngStatus want;
  } cases[] = {
      {"rgba.png", PngStatus::UnsupportedType}, {"grey16.png", PngStatus::TooManyColours},
      {"rgb16.png", PngStatus::TooManyColours}, {"grey.png", PngStatus::UnsupportedType},
      {"wide.png", PngStatus::TooLarge},        {"tall.png", PngStatus::TooLarge},
      {"full.png", PngStatus::Ok},              {"folder.png", PngStatus::NotFound},
      {"missing.png", PngStatus::NotFound},
  };
  for (const Case& c : cases) {
    platform::PngPicture pic;
    EXPECT_EQ(c.want, platform::DecodePng(G(d, c.name).c_str(), pic)) << c.name;
  }
  platform::PngPicture pic;
  EXPECT_EQ(PngStatus::NotFound, platform::DecodePng(u"", pic));
}

TEST(PngDecode, DamagedFilesAreRefusedNotFatal) {
  testsupport::TempDir d;
  ASSERT_TRUE(pngfixtures::WritePalette(d.file("good.png"), 64, 64, 8, kPal,
                                        [](int x, int y) { return static_cast<std::uint32_t>((x * y) % 8); }));
  std::string bytes = d.read("good.png");
  // Guards the unsigned arithmetic below: in a shorter file, size() - 20 could wrap round or the
  // overwriting loop could run zero times.
  ASSERT_GT(bytes.size(), 100u);
  // Cut in the header, in the image data and just before the end; then a
  // file whose image data is overwritten, and one that is not a PNG at all.
  for (std::size_t cut : {std::size_t{20}, bytes.size() / 2, bytes.size() - 13}) {
    // After the 8-byte signature and the chunk's length and type, 20 bytes end just behind the
    // width. Dropping 13 removes the 12-byte IEND chunk and one byte of the chunk before it.
    d.write("cut.png", bytes.substr(0, cut));
    platform::PngPicture pic;
    EXPECT_EQ(PngStatus::Damaged, platform::DecodePng(G(d, "cut.png").c_str(), pic)) << cut;
    EXPECT_TRUE(pic.pixels.empty());
  }
  std::string bad = bytes;
  // Starting at 60 leaves the signature and IHDR, the first 33 bytes, intact, so the refusal has
  // to come from later data.
  for (std::size_t i = 60; i < bad.size() - 20; ++i) bad[i] = static_cast<char>(0x5A ^ i);
  d.write("bad.png", bad);
  platform::PngPicture pic;
  EXPECT_EQ(PngStatus::Damaged, platform::DecodePng(G(d, "bad.png").c_str(), pic));
  d.write("text.png", "this is not a picture");
  EXPECT_EQ(PngStatus::Damaged, platform::DecodePng(G(d, "text.png").c_str(), pic));
  // A file that exists but holds nothing counts as Damaged; NotFound is kept for paths with no
  // file to open.
  d.write("empty.png", "");
  EXPECT_EQ(PngStatus::Damaged, platform::DecodePng(G(d, "empty.png").c_str(), pic));
}

TEST(PngDecode, RgbPicturesKeepTheirColours) {
  testsupport::TempDir d;
  std::vector<std::uint32_t> s;
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x) s.insert(s.end(), {static_cast<std::uint32_t>(x * 50), static_cast<std::uint32_t>(y * 100), 7u});
  ASSERT_TRUE(pngfixtures::Write(d.file("rgb.png"), 5, 3, 8, 2, s));
  platform::PngPicture pic;
  ASSERT_EQ(PngStatus::Ok, platform::DecodePng(G(d, "rgb.png").c_str(), pic));
  ASSERT_EQ(512u * 512u * 3u, pic.pixels.size());
  // Pixel (4, 2) starts at (2 x 512 + 4) x 3 = 3084 and was written as 4 x 50, 2 x 100, 7.
  EXPECT_EQ(200, pic.pixels[(2 * 512 + 4) * 3 + 0]);
  EXPECT_EQ(200, pic.pixels[(2 * 512 + 4) * 3 + 1]);
  EXPECT_EQ(7, pic.pixels[(2 * 512 + 4) * 3 + 2]);
}

TEST(PngDecode, APictureDecodedAgainKeepsNothingOfTheOneBefore) {
  // One picture object through pictures of every size and layout: each
  // shows its own pixels and 0 wherever it does not reach, however much the
  // one before covered.
  testsupport::TempDir d;
  auto full = [](int, int) { return 7u; };
  // Gives 1 to 3, never 0 or 7, so a picture's own pixels can't be mistaken for the empty area or
  // for leftovers of full.png.
  auto small = [](int x, int y) { return static_cast<std::uint32_t>(1 + (x + y) % 3); };
  ASSERT_TRUE(pngfixtures::WritePalette(d.file("full.png"), 512, 512, 8, kPal, full));
  ASSERT_TRUE(pngfixtures::WritePalette(d.file("wide.png"), 512, 9, 4, kPal, small, true));
  ASSERT_TRUE(pngfixtures::WritePalette(d.file("tall.png"), 11, 512, 8, kPal, small));
  std::vector<std::uint32_t> s;
  for (int i = 0; i < 5 * 3; ++i) s.insert(s.end(), {9u, 8u, 7u});
  ASSERT_TRUE(pngfixtures::Write(d.file("rgb.png"), 5, 3, 8, 2, s));
  {
    // The inner block closes the stream, so the bytes are on disk before the decoder opens the
    // file. Only the signature is valid; what follows is no chunk.
    std::ofstream bad(d.file("bad.png"), std::ios::binary);
    bad << "\x89PNG\r\n\x1a\n" << std::string(40, '\x01');
  }
  struct Case {
    const char* file;
    int w, h;
    bool rgb;
  };
  // Must stay outside the loop: reusing one object is what lets old pixels show up.
  platform::PngPicture pic;
  // full.png comes before each smaller picture, so every element holds 7 beforehand. The smaller
  // ones then leave rows below, columns to the right, or both uncovered, and rgb.png also changes
  // the elements per pixel from 1 to 3 and back.
  for (const Case c : {Case{"full.png", 512, 512, false}, Case{"wide.png", 512, 9, false},
                       Case{"full.png", 512, 512, false}, Case{"tall.png", 11, 512, false},
                       Case{"full.png", 512, 512, false}, Case{"rgb.png", 5, 3, true},
                       Case{"full.png", 512, 512, false}}) {
    SCOPED_TRACE(c.file);
    ASSERT_EQ(PngStatus::Ok, platform::DecodePng(G(d, c.file).c_str(), pic));
    const std::size_t bpp = c.rgb ? 3 : 1;
    ASSERT_EQ(512u * 512u * bpp, pic.pixels.size());
    std::size_t wrong = 0;
    for (int y = 0; y < 512; ++y)
      for (int x = 0; x < 512; ++x)
        for (std::size_t k = 0; k < bpp; ++k) {
          std::uint32_t want = 0;
          // RGB channels k = 0, 1, 2 expect 9, 8, 7; a palette picture expects 7 if full size,
          // else small(x, y).
          if (x < c.w && y < c.h) want = c.rgb ? 9 - static_cast<std::uint32_t>(k) : c.w == 512 && c.h == 512 ? 7 : small(x, y);
          // Mismatches are counted so that a failure prints one total instead of up to 786,432
          // messages.
          wrong += pic.pixels[(static_cast<std::size_t>(y) * 512 + x) * bpp + k] != want;
        }
    EXPECT_EQ(0u, wrong);
  }
  // A refusal leaves no pixels; the next picture is whole again.
  EXPECT_EQ(PngStatus::Damaged, platform::DecodePng(G(d, "bad.png").c_str(), pic));
  EXPECT_TRUE(pic.pixels.empty());
  ASSERT_EQ(PngStatus::Ok, platform::DecodePng(G(d, "wide.png").c_str(), pic));
  // Row 9 is the first below the 9-row picture, so it must be 0; small(3, 2) is 1 + 5 % 3 = 3.
  EXPECT_EQ(0, pic.pixels[9 * 512]);
  EXPECT_EQ(small(3, 2), pic.pixels[2 * 512 + 3]);
}
