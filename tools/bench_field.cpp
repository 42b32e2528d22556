// Times one field frame on the busiest demo map, the town: every object's
// motion, collision and triggers, the draw-order sort and the queueing of
// the map's cells and the objects' sprites. The drawing itself (the
// renderer's upload and present) is left out of the first benchmark; the
// second adds it, for the frames per second.
//
// With --screenshots=DIR it instead draws the town, the field outside, a
// cave, the tower and the inn and writes DIR/town.ppm, DIR/field.ppm and
// DIR/map<number>.ppm.
//
// Runs on SDL's offscreen video driver unless SDL_VIDEODRIVER says
// otherwise; run it from the build folder, where the shader files lie.
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/CDx_Gr.h"
#include "engine/CReSur.h"
#include "engine/Game.h"
#include "menus/Menu.h"
#include "engine/System.h"
#include "field/MapChange.h"
#include "platform/Glyph.h"
#include "platform/Text16.h"
#include "tools/lib/BenchWindow.h"
#include "tools/lib/DemoData.h"
#include "world/MapSceneEntity.h"

namespace {

struct FieldSet {
  std::string dir;
  Game* game = nullptr;
  bool ok = false;

  FieldSet() {
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    if (!OpenBenchWindow()) return;
    dir = (std::filesystem::temp_directory_path() / ("tamsi-field-" + std::to_string(getpid())) / "").string();
    if (!BuildDemoData(dir)) return;
    std::u16string data = text16::FromNativePath(dir + "data/");
    platform::AddFontFile((data + u"VLGothic\\VL-Gothic-Regular.ttf").c_str());
    game = new Game();
    g_game = game;
    System& s = *game->system;
    s.SoundMode = 0;
    s.VSync = 0;
    s.FontChoice = 1;
    text16::Copy(s.DataPath, data.c_str());
    game->dx_gr->system = &s;
    game->dx_gr->map_scene = game->map_scene;
    ResetReSurLatches();
    if (game->dx_gr->Init() != kGrInitOk || !game->LoadGameData()) return;
    // The staged loading the title runs, all at once.
    game->map_scene->State.PictureReloadPending = 1;
    for (int k = 0; k < 200 && game->map_scene->State.PictureReloadPending == 1; ++k)
      if (!CReSur().ReloadTextures(0)) return;
    ok = CTitleIcDX::StartGame(*game, true);
  }
  ~FieldSet() {
    if (game) {
      game->map_scene->ReleaseLayerBuffer();
      game->dx_gr->ReleaseAll();
      game->DeleteObjects();
      delete game;
      g_game = nullptr;
    }
    std::error_code ec;
    if (!dir.empty()) std::filesystem::remove_all(dir, ec);
  }

  // Frames with direction keys held, changing every second.
  void Frames(int n, int keys) {
    for (int i = 0; i < n; ++i) {
      game->system->Input.DirectionBits = keys;
      game->FieldFrame();
    }
  }
  bool Shot(const std::string& path) {
    game->dx_gr->Present();
    std::vector<std::uint32_t> px;
    int w = 0, h = 0;
    if (!game->dx_gr->ReadFrame(px, &w, &h)) return false;
    std::ofstream f(path, std::ios::binary);
    f << "P6\n" << w << " " << h << "\n255\n";
    for (std::uint32_t p : px) {
      const char rgb[3] = {static_cast<char>(p >> 16), static_cast<char>(p >> 8), static_cast<char>(p)};
      f.write(rgb, 3);
    }
    return static_cast<bool>(f);
  }
};

FieldSet& Shared() {
  static FieldSet set;
  return set;
}

void BM_FieldFrameTown(benchmark::State& state) {
  FieldSet& set = Shared();
  if (!set.ok) {
    state.SkipWithError("no GL context or no demo data set");
    return;
  }
  set.Frames(60, 0);  // faded in, the map entered
  int frame = 0;
  const int keys[4] = {4, 1, 8, 2};  // left, up, right, down
  for (auto _ : state) {
    set.game->system->Input.DirectionBits = keys[(frame++ / 60) % 4];
    set.game->FieldFrame();
  }
  state.counters["quads"] = static_cast<double>(set.game->dx_gr->QuadCount());
}
BENCHMARK(BM_FieldFrameTown)->Unit(benchmark::kMicrosecond);

// The same frame drawn and presented as the main loop does, for the frames
// per second the renderer reaches on this machine (GPU work waited for).
void BM_FieldFrameTownPresented(benchmark::State& state) {
  FieldSet& set = Shared();
  if (!set.ok) {
    state.SkipWithError("no GL context or no demo data set");
    return;
  }
  int frame = 0;
  const int keys[4] = {4, 1, 8, 2};
  for (auto _ : state) {
    set.game->system->Input.DirectionBits = keys[(frame++ / 60) % 4];
    set.game->FieldFrame();
    set.game->dx_gr->Present();
    set.game->dx_gr->WaitForGpu();
  }
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FieldFrameTownPresented)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  std::string shots;
  std::vector<char*> args;
  for (int i = 0; i < argc; ++i) {
    if (std::strncmp(argv[i], "--screenshots=", 14) == 0)
      shots = argv[i] + 14;
    else
      args.push_back(argv[i]);
  }
  if (!shots.empty()) {
    FieldSet& set = Shared();
    if (!set.ok) return 1;
    set.Frames(70, 0);
    set.Frames(40, 4);
    set.Frames(20, 0);
    if (!set.Shot(shots + "/town.ppm")) return 1;
    if (!field::ChangeMap(*set.game->map_scene, {900, 1056, 96, -1, 900}, 42)) return 1;
    set.game->map_scene->State.MapSetupPending = 1;
    set.Frames(30, 0);
    set.Frames(96, 2);
    set.Frames(30, 0);
    if (!set.Shot(shots + "/field.ppm")) return 1;
    // A cave, the tower and the inn, just after arriving.
    const field::MapTarget more[] = {{910, 1488, 3120}, {914, 2880, 2592}, {902, 1296, 1536}};
    for (const field::MapTarget& t : more) {
      if (!field::ChangeMap(*set.game->map_scene, t, 0)) return 1;
      set.game->map_scene->State.MapSetupPending = 1;
      set.Frames(40, 0);
      set.Frames(64, 1);
      if (!set.Shot(shots + "/map" + std::to_string(t.map) + ".ppm")) return 1;
    }
    return 0;
  }
  int n = static_cast<int>(args.size());
  benchmark::Initialize(&n, args.data());
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
