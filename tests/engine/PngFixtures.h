// Real PNG files for the picture tests, written with libpng itself.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace pngfixtures {

struct Rgb {
  std::uint8_t r, g, b;
};

// Writes a PNG of the given layout. pixels holds one value per sample, row
// by row (a palette index, or R, G, B [, A] / grey values), each below
// 2^depth; 16-bit samples are stored as given. False when the file cannot
// be written.
bool Write(const std::string& path, int width, int height, int depth, int color_type,
           const std::vector<std::uint32_t>& samples, const std::vector<Rgb>& palette = {},
           bool interlaced = false);

// A palette picture whose pixel (x, y) is index f(x, y).
template <class F>
bool WritePalette(const std::string& path, int width, int height, int depth, const std::vector<Rgb>& palette,
                  F f, bool interlaced = false) {
  std::vector<std::uint32_t> s(static_cast<std::size_t>(width) * height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) s[static_cast<std::size_t>(y) * width + x] = f(x, y);
  return Write(path, width, height, depth, 3, s, palette, interlaced);
}

}  // namespace pngfixtures
