#include "engine/CLoadTex.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/CDx_Gr.h"
#include "engine/Game.h"
#include "platform/MessageBox.h"
#include "platform/Png.h"
#include "platform/Text16.h"

namespace {

const char16_t* RefusalText(platform::PngStatus st) {
  switch (st) {
    case platform::PngStatus::NotFound: return u"ファイルが見つかりません";
    case platform::PngStatus::NoReadStruct: return u"PNG構造体を作成出来ません";
    case platform::PngStatus::NoInfoStruct: return u"PNG構造体を初期化出来ません";
    case platform::PngStatus::TooManyColours: return u"色数が多すぎます";
    case platform::PngStatus::UnsupportedType: return u"このパレットタイプには対応していません";
    case platform::PngStatus::TooLarge: return u"画像が大きすぎます";
    case platform::PngStatus::Damaged: return u"PNGファイルが壊れています";
    case platform::PngStatus::Ok: break;
  }
  return u"";
}

std::uint16_t To5551(const std::uint8_t* rgb) {
  return static_cast<std::uint16_t>(0x8000 | ((rgb[0] >> 3) << 10) | ((rgb[1] >> 3) << 5) | (rgb[2] >> 3));
}

// The decoder's picture and the texels, kept from one picture to the next:
// loading allocates nothing once they have grown to the frame's size. Only
// the main thread loads pictures.
struct LoadBuffers {
  platform::PngPicture picture;
  std::vector<std::uint16_t> texels16;
  std::vector<std::uint8_t> texels32;
};
LoadBuffers& Buffers() {
  static LoadBuffers buffers;
  return buffers;
}

// 16-bit texels in one pass: index 0 (and what the picture does not cover)
// is 0, black and transparent; every other pixel carries its alpha bit and
// stays opaque, black ones included. The same texels the DIB path made.
void Convert16(const platform::PngPicture& pic, std::vector<std::uint16_t>& out) {
  const int n = platform::kPngFrame;
  out.resize(static_cast<std::size_t>(n) * n);
  std::uint16_t* t = out.data();
  const std::uint8_t* px = pic.pixels.data();
  if (pic.color_type == 3) {
    std::uint16_t lut[256];
    lut[0] = 0;
    for (int k = 1; k < 256; ++k) lut[k] = To5551(pic.palette[k]);
    for (std::size_t i = 0, end = out.size(); i < end; ++i) t[i] = lut[px[i]];
    return;
  }
  // Row by row: the picture's part of each row, then zeros to the frame's edge.
  const int w = std::min(pic.width, n), h = std::min(pic.height, n);
  for (int y = 0; y < n; ++y, t += n, px += 3 * n) {
    int x = 0;
    if (y < h)
      for (; x < w; ++x) t[x] = To5551(px + 3 * x);
    std::fill(t + x, t + n, std::uint16_t{0});
  }
}

// 32-bit texels in one pass: black (index 0, a black palette entry, what the
// picture does not cover) is (255, 0, 255, 0), transparent; any other colour
// (R, G, B, 255). The same texels the DIB path made.
void Convert32(const platform::PngPicture& pic, std::vector<std::uint8_t>& out) {
  const int n = platform::kPngFrame;
  out.resize(static_cast<std::size_t>(n) * n * 4);
  std::uint8_t* t = out.data();
  auto put = [](std::uint8_t* o, const std::uint8_t* c) {
    if (!c || (c[0] == 0 && c[1] == 0 && c[2] == 0)) {
      o[0] = 255, o[1] = 0, o[2] = 255, o[3] = 0;
    } else {
      o[0] = c[0], o[1] = c[1], o[2] = c[2], o[3] = 255;
    }
  };
  const std::uint8_t* px = pic.pixels.data();
  if (pic.color_type == 3) {
    std::uint8_t lut[256][4];
    put(lut[0], nullptr);
    for (int k = 1; k < 256; ++k) put(lut[k], pic.palette[k]);
    for (std::size_t i = 0, end = static_cast<std::size_t>(n) * n; i < end; ++i, t += 4)
      std::memcpy(t, lut[px[i]], 4);
    return;
  }
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x, t += 4, px += 3) put(t, x < pic.width && y < pic.height ? px : nullptr);
}

}  // namespace

void CLoadTex::ReleaseBuffers() { Buffers() = LoadBuffers{}; }

CLoadTex::CLoadTex() {
  if (g_game) dx_gr = g_game->dx_gr;
}

bool CLoadTex::LoadPngTexture(int slot, const char16_t* path) {
  LoadBuffers& b = Buffers();
  platform::PngStatus st = platform::DecodePng(path, b.picture);
  if (st != platform::PngStatus::Ok) {
    std::u16string text = text16::PathMessage(path ? path : u"", RefusalText(st));
    platform::ShowMessageBox(text.c_str(), u"Message");
    return false;
  }
  // A failure to make the texture is not reported: the slot draws empty.
  if (!dx_gr) return true;
  const int n = platform::kPngFrame;
  if (PixelMode == 32) {
    Convert32(b.picture, b.texels32);
    dx_gr->CreateTextureFromTexels32(slot, b.texels32.data(), n, n);
  } else {
    Convert16(b.picture, b.texels16);
    dx_gr->CreateTextureFromTexels16(slot, b.texels16.data(), n, n);
  }
  return true;
}
