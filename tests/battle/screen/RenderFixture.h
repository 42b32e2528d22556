// A whole Game on the offscreen GL window, with a battle state set by hand:
// the fixture of the battle scene's drawing tests. Every quad the scene
// queues is also logged, so a test can read the records as well as the
// pixels.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "battle/screen/BattleEffects.h"
#include "battle/screen/CObjectIcDXBtl30.h"
#include "engine/CDx_Gr.h"
#include "engine/Game.h"
#include "engine/System.h"
#include "world/BattleSceneEntity.h"
#include "world/MapSceneEntity.h"

namespace battlescreen {

class BattleScreenTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  System& sys() { return *game_->system; }
  MapSceneEntity& world() { return *game_->map_scene; }
  WorldState& ws() { return game_->map_scene->State; }
  BattleSceneEntity& battle() { return *game_->battle_scene; }
  BattleControl& bc() { return game_->battle_scene->Control; }
  PartyBattler& member(int p) { return game_->battle_scene->Party[p]; }
  EnemyBattler& enemy(int s) { return game_->battle_scene->Enemies[s]; }
  CDx_Gr& gr() { return *game_->dx_gr; }

  // A party of `size` (character ids 0, 1, ...) standing in the front row at
  // x 760 + 80 p, y 120 + 100 p, with 100 HP, pose width 64 at cell (0, 0);
  // enemies of formation 0 in `enemies` slots at x 100 + 160 s, y 60 + 40 s,
  // size type 0, picture slot 296. Commands not entered.
  void SetUpBattle(int size, int enemies);

  // Clears the queue and the log, then runs one DrawBattleScene.
  void DrawScene();
  // One battle frame of the two effect stages as the frame calls them.
  void DrawFlash();
  const std::vector<SpriteParams>& log() const { return log_; }
  void ClearLog() { log_.clear(); }
  // The logged quads of one texture slot, in queue order.
  std::vector<SpriteParams> OfSlot(int slot) const;

  // The action of party member p: command, phase, tick, targets.
  void MemberActs(int p, int command, int phase, int tick = 0);
  void EnemyActs(int s, int phase, int tick = 0);

  // A 512 x 512 texture in slot; px(x, y) is X1R5G5B5 (0 transparent).
  void MakeSlot(int slot, const std::function<std::uint16_t(int, int)>& px);
  void PresentAndRead();
  std::uint32_t Pixel(int x, int y) const;

 private:
  Game* game_ = nullptr;
  std::vector<SpriteParams> log_;
  std::vector<std::uint32_t> frame_;
  int width_ = 0, height_ = 0;
};

// Field-by-field equality of the fields the battle drawing sets.
::testing::AssertionResult SameSprite(const SpriteParams& got, const SpriteParams& want);

// A sprite as the scene's rules give them: scale 1, blend 0.
SpriteParams Expect(int slot, int x, int y, int w, int h, int sx, int sy, int sw, int sh, int flip, float px,
                    float py, std::uint32_t colour, int angle_z = 0);

constexpr int kAttack = 0, kMagic = 1, kItem = 3;

}  // namespace battlescreen
