// Times one full frame of the sprite renderer: 14,969 quads queued, then
// presented, drawing each quad with its own call against drawing runs of
// quads that share texture and blend state with one call.
//
// Runs on SDL's offscreen video driver unless SDL_VIDEODRIVER says
// otherwise; run it from the build folder, where the shader files lie.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

#include "engine/CDx_Gr.h"
#include "engine/System.h"
#include "tools/lib/BenchWindow.h"

namespace {

struct Renderer {
  std::unique_ptr<System> sys = std::make_unique<System>();
  std::unique_ptr<CDx_Gr> gr = std::make_unique<CDx_Gr>();
  bool ok = false;

  Renderer() {
    if (!OpenBenchWindow()) return;
    gr->system = sys.get();
    sys->VSync = 0;
    if (gr->Init() != kGrInitOk) return;
    // Eight 512 x 512 pictures and a few 128 x 128 glyphs to draw from.
    platform::DibSection dib;
    dib.Create(512, 512, 16);
    for (std::size_t i = 0; i < dib.bits.size(); i += 2) dib.bits[i + 1] = static_cast<std::uint8_t>(i >> 9);
    for (int slot = 0; slot < 8; ++slot) gr->CreateTextureFromDib16(slot, &dib, 512, 512);
    platform::DibSection glyph;
    glyph.Create(128, 128, 16);
    for (int slot = 528; slot < 560; ++slot) gr->CreateTextureFromDib16(slot, &glyph, 128, 128);
    ok = true;
  }
};

Renderer& Shared() {
  static Renderer r;
  return r;
}

// A frame as a busy scene makes one: map tiles in long runs from a few
// pictures, windows in translucent colours, text from single glyphs, a few
// turned and flipped sprites; 14,969 quads in all.
void QueueFrame(CDx_Gr* gr) {
  gr->ClearSprites();
  for (std::uint32_t n = 0; n < CDx_Gr::kMaxQuads; ++n) {
    SpriteParams p{};
    p.x = static_cast<int>((n * 16) % 1280);
    p.y = static_cast<int>((n * 16 / 1280 * 8) % 720);
    p.w = p.h = 24;
    p.source_x = static_cast<int>(n % 32) * 16;
    p.source_w = p.source_h = 16;
    p.scale_x = p.scale_y = 1.0f;
    p.pivot_x = p.pivot_y = 12.0f;
    const std::uint32_t group = n / 200;
    if (group % 5 == 4) {  // text: one glyph texture each
      p.texture_slot = 528 + static_cast<int>(n % 32);
      p.colour = 0xFFFFFFFF;
    } else {
      p.texture_slot = static_cast<int>(group % 8);
      p.colour = group % 3 == 1 ? 0xC0FFFFFF : 0xFFFFFFFF;
    }
    if (n % 97 == 0) p.angle_z = static_cast<int>(n % 256);
    p.flip = static_cast<int>(n / 500 % 4);
    gr->SetSprite(&p);
  }
}

void BM_QueueFrame(benchmark::State& state) {
  Renderer& r = Shared();
  if (!r.ok) {
    state.SkipWithError("no GL 3.3 core context (or the shader files are not in this folder)");
    return;
  }
  for (auto _ : state) {
    QueueFrame(r.gr.get());
    benchmark::DoNotOptimize(r.gr->Vertices());
  }
  state.counters["quads"] = CDx_Gr::kMaxQuads;
}
BENCHMARK(BM_QueueFrame)->Unit(benchmark::kMicrosecond);

void BM_PresentFrame(benchmark::State& state) {
  Renderer& r = Shared();
  if (!r.ok) {
    state.SkipWithError("no GL 3.3 core context (or the shader files are not in this folder)");
    return;
  }
  const bool batched = state.range(0) != 0;
  r.gr->SetBatchedDraw(batched);
  QueueFrame(r.gr.get());
  for (auto _ : state) {
    r.gr->Present();
    r.gr->WaitForGpu();  // count the drawing, not only its submission
  }
  state.SetLabel(batched ? "batched" : "per-quad");
  state.counters["draw_calls"] = r.gr->DrawCallsLastFrame();
}
BENCHMARK(BM_PresentFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
