// A game in memory with the new game's party, driven frame by frame through
// the field menu's input and frame as the field frame drives them; the
// program folder is a temporary one.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/CDx_Gr.h"
#include "engine/Game.h"
#include "engine/System.h"
#include "menus/Menu.h"
#include "platform/Text16.h"
#include "tests/menus/MenuFixture.h"
#include "tests/support/TestSupport.h"
#include "world/BattleSceneEntity.h"
#include "world/MapSceneEntity.h"
#include "world/Tables.h"

namespace menutest {

class MenuPages : public MenuFixture {
 protected:
  void SetUp() override {
    MenuFixture::SetUp();
    world().State.SceneId = kSceneField;
  }

  // One field frame's menu calls with these keys held; the queued sprites
  // are left for the test to read until the next frame starts.
  void Frame(int buttons = 0, int directions = 0) override {
    g_game->dx_gr->ClearSprites();
    sys().Input.ButtonBits = buttons;
    sys().Input.DirectionBits = directions;
    CMenuIcDX menu;
    menu.MenuInput();
    if (ms().MainMenuState >= 1 && ms().MainMenuState <= 16) menu.MenuFrame();
    menu.FinishMenuClose();
    if (step_fade_) g_game->StepScreenFade();
  }
  std::string SlotFile(int s) {
    char16_t name[13];
    SaveSlotFileName(s, name);
    return dir_.file(text16::ToUtf8(name, 12));
  }

  bool step_fade_ = false;
};

}  // namespace menutest
