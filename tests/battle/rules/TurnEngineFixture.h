// A Game with no data folder for the rule tests: a party of five and six
// enemy slots written by the test, the battle state reset, and the rule
// class at hand. Draws are scripted in each test.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "battle/rules/BattleClasses.h"
#include "engine/Game.h"
#include "world/BattleRng.h"
#include "world/BattleSceneEntity.h"
#include "world/MapSceneEntity.h"

class TurnEngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TearDown();  // a test may start over with a fresh game
    game = std::make_unique<Game>();
    g_game = game.get();
    WorldState& st = world().State;
    st.PartyOrder.PartySize = 5;
    st.PartyOrder.EnemySlotCount = 6;
    for (int s = 0; s < 5; ++s) st.PartyOrder.PartyIds[s] = 40 + s;
    battle().Reset();
    for (int s = 0; s < 5; ++s) {
      party(s)[PartyBattler::Hp] = party(s)[PartyBattler::MaxHp] = 100;
      party(s)[PartyBattler::Spd] = 10;
    }
    for (int s = 0; s < 6; ++s) {
      enemy(s)[EnemyBattler::Hp] = enemy(s)[EnemyBattler::MaxHp] = 100;
      enemy(s)[EnemyBattler::Spd] = 10;
    }
  }
  void TearDown() override {
    if (game) {
      game->DeleteObjects();
      game.reset();
    }
    g_game = nullptr;
  }

  MapSceneEntity& world() { return *game->map_scene; }
  WorldState& state() { return world().State; }
  BattleSceneEntity& battle() { return *game->battle_scene; }
  BattleControl& control() { return battle().Control; }
  PartyBattler& party(int s) { return battle().Party[s]; }
  EnemyBattler& enemy(int s) { return battle().Enemies[s]; }
  std::int32_t& at(int field) { return control()[field]; }

  // The round is under way with this turn order (battler numbers) and the
  // turn at position 0.
  void RoundInProgress(const std::vector<int>& order) {
    state().CommandsEntered = 1;
    at(BattleControl::RoundStarted) = 1;
    at(BattleControl::ActionInitialised) = 0;
    at(BattleControl::TurnPosition) = at(BattleControl::TurnPositionTwin) = 0;
    for (int i = 0; i < 11; ++i) {
      at(BattleControl::TurnOrder + 2 * i) = i < static_cast<int>(order.size()) ? order[i] : i;
      at(BattleControl::TurnOrder + 2 * i + 1) = 0;
    }
  }

  // Calls of UpdateTurn until the turn position moves on or the round ends
  // (the call that hands the turn on included); -1 past the limit.
  int CallsUntilHandedOn(int limit = 1000) {
    CObjectIcDXBtl rules;
    const std::int32_t from = at(BattleControl::TurnPosition);
    for (int n = 1; n <= limit; ++n) {
      rules.UpdateTurn();
      if (at(BattleControl::TurnPosition) != from || at(BattleControl::EndOfRound) == 1) return n;
    }
    return -1;
  }

  std::unique_ptr<Game> game;
};

// A scripted source whose faults are counted, not fatal, for tests that
// assert no draw is made.
struct CountedScript {
  explicit CountedScript(std::vector<std::int32_t> v)
      : draws(std::move(v), [this](const std::string& what) { faults.push_back(what); }) {}
  std::vector<std::string> faults;
  ScriptedDraws draws;
};
