#include "engine/CXi.h"

#include "engine/Game.h"
#include "engine/System.h"
#include "platform/Keyboard.h"

namespace {
// The fixed keys of the four directions and eight buttons, by bit.
constexpr int kDirectionKeys[4] = {platform::kVkUp, platform::kVkDown, platform::kVkLeft, platform::kVkRight};
constexpr int kButtonKeys[8] = {'Z', 'X', 'A', 'S', 'C', 'V', 'D', 'F'};
constexpr std::uint16_t kPadDirections[4] = {platform::kPadDpadUp, platform::kPadDpadDown,
                                             platform::kPadDpadLeft, platform::kPadDpadRight};
// PadMap choice 0-3: the face buttons A, B, X, Y.
constexpr std::uint16_t kPadFace[4] = {platform::kPadA, platform::kPadB, platform::kPadX, platform::kPadY};
}  // namespace

CXi::CXi() {
  for (auto& p : pads) p = PadRecord{};
}

void CXi::BindSystem() { system = g_game ? g_game->system : nullptr; }

void CXi::PollPads() {
  for (int i = 0; i < platform::kPadCount; ++i) {
    if (!pads[i].connected) continue;
    if (platform::PadGetState(i, &pads[i].state) == platform::kPadNotConnected) pads[i].connected = false;
  }
}

void CXi::Update() {
  if (!system) return;
  std::uint8_t* keys = system->KeyStates;
  for (int code = 0; code < 256; ++code) keys[code] = platform::GetAsyncKeyState(code) != 0 ? 0x80 : 0;
  auto held = [keys](int code) { return (keys[code] & 0x80) != 0; };
  InputState& in = system->Input;

  if (in.InputModeInUse == 0) {
    int dir = 0, buttons = 0;
    for (int b = 0; b < 4; ++b)
      if (held(kDirectionKeys[b])) dir |= 1 << b;
    for (int b = 0; b < 8; ++b)
      if (held(kButtonKeys[b])) buttons |= 1 << b;
    in.DirectionBits = dir;
    in.ButtonBits = buttons;
  } else if (in.InputModeInUse == 1) {
    PadRecord& pad = pads[0];
    if (pad.connected && platform::PadGetState(0, &pad.state) == platform::kPadNotConnected)
      pad.connected = false;
    // A pad gone off keeps its last state read; only the poll above may
    // refresh it, so it is no longer merged in.
    std::uint16_t pb = pad.connected ? pad.state.pad.buttons : 0;
    int dir = 0, buttons = 0;
    for (int b = 0; b < 4; ++b)
      if (held(kDirectionKeys[b]) || (pb & kPadDirections[b])) dir |= 1 << b;
    for (int b = 0; b < 4; ++b) {
      std::uint8_t choice = in.PadMap[b];
      bool pad_down = choice < 4 && (pb & kPadFace[choice]);
      if (held(kButtonKeys[b]) || pad_down) buttons |= 1 << b;
    }
    in.DirectionBits = dir;
    in.ButtonBits = buttons;
  }
  // Any other mode keeps last frame's bits.
}
