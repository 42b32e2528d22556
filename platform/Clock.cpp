/*
 * Answers time reads and sleeps from the calling thread's fake clock if one is installed,
 * otherwise from the system's monotonic clock. A fake sleep moves time on without waiting, and
 * reading the fake counter moves it too, so a loop that polls the counter still ends.
 */
#include "platform/Clock.h"

#include <sched.h>
#include <time.h>

namespace platform {

// Per thread: the music thread of a game under a fake clock keeps real time.
static thread_local FakeClock* g_fake = nullptr;

void InstallFakeClock(FakeClock* clock) { g_fake = clock; }

static std::uint64_t MonotonicNs() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<std::uint64_t>(ts.tv_sec) * 1000000000ull + static_cast<std::uint64_t>(ts.tv_nsec);
}

std::uint32_t TimeGetTime() {
  if (g_fake) return g_fake->Ms();
  // The cast keeps the low 32 bits, so 4294967295 ms (about 49.7 days) is followed by 0.
  return static_cast<std::uint32_t>(MonotonicNs() / 1000000ull);
}

std::uint64_t QueryPerformanceCounter() {
  if (g_fake) {
    g_fake->Advance(g_fake->counter_read_us);
    return g_fake->now_us * g_fake->frequency / 1000000ull;
  }
  return MonotonicNs();
}

std::uint64_t QueryPerformanceFrequency() {
  if (g_fake) return g_fake->frequency;
  return 1000000000ull;
}

void Sleep(std::uint32_t ms) {
  if (g_fake) {
    if (ms == 0) {
      ++g_fake->sleep0_calls;
      g_fake->Advance(g_fake->yield_us);
    } else {
      ++g_fake->sleep1_calls;
      g_fake->Advance(static_cast<std::uint64_t>(ms) * 1000);
    }
    return;
  }
  if (ms == 0) {
    sched_yield();
    return;
  }
  timespec ts{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000L};
  while (nanosleep(&ts, &ts) != 0) {
  }
}

}  // namespace platform
