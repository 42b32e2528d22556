#include "platform/Png.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>

#include "platform/FileIo.h"

namespace platform {

namespace {

// libpng's default handler would end the process; ours jumps back to the
// decoder, which closes the file and reports the picture as damaged.
void OnPngError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
// Warnings (an unknown chunk, a bad gamma) do not stop the picture.
void OnPngWarning(png_structp, png_const_charp) {}

// Everything the jump may skip lives here, outside the setjmp frame.
struct DecodeState {
  std::FILE* file = nullptr;
  png_structp png = nullptr;
  png_infop info = nullptr;
  std::vector<png_bytep> rows;
  ~DecodeState() {
    if (png) png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    if (file) std::fclose(file);
  }
};

// The part that libpng may jump out of; a jump makes it return Damaged.
PngStatus ReadPicture(DecodeState& s, PngPicture& out) {
  if (setjmp(png_jmpbuf(s.png))) return PngStatus::Damaged;
  png_init_io(s.png, s.file);
  png_read_info(s.png, s.info);
  png_uint_32 w = 0, h = 0;
  int depth = 0, type = 0, interlace = 0;
  png_get_IHDR(s.png, s.info, &w, &h, &depth, &type, &interlace, nullptr, nullptr);
  out.width = static_cast<int>(w);
  out.height = static_cast<int>(h);
  out.bit_depth = depth;
  out.color_type = type;
  if (depth > 8) return PngStatus::TooManyColours;
  if (type != PNG_COLOR_TYPE_PALETTE && type != PNG_COLOR_TYPE_RGB) return PngStatus::UnsupportedType;
  if (w > static_cast<png_uint_32>(kPngFrame) || h > static_cast<png_uint_32>(kPngFrame)) return PngStatus::TooLarge;
  if (depth < 8) png_set_packing(s.png);
  png_set_interlace_handling(s.png);
  png_read_update_info(s.png, s.info);
  if (type == PNG_COLOR_TYPE_PALETTE) {
    png_colorp pal = nullptr;
    int n = 0;
    if (png_get_PLTE(s.png, s.info, &pal, &n) == PNG_INFO_PLTE)
      for (int k = 0; k < n && k < 256; ++k) {
        out.palette[k][0] = pal[k].red;
        out.palette[k][1] = pal[k].green;
        out.palette[k][2] = pal[k].blue;
      }
  }
  const std::size_t bpp = type == PNG_COLOR_TYPE_PALETTE ? 1 : 3;
  const std::size_t pitch = kPngFrame * bpp, used = w * bpp;
  // The store of the picture before is written over: libpng fills the
  // picture's own rows, and only what the picture leaves of the frame is
  // cleared, not the whole frame before every read.
  out.pixels.resize(pitch * kPngFrame);
  std::uint8_t* px = out.pixels.data();
  for (png_uint_32 r = 0; r < h && used < pitch; ++r) std::memset(px + r * pitch + used, 0, pitch - used);
  std::memset(px + h * pitch, 0, (kPngFrame - h) * pitch);
  s.rows.resize(h);
  for (png_uint_32 r = 0; r < h; ++r) s.rows[r] = px + r * pitch;
  png_read_image(s.png, s.rows.data());
  png_read_end(s.png, nullptr);
  return PngStatus::Ok;
}

PngStatus Decode(const char16_t* path, PngPicture& out) {
  DecodeState s;
  // OpenFile refuses folders, devices and an empty name.
  s.file = path ? OpenFile(path, "rb") : nullptr;
  if (!s.file) return PngStatus::NotFound;
  // A picture is read in a few large reads rather than one per 4 KB.
  std::setvbuf(s.file, nullptr, _IOFBF, 64 * 1024);
  s.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, OnPngError, OnPngWarning);
  if (!s.png) return PngStatus::NoReadStruct;
  s.info = png_create_info_struct(s.png);
  if (!s.info) return PngStatus::NoInfoStruct;
  return ReadPicture(s, out);
}

}  // namespace

PngStatus DecodePng(const char16_t* path, PngPicture& out) {
  // Everything back to its empty state, but the pixel store keeps its
  // capacity (and, until a picture is read, its bytes), so a picture object
  // used again allocates nothing. A refusal leaves no pixels.
  out.width = out.height = out.bit_depth = out.color_type = 0;
  std::memset(out.palette, 0, sizeof out.palette);
  const PngStatus st = Decode(path, out);
  if (st != PngStatus::Ok) out.pixels.clear();
  return st;
}

}  // namespace platform
