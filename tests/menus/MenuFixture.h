// What the field-menu fixtures share: a game in memory with the new game's
// party, its program folder a temporary one, and the key steps that drive
// the menu frame by frame through the fixture's own Frame.
#pragma once

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "engine/CDx_Gr.h"
#include "engine/Game.h"
#include "engine/System.h"
#include "menus/Menu.h"
#include "platform/Text16.h"
#include "tests/support/TestSupport.h"
#include "world/MapSceneEntity.h"
#include "world/Tables.h"

namespace menutest {

enum : int { Z = 1, X = 2, A = 4, S = 8 };
enum : int { Up = 1, Down = 2, Left = 4, Right = 8 };

class MenuFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    g_game = new Game();
    g_game->dx_gr->system = g_game->system;
    text16::Copy(g_game->system->ExeDir, dir_.game_path().c_str());
    ResetFieldMenuLatches();
    ResetQuitSaveLatches();
    world().ResetForNewGame();  // party 40, 41, 42, 44, 43; 43 and 44 absent
    FillLevelTable(world().Data.LevelTable);  // as the start-up load does
  }
  void TearDown() override {
    g_game->map_scene->ReleaseLayerBuffer();
    g_game->DeleteObjects();
    delete g_game;
    g_game = nullptr;
  }
  MapSceneEntity& world() { return *g_game->map_scene; }
  MenuStateBlock& ms() { return world().MenuStateBlock; }
  System& sys() { return *g_game->system; }
  CharacterRecord& ch(int c) { return world().Characters[c]; }
  Inventory& inv() { return world().Data.Inventory; }

  void Give(std::vector<std::pair<int, int>> items) {
    inv().Count = static_cast<int>(items.size());
    for (std::size_t k = 0; k < items.size(); ++k) {
      inv().Entries[k] = {static_cast<int>(k), items[k].first};
      inv().Quantities[k] = items[k].second;
    }
  }

  // One field frame's menu calls with these keys held.
  virtual void Frame(int buttons, int directions) = 0;
  void Frames(int n, int buttons = 0, int directions = 0) {
    for (int i = 0; i < n; ++i) Frame(buttons, directions);
  }
  // A press: held for two frames, then twelve frames with nothing held, so
  // every window it moves has finished opening or closing.
  void Press(int buttons, int directions = 0) {
    Frames(2, buttons, directions);
    Frames(12);
  }
  void OpenMenu() {
    Press(A);
    ASSERT_EQ(ms().MainMenuState, kWindowActive);
  }
  void OpenPage(int page) {
    OpenMenu();
    for (int i = 0; i < page; ++i) Press(0, Down);
    ASSERT_EQ(ms().PageCursor, page);
    Press(Z);
  }

  testsupport::TempDir dir_;
};

}  // namespace menutest
