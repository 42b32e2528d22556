/*
 * Sizes a bitmap and zeroes its rows, setting the fields first because Pitch reads them; refused
 * arguments change nothing.
 */
#include "platform/GpuDib.h"

namespace platform {

bool DibSection::Create(std::int32_t w, std::int32_t h, std::int32_t bpp) {
  if (w <= 0 || h <= 0 || w > 16384 || h > 16384 || (bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32)) return false;
  width = w;
  height = h;
  bits_per_pixel = bpp;
  bits.assign(Pitch() * static_cast<std::size_t>(h), 0);
  return true;
}

}  // namespace platform
