// One quad to draw, as every drawing routine fills it: callers zero the whole
// record (SpriteParams p{}) and set the fields they need; scale 1.0 must be
// set explicitly. 23 fields of 32 bits; the unnamed ones are not read.
#pragma once
#include <cstdint>

struct SpriteParams {
  std::int32_t x = 0;  // destination left, virtual-screen pixels
  std::int32_t y = 0;  // destination top
  std::int32_t unused2 = 0;
  std::int32_t w = 0;  // destination width
  std::int32_t h = 0;  // destination height
  std::int32_t source_x = 0;  // texel column of the source cell
  std::int32_t source_y = 0;  // texel row
  std::int32_t source_w = 0;  // width in texels
  std::int32_t source_h = 0;  // height in texels
  std::int32_t unused9 = 0;
  std::int32_t unused10 = 0;
  float scale_x = 0.0f;  // applied about the pivot (1.0 = none)
  float scale_y = 0.0f;
  std::int32_t flip = 0;  // 0 none, 1 horizontal, 2 vertical, 3 both
  float pivot_x = 0.0f;   // pivot relative to x
  float pivot_y = 0.0f;   // pivot relative to y
  std::int32_t unused16 = 0;
  std::int32_t angle_x = 0;  // rotations, 256 steps per turn
  std::int32_t angle_y = 0;
  std::int32_t angle_z = 0;  // in the screen plane
  // 0 normal (the colour picks the blend state), 1 the darkening mode,
  // anything else plain alpha blending.
  std::int32_t blend_mode = 0;
  std::uint32_t colour = 0;  // 0xAARRGGBB, multiplies the texture; also the blend factor
  std::int32_t texture_slot = 0;  // 0..1567
};

static_assert(sizeof(SpriteParams) == 23 * 4, "SpriteParams is 23 32-bit fields");
