// Times Game::LoadGameData on the demo data set as the shell runs it at
// start-up: with the renderer (SDL's offscreen video driver unless
// SDL_VIDEODRIVER says otherwise), sound on (SDL's dummy audio driver unless
// SDL_AUDIODRIVER says otherwise) and the font added. Each iteration makes
// the objects afresh, loads, and releases them again; only the load is
// timed. Run it from the build folder, where the shader files lie.
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/CDx_Gr.h"
#include "engine/COggVStm.h"
#include "engine/CReSur.h"
#include "engine/CXa2.h"
#include "engine/Game.h"
#include "engine/System.h"
#include "platform/Glyph.h"
#include "platform/MainWindow.h"
#include "platform/Text16.h"
#include "tools/lib/DemoData.h"
#include "world/MapSceneEntity.h"

namespace {

struct DemoSet {
  std::string dir;
  std::u16string data;
  bool ok = false;
  DemoSet() {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return;
    SDL_Window* w = SDL_CreateWindow("Tamsi", 0, 0, 1280, 720, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!w) return;
    platform::SetMainWindow(w);
    dir = (std::filesystem::temp_directory_path() / ("tamsi-load-" + std::to_string(getpid())) / "").string();
    if (!BuildDemoData(dir)) return;
    data = text16::FromNativePath(dir + "data/");
    std::u16string font = data + u"VLGothic\\VL-Gothic-Regular.ttf";
    ok = platform::AddFontFile(font.c_str()) > 0;
  }
  ~DemoSet() {
    std::error_code ec;
    if (!dir.empty()) std::filesystem::remove_all(dir, ec);
  }
};

void BM_StartUpLoad(benchmark::State& state) {
  static DemoSet set;
  if (!set.ok) {
    state.SkipWithError("no GL context or no demo data set");
    return;
  }
  for (auto _ : state) {
    Game* game = new Game();
    g_game = game;
    System& s = *game->system;
    s.FontChoice = 1;
    s.SoundMode = 2;
    s.VSync = 0;
    text16::Copy(s.DataPath, set.data.c_str());
    game->dx_gr->system = &s;
    game->dx_gr->map_scene = game->map_scene;
    game->xa2->system = &s;
    COggVStm::MarkAllStreamsClosed();
    ResetReSurLatches();
    if (game->dx_gr->Init() != kGrInitOk || !game->xa2->Init()) {
      state.SkipWithError("renderer or sound did not start");
      break;
    }
    auto t0 = std::chrono::steady_clock::now();
    bool loaded = game->LoadGameData();
    auto t1 = std::chrono::steady_clock::now();
    state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    game->xa2->Release();
    COggVStm::CloseAllStreams();
    game->map_scene->ReleaseLayerBuffer();
    game->dx_gr->ReleaseAll();
    game->DeleteObjects();
    delete game;
    g_game = nullptr;
    if (!loaded) {
      state.SkipWithError("the load failed");
      break;
    }
  }
}
BENCHMARK(BM_StartUpLoad)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

BENCHMARK_MAIN();
