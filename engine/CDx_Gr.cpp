#include "engine/CDx_Gr.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

#include "engine/System.h"
#include "platform/FileIo.h"
#include "platform/MainWindow.h"
#include "world/MapSceneEntity.h"
#include "world/Tables.h"

namespace {

constexpr float kDefaultTexelInset = 0.000001f;

// The rotation table of the world state; without one (tools, tests that
// draw without a world) the same formula table made here.
const TrigTable& Rotations(MapSceneEntity* map_scene) {
  if (map_scene) return *map_scene->GetTrigTables();
  static const TrigTable local = [] {
    TrigTable t;
    FillTrigTable(t);
    return t;
  }();
  return local;
}

// Colour bytes of 0xAARRGGBB.
inline std::uint32_t ByteA(std::uint32_t c) { return c >> 24; }
inline std::uint32_t ByteR(std::uint32_t c) { return (c >> 16) & 0xFF; }
inline std::uint32_t ByteG(std::uint32_t c) { return (c >> 8) & 0xFF; }
inline std::uint32_t ByteB(std::uint32_t c) { return c & 0xFF; }

}  // namespace

// Which 4 x 4 blocks of a texture hold a texel the pixel shader keeps (alpha
// of at least half), a row of bits for each row of blocks. A few KB beside
// the texture: enough to tell a blank cell of a sheet from a drawn one.
struct CDx_Gr::OpaqueBlocks {
  static constexpr int kBlock = 4;
  int width = 0, height = 0;  // texels
  int words = 0;              // 64-bit words per row of blocks
  std::vector<std::uint64_t> bits;

  bool Kept(int bx, int by) const { return bits[static_cast<std::size_t>(by) * words + bx / 64] >> (bx % 64) & 1; }

  // A kept texel among n columns from x and m rows from y (0 <= x < width,
  // 0 <= y < height, n <= width, m <= height), the texture repeating past
  // its edges as the sampler wraps it.
  bool AnyKept(int x, int n, int y, int m) const {
    const int xs[2][2] = {{x, std::min(x + n, width) - 1}, {0, x + n - width - 1}};
    const int ys[2][2] = {{y, std::min(y + m, height) - 1}, {0, y + m - height - 1}};
    for (const auto& yr : ys)
      for (int by = yr[0] / kBlock; yr[1] >= yr[0] && by <= yr[1] / kBlock; ++by)
        for (const auto& xr : xs)
          for (int bx = xr[0] / kBlock; xr[1] >= xr[0] && bx <= xr[1] / kBlock; ++bx)
            if (Kept(bx, by)) return true;
    return false;
  }
};

namespace {

std::shared_ptr<const CDx_Gr::OpaqueBlocks> MapKeptTexels(platform::GpuFormat format, int width, int height,
                                                          const void* texels) {
  using Blocks = CDx_Gr::OpaqueBlocks;
  auto map = std::make_shared<Blocks>();
  map->width = width;
  map->height = height;
  const int columns = (width + Blocks::kBlock - 1) / Blocks::kBlock;
  map->words = (columns + 63) / 64;
  map->bits.assign(static_cast<std::size_t>(map->words) * ((height + Blocks::kBlock - 1) / Blocks::kBlock), 0);
  // A block of four texels of a row at a time, read as one or two words:
  // this runs once for every picture of the staged loading.
  const bool wide = format == platform::GpuFormat::R8G8B8A8;
  const std::size_t texel_bytes = wide ? 4 : 2;
  // The alpha bits: the top bit of each 16-bit texel; the top bit of each
  // fourth byte (alpha of 128 or more, what the shader keeps).
  constexpr std::uint64_t kAlpha16 = 0x8000800080008000ull, kAlpha32 = 0x8000000080000000ull;
  const auto* bytes = static_cast<const std::uint8_t*>(texels);
  for (int y = 0; y < height; ++y) {
    std::uint64_t* row = &map->bits[static_cast<std::size_t>(y / Blocks::kBlock) * map->words];
    const std::uint8_t* line = bytes + static_cast<std::size_t>(y) * width * texel_bytes;
    for (int bx = 0; bx < columns; ++bx) {
      const int x0 = bx * Blocks::kBlock;
      std::uint64_t w[2] = {0, 0};
      if (x0 + Blocks::kBlock <= width && wide)
        std::memcpy(w, line + x0 * 4, 16);
      else if (x0 + Blocks::kBlock <= width)
        std::memcpy(w, line + x0 * 2, 8);
      else
        std::memcpy(w, line + x0 * texel_bytes, (width - x0) * texel_bytes);  // the last, narrower block
      const bool kept = wide ? ((w[0] | w[1]) & kAlpha32) != 0 : (w[0] & kAlpha16) != 0;
      if (kept) row[bx / 64] |= std::uint64_t{1} << (bx % 64);
    }
  }
  return map;
}

// Margins far beyond the rasteriser's rounding: a pixel or texel this close
// to an edge is counted in.
constexpr double kPixelMargin = 1.0 / 256, kTexelMargin = 1.0 / 64;

// The pixel centres (columns or rows c0 .. c1 of the target's `pixels`) that a
// side of an unrotated quad running from a to b (window coordinates, a <= b)
// covers; false when it covers none.
inline bool CoveredPixels(double a, double b, int pixels, double& c0, double& c1) {
  c0 = std::max(std::ceil(a - 0.5 - kPixelMargin), 0.0);
  c1 = std::min(std::floor(b - 0.5 + kPixelMargin), pixels - 1.0);
  return c0 <= c1;
}

// The texels that side samples: the texture coordinate runs from ta at a to
// tb at b. Gives the first texel and how many, within `size`; false when no
// pixel centre of the target's `pixels` is covered.
bool SampledTexels(double a, double b, double ta, double tb, int pixels, int size, int& first, int& count) {
  if (a > b) std::swap(a, b), std::swap(ta, tb);
  double c0 = 0, c1 = 0;
  if (!CoveredPixels(a, b, pixels, c0, c1)) return false;
  double s0 = 0, s1 = 1;
  if (b - a > 1.0 / 64) {
    s0 = std::clamp((c0 + 0.5 - a) / (b - a), 0.0, 1.0);
    s1 = std::clamp((c1 + 0.5 - a) / (b - a), 0.0, 1.0);
  }
  const double t0 = ta + (tb - ta) * s0, t1 = ta + (tb - ta) * s1;
  const double lo = std::floor(std::min(t0, t1) * size - kTexelMargin);
  const double hi = std::floor(std::max(t0, t1) * size + kTexelMargin);
  if (hi - lo + 1 >= size) {
    first = 0, count = size;
    return true;
  }
  double start = lo;
  if (start < 0 || start >= size) {
    start = std::fmod(lo, static_cast<double>(size));
    if (start < 0) start += size;
  }
  first = static_cast<int>(start);
  count = static_cast<int>(hi - lo) + 1;
  return true;
}

}  // namespace

CDx_Gr::CDx_Gr() : vertices_(static_cast<SpriteVertex*>(std::calloc(kVertexCount, sizeof(SpriteVertex)))) {
  if (!vertices_) throw std::bad_alloc();
}

std::int32_t CDx_Gr::Init() {
  ReleaseAll();  // textures of an old device mean nothing to a new one
  SDL_Window* window = platform::MainWindow();
  if (!window) return platform::kGpuNoWindow;
  int r = gpu_.Create(window);
  if (r < 0) return r;

  // The two shader files are read whole from the current directory.
  std::vector<std::uint8_t> vs, ps;
  if (!platform::ReadFileBytes(u"SampleVS.cso", vs)) return kGrShaderFileMissing;
  if (!platform::ReadFileBytes(u"SamplePS.cso", ps)) return kGrShaderFileMissing;
  r = gpu_.CreateShaders(vs, ps);
  if (r < 0) return r;

  // The strip indices 0, 1, 2, ... are only needed to fill the index buffer.
  // The vertex store starts unwritten: a frame reads only the corners it
  // has written into it.
  std::vector<std::uint32_t> strip(kVertexCount);
  for (std::uint32_t i = 0; i < kVertexCount; ++i) strip[i] = i;
  r = gpu_.CreateBuffers(nullptr, kVertexCount, strip.data());
  if (r < 0) return r;
  return kGrInitOk;
}

void CDx_Gr::ReleaseAll() {
  for (int slot = kTextureSlotCount - 1; slot >= 0; --slot) ReleaseTexture(slot);
  gpu_.Destroy();
}

int CDx_Gr::SetSprite(const SpriteParams* p) {
  const std::uint32_t i = quad_count_;
  quad_slots_[i] = p->texture_slot;
  quad_colours_[i] = p->colour;
  quad_blend_modes_[i] = p->blend_mode;
  // Past the limit every further quad lands in the last entry, never drawn.
  if (quad_count_ < kMaxQuads) ++quad_count_;
  if (i + 1 > used_entries_) used_entries_ = i + 1;

  // Texels to texture coordinates: slots below 528 hold 512 x 512 textures,
  // the rest 128 x 128. The inset keeps point sampling inside the cell.
  const float k = p->texture_slot < kSmallTextureFirstSlot ? 1.0f / kLargeTextureSize : 1.0f / kSmallTextureSize;
  const float t = system ? system->TexelInset : kDefaultTexelInset;
  float uL = p->source_x * k;
  float uR = (p->source_x + p->source_w) * k;
  float vT = p->source_y * k;
  float vB = (p->source_y + p->source_h) * k;
  vB += t;
  if (p->flip == 1) {
    uL -= t;
    uR -= t;
  } else if (p->flip == 3) {
    uL -= t;
    uR += t;
  } else {
    uL += t;
    uR += t;
  }
  if (p->flip == 2 || p->flip == 3)
    vT -= t;
  else
    vT += t;
  if (p->flip == 1 || p->flip == 3) std::swap(uL, uR);
  if (p->flip == 2 || p->flip == 3) std::swap(vT, vB);

  // Corners about the pivot P, in strip order: left-bottom, left-top,
  // right-bottom, right-top.
  const float px = p->x + p->pivot_x;
  const float py = p->y + p->pivot_y;
  const float left = (p->x - px) * p->scale_x;
  const float right = (p->x + p->w - px) * p->scale_x;
  const float top = (p->y - py) * p->scale_y;
  const float bottom = (p->y + p->h - py) * p->scale_y;
  float cx[4] = {left, left, right, right};
  float cy[4] = {bottom, top, bottom, top};
  float cz[4] = {0.5f, 0.5f, 0.5f, 0.5f};
  const float tu[4] = {uL, uL, uR, uR};
  const float tv[4] = {vB, vT, vB, vT};

  const bool rotated = p->angle_x != 0 || p->angle_y != 0 || p->angle_z != 0;
  if (rotated) {
    // Angles wrap at a full turn, so any value indexes the table.
    const TrigTable& rt = Rotations(map_scene);
    const float cz_ = static_cast<float>(rt.Cos[p->angle_z & 255]), sz = static_cast<float>(rt.Sin[p->angle_z & 255]);
    const float cy_ = static_cast<float>(rt.Cos[p->angle_y & 255]), sy = static_cast<float>(rt.Sin[p->angle_y & 255]);
    const float cx_ = static_cast<float>(rt.Cos[p->angle_x & 255]), sx = static_cast<float>(rt.Sin[p->angle_x & 255]);
    for (int n = 0; n < 4; ++n) {
      const float x1 = cx[n] * cz_ - cy[n] * sz;  // about Z
      const float y1 = cx[n] * sz + cy[n] * cz_;
      const float z2 = cz[n] * cy_ - x1 * sy;  // about Y
      const float x2 = cz[n] * sy + x1 * cy_;
      const float z3 = z2 * cx_ + y1 * sx;  // about X
      const float y3 = y1 * cx_ - z2 * sx;
      cx[n] = x2;
      cy[n] = y3;
      cz[n] = z3;
    }
  }

  const std::uint32_t c = p->colour;
  const float r = ByteR(c) / 256.0f, g = ByteG(c) / 256.0f, b = ByteB(c) / 256.0f, a = ByteA(c) / 256.0f;
  SpriteVertex* v = &vertices_[i * 4];
  for (int n = 0; n < 4; ++n) {
    const float sx = cx[n] + px;
    const float sy = cy[n] + py;
    v[n].x = (2.0f * sx - 1280.0f) * 0.00078125f;
    v[n].y = (720.0f - 2.0f * sy) * 0.00138888f;
    v[n].z = cz[n] * 0.0001f + (rotated ? 0.8192f : 0.0f);
    v[n].r = r;
    v[n].g = g;
    v[n].b = b;
    v[n].a = a;
    v[n].u = tu[n];
    v[n].v = tv[n];
  }
  return 1;
}

void CDx_Gr::ClearSprites() {
  // Entries past the last one written since the previous clear are zero
  // already; only those written are zeroed again.
  quad_count_ = 0;
  const std::uint32_t n = used_entries_;
  std::memset(quad_slots_, 0, n * sizeof quad_slots_[0]);
  std::memset(quad_colours_, 0, n * sizeof quad_colours_[0]);
  std::memset(static_cast<void*>(vertices_.get()), 0, static_cast<std::size_t>(n) * 4 * sizeof vertices_[0]);
  used_entries_ = 0;
}

int CDx_Gr::BlendStateFor(std::uint32_t quad, float factor[4]) const {
  const std::uint32_t c = quad_colours_[quad];
  const float a = ByteA(c) / 256.0f;
  factor[0] = ByteR(c) / 256.0f * a;
  factor[1] = ByteG(c) / 256.0f * a;
  factor[2] = ByteB(c) / 256.0f * a;
  factor[3] = a;
  const std::int32_t mode = quad_blend_modes_[quad];
  if (mode == 0 && ByteA(c) < 255) return 1;
  if (mode == 0 && c != 0xFFFFFFFFu) return 2;
  if (mode == 1) return 5;
  return 0;
}

// A slot outside the table draws as an empty one.
static std::uint32_t TextureOf(const std::uint32_t* textures, std::int32_t slot) {
  return slot >= 0 && slot < kTextureSlotCount ? textures[slot] : 0;
}

// A quad that cannot change a pixel is not sent: a plain-mode quad of alpha
// 0 (a fade or mask at level 0) blends by a factor of 0, so the target keeps
// its colour (its alpha would be written, but the window shows colour only);
// and a quad whose pixels all sample texels the shader drops writes nothing
// under any blend state.
bool CDx_Gr::QuadIsInvisible(std::uint32_t quad) const {
  return skip_invisible_ &&
         ((quad_blend_modes_[quad] == 0 && ByteA(quad_colours_[quad]) == 0) || SamplesOnlyDropped(quad));
}

// An empty slot samples as (0, 0, 0, 0) everywhere. Otherwise only an
// unrotated quad is looked at: one that covers no pixel centre, or, on a
// texture made from a bitmap (the text sheets and glyphs, where the blanks
// are), whose texels under its pixel centres, from the corners as the
// rasteriser interpolates them, all lie in blocks without a kept texel.
// Pictures are not mapped: their steps of the loading are tight enough.
bool CDx_Gr::SamplesOnlyDropped(std::uint32_t quad) const {
  const std::int32_t slot = quad_slots_[quad];
  if (!TextureOf(textures_, slot)) return true;
  const OpaqueBlocks* map = opaque_[slot].get();
  const SpriteVertex* v = &vertices_[4 * quad];  // left-bottom, left-top, right-bottom, right-top
  if (!(v[0].x == v[1].x && v[2].x == v[3].x && v[0].y == v[2].y && v[1].y == v[3].y && v[0].u == v[1].u &&
        v[2].u == v[3].u && v[0].v == v[2].v && v[1].v == v[3].v))
    return false;
  const int w = gpu_.TargetWidth(), h = gpu_.TargetHeight();
  const double x0 = (v[0].x + 1.0) * 0.5 * w, x1 = (v[2].x + 1.0) * 0.5 * w;
  const double y0 = (v[0].y + 1.0) * 0.5 * h, y1 = (v[1].y + 1.0) * 0.5 * h;
  if (!map) {
    // A picture: only whether a pixel centre is covered at all.
    double c0 = 0, c1 = 0;
    return !CoveredPixels(std::min(x0, x1), std::max(x0, x1), w, c0, c1) ||
           !CoveredPixels(std::min(y0, y1), std::max(y0, y1), h, c0, c1);
  }
  int x = 0, n = 0, y = 0, m = 0;
  if (!SampledTexels(x0, x1, v[0].u, v[2].u, w, map->width, x, n) ||
      !SampledTexels(y0, y1, v[0].v, v[1].v, h, map->height, y, m))
    return true;
  return !map->AnyKept(x, n, y, m);
}

void CDx_Gr::DrawPerQuad() {
  int previous = -1;
  for (std::uint32_t i = 0; i < quad_count_; ++i) {
    if (QuadIsInvisible(i)) continue;  // the GL state stays what it was
    float factor[4];
    const int state = BlendStateFor(i, factor);
    if (!(state == 0 && previous == 0)) gpu_.SetBlendState(state, factor);
    previous = state;
    gpu_.BindTexture(TextureOf(textures_, quad_slots_[i]));
    gpu_.DrawStrip(4 * i);
  }
}

void CDx_Gr::DrawBatched() {
  // The quads sent, in queue order: one left out does not split the run of
  // those around it (a blank between two letters of a line).
  std::uint32_t n = 0;
  for (std::uint32_t i = 0; i < quad_count_; ++i)
    if (!QuadIsInvisible(i)) listed_[n++] = i;
  gpu_.SetQuadList(listed_, n);
  int previous = -1;
  std::uint32_t k = 0;
  while (k < n) {
    const std::uint32_t i = listed_[k];
    float factor[4];
    const int state = BlendStateFor(i, factor);
    const std::uint32_t tex = TextureOf(textures_, quad_slots_[i]);
    // A run: same texture, same state, and (where it is read) same factor.
    std::uint32_t e = k + 1;
    for (; e < n; ++e) {
      const std::uint32_t j = listed_[e];
      float f[4];
      if (BlendStateFor(j, f) != state || TextureOf(textures_, quad_slots_[j]) != tex) break;
      if (state != 0 && std::memcmp(f, factor, sizeof f) != 0) break;
    }
    if (!(state == 0 && previous == 0)) gpu_.SetBlendState(state, factor);
    previous = state;
    gpu_.BindTexture(tex);
    gpu_.DrawListedQuads(k, e - k);
    k = e;
  }
}

void CDx_Gr::Present() {
  if (!gpu_.Valid()) return;
  // Only the queued quads' corners are read by the draws.
  gpu_.UpdateVertices(&vertices_[0].x, static_cast<std::size_t>(quad_count_) * 4);
  gpu_.Clear(0.0f, 0.0f, 0.0f, 0.0f);
  if (batched_)
    DrawBatched();
  else
    DrawPerQuad();
  draw_calls_last_frame_ = gpu_.DrawCalls();
  const bool vsync = system && system->VSync == 1;
  if (gpu_.Present(vsync) != platform::GpuStatus::Ok && system) system->DeviceLost = 1;
}

std::int32_t CDx_Gr::CheckDevice() const {
  switch (gpu_.Status()) {
    case platform::GpuStatus::Ok: return kDeviceOk;
    case platform::GpuStatus::Hung: return kDeviceHung;
    case platform::GpuStatus::Reset: return kDeviceReset;
    default: return kDeviceRemoved;
  }
}

// Every change of a slot's texture gets a stamp no other change in the
// process shares, so a reader can tell whether a slot still holds what it put
// there.
static std::uint64_t NextSlotStamp() {
  static std::uint64_t stamp = 0;
  return ++stamp;
}

int CDx_Gr::StoreTexture(int slot, platform::GpuFormat format, int width, int height, const void* texels,
                         bool map_kept) {
  ReleaseTexture(slot);
  const std::uint32_t tex = gpu_.CreateTexture(format, width, height, texels);
  if (!tex) return 0;
  textures_[slot] = tex;
  if (map_kept) opaque_[slot] = MapKeptTexels(format, width, height, texels);
  slot_stamps_[slot] = NextSlotStamp();
  gpu_.BindTexture(tex);
  return 1;
}

int CDx_Gr::CreateTextureFromTexels16(int slot, const std::uint16_t* texels, int width, int height) {
  if (slot < 0 || slot >= kTextureSlotCount || !texels || width < 1 || height < 1) return 0;
  return StoreTexture(slot, platform::GpuFormat::B5G5R5A1, width, height, texels);
}

int CDx_Gr::CreateTextureFromTexels32(int slot, const std::uint8_t* texels, int width, int height) {
  if (slot < 0 || slot >= kTextureSlotCount || !texels || width < 1 || height < 1) return 0;
  return StoreTexture(slot, platform::GpuFormat::R8G8B8A8, width, height, texels);
}

std::uint64_t CDx_Gr::SlotStamp(int slot) const {
  return slot >= 0 && slot < kTextureSlotCount ? slot_stamps_[slot] : 0;
}

// A bitmap GDI would describe in full, deep enough, and holding the
// requested width x height.
static bool DibUsable(const platform::DibSection* dib, int bpp, int width, int height) {
  return dib && dib->Complete() && dib->bits_per_pixel == bpp && width > 0 && height > 0 && width <= dib->width &&
         height <= dib->height;
}

// The converted texels of the DIB makers, kept from one texture to the next
// so that making glyph pages allocates nothing once it has grown. Textures
// are only made on the main thread.
template <class T>
static std::vector<T>& TexelStore() {
  static std::vector<T> buffer;
  return buffer;
}
template <class T>
static std::vector<T>& TexelBuffer(std::size_t n) {
  std::vector<T>& buffer = TexelStore<T>();
  buffer.resize(n);
  return buffer;
}

void CDx_Gr::ReleaseConversionBuffers() {
  std::vector<std::uint8_t>().swap(TexelStore<std::uint8_t>());
  std::vector<std::uint16_t>().swap(TexelStore<std::uint16_t>());
}

int CDx_Gr::CreateTextureFromDib32(int slot, const platform::DibSection* bitmap, int width, int height) {
  if (slot < 0 || slot >= kTextureSlotCount || !DibUsable(bitmap, 32, width, height)) return 0;
  std::vector<std::uint8_t>& texels = TexelBuffer<std::uint8_t>(static_cast<std::size_t>(width) * height * 4);
  for (int y = 0; y < height; ++y) {
    const std::uint8_t* row = bitmap->Row(y);
    std::uint8_t* out = &texels[static_cast<std::size_t>(y) * width * 4];
    for (int x = 0; x < width; ++x, row += 4, out += 4) {
      if (row[0] == 0 && row[1] == 0 && row[2] == 0) {
        out[0] = 255, out[1] = 0, out[2] = 255, out[3] = 0;  // black: transparent
      } else {
        // The DIB holds blue, green, red; the texture red, green, blue.
        out[0] = row[2], out[1] = row[1], out[2] = row[0], out[3] = 255;
      }
    }
  }
  return StoreTexture(slot, platform::GpuFormat::R8G8B8A8, width, height, texels.data(), true);
}

int CDx_Gr::CreateTextureFromDib16(int slot, const platform::DibSection* bitmap, int width, int height) {
  if (slot < 0 || slot >= kTextureSlotCount || !DibUsable(bitmap, 16, width, height)) return 0;
  std::vector<std::uint16_t>& texels = TexelBuffer<std::uint16_t>(static_cast<std::size_t>(width) * height);
  for (int y = 0; y < height; ++y) {
    const std::uint8_t* row = bitmap->Row(y);
    std::uint16_t* out = &texels[static_cast<std::size_t>(y) * width];
    for (int x = 0; x < width; ++x) {
      std::uint16_t px = static_cast<std::uint16_t>(row[2 * x] | row[2 * x + 1] << 8);
      // Any colour but black becomes opaque; black stays transparent.
      if (px & 0x7FFF) px |= 0x8000;
      out[x] = px;
    }
  }
  return StoreTexture(slot, platform::GpuFormat::B5G5R5A1, width, height, texels.data(), true);
}

void CDx_Gr::ReleaseTexture(int slot) {
  if (slot < 0 || slot >= kTextureSlotCount || !textures_[slot]) return;
  const std::uint32_t tex = textures_[slot];
  textures_[slot] = 0;
  opaque_[slot].reset();
  slot_stamps_[slot] = NextSlotStamp();
  // A texture shared with other slots lives on until its last slot lets go.
  for (int other = 0; other < kTextureSlotCount; ++other)
    if (textures_[other] == tex) return;
  gpu_.ReleaseTexture(tex);
}

int CDx_Gr::ShareTexture(int slot, int source) {
  if (slot < 0 || slot >= kTextureSlotCount || source < 0 || source >= kTextureSlotCount) return 0;
  if (slot == source) return textures_[slot] != 0 ? 1 : 0;
  ReleaseTexture(slot);
  if (!textures_[source]) return 0;
  textures_[slot] = textures_[source];
  opaque_[slot] = opaque_[source];
  slot_stamps_[slot] = NextSlotStamp();
  gpu_.BindTexture(textures_[slot]);
  return 1;
}

bool CDx_Gr::HasTexture(int slot) const { return slot >= 0 && slot < kTextureSlotCount && textures_[slot] != 0; }

bool CDx_Gr::ReadFrame(std::vector<std::uint32_t>& out, int* width, int* height) const {
  if (!gpu_.ReadFrame(out)) return false;
  if (width) *width = gpu_.TargetWidth();
  if (height) *height = gpu_.TargetHeight();
  return true;
}
