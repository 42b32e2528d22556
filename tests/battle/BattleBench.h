// A battle on the demo data, run frame by frame through Game::BattleFrame,
// for tests that state what a battle does.
//
//   BattleBench bench;                 // loads the demo set (check ok())
//   bench.SetParty({40, 41, 42, 43, 44});
//   bench.Begin(0);                    // formation 0 as a scripted battle
//   for (int s = 0; s < 5; ++s) bench.Command(s, {BattleCommand::Attack});
//   bench.EnterCommands();
//   bench.RunUntil([&] { return bench.RoundOver(); }, 5000);
//
// The party's commands are written as the command input leaves them
// (PartyCommandKind, the slot-0 targets, BattleStance, CommandsEntered).
// Draws go through the BattleRng seam: install ScriptedDraws or SeededDraws
// in the test around the frames. The bench owns one Game and points g_game
// at it for its lifetime; only one bench may live at a time.
#pragma once
#include <array>
#include <functional>
#include <memory>
#include <string>

#include "tests/support/TestSupport.h"

class Game;
class MapSceneEntity;
class BattleSceneEntity;

class BattleBench {
 public:
  BattleBench();
  ~BattleBench();
  BattleBench(const BattleBench&) = delete;
  BattleBench& operator=(const BattleBench&) = delete;

  // False (with why()) when the demo set could not be built or loaded.
  bool ok() const { return ok_; }
  const std::string& why() const { return why_; }

  Game& game() { return *game_; }
  MapSceneEntity& world();
  BattleSceneEntity& battle();

  // The party line-up by slot (character ids), every member present, at
  // full HP, EN and MP, in the front row.
  void SetParty(const std::array<int, 5>& ids);
  // A battle of formation f as the field hands one over: scene 3, set-up
  // pending; random says whether it is a random encounter on map.
  void Begin(int formation, bool random = false, int map = 901);

  // One member's command as the command input leaves it.
  struct Order {
    int command = 0;        // BattleCommand
    int enemy_target = 0;   // enemy slot
    int member_target = 0;  // party slot
    int own_side = 0;       // 1 aims at the party
    int all_targets = 0;
    int magic_id = 0;
    int item_id = 0;
  };
  void Command(int slot, const Order& order);
  // All commands are in: the next frame starts the round.
  void EnterCommands();

  // One battle frame; returns its result.
  int Frame();
  // Frames until done() holds (tested after each frame); the number of
  // frames run, or -1 when it did not hold within max_frames.
  int RunUntil(const std::function<bool()>& done, int max_frames);
  // The turn engine has reached the end of the round.
  bool RoundOver();

 private:
  testsupport::TempDir dir_;
  std::unique_ptr<Game> game_;
  bool ok_ = false;
  std::string why_;
};
