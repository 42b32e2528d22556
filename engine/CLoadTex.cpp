#include "engine/CLoadTex.h"

#include <cstdint>

#include "engine/CDx_Gr.h"
#include "engine/Game.h"
#include "platform/GpuDib.h"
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

// 16-bit texels: index 0 (and what the picture does not cover) is black,
// which the 16-bit maker keeps transparent; every other pixel carries its
// alpha bit and stays opaque, black ones included.
void Fill16(const platform::PngPicture& pic, platform::DibSection& dib) {
  const int n = platform::kPngFrame;
  for (int y = 0; y < n; ++y) {
    std::uint8_t* row = dib.Row(y);
    for (int x = 0; x < n; ++x) {
      std::uint16_t v = 0;
      std::size_t i = static_cast<std::size_t>(y) * n + x;
      if (pic.color_type == 3) {
        std::uint8_t k = pic.pixels[i];
        if (k != 0) v = To5551(pic.palette[k]);
      } else if (x < pic.width && y < pic.height) {
        v = To5551(&pic.pixels[3 * i]);
      }
      row[2 * x] = static_cast<std::uint8_t>(v & 0xFF);
      row[2 * x + 1] = static_cast<std::uint8_t>(v >> 8);
    }
  }
}

// 32-bit texels: the maker reads each pixel as B, G, R and makes black
// transparent, so index 0 is written black. (A palette entry of pure black
// at an index other than 0 also comes out transparent in this mode, which
// no caller uses.)
void Fill32(const platform::PngPicture& pic, platform::DibSection& dib) {
  const int n = platform::kPngFrame;
  for (int y = 0; y < n; ++y) {
    std::uint8_t* row = dib.Row(y);
    for (int x = 0; x < n; ++x) {
      std::size_t i = static_cast<std::size_t>(y) * n + x;
      const std::uint8_t* c = nullptr;
      if (pic.color_type == 3) {
        if (pic.pixels[i] != 0) c = pic.palette[pic.pixels[i]];
      } else if (x < pic.width && y < pic.height) {
        c = &pic.pixels[3 * i];
      }
      std::uint8_t* p = row + 4 * x;
      p[0] = c ? c[2] : 0;
      p[1] = c ? c[1] : 0;
      p[2] = c ? c[0] : 0;
      p[3] = 0;
    }
  }
}

}  // namespace

CLoadTex::CLoadTex() {
  if (g_game) dx_gr = g_game->dx_gr;
}

bool CLoadTex::LoadPngTexture(int slot, const char16_t* path) {
  platform::PngPicture pic;
  platform::PngStatus st = platform::DecodePng(path, pic);
  if (st != platform::PngStatus::Ok) {
    std::u16string text = text16::PathMessage(path ? path : u"", RefusalText(st));
    platform::ShowMessageBox(text.c_str(), u"Message");
    return false;
  }
  // A failure to make the texture is not reported: the slot draws empty.
  platform::DibSection dib;
  const int bpp = PixelMode == 32 ? 32 : 16;
  if (!dx_gr || !dib.Create(platform::kPngFrame, platform::kPngFrame, bpp)) return true;
  if (bpp == 16) {
    Fill16(pic, dib);
    dx_gr->CreateTextureFromDib16(slot, &dib, dib.width, dib.height);
  } else {
    Fill32(pic, dib);
    dx_gr->CreateTextureFromDib32(slot, &dib, dib.width, dib.height);
  }
  return true;
}
