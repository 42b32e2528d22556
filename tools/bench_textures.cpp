// Times the two pieces of work one frame of the staged start-up loading may
// carry: one glyph page of 400 characters, and one step of ten pictures
// (with its glyph page and the leader picture), on the demo data set's own
// pictures. Each must fit in one 16 ms frame so the title keeps 60 frames
// per second while it loads.
//
// Runs on SDL's offscreen video driver unless SDL_VIDEODRIVER says
// otherwise; run it from the build folder, where the shader files lie.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "engine/CDx_Gr.h"
#include "engine/CFontDX.h"
#include "engine/CLoadTex.h"
#include "engine/CReSur.h"
#include "engine/Game.h"
#include "engine/System.h"
#include "platform/Glyph.h"
#include "platform/Text16.h"
#include "tools/lib/BenchWindow.h"
#include "tools/lib/DemoPictures.h"
#include "world/MapSceneEntity.h"

namespace {

constexpr const char16_t* kFont = u"/usr/share/fonts/truetype/vlgothic/VL-Gothic-Regular.ttf";

struct Setup {
  Game* game = nullptr;
  std::string dir;
  bool ok = false;

  Setup() {
    if (!OpenBenchWindow()) return;
    game = new Game();
    g_game = game;
    game->dx_gr->system = game->system;
    game->dx_gr->map_scene = game->map_scene;
    game->system->VSync = 0;
    if (game->dx_gr->Init() != kGrInitOk) return;
    dir = (std::filesystem::temp_directory_path() / ("tamsi-bench-" + std::to_string(getpid())) / "").string();
    if (!BuildDemoPictures(dir)) return;
    std::u16string data = text16::FromNativePath(dir);
    text16::Copy(game->system->DataPath, data.c_str());
    game->system->FontChoice = 1;
    game->system->FontQuality = 1;
    PictureNameTable& names = game->map_scene->Tables.PictureNameTable;
    for (int i = 0; i < CReSur::kStagedPictureEnd; ++i)
      text16::Copy(names.Wanted[i], kFileNameUnits, DemoPictureName(i));
    // The glyph table's ranges as the start-up load fills them.
    static constexpr char16_t kRanges[][2] = {{0x20, 0x7F},     {0x2160, 0x217F}, {0x25A0, 0x25FF}, {0x3000, 0x30FF},
                                              {0x31F0, 0x31FF}, {0x4E00, 0x9FFF}, {0xFF00, 0xFFEF}};
    int n = 0;
    for (const auto& r : kRanges)
      for (char32_t c = r[0]; c <= r[1]; ++c) game->map_scene->Data.GlyphTable[n++] = static_cast<char16_t>(c);
    ok = platform::AddFontFile(kFont) > 0;
  }
  ~Setup() {
    if (game) {
      game->dx_gr->ReleaseAll();
      game->DeleteObjects();
      delete game;
      g_game = nullptr;
    }
    std::error_code ec;
    if (!dir.empty()) std::filesystem::remove_all(dir, ec);
  }
};

Setup& Shared() {
  static Setup s;
  return s;
}

void BM_GlyphPage(benchmark::State& state) {
  Setup& s = Shared();
  if (!s.ok) {
    state.SkipWithError("no GL context, demo pictures or font");
    return;
  }
  CFontDX font;
  int page = 0;
  for (auto _ : state) {
    font.MakeGlyphPage(26, 9, 1, kGlyphPageSlotFirst + 10 + page);
    page = (page + 1) % 40;  // pages of kanji
  }
}
BENCHMARK(BM_GlyphPage)->Unit(benchmark::kMillisecond);

void BM_TenPictureStep(benchmark::State& state) {
  Setup& s = Shared();
  if (!s.ok) {
    state.SkipWithError("no GL context, demo pictures or font");
    return;
  }
  int step = 1;
  for (auto _ : state) {
    ReSurLatches().StagedStep = step;
    s.game->map_scene->State.PictureReloadPending = 1;
    CReSur resur;
    if (!resur.ReloadTextures(0)) state.SkipWithError("a picture failed to load");
    step = step % 41 + 1;  // the ten-picture steps 1-41
  }
}
BENCHMARK(BM_TenPictureStep)->Unit(benchmark::kMillisecond);

void BM_TenPicturesAlone(benchmark::State& state) {
  Setup& s = Shared();
  if (!s.ok) {
    state.SkipWithError("no GL context, demo pictures or font");
    return;
  }
  int first = 10;
  char16_t path[600];
  for (auto _ : state) {
    for (int i = first; i < first + 10; ++i) {
      const char16_t* name = DemoPictureName(i);
      if (std::u16string(name) == kDemoNullPicture) continue;  // the staged loading skips it
      text16::Join(path, s.game->system->DataPath, name);
      CLoadTex loader;
      loader.LoadPngTexture(i, path);
    }
    first = first % 400 + 10;
  }
}
BENCHMARK(BM_TenPicturesAlone)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
