// The sprite renderer: every frame the scenes queue textured quads, one
// SpriteParams each, through SetSprite; the main loop then uploads the batch
// and draws it in queue order, choosing a blend state per quad from its blend
// mode and colour, and presents. Coordinates are those of the fixed 1280 x 720
// virtual screen whatever the window size. Textures live in 1568 numbered
// slots (engine/TextureSlots.h) shared by all parts.
//
// Queuing allocates nothing: every per-quad array is made with the object.
// The object is large (about 400 KB): make it with new, never on the stack.
#pragma once
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "engine/Game.h"
#include "engine/SpriteParams.h"
#include "engine/TextureSlots.h"
#include "platform/Gpu.h"
#include "platform/GpuDib.h"

class System;
class MapSceneEntity;

// One quad corner: position, colour, texture coordinates.
struct SpriteVertex {
  float x, y, z;
  float r, g, b, a;
  float u, v;
};
static_assert(sizeof(SpriteVertex) == platform::kGpuVertexFloats * sizeof(float));

// CDx_Gr::Init results besides the kGpu* statuses of platform/Gpu.h.
constexpr std::int32_t kGrInitOk = 1;
constexpr std::int32_t kGrShaderFileMissing = -1;

// CDx_Gr::CheckDevice results: nothing wrong; the device hung or was reset
// (the shell rebuilds it); any other loss (the shell reports it each frame).
constexpr std::int32_t kDeviceOk = 0;
constexpr std::int32_t kDeviceHung = 1;
constexpr std::int32_t kDeviceReset = 2;
constexpr std::int32_t kDeviceRemoved = 3;

class CDx_Gr {
 public:
  static constexpr std::uint32_t kMaxQuads = 14969;    // drawn per frame at most
  static constexpr std::uint32_t kQuadEntries = 14970;  // the last one takes the overflow
  static constexpr std::uint32_t kVertexCount = kQuadEntries * 4;  // 59,880
  static constexpr int kBlendStateSlots = 10;  // 0-5 made, 6-9 stay empty

  CDx_Gr();
  virtual ~CDx_Gr() = default;  // releases nothing: ReleaseAll does

  // Given by the shell once the window exists: TexelInset, VSync and
  // DeviceLost live in System; the rotation table in MapSceneEntity.
  System* system = nullptr;
  MapSceneEntity* map_scene = nullptr;

  // Creates the context on platform::MainWindow(), the render target, the
  // states, the shaders read from "SampleVS.cso" and "SamplePS.cso" in the
  // current directory, and the buffers. 1 on success; -1 when a shader file
  // cannot be opened; another negative status on any other failure (no main
  // window, no GL 3.3 core context, a shader that does not build, ...).
  std::int32_t Init();
  // Releases every texture, state, buffer and the context; harmless when
  // nothing exists. Init may follow.
  void ReleaseAll();

  // Appends one quad (past the limit it overwrites the never-drawn last
  // entry). Returns 1.
  int SetSprite(const SpriteParams* p);
  // Empties the queue: quad count 0, slots, colours and vertices zeroed.
  void ClearSprites();
  // Draws the queue in order and presents (vsync from System::VSync); a lost
  // device sets System::DeviceLost.
  void Present();
  // The per-frame device check: kDeviceOk, kDeviceHung, kDeviceReset or
  // kDeviceRemoved (also when no device exists).
  std::int32_t CheckDevice() const;

  // A texture in the slot from a bottom-up DIB of 32 bits (black becomes
  // transparent, anything else opaque; R8G8B8A8) or 16 bits (X1R5G5B5; a
  // pixel other than black gets its top bit, so black stays transparent;
  // B5G5R5A1). width x height must lie within the bitmap. 0 when the
  // bitmap cannot be read or the texture cannot be made, else 1. The
  // slot's old texture, if any, is released first.
  int CreateTextureFromDib32(int slot, const platform::DibSection* bitmap, int width, int height);
  int CreateTextureFromDib16(int slot, const platform::DibSection* bitmap, int width, int height);
  // A texture in the slot from texels already in the texture's layout, top
  // row first: B5G5R5A1 (16-bit, alpha the top bit) or R8G8B8A8. Same
  // results as the DIB makers; the old texture is released first.
  int CreateTextureFromTexels16(int slot, const std::uint16_t* texels, int width, int height);
  int CreateTextureFromTexels32(int slot, const std::uint8_t* texels, int width, int height);
  // The slot draws source's texture from now on (the same texture, not a
  // copy), until either slot is released or given a new one; the slot's
  // old texture is released first. 0 when source is empty, else 1.
  int ShareTexture(int slot, int source);
  // Frees the texels the bitmap makers convert into, kept from one texture
  // to the next while many are made (the staged loading); the next one made
  // takes them afresh.
  static void ReleaseConversionBuffers();
  // Releases the slot's texture; the slot then draws as empty.
  void ReleaseTexture(int slot);
  bool HasTexture(int slot) const;
  // Changes whenever the slot's texture is made or released (never 0 once
  // that has happened, and never repeated in the process).
  std::uint64_t SlotStamp(int slot) const;

  // --- inspection, for tests and the benchmark ---
  std::uint32_t QuadCount() const { return quad_count_; }
  const SpriteVertex* Vertices() const { return vertices_.get(); }
  bool HasDevice() const { return gpu_.Valid(); }
  // Present draws runs of consecutive quads that share texture and blend
  // state with one call (the default), or every quad with its own call.
  void SetBatchedDraw(bool on) { batched_ = on; }
  bool BatchedDraw() const { return batched_; }
  int DrawCallsLastFrame() const { return draw_calls_last_frame_; }
  // Present leaves out quads that cannot change a pixel (the default), or
  // sends every quad: a plain-mode quad of alpha 0, and a quad whose pixels
  // all sample texels the pixel shader drops (an empty slot, a blank cell
  // such as a space of the text sheets).
  void SetSkipInvisible(bool on) { skip_invisible_ = on; }
  // Present draws straight to the window when it matches the target (the
  // default), or always through the target and a copy.
  void SetDirectDraw(bool on) { gpu_.SetDirectDraw(on); }
  bool DrewDirect() const { return gpu_.DrewDirect(); }
  // Every Present keeps a copy of the window's picture for ReadFrame.
  void SetFrameCapture(bool on) { gpu_.SetFrameCapture(on); }
  // Waits until the GPU has finished everything drawn so far (timing).
  void WaitForGpu() { gpu_.Finish(); }
  // The frame last drawn by Present, 0xAARRGGBB, top row first; width and
  // height are those of the render target (the window at Init). The alpha
  // byte is not part of the picture (see platform::GpuDevice::ReadFrame).
  bool ReadFrame(std::vector<std::uint32_t>& out, int* width, int* height) const;

  // Where a texture holds texels the pixel shader keeps (CDx_Gr.cpp).
  struct OpaqueBlocks;

 private:
  // With map_kept, where the texture keeps texels is noted for Present.
  int StoreTexture(int slot, platform::GpuFormat format, int width, int height, const void* texels,
                   bool map_kept = false);
  void DrawPerQuad();
  void DrawBatched();
  int BlendStateFor(std::uint32_t quad, float factor[4]) const;
  bool QuadIsInvisible(std::uint32_t quad) const;
  bool SamplesOnlyDropped(std::uint32_t quad) const;

  platform::GpuDevice gpu_;
  std::uint32_t textures_[kTextureSlotCount] = {};
  std::uint64_t slot_stamps_[kTextureSlotCount] = {};
  // Per slot, where its texture holds texels the shader keeps (textures
  // made from bitmaps); shared by the slots that share the texture.
  std::shared_ptr<const OpaqueBlocks> opaque_[kTextureSlotCount];
  bool batched_ = true;
  bool skip_invisible_ = true;
  int draw_calls_last_frame_ = 0;

  std::int32_t quad_slots_[kQuadEntries] = {};
  std::uint32_t quad_colours_[kQuadEntries] = {};
  std::int32_t quad_blend_modes_[kQuadEntries] = {};
  std::uint32_t listed_[kQuadEntries] = {};  // the quads a batched Present sends
  // Four corners per quad entry, zero until written. Taken zeroed from the
  // system rather than cleared here, so the pages no frame reaches (most of
  // the 2 MB) are never made resident.
  struct FreeVertices {
    void operator()(SpriteVertex* v) const { std::free(v); }
  };
  std::unique_ptr<SpriteVertex[], FreeVertices> vertices_;
  std::uint32_t quad_count_ = 0;
  std::uint32_t used_entries_ = 0;  // entries written since the last clear
};

// A small stack object for the field menu and the battle drawing: the
// renderer, System and MapSceneEntity pointers copied from g_game.
class CSetVerTex {
 public:
  CSetVerTex() : dx_gr(g_game->dx_gr), system(g_game->system), map_scene(g_game->map_scene) {}
  virtual ~CSetVerTex() = default;
  // Forwards to CDx_Gr::SetSprite. Returns 1.
  int Submit(const SpriteParams* p) { return dx_gr->SetSprite(p); }

  CDx_Gr* dx_gr = nullptr;
  System* system = nullptr;
  MapSceneEntity* map_scene = nullptr;
};
