/*
 * Packs plain sample values into PNG rows and has libpng write them to disk. Rows, palette and row
 * pointers are all built before the setjmp, so an error jump out of libpng skips no destructor.
 * Success and failure then share one clean-up.
 */
#include "tests/engine/PngFixtures.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>

namespace pngfixtures {

bool Write(const std::string& path, int width, int height, int depth, int color_type,
           const std::vector<std::uint32_t>& samples, const std::vector<Rgb>& palette, bool interlaced) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    if (png) png_destroy_write_struct(&png, nullptr);
    std::fclose(f);
    return false;
  }
  int channels = color_type == 2 ? 3 : color_type == 6 ? 4 : color_type == 4 ? 2 : 1;
  std::vector<std::vector<png_byte>> rows(height);
  for (int y = 0; y < height; ++y) {
    auto& row = rows[y];
    int bits = width * channels * depth;
    // Rounded up to whole bytes: 37 samples at depth 1 need 5. The zero fill matters because small
    // samples are ORed in.
    row.assign((bits + 7) / 8, 0);
    for (int x = 0; x < width * channels; ++x) {
      std::uint32_t v = samples[static_cast<std::size_t>(y) * width * channels + x];
      if (depth == 16) {
        // PNG stores 16-bit samples high byte first: 40000 becomes 0x9C, 0x40.
        row[2 * x] = static_cast<png_byte>(v >> 8);
        row[2 * x + 1] = static_cast<png_byte>(v);
      } else if (depth == 8) {
        row[x] = static_cast<png_byte>(v);
      } else {
        int bit = x * depth;
        // The leftmost sample takes the highest bits. At depth 2, sample 5 starts at bit 10, so it
        // goes into byte 1, shifted left by 4. A value of 2^depth or more would spill into its
        // neighbour.
        row[bit / 8] |= static_cast<png_byte>(v << (8 - depth - bit % 8));
      }
    }
  }
  // A palette may not hold more entries than the depth can index.
  std::vector<png_color> pal;
  for (const Rgb& c : palette)
    if (depth >= 8 || pal.size() < (1u << depth)) pal.push_back(png_color{c.r, c.g, c.b});
  std::vector<png_bytep> ptrs;
  for (auto& r : rows) ptrs.push_back(r.data());
  volatile bool ok = false;  // set between setjmp and a possible longjmp
  // A libpng error returns here with a nonzero value, which skips the block and leaves ok false.
  if (!setjmp(png_jmpbuf(png))) {
    png_init_io(png, f);
    png_set_IHDR(png, info, width, height, depth, color_type,
                 interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (color_type == 3) png_set_PLTE(png, info, pal.data(), static_cast<int>(pal.size()));
    png_write_info(png, info);
    png_write_image(png, ptrs.data());
    png_write_end(png, nullptr);
    ok = true;
  }
  png_destroy_write_struct(&png, &info);
  std::fclose(f);
  return ok;
}

}  // namespace pngfixtures
