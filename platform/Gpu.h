// The thin GPU layer under the sprite renderer, on an OpenGL 3.3 core
// context: the device and its render target, textures, the one dynamic
// vertex buffer with its index buffers, the six blend states, point
// sampling with wrap, presentation, a read-back of the frame, and the
// device-lost path (real context resets, or one a test asks for).
//
// Rendering goes to an off-window colour target of the window's size at the
// moment of creation; presentation stretches it over the window as it is
// now, as a swap chain that is never resized would.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

struct SDL_Window;

namespace platform {

enum class GpuFormat { R8G8B8A8, B5G5R5A1 };

// Why the device stopped working. Hung: this context caused a reset;
// Reset: another one did; Removed: any other loss (also: no device).
enum class GpuStatus { Ok, Hung, Reset, Removed };

// Negative results of GpuDevice::Create and the pipeline set-up.
constexpr int kGpuNoWindow = -2;
constexpr int kGpuNoContext = -3;
constexpr int kGpuNoFunctions = -4;
constexpr int kGpuNoTarget = -5;
constexpr int kGpuShaderFailed = -6;
constexpr int kGpuBufferFailed = -7;

// Vertex layout of every quad corner: POSITION float3, COLOR float4,
// TEXCOORD float2, 36 bytes.
constexpr std::size_t kGpuVertexFloats = 9;

// Mesa's software rasteriser (llvmpipe) starts one thread per processor
// and wakes every one of them, and waits for each, at every presented
// frame; the main thread pays for each wake-up. A frame's fill, three
// screens on the busiest page, needs no more than kRasteriserThreads, and
// the heaviest battle frame is drawn with them well inside its frame. Sets
// that number (LP_NUM_THREADS) where the machine has more processors, unless
// it is set already. Only a driver that starts after this reads it: call it
// before the first OpenGL window is made. Other drivers ignore it.
constexpr int kRasteriserThreads = 8;
void LimitRasteriserThreads();

class GpuDevice {
 public:
  GpuDevice() = default;
  GpuDevice(const GpuDevice&) = delete;
  GpuDevice& operator=(const GpuDevice&) = delete;
  // Releases nothing: Destroy does, before the window goes.
  ~GpuDevice() = default;

  // Creates the context on the window and makes it current, the render
  // target of the window's drawable size, the sampler, the rasteriser
  // state and the six blend states (state 0 set with a zero factor).
  // 1 on success, else a negative kGpu* status.
  int Create(SDL_Window* window);
  // Releases every object and the context. Harmless when nothing exists.
  void Destroy();
  bool Valid() const { return context_ != nullptr; }
  int TargetWidth() const { return width_; }
  int TargetHeight() const { return height_; }

  // Compiles and links the shader pair from their source texts; attributes
  // POSITION, COLOR, TEXCOORD at locations 0, 1, 2; the sampler on unit 0.
  int CreateShaders(const std::vector<std::uint8_t>& vs, const std::vector<std::uint8_t>& ps);
  // The dynamic vertex buffer (vertex_count corners, initial data optional)
  // bound with the layout above, and the index buffer (strip indices, one
  // per vertex). A second index buffer, of each frame's quad list (six per
  // quad), serves batched draws.
  int CreateBuffers(const float* vertices, std::size_t vertex_count, const std::uint32_t* strip_indices);
  // Writes the first vertex_count corners over the start of the vertex
  // buffer, in place: the store keeps the size it was made with, and the
  // corners past those given keep whatever they held.
  void UpdateVertices(const float* vertices, std::size_t vertex_count);

  // A texture from texels laid out top row first (R8G8B8A8: 4 bytes per
  // texel in that order; B5G5R5A1: little-endian 16-bit, blue in the low
  // bits, alpha the top bit). Returns its handle, 0 on failure.
  std::uint32_t CreateTexture(GpuFormat format, int width, int height, const void* texels);
  void ReleaseTexture(std::uint32_t handle);
  // Binds a texture for the next draws; 0 binds the null texture, which
  // samples as (0, 0, 0, 0).
  void BindTexture(std::uint32_t handle);

  // Blend state 0..5 with its blend factor (r, g, b, a):
  //   0 SRC_ALPHA / INV_SRC_ALPHA      1 FACTOR / INV_FACTOR
  //   2 FACTOR / ZERO                  3 SRC_ALPHA / DEST_COLOR
  //   4 FACTOR / DEST_COLOR            5 INV_FACTOR / DEST_COLOR
  // colour added; alpha ONE / ZERO. Other numbers are ignored.
  void SetBlendState(int state, const float factor[4]);

  void Clear(float r, float g, float b, float a);
  // Draws one 4-index strip starting at index first (4 per quad).
  void DrawStrip(std::uint32_t first_index);
  // The quads of this frame's list, in order (numbers below the vertex
  // count / 4; at most that many), uploaded for DrawListedQuads: entries
  // first .. first + count - 1 of the list as triangles in one call, the two
  // triangles of each covering what its strip covers. Quads left out of the
  // list do not split a run of those around them.
  void SetQuadList(const std::uint32_t* quads, std::size_t count);
  void DrawListedQuads(std::uint32_t first, std::uint32_t count);

  // Shows the frame (vsync: wait for the vertical blank). Returns the device
  // status seen afterwards. While the window's drawable has the target's
  // size (and its 8-bit colour format), Clear points the frame straight at
  // the window and nothing is copied here; otherwise the target is stretched
  // over the window.
  GpuStatus Present(bool vsync);
  // The device status now: a real context reset, or the loss a test asked for.
  GpuStatus Status() const;

  // The current frame as 0xAARRGGBB, top row first, TargetWidth x
  // TargetHeight: with capture on, the window's picture as the last Present
  // showed it; else the target, or the window's buffer after a straight
  // frame. The window's alpha is not part of the picture (a window without
  // alpha reads 255). False without a device.
  bool ReadFrame(std::vector<std::uint32_t>& out) const;
  // For tests: every Present keeps a copy of the window's picture.
  void SetFrameCapture(bool on) { capture_ = on; }
  // For tests: false forces the copy through the target even when the
  // window matches it.
  void SetDirectDraw(bool on) { direct_allowed_ = on; }
  // The last frame went straight to the window.
  bool DrewDirect() const { return direct_; }

  // Blocks until every command given so far has completed.
  void Finish();
  // Draw calls made since the last Present (for the benchmark).
  int DrawCalls() const { return draw_calls_; }

  // For tests: makes the current device report this loss (Ok clears it)
  // until a new device is created.
  static void SimulateLossForTests(GpuStatus status);

 private:
  bool WindowMatchesTarget() const;
  void ReadRows(std::vector<std::uint32_t>& rows) const;

  void* context_ = nullptr;  // SDL_GLContext
  SDL_Window* window_ = nullptr;
  int width_ = 0, height_ = 0;
  std::uint32_t fbo_ = 0, colour_rb_ = 0;
  std::uint32_t program_ = 0;
  std::uint32_t vao_ = 0, vbo_ = 0, strip_ibo_ = 0, list_ibo_ = 0, bound_ibo_ = 0;
  std::unique_ptr<std::uint32_t[]> list_indices_;  // six per listed quad
  std::size_t list_quads_ = 0;                     // room for this many
  std::uint32_t null_texture_ = 0;
  std::uint32_t sampler_ = 0;
  std::size_t vbo_bytes_ = 0;
  int swap_interval_ = -1;
  int draw_calls_ = 0;
  bool robust_ = false;
  bool direct_ = false;            // this frame is drawn straight to the window
  bool direct_allowed_ = true;
  bool window_format_ok_ = false;  // the window's buffer is 8-bit RGB(A)
  std::uint32_t window_draw_buffer_ = 0;
  bool capture_ = false;
  bool captured_ = false;
  std::vector<std::uint32_t> capture_rows_;
};

}  // namespace platform
