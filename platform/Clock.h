// Clocks and waits as the frame loop uses them: a millisecond clock that
// wraps at 32 bits, a high-resolution counter with its frequency, and Sleep
// (0 yields the processor, n sleeps n milliseconds). Timer-resolution calls
// have no meaning here: Linux sleeps are already fine-grained.
//
// Tests install a FakeClock so that frame pacing can be checked without
// real time passing.
#pragma once
#include <cstdint>

namespace platform {

std::uint32_t TimeGetTime();
std::uint64_t QueryPerformanceCounter();
std::uint64_t QueryPerformanceFrequency();
void Sleep(std::uint32_t ms);

// A clock that only moves when the program waits or reads it. Time is kept
// in microseconds; the millisecond clock starts at start_ms so tests can put
// the 32-bit wrap just ahead.
class FakeClock {
 public:
  FakeClock() = default;
  virtual ~FakeClock() = default;

  std::uint64_t now_us = 0;
  std::uint32_t start_ms = 0;
  std::uint32_t yield_us = 50;        // cost of Sleep (0)
  std::uint32_t counter_read_us = 5;  // cost of one counter read
  std::uint64_t frequency = 1000000;  // counter ticks per second
  std::uint32_t sleep0_calls = 0;
  std::uint32_t sleep1_calls = 0;

  void Advance(std::uint64_t us) { now_us += us; }
  std::uint32_t Ms() const { return start_ms + static_cast<std::uint32_t>(now_us / 1000); }
};

// While installed (non-null), every clock call above made on the thread
// that installed it is answered by it; other threads keep the real clock.
void InstallFakeClock(FakeClock* clock);

}  // namespace platform
