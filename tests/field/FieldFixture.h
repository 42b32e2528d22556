// A Game with a small field map made in memory (no files): ground on layer
// 0, a collision grid the test fills, objects placed by tile, the field's
// latches cleared. Frames run through Game::FieldFrame without a device.
#pragma once
#include <gtest/gtest.h>

#include "engine/CDx_Gr.h"
#include "engine/CObjectIcDX.h"
#include "engine/Game.h"
#include "engine/System.h"
#include "field/CBGIcDX.h"
#include "field/FieldState.h"
#include "field/MapChange.h"
#include "world/MapSceneEntity.h"
#include "world/Tables.h"

class FieldTest : public ::testing::Test {
 protected:
  void SetUp() override {
    game = new Game();
    g_game = game;
    FillLevelTable(world().Data.LevelTable);
    // Nobody present: the leader picture needs no file.
    for (auto& a : world().State.PartyOrder.Absent) a = 1;
    CBGIcDX::ResetLatches();
    CObjectIcDX::ResetWalkLatches();
    field::ResetLatches();
    field::ResetHeldExit();
    MakeMap(30, 20);
  }
  void TearDown() override {
    world().ReleaseLayerBuffer();
    game->DeleteObjects();
    delete game;
    g_game = nullptr;
  }

  MapSceneEntity& world() { return *game->map_scene; }
  WorldState& st() { return game->map_scene->State; }
  System& sys() { return *game->system; }
  FieldObject& obj(int i) { return world().FieldObjects[i]; }
  FieldObjectPage& page(int i) { return obj(i).Pages[field::CurrentPage(world())]; }

  // A blank map of w x h tiles; every object but the player absent at (0, 0)
  // and walking through (trigger kind 1), so only the test's objects count.
  void MakeMap(int w, int h) {
    ASSERT_TRUE(world().MakeLayerBuffer(w, h));
    for (int i = 0; i < w * h; ++i) world().State.FieldMapState.LayerBuffer[i] = 0x0001;
    for (int j = 1; j < kFieldObjectCount; ++j) {
      MapSceneEntity::SetFieldObjectDefaults(obj(j), j);
      obj(j)[FieldObject::Absent] = 1;
      for (auto& p : obj(j).Pages) p[FieldObjectPage::TriggerKind] = 1;
      obj(j)[FieldObject::StepProgress] = 48;
      obj(j)[FieldObject::StepTableIndex] = 65;
    }
    MapSceneEntity::SetFieldObjectDefaults(obj(0), 0);
    obj(0)[FieldObject::BaseSpeed] = 3;  // as every field frame leaves it
    obj(0)[FieldObject::StepProgress] = 48;
    obj(0)[FieldObject::StepTableIndex] = 65;
  }
  void Cell(int x, int y, int v) {
    const FieldMapState& m = st().FieldMapState;
    m.LayerBuffer[(17 * m.MapHeight + y) * m.MapWidth + x] = static_cast<std::uint16_t>(v);
  }
  void PutPlayer(int tx, int ty) {
    obj(0)[FieldObject::MapX] = 48 * tx;
    obj(0)[FieldObject::MapY] = 48 * ty;
    PlaceAll();
  }
  // A present object at rest on tile (tx, ty) with the trigger kind.
  void PutObject(int j, int tx, int ty, int trigger = 0) {
    obj(j)[FieldObject::Absent] = 0;
    obj(j)[FieldObject::MapX] = 48 * tx;
    obj(j)[FieldObject::MapY] = 48 * ty;
    for (auto& p : obj(j).Pages) p[FieldObjectPage::TriggerKind] = trigger;
    PlaceAll();
  }
  void PlaceAll() {
    CBGIcDX bg;
    for (int j = 0; j < kFieldObjectCount; ++j) bg.PlaceObject(j);
  }
  // One field frame with these keys held.
  void Frame(int directions = 0, int buttons = 0) {
    sys().Input.DirectionBits = directions;
    sys().Input.ButtonBits = buttons;
    ASSERT_EQ(game->FieldFrame(), 1);
  }
  bool PlayerAtRest() { return field::AtRest(obj(0)); }

  Game* game = nullptr;
};

constexpr int kUp = 1, kDown = 2, kLeft = 4, kRight = 8;
constexpr int kButtonX = 2;
