// Times the worst battle frame the scene allows: five members and six
// enemies standing, every one with its shadow and body, and a release spell
// cast on all enemies, whose 96-point trails show on every enemy, every
// member and the reflecting caster (12 x 384 particle quads). Measures the
// queueing of the scene (background, battlers, effect, flash) and, apart,
// a whole frame presented on this machine's renderer (Mesa's software GL on
// the offscreen driver unless SDL_VIDEODRIVER says otherwise). Argument 0
// is a normal battle frame for comparison: three members and three enemies,
// one spell on one enemy (384 particle quads).
//
// Run it from the build folder, where the shader files lie.
#include <benchmark/benchmark.h>

#include <cstdio>

#include "battle/screen/BattleEffects.h"
#include "battle/screen/CObjectIcDXBtl30.h"
#include "engine/CDx_Gr.h"
#include "engine/Game.h"
#include "engine/System.h"
#include "tools/lib/BenchWindow.h"
#include "world/BattleSceneEntity.h"
#include "world/MapSceneEntity.h"
#include "world/Tables.h"

namespace {

struct WorstBattle {
  Game* game = nullptr;
  bool ok = false;

  WorstBattle() {
    if (!OpenBenchWindow()) return;
    game = new Game();
    g_game = game;
    game->dx_gr->system = game->system;
    game->dx_gr->map_scene = game->map_scene;
    game->system->VSync = 0;
    if (game->dx_gr->Init() != kGrInitOk) return;
    platform::DibSection dib;
    dib.Create(512, 512, 16);
    for (std::size_t i = 0; i < dib.bits.size(); i += 2) dib.bits[i + 1] = static_cast<std::uint8_t>(0x40 | (i >> 10));
    for (int slot : {72, 73, 74, 75, 76, 120, 121, 125, 129, 280, 296})
      game->dx_gr->CreateTextureFromDib16(slot, &dib, 512, 512);

    MapSceneEntity& w = *game->map_scene;
    BattleSceneEntity& b = *game->battle_scene;
    FillTrigTable(w.Tables.TrigTable);
    b.Reset();
    w.State.PartyOrder.PartySize = 5;
    w.State.PartyOrder.EnemySlotCount = 6;
    w.State.CommandsEntered = 1;
    w.State.PartyCommandKind[0] = 1;  // Magic
    w.Data.MagicRecords[8][MagicRecord::Type] = 20;
    for (int p = 0; p < 5; ++p) {
      w.State.PartyOrder.PartyIds[p] = p;
      PartyBattler& m = b.Party[p];
      m[PartyBattler::ScreenX] = 860 + 40 * p;
      m[PartyBattler::ScreenY] = 60 + 110 * p;
      m[PartyBattler::MaxHp] = m[PartyBattler::Hp] = 100;
      b.Control[BattleControl::PoseWidth + p] = 64;
    }
    b.Party[0][PartyBattler::MagicId] = 8;
    b.Party[0][PartyBattler::AllTargets] = 1;
    for (int s = 0; s < 6; ++s) {
      w.State.FormationTable.EnemyIds[0][s] = 1;
      w.State.FormationTable.PictureSlots[0][s] = 296;
      w.State.FormationTable.SizeTypes[0][s] = s % 4;
      EnemyBattler& e = b.Enemies[s];
      e[EnemyBattler::Hp] = e[EnemyBattler::MaxHp] = 50;
      e[EnemyBattler::ScreenX] = 60 + 130 * (s % 3);
      e[EnemyBattler::ScreenY] = 80 + 280 * (s / 3);
    }
    b.Control[BattleControl::ReflectAllFlags] = 1;
    b.Control[BattleControl::ActionPhase] = 0;
    b.Control[BattleControl::PhaseTick] = 1;
    ok = true;
  }
  // The normal frame or the worst one.
  void Choose(bool worst) {
    MapSceneEntity& w = *game->map_scene;
    BattleSceneEntity& b = *game->battle_scene;
    w.State.PartyOrder.PartySize = worst ? 5 : 3;
    w.State.PartyOrder.EnemySlotCount = worst ? 6 : 3;
    b.Party[0][PartyBattler::AllTargets] = worst ? 1 : 0;
    b.Control[BattleControl::ReflectAllFlags] = worst ? 1 : 0;
  }
  // One frame's queueing; the effect runs on through phase 2.
  void Queue(int tick) {
    BattleControl& bc = game->battle_scene->Control;
    bc[BattleControl::ActionPhase] = tick == 0 ? 0 : 2;
    bc[BattleControl::PhaseTick] = tick == 0 ? 1 : tick;
    game->dx_gr->ClearSprites();
    CObjectIcDXBtl30 scene;
    scene.DrawBattleBackground(0);
    scene.DrawBattleScene();
    scene.DrawImpactFlash();
  }
};

WorstBattle& Shared() {
  static WorstBattle w;
  return w;
}

void BM_QueueBattleFrame(benchmark::State& state) {
  WorstBattle& w = Shared();
  if (!w.ok) {
    state.SkipWithError("no GL 3.3 context");
    return;
  }
  w.Choose(state.range(0) == 1);
  w.Queue(0);
  int tick = 1;
  for (auto _ : state) {
    w.Queue(tick);
    tick = tick % 1000 + 1;
  }
  state.counters["quads"] = static_cast<double>(w.game->dx_gr->QuadCount());
}
BENCHMARK(BM_QueueBattleFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_PresentBattleFrame(benchmark::State& state) {
  WorstBattle& w = Shared();
  if (!w.ok) {
    state.SkipWithError("no GL 3.3 context");
    return;
  }
  w.Choose(state.range(0) == 1);
  w.Queue(0);
  int tick = 1;
  for (auto _ : state) {
    w.Queue(tick);
    tick = tick % 1000 + 1;
    w.game->dx_gr->Present();
    w.game->dx_gr->WaitForGpu();
  }
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PresentBattleFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
