// The virtual-key snapshot the input poll reads, kept from SDL key events as
// they arrive (an event watch sees every event when SDL pumps, before the
// main loop takes its one event of the frame), with GetAsyncKeyState
// meaning: nonzero when the key is held now or was pressed since the last
// call for that key, so a tap shorter than a frame still counts.
#pragma once
#include <cstdint>

union SDL_Event;

namespace platform {

// Virtual-key codes of the keys the game reads. Letters and digits are
// their upper-case ASCII codes ('A' 0x41 .. 'Z' 0x5A, '0' .. '9').
enum : int {
  kVkBack = 0x08,
  kVkTab = 0x09,
  kVkReturn = 0x0D,
  kVkShift = 0x10,
  kVkControl = 0x11,
  kVkMenu = 0x12,  // Alt
  kVkEscape = 0x1B,
  kVkSpace = 0x20,
  kVkLeft = 0x25,
  kVkUp = 0x26,
  kVkRight = 0x27,
  kVkDown = 0x28,
  kVkF1 = 0x70,
  kVkF10 = 0x79,
  kVkF12 = 0x7B,
};

// The virtual-key code of an SDL key, 0 when the game has none for it.
int VirtualKeyOf(std::int32_t sdl_keycode);

// Held now, or pressed since the last call for this key; the call clears
// the "pressed since" part.
std::int16_t GetAsyncKeyState(int vk);

// Feeds one event into the snapshot (the event watch calls it).
void KeyboardHandleEvent(const SDL_Event& event);
// Installs the event watch on SDL's queue (needs SDL's event subsystem).
void KeyboardInstallWatch();
void KeyboardRemoveWatch();
// All keys up, nothing pressed (focus changes and tests).
void KeyboardReset();

// For tests: a key going down or up as an event would report it.
void KeyboardSetForTests(int vk, bool down);

}  // namespace platform
