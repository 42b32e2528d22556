// Game pads in XInput's terms: four user indices 0-3, each a pad record
// with a packet number, button bits, triggers and thumb sticks, read from
// SDL game controllers. A controller takes the lowest free index when it
// first shows up and keeps it until it is pulled out.
#pragma once
#include <cstdint>

namespace platform {

constexpr std::uint16_t kPadDpadUp = 0x0001;
constexpr std::uint16_t kPadDpadDown = 0x0002;
constexpr std::uint16_t kPadDpadLeft = 0x0004;
constexpr std::uint16_t kPadDpadRight = 0x0008;
constexpr std::uint16_t kPadStart = 0x0010;
constexpr std::uint16_t kPadBack = 0x0020;
constexpr std::uint16_t kPadLeftThumb = 0x0040;
constexpr std::uint16_t kPadRightThumb = 0x0080;
constexpr std::uint16_t kPadLeftShoulder = 0x0100;
constexpr std::uint16_t kPadRightShoulder = 0x0200;
constexpr std::uint16_t kPadA = 0x1000;
constexpr std::uint16_t kPadB = 0x2000;
constexpr std::uint16_t kPadX = 0x4000;
constexpr std::uint16_t kPadY = 0x8000;

constexpr std::uint32_t kPadSuccess = 0;
constexpr std::uint32_t kPadNotConnected = 1167;  // ERROR_DEVICE_NOT_CONNECTED

struct PadGamepad {
  std::uint16_t buttons = 0;
  std::uint8_t left_trigger = 0;
  std::uint8_t right_trigger = 0;
  std::int16_t thumb_lx = 0, thumb_ly = 0, thumb_rx = 0, thumb_ry = 0;
};

struct PadState {
  std::uint32_t packet = 0;
  PadGamepad pad;
};

constexpr int kPadCount = 4;

// How long after the first poll a pad present at start-up may still show up.
constexpr std::uint32_t kPadStartupSettleMs = 3000;

// The state of the pad at user index 0-3 into *state. kPadNotConnected when
// no controller holds the index (the state is then left alone), except
// during the start-up settle time for an index no pad has held yet: that
// reads as a pad at rest, so a pad that SDL reports a few frames late is
// still pad 0 for the run.
std::uint32_t PadGetState(int index, PadState* state);

// Closes every controller that was opened (at exit); the next poll is a
// first poll again.
void PadCloseAll();

// For tests: the settle time (kPadStartupSettleMs unless set).
void PadSetStartupSettle(std::uint32_t ms);

}  // namespace platform
