// Times one battle frame of the rules alone (set-up, turn engine, action
// resolution, landing, results; nothing drawn) in the largest formation:
// five members against six monsters, every member attacking, the rounds
// started over as soon as one ends so that every frame is a frame of play.
// The live monster records are derived from the compiled-in tables as the
// start-up load derives them; no data folder is needed.
#include <benchmark/benchmark.h>

#include "battle/rules/BattleClasses.h"
#include "engine/Game.h"
#include "world/BattleSceneEntity.h"
#include "world/MapSceneEntity.h"
#include "world/MonsterTables.h"

namespace {

void BattleRulesFrame(benchmark::State& state) {
  Game game;
  g_game = &game;
  MapSceneEntity& w = *game.map_scene;
  WorldState& st = w.State;
  for (int m = 0; m < kDefinedMonsters; ++m) DeriveMonsterRecord(st.MonsterBaseTable[m], w.Monsters[m]);
  st.PartyOrder.PartySize = 5;
  st.PartyOrder.EnemySlotCount = 6;
  for (int s = 0; s < 5; ++s) {
    const int c = 40 + s;
    st.PartyOrder.PartyIds[s] = c;
    st.PartyOrder.Absent[c] = 0;
    w.Characters[c][CharacterRecord::MaxHp] = w.Characters[c][CharacterRecord::Hp] = 500;
    w.Characters[c][CharacterRecord::Speed] = 20 + 9 * s;
  }
  const int f = 0;
  for (int s = 0; s < 6; ++s) st.FormationTable.EnemyIds[f][s] = 1 + s;
  st.FormationIndex = f;
  st.BattleSetupDone = 0;

  CObjectIcDXBtl setup_and_turns;
  setup_and_turns.SetupBattle();
  for (auto _ : state) {
    if (st.CommandsEntered == 0 || game.battle_scene->Control[BattleControl::EndOfRound] == 1) {
      // The command input and the end of the round, as their routines leave
      // the state: all members attack the first enemy.
      for (int s = 0; s < 5; ++s) st.PartyCommandKind[s] = 0;
      BattleControl& c = game.battle_scene->Control;
      c[BattleControl::EndOfRound] = 0;
      c[BattleControl::RoundStarted] = 0;
      c[BattleControl::TurnPosition] = c[BattleControl::TurnPositionTwin] = 0;
      st.CommandsEntered = 1;
    }
    CObjectIcDXBtl turns;
    CObjectIcDXBtl20 resolution;
    CObjectIcDXBtl21 landing;
    CObjectIcDXBtl40 results;
    turns.SetupBattle();
    turns.UpdateTurn();
    resolution.ResolveActions();
    landing.ApplyActionEffects();
    results.UpdateResults();
    benchmark::DoNotOptimize(game.battle_scene->Control[BattleControl::ActionPhase]);
  }
  game.DeleteObjects();
  g_game = nullptr;
}
BENCHMARK(BattleRulesFrame);

}  // namespace

BENCHMARK_MAIN();
