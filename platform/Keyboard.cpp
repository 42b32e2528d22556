/*
 * Turns SDL key events into two flags per virtual key: held follows downs and ups, while pressed
 * is latched by a down and cleared by reading. Events pass from KeyWatch through
 * KeyboardHandleEvent to SetKey. GetAsyncKeyState reads the same shared table.
 */
#include "platform/Keyboard.h"

#include <SDL.h>

namespace platform {

namespace {
struct KeyTable {
  bool held[256];
  bool pressed[256];
};
KeyTable g_keys = {};
bool g_watching = false;
}  // namespace

int VirtualKeyOf(std::int32_t k) {
  if (k >= SDLK_a && k <= SDLK_z) return 'A' + (k - SDLK_a);
  if (k >= SDLK_0 && k <= SDLK_9) return '0' + (k - SDLK_0);
  // Both ranges are consecutive, so F10 gives 0x70 + 9 = 0x79.
  if (k >= SDLK_F1 && k <= SDLK_F12) return kVkF1 + (k - SDLK_F1);
  switch (k) {
    case SDLK_BACKSPACE: return kVkBack;
    case SDLK_TAB: return kVkTab;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return kVkReturn;
    case SDLK_LSHIFT:
    case SDLK_RSHIFT: return kVkShift;
    case SDLK_LCTRL:
    case SDLK_RCTRL: return kVkControl;
    case SDLK_LALT:
    case SDLK_RALT: return kVkMenu;
    case SDLK_ESCAPE: return kVkEscape;
    case SDLK_SPACE: return kVkSpace;
    case SDLK_LEFT: return kVkLeft;
    case SDLK_UP: return kVkUp;
    case SDLK_RIGHT: return kVkRight;
    case SDLK_DOWN: return kVkDown;
    default: return 0;
  }
}

std::int16_t GetAsyncKeyState(int vk) {
  if (vk < 0 || vk > 255) return 0;
  std::int16_t r = 0;
  // Held sets the top bit, making the result negative; a tap already released returns 1 once, then
  // 0.
  if (g_keys.held[vk]) r = static_cast<std::int16_t>(0x8000);
  if (g_keys.pressed[vk]) r |= 1;
  g_keys.pressed[vk] = false;
  return r;
}

static void SetKey(int vk, bool down) {
  // Code 0 stands for an unmapped key, so it is dropped here.
  if (vk <= 0 || vk > 255) return;
  g_keys.held[vk] = down;
  if (down) g_keys.pressed[vk] = true;
}

void KeyboardSetForTests(int vk, bool down) { SetKey(vk, down); }

void KeyboardHandleEvent(const SDL_Event& e) {
  if (e.type == SDL_KEYDOWN || e.type == SDL_KEYUP) SetKey(VirtualKeyOf(e.key.keysym.sym), e.type == SDL_KEYDOWN);
}

void KeyboardReset() { g_keys = KeyTable{}; }

static int KeyWatch(void*, SDL_Event* e) {
  KeyboardHandleEvent(*e);
  return 1;
}

void KeyboardInstallWatch() {
  if (g_watching) return;
  SDL_AddEventWatch(KeyWatch, nullptr);
  g_watching = true;
}

void KeyboardRemoveWatch() {
  if (!g_watching) return;
  // SDL finds the watch by callback and userdata together, so both must match the install call.
  SDL_DelEventWatch(KeyWatch, nullptr);
  g_watching = false;
}

}  // namespace platform
