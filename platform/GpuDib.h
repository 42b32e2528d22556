// A device-independent bitmap laid out as GDI's DIB sections are: rows
// bottom-up (the first row in memory is the bottom of the picture), each row
// padded to a multiple of 4 bytes. 16-bit pixels are X1R5G5B5, 24-bit
// B, G, R and 32-bit B, G, R, X. Text and pictures are drawn into these and
// become textures through CDx_Gr.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform {

struct DibSection {
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::int32_t bits_per_pixel = 0;
  std::vector<std::uint8_t> bits;

  // Makes a zeroed (black) bitmap; false for sizes or depths it cannot hold.
  bool Create(std::int32_t w, std::int32_t h, std::int32_t bpp);
  // Bytes per row: (bits per pixel x width + 31) / 32 x 4.
  std::size_t Pitch() const {
    return static_cast<std::size_t>((bits_per_pixel * width + 31) / 32 * 4);
  }
  // True when the bitmap holds every row its size promises.
  bool Complete() const {
    return width > 0 && height > 0 && bits_per_pixel > 0 &&
           bits.size() >= Pitch() * static_cast<std::size_t>(height);
  }
  // The row that shows at picture row y (0 = top), bottom-up in memory.
  std::uint8_t* Row(std::int32_t y) { return bits.data() + Pitch() * static_cast<std::size_t>(height - 1 - y); }
  const std::uint8_t* Row(std::int32_t y) const {
    return bits.data() + Pitch() * static_cast<std::size_t>(height - 1 - y);
  }
};

}  // namespace platform
