// PNG pictures decoded with libpng into the game's 512 x 512 picture frame.
// libpng's errors come back as a status instead of ending the process, so a
// damaged or truncated file is a refusal like any other.
#pragma once
#include <cstdint>
#include <vector>

namespace platform {

constexpr int kPngFrame = 512;  // pictures fill the top-left of a 512 x 512 frame

enum class PngStatus {
  Ok,
  NotFound,          // missing, a folder, or an empty name
  NoReadStruct,      // png_create_read_struct failed
  NoInfoStruct,      // png_create_info_struct failed
  TooManyColours,    // bit depth above 8
  UnsupportedType,   // grey, grey with alpha, RGB with alpha
  TooLarge,          // wider or taller than the frame
  Damaged,           // libpng reported an error (bad data, truncated file)
};

struct PngPicture {
  int width = 0;
  int height = 0;
  int bit_depth = 0;
  int color_type = 0;  // 3 palette, 2 RGB
  // Palette entries (R, G, B); entries the file does not give stay black.
  std::uint8_t palette[256][3] = {};
  // kPngFrame x kPngFrame pixels, top row first: palette indices (one byte
  // each) for a palette picture, R, G, B for an RGB one. Picture row r is
  // frame row r; what the picture does not cover stays 0.
  std::vector<std::uint8_t> pixels;
};

// Decodes the file at a game path. Bit depths 1, 2 and 4 are widened to one
// byte per pixel; interlaced files are read whole. A picture object given
// again reuses its pixel store.
PngStatus DecodePng(const char16_t* path, PngPicture& out);

}  // namespace platform
