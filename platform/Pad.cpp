#include "platform/Pad.h"

#include <SDL.h>

namespace platform {

namespace {
struct PadSlot {
  SDL_GameController* controller;
  SDL_JoystickID id;
  std::uint32_t packet;
  std::uint16_t last_buttons;
};
PadSlot g_slots[kPadCount] = {};
// SDL may report a pad that is there at start-up only some frames after the
// first poll (the device is still being enumerated). Until the settle time
// from the first poll has passed, an index that no pad has held yet reads as
// a pad at rest instead of "not connected", which would turn it off for the
// run.
std::uint32_t g_settle_ms = kPadStartupSettleMs;
std::uint32_t g_first_poll = 0;
bool g_polled = false;
bool g_held[kPadCount] = {};

bool IdTaken(SDL_JoystickID id) {
  for (auto& s : g_slots)
    if (s.controller && s.id == id) return true;
  return false;
}

// Drops controllers that were pulled out and gives new ones a free index.
void RefreshSlots() {
  if (!SDL_WasInit(SDL_INIT_GAMECONTROLLER)) return;
  SDL_GameControllerUpdate();
  for (auto& s : g_slots) {
    if (s.controller && !SDL_GameControllerGetAttached(s.controller)) {
      SDL_GameControllerClose(s.controller);
      s = PadSlot{};
    }
  }
  int n = SDL_NumJoysticks();
  for (int j = 0; j < n; ++j) {
    if (!SDL_IsGameController(j)) continue;
    SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(j);
    if (id < 0 || IdTaken(id)) continue;
    for (auto& s : g_slots) {
      if (s.controller) continue;
      SDL_GameController* c = SDL_GameControllerOpen(j);
      if (c) {
        s = PadSlot{c, id, 0, 0};
        g_held[&s - g_slots] = true;
      }
      break;
    }
  }
}

std::int16_t Axis(SDL_GameController* c, SDL_GameControllerAxis a) { return SDL_GameControllerGetAxis(c, a); }

std::uint8_t Trigger(SDL_GameController* c, SDL_GameControllerAxis a) {
  int v = SDL_GameControllerGetAxis(c, a);
  return static_cast<std::uint8_t>(v <= 0 ? 0 : v * 255 / 32767);
}
}  // namespace

std::uint32_t PadGetState(int index, PadState* state) {
  if (index < 0 || index >= kPadCount || !state) return kPadNotConnected;
  if (!g_polled) {
    g_polled = true;
    g_first_poll = SDL_GetTicks();
  }
  RefreshSlots();
  PadSlot& s = g_slots[index];
  if (!s.controller) {
    if (g_held[index] || SDL_GetTicks() - g_first_poll >= g_settle_ms) return kPadNotConnected;
    *state = PadState{};
    return kPadSuccess;
  }
  struct Map {
    SDL_GameControllerButton b;
    std::uint16_t bit;
  };
  static const Map kMap[] = {
      {SDL_CONTROLLER_BUTTON_DPAD_UP, kPadDpadUp},      {SDL_CONTROLLER_BUTTON_DPAD_DOWN, kPadDpadDown},
      {SDL_CONTROLLER_BUTTON_DPAD_LEFT, kPadDpadLeft},  {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, kPadDpadRight},
      {SDL_CONTROLLER_BUTTON_START, kPadStart},         {SDL_CONTROLLER_BUTTON_BACK, kPadBack},
      {SDL_CONTROLLER_BUTTON_LEFTSTICK, kPadLeftThumb}, {SDL_CONTROLLER_BUTTON_RIGHTSTICK, kPadRightThumb},
      {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, kPadLeftShoulder},
      {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, kPadRightShoulder},
      {SDL_CONTROLLER_BUTTON_A, kPadA},                 {SDL_CONTROLLER_BUTTON_B, kPadB},
      {SDL_CONTROLLER_BUTTON_X, kPadX},                 {SDL_CONTROLLER_BUTTON_Y, kPadY},
  };
  PadGamepad g;
  for (const Map& m : kMap)
    if (SDL_GameControllerGetButton(s.controller, m.b)) g.buttons |= m.bit;
  g.left_trigger = Trigger(s.controller, SDL_CONTROLLER_AXIS_TRIGGERLEFT);
  g.right_trigger = Trigger(s.controller, SDL_CONTROLLER_AXIS_TRIGGERRIGHT);
  g.thumb_lx = Axis(s.controller, SDL_CONTROLLER_AXIS_LEFTX);
  // XInput's thumb Y grows upward, SDL's downward.
  g.thumb_ly = static_cast<std::int16_t>(-1 - Axis(s.controller, SDL_CONTROLLER_AXIS_LEFTY));
  g.thumb_rx = Axis(s.controller, SDL_CONTROLLER_AXIS_RIGHTX);
  g.thumb_ry = static_cast<std::int16_t>(-1 - Axis(s.controller, SDL_CONTROLLER_AXIS_RIGHTY));
  // The packet number changes whenever the buttons do, as XInput's does.
  if (g.buttons != s.last_buttons) ++s.packet;
  s.last_buttons = g.buttons;
  state->packet = s.packet;
  state->pad = g;
  return kPadSuccess;
}

void PadCloseAll() {
  for (auto& s : g_slots) {
    if (s.controller) SDL_GameControllerClose(s.controller);
    s = PadSlot{};
  }
  g_polled = false;
  for (bool& h : g_held) h = false;
}

void PadSetStartupSettle(std::uint32_t ms) { g_settle_ms = ms; }

}  // namespace platform
