// The per-frame input poll: keyboard bits in both input modes, pad 0 merged
// through PadMap, the latch words, and a pad that is pulled out, on SDL's
// virtual joystick.
#include <SDL.h>
#include <gtest/gtest.h>

#include "engine/CXi.h"
#include "engine/System.h"
#include "platform/Keyboard.h"
#include "platform/Pad.h"

namespace {

class Input : public ::testing::Test {
 protected:
  void SetUp() override {
    SDL_SetHint(SDL_HINT_JOYSTICK_HIDAPI, "0");
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
    platform::KeyboardReset();
    // Pads are there or not from the first poll on, unless a test says.
    platform::PadSetStartupSettle(0);
    xi.system = &sys;
  }
  void TearDown() override {
    Pull();
    platform::PadCloseAll();
    platform::KeyboardReset();
    platform::PadSetStartupSettle(platform::kPadStartupSettleMs);
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
  }

  void Plug() {
    device = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                       SDL_CONTROLLER_BUTTON_MAX, 0);
    ASSERT_GE(device, 0) << SDL_GetError();
    joystick = SDL_JoystickOpen(device);
    ASSERT_NE(joystick, nullptr) << SDL_GetError();
  }
  void Press(SDL_GameControllerButton b, bool down) {
    SDL_JoystickSetVirtualButton(joystick, b, down ? 1 : 0);
  }
  void Pull() {
    if (!joystick) return;
    SDL_JoystickClose(joystick);
    joystick = nullptr;
    SDL_JoystickDetachVirtual(device);
  }
  void Hold(int vk) { platform::KeyboardSetForTests(vk, true); }

  System sys;
  CXi xi;
  int device = -1;
  SDL_Joystick* joystick = nullptr;
};

TEST_F(Input, FreshPollerHasEveryPadConnected) {
  CXi fresh;
  for (const PadRecord& p : fresh.pads) EXPECT_TRUE(p.connected);
}

TEST_F(Input, KeyboardModeReadsAllTwelveKeys) {
  sys.Input.InputModeInUse = 0;
  const int keys[] = {platform::kVkUp, platform::kVkDown, 'Z', 'S', 'C', 'F'};
  for (int k : keys) Hold(k);
  xi.Update();
  EXPECT_EQ(sys.Input.DirectionBits, 1 | 2);  // both, the scenes decide
  EXPECT_EQ(sys.Input.ButtonBits, 1 | 8 | 16 | 128);
  EXPECT_EQ(sys.KeyStates['Z'], 0x80);
  EXPECT_EQ(sys.KeyStates['Q'], 0);

  platform::KeyboardReset();
  Hold(platform::kVkLeft);
  Hold(platform::kVkRight);
  Hold('X');
  Hold('A');
  Hold('V');
  Hold('D');
  xi.Update();
  EXPECT_EQ(sys.Input.DirectionBits, 4 | 8);
  EXPECT_EQ(sys.Input.ButtonBits, 2 | 4 | 32 | 64);
}

TEST_F(Input, ATapShorterThanAFrameCountsOnce) {
  sys.Input.InputModeInUse = 0;
  platform::KeyboardSetForTests('X', true);
  platform::KeyboardSetForTests('X', false);
  xi.Update();
  EXPECT_EQ(sys.Input.ButtonBits, 2);
  xi.Update();
  EXPECT_EQ(sys.Input.ButtonBits, 0);
}

TEST_F(Input, PollLeavesTheLatchesAlone) {
  sys.Input.InputModeInUse = 1;
  sys.Input.DirectionLatch = 0x5;
  sys.Input.ButtonLatch = 0xA3;
  Hold('Z');
  xi.Update();
  EXPECT_EQ(sys.Input.DirectionLatch, 0x5);
  EXPECT_EQ(sys.Input.ButtonLatch, 0xA3);
}

TEST_F(Input, MergedModeIgnoresTheKeysCVDF) {
  sys.Input.InputModeInUse = 1;
  for (int k : {'Z', 'X', 'A', 'S', 'C', 'V', 'D', 'F'}) Hold(k);
  Hold(platform::kVkDown);
  xi.Update();
  EXPECT_EQ(sys.Input.ButtonBits, 0x0F);
  EXPECT_EQ(sys.Input.DirectionBits, 2);
}

TEST_F(Input, PadMapChoosesTheFaceButtonOfEachGameButton) {
  Plug();
  sys.Input.InputModeInUse = 1;
  sys.Input.PadMap[0] = 1;  // B acts as Z
  sys.Input.PadMap[1] = 0;  // A acts as X
  sys.Input.PadMap[2] = 3;  // Y acts as A
  sys.Input.PadMap[3] = 4;  // none: S on the keyboard only
  struct Case {
    SDL_GameControllerButton button;
    int buttons, directions;
  };
  const Case cases[] = {
      {SDL_CONTROLLER_BUTTON_B, 1, 0},          {SDL_CONTROLLER_BUTTON_A, 2, 0},
      {SDL_CONTROLLER_BUTTON_Y, 4, 0},          {SDL_CONTROLLER_BUTTON_X, 0, 0},
      {SDL_CONTROLLER_BUTTON_DPAD_UP, 0, 1},    {SDL_CONTROLLER_BUTTON_DPAD_DOWN, 0, 2},
      {SDL_CONTROLLER_BUTTON_DPAD_LEFT, 0, 4},  {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, 0, 8},
      {SDL_CONTROLLER_BUTTON_START, 0, 0},
  };
  for (const Case& c : cases) {
    Press(c.button, true);
    xi.Update();
    EXPECT_EQ(sys.Input.ButtonBits, c.buttons) << "button " << c.button;
    EXPECT_EQ(sys.Input.DirectionBits, c.directions) << "button " << c.button;
    Press(c.button, false);
    xi.Update();
    EXPECT_EQ(sys.Input.ButtonBits, 0);
  }
  // Keyboard and pad add up.
  Hold('S');
  Press(SDL_CONTROLLER_BUTTON_B, true);
  xi.Update();
  EXPECT_EQ(sys.Input.ButtonBits, 1 | 8);
  EXPECT_TRUE(xi.pads[0].state.pad.buttons & platform::kPadB);
}

TEST_F(Input, PadModeIsOffInKeyboardMode) {
  Plug();
  sys.Input.InputModeInUse = 0;
  Press(SDL_CONTROLLER_BUTTON_A, true);
  Press(SDL_CONTROLLER_BUTTON_DPAD_LEFT, true);
  xi.Update();
  EXPECT_EQ(sys.Input.ButtonBits, 0);
  EXPECT_EQ(sys.Input.DirectionBits, 0);
}

TEST_F(Input, APulledPadStaysOffForTheRun) {
  Plug();
  sys.Input.InputModeInUse = 1;
  Press(SDL_CONTROLLER_BUTTON_A, true);  // held while it is pulled out
  xi.Update();
  EXPECT_EQ(sys.Input.ButtonBits, 0x0F);  // PadMap all 0: A serves Z, X, A and S
  Pull();
  xi.Update();
  EXPECT_FALSE(xi.pads[0].connected);
  EXPECT_EQ(sys.Input.ButtonBits, 0);  // the last state read is not held forever

  Plug();
  Press(SDL_CONTROLLER_BUTTON_A, true);
  xi.Update();
  xi.PollPads();
  xi.Update();
  EXPECT_FALSE(xi.pads[0].connected);
  EXPECT_EQ(sys.Input.ButtonBits, 0);
  Hold('Z');
  xi.Update();
  EXPECT_EQ(sys.Input.ButtonBits, 1);  // the keyboard still serves
}

// A pad that is there when the game starts but reported by SDL only some
// frames after the first poll is pad 0 for the run; once the settle time is
// over, an index still without a pad is off for good.
TEST_F(Input, APadPresentAtStartAndSeenLateWorks) {
  platform::PadSetStartupSettle(400);
  sys.Input.InputModeInUse = 1;
  for (int frame = 0; frame < 5; ++frame) {
    xi.Update();
    xi.PollPads();
    ASSERT_TRUE(xi.pads[0].connected) << "frame " << frame;
    EXPECT_EQ(sys.Input.ButtonBits, 0) << "a pad not yet seen presses nothing";
  }
  Plug();
  Press(SDL_CONTROLLER_BUTTON_B, true);
  xi.Update();
  EXPECT_TRUE(xi.pads[0].connected);
  EXPECT_EQ(sys.Input.ButtonBits, 0) << "PadMap all 0: B serves nothing";
  Press(SDL_CONTROLLER_BUTTON_A, true);
  xi.Update();
  EXPECT_EQ(sys.Input.ButtonBits, 0x0F);

  SDL_Delay(450);
  xi.PollPads();
  EXPECT_TRUE(xi.pads[0].connected);
  for (int i = 1; i < platform::kPadCount; ++i) EXPECT_FALSE(xi.pads[i].connected) << "pad " << i;
  // Pulled out during the settle time or after: off, as always.
  Pull();
  xi.Update();
  EXPECT_FALSE(xi.pads[0].connected);
}

TEST_F(Input, PollPadsMarksMissingPadsOff) {
  Plug();
  xi.PollPads();
  EXPECT_TRUE(xi.pads[0].connected);
  for (int i = 1; i < platform::kPadCount; ++i) EXPECT_FALSE(xi.pads[i].connected) << "pad " << i;
}

TEST_F(Input, OtherModesKeepLastFramesBits) {
  sys.Input.InputModeInUse = 0;
  Hold('Z');
  Hold(platform::kVkUp);
  xi.Update();
  platform::KeyboardReset();
  sys.Input.InputModeInUse = 2;
  Hold('X');
  xi.Update();
  EXPECT_EQ(sys.Input.ButtonBits, 1);
  EXPECT_EQ(sys.Input.DirectionBits, 1);
  EXPECT_EQ(sys.KeyStates['X'], 0x80);  // the key array is still taken
}

}  // namespace
