// What a frame of the real main loop costs: PumpMessage and RunFrame, as
// GameMain runs them, on the demo data set with the renderer (SDL's offscreen
// video driver unless SDL_VIDEODRIVER says otherwise; under Xvfb set it to
// x11), sound on SDL's dummy driver and the font added. Run it from the
// build folder, where the shader files lie.
//
// Each scene is measured twice:
//   paced   - timer mode 0 (the default): frames presented per second, the
//             interval between frame starts (p50, p95, p99, max), and the
//             CPU of the main thread and of the whole process (rasteriser
//             and music threads included) in cores;
//   unpaced - timer mode 3, the same loop without its wait: the main
//             thread's CPU per frame (p50, p95, p99, max), i.e. the frame's
//             own work, and its wall time.
// Scenes: the staged loading (from the first title frame until the loading
// has finished; each run starts from a fresh device, so nothing of an earlier
// run is kept; "first loading" is the process's first, unpaced, as the
// game's start-up runs it, its textures in memory no texture had before),
// the idle title, the town just after New game with the player standing,
// the field menu's status page open over it (the heaviest page to fill), and
// a battle of the demo's largest formation waiting for commands. The worst
// battle frame (every battler and a spell's particles on all) is timed by
// bench_battle_screen.
//
//   bench_frame [idle frames, default 300] [scene]
// With a scene named (e.g. "status page"), only that one is measured; the
// scenes before it are only set up, which suits a profiler.
#include <SDL.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/CDx_Gr.h"
#include "engine/COggVStm.h"
#include "engine/CReSur.h"
#include "engine/CXa2.h"
#include "engine/CXi.h"
#include "engine/Game.h"
#include "engine/Shell.h"
#include "menus/Menu.h"
#include "engine/System.h"
#include "platform/Glyph.h"
#include "platform/Keyboard.h"
#include "platform/MainWindow.h"
#include "platform/Text16.h"
#include "tools/lib/BenchWindow.h"
#include "tools/lib/DemoData.h"
#include "world/MapSceneEntity.h"

namespace {

double CpuSeconds(clockid_t id) {
  timespec ts;
  clock_gettime(id, &ts);
  return static_cast<double>(ts.tv_sec) + ts.tv_nsec * 1e-9;
}
double WallSeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

double Percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  std::size_t i = static_cast<std::size_t>(p / 100.0 * static_cast<double>(v.size() - 1) + 0.5);
  return v[std::min(i, v.size() - 1)];
}

struct Run {
  std::vector<double> interval_ms;  // between successive frame starts
  std::vector<double> cpu_ms;       // main thread, per frame
  std::vector<double> wall_ms;      // per frame
  double wall = 0, main_cpu = 0, process_cpu = 0;
  double first_start = 0, last_start = 0;
  int frames = 0;
  // Frames presented per second, from the first frame start to the last.
  double Fps() const { return last_start > first_start ? (frames - 1) / (last_start - first_start) : 0.0; }
  bool failed = false;
};

// The loop of GameMain, frame by frame, until done() or `limit` frames.
template <class Done>
Run RunLoop(Game& game, FrameTiming& t, int timer_mode, int limit, Done done) {
  Run r;
  game.system->TimerMode = timer_mode;
  const double w0 = WallSeconds(), m0 = CpuSeconds(CLOCK_THREAD_CPUTIME_ID), p0 = CpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
  double last_start = w0;
  while (r.frames < limit && !done()) {
    const double start = WallSeconds(), c0 = CpuSeconds(CLOCK_THREAD_CPUTIME_ID);
    if (r.frames > 0) r.interval_ms.push_back((start - last_start) * 1e3);
    else r.first_start = start;
    last_start = r.last_start = start;
    if (!PumpMessage() || !RunFrame(game, t)) {
      r.failed = true;
      break;
    }
    r.cpu_ms.push_back((CpuSeconds(CLOCK_THREAD_CPUTIME_ID) - c0) * 1e3);
    r.wall_ms.push_back((WallSeconds() - start) * 1e3);
    ++r.frames;
  }
  r.wall = WallSeconds() - w0;
  r.main_cpu = CpuSeconds(CLOCK_THREAD_CPUTIME_ID) - m0;
  r.process_cpu = CpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - p0;
  return r;
}

void PrintPaced(const char* scene, const Run& r) {
  std::printf("%-16s paced    frames %5d  %6.2f s  %6.1f fps  interval p50 %6.2f p95 %6.2f p99 %6.2f max %7.2f ms"
              "  main %.3f cores  process %.3f cores\n",
              scene, r.frames, r.wall, r.Fps(), Percentile(r.interval_ms, 50),
              Percentile(r.interval_ms, 95), Percentile(r.interval_ms, 99), Percentile(r.interval_ms, 100),
              r.wall > 0 ? r.main_cpu / r.wall : 0.0, r.wall > 0 ? r.process_cpu / r.wall : 0.0);
}

void PrintUnpaced(const char* scene, const Run& r) {
  std::printf("%-16s unpaced  frames %5d  main-thread CPU per frame p50 %6.2f p95 %6.2f p99 %6.2f max %7.2f ms"
              "  wall p50 %6.2f max %7.2f ms\n",
              scene, r.frames, Percentile(r.cpu_ms, 50), Percentile(r.cpu_ms, 95), Percentile(r.cpu_ms, 99),
              Percentile(r.cpu_ms, 100), Percentile(r.wall_ms, 50), Percentile(r.wall_ms, 100));
}

struct Bench {
  Game* game = nullptr;
  FrameTiming timing;
  int idle_frames = 300;

  bool LoadingRunning() const { return game->map_scene->State.PictureReloadPending == 1; }

  // A fresh device and the staged loading from its start, as at start-up:
  // nothing drawn or loaded by an earlier run is left.
  bool RestartLoading() {
    game->dx_gr->ReleaseAll();
    if (game->dx_gr->Init() != kGrInitOk) return false;
    ResetReSurLatches();
    game->map_scene->State.PictureReloadPending = 1;
    game->map_scene->State.SceneId = kSceneTitle;
    // Step 0 runs inside the start-up load, the rest one per title frame.
    CReSur resur;
    return resur.ReloadTextures(0);
  }

  void Loading(int timer_mode) {
    if (!RestartLoading()) {
      std::printf("staged loading   could not restart the loading\n");
      return;
    }
    Run r = RunLoop(*game, timing, timer_mode, 100000, [&] { return !LoadingRunning(); });
    if (r.failed) std::printf("staged loading   the loop ended early\n");
    if (timer_mode == 3) PrintUnpaced("staged loading", r);
    else PrintPaced("staged loading", r);
  }

  void IdleTitle(int timer_mode) {
    game->map_scene->State.SceneId = kSceneTitle;
    Run r = RunLoop(*game, timing, timer_mode, idle_frames, [] { return false; });
    if (r.failed) std::printf("idle title       the loop ended early\n");
    if (timer_mode == 3) PrintUnpaced("idle title", r);
    else PrintPaced("idle title", r);
  }

  // Frames of the loop until ready() or `limit` frames; false if it never was.
  template <class Ready>
  bool Settle(int limit, Ready ready) {
    game->system->TimerMode = 3;
    for (int k = 0; k < limit; ++k) {
      if (ready()) return true;
      if (!PumpMessage() || !RunFrame(*game, timing)) return false;
    }
    return ready();
  }

  // New game as the title starts it: the town, the party at its arrival,
  // faded in, standing (the townspeople walk about).
  bool FieldReady() {
    MapSceneEntity& m = *game->map_scene;
    if (!CTitleIcDX::StartGame(*game, true)) return false;
    return Settle(600, [&] { return m.State.MapSetupPending == 0 && m.State.FieldMapState.FadeLevel == 0; });
  }
  // A key down for one frame, up, and the frames the menu's windows take
  // to answer it.
  bool Press(int vk) {
    platform::KeyboardSetForTests(vk, true);
    bool ok = PumpMessage() && RunFrame(*game, timing);
    platform::KeyboardSetForTests(vk, false);
    for (int k = 0; ok && k < 12; ++k) ok = PumpMessage() && RunFrame(*game, timing);
    return ok;
  }
  // From the town at rest: A opens the field menu, three steps down and Z
  // open the status page (every member's face, figures and ailments).
  bool StatusPageReady() {
    MenuStateBlock& ms = game->map_scene->MenuStateBlock;
    if (!Press('A') || ms.MainMenuState != kWindowActive) return false;
    for (int i = 0; i < kStatusPage; ++i)
      if (!Press(platform::kVkDown)) return false;
    if (ms.PageCursor != kStatusPage || !Press('Z')) return false;
    return ms.PageWindowState == kWindowActive;
  }
  // From the town, a battle with the demo's largest formation (four
  // monsters), set up and faded in, the command window waiting. An open
  // field menu is closed first.
  bool BattleReady() {
    MapSceneEntity& m = *game->map_scene;
    for (int i = 0; i < 4 && m.MenuStateBlock.MainMenuState != 0; ++i)
      if (!Press('X')) return false;
    if (m.State.SceneId != kSceneField || m.MenuStateBlock.MainMenuState != 0) return false;
    m.State.FormationIndex = kLargestFormation;
    m.State.BattleKind = 1;
    return Settle(600, [&] {
      return m.State.SceneId == kSceneBattle && m.State.BattleSetupDone == 1 && m.State.FieldMapState.FadeLevel == 0 &&
             m.MenuStateBlock.MainMenuState == kCommandWindowActive;
    });
  }
  void Measure(const char* name, int timer_mode) {
    Run r = RunLoop(*game, timing, timer_mode, idle_frames, [] { return false; });
    if (r.failed) std::printf("%-16s the loop ended early\n", name);
    if (timer_mode == 3) PrintUnpaced(name, r);
    else PrintPaced(name, r);
  }
  void Field(int timer_mode) { Measure("field (town)", timer_mode); }
  void StatusPage(int timer_mode) { Measure("status page", timer_mode); }
  void Battle(int timer_mode) { Measure("battle", timer_mode); }

  static constexpr int kStatusPage = 3;  // its place in the field menu's list

  static constexpr int kLargestFormation = 9;
  static constexpr std::int32_t kCommandWindowActive = 5;
};

struct Scene {
  const char* name;
  void (Bench::*measure)(int timer_mode);
  bool (Bench::*ready)();
};

}  // namespace

int main(int argc, char** argv) {
  Bench bench;
  if (argc > 1) bench.idle_frames = std::max(10, std::atoi(argv[1]));
  const std::string only = argc > 2 ? argv[2] : "";
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  if (!OpenBenchWindow()) {
    std::fprintf(stderr, "no window: %s\n", SDL_GetError());
    return 1;
  }
  const std::string dir =
      (std::filesystem::temp_directory_path() / ("tamsi-frame-" + std::to_string(getpid())) / "").string();
  if (!BuildDemoData(dir)) {
    std::fprintf(stderr, "the demo data set could not be built\n");
    return 1;
  }
  std::u16string data = text16::FromNativePath(dir + "data/");
  std::u16string font = data + u"VLGothic\\VL-Gothic-Regular.ttf";
  platform::AddFontFile(font.c_str());

  // The start-up of GameMain from the renderer on, with the defaults of a
  // missing Game.ini (timer mode 0, pacing pattern 1, no frame skip) and no
  // vertical sync, which the offscreen driver cannot give anyway.
  g_game = new Game();
  Game& game = *g_game;
  bench.game = &game;
  System& s = *game.system;
  DeriveSettings(s);
  s.VSync = 0;
  text16::Copy(s.DataPath, data.c_str());
  game.dx_gr->system = &s;
  game.dx_gr->map_scene = game.map_scene;
  game.xi->system = &s;
  game.xa2->system = &s;
  COggVStm::MarkAllStreamsClosed();
  ResetReSurLatches();
  int rc = 0;
  if (game.dx_gr->Init() != kGrInitOk || !game.xa2->Init() || !game.LoadGameData()) {
    std::fprintf(stderr, "the game did not start\n");
    rc = 1;
  } else {
    InitFrameTiming(bench.timing);
    // The rest of the first loading, as the game's start-up runs it: its
    // textures take memory no texture had before (the runs below reuse it).
    Run first = RunLoop(game, bench.timing, 3, 100000, [&] { return !bench.LoadingRunning(); });
    if (only.empty() || only == "staged loading") PrintUnpaced("first loading", first);
    const Scene scenes[] = {
        {"staged loading", &Bench::Loading, nullptr},
        {"idle title", &Bench::IdleTitle, nullptr},
        {"field (town)", &Bench::Field, &Bench::FieldReady},
        {"status page", &Bench::StatusPage, &Bench::StatusPageReady},
        {"battle", &Bench::Battle, &Bench::BattleReady},
    };
    for (const Scene& sc : scenes) {
      if (sc.ready && !(bench.*sc.ready)()) {
        std::printf("%-16s not measured: the scene could not be set up\n", sc.name);
        continue;
      }
      if (!only.empty() && only != sc.name) continue;
      (bench.*sc.measure)(0);
      (bench.*sc.measure)(3);
    }
  }
  ReleaseGame();
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
  return rc;
}
