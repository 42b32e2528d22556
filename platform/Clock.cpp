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

static void SleepNs(std::uint64_t ns) {
  timespec ts{static_cast<time_t>(ns / 1000000000ull), static_cast<long>(ns % 1000000000ull)};
  while (nanosleep(&ts, &ts) != 0) {
  }
}

std::uint32_t TimeGetTime() {
  if (g_fake) return g_fake->Ms();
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
  SleepNs(static_cast<std::uint64_t>(ms) * 1000000ull);
}

void SleepMicroseconds(std::uint32_t us) {
  if (us == 0) return;
  if (g_fake) {
    ++g_fake->fine_sleep_calls;
    g_fake->Advance(us);
    return;
  }
  SleepNs(static_cast<std::uint64_t>(us) * 1000ull);
}

void SleepUntilMs(std::uint32_t target_ms, std::uint32_t early_us) {
  if (g_fake) {
    const std::int32_t ahead_ms = static_cast<std::int32_t>(target_ms - g_fake->Ms());
    if (ahead_ms <= 0) return;
    // The millisecond clock reaches the target when now_us crosses this.
    const std::uint64_t reach_us = (g_fake->now_us / 1000 + static_cast<std::uint64_t>(ahead_ms)) * 1000;
    if (reach_us <= g_fake->now_us + early_us) return;
    ++g_fake->fine_sleep_calls;
    g_fake->now_us = reach_us - early_us;
    return;
  }
  const std::uint64_t now_ns = MonotonicNs();
  const std::int32_t ahead_ms = static_cast<std::int32_t>(target_ms - static_cast<std::uint32_t>(now_ns / 1000000ull));
  if (ahead_ms <= 0) return;
  // The moment the millisecond clock shows target_ms, on the fine clock.
  const std::uint64_t reach_ns = (now_ns / 1000000ull + static_cast<std::uint64_t>(ahead_ms)) * 1000000ull;
  const std::uint64_t wake_ns = reach_ns - static_cast<std::uint64_t>(early_us) * 1000ull;
  if (wake_ns <= now_ns) return;
  timespec ts{static_cast<time_t>(wake_ns / 1000000000ull), static_cast<long>(wake_ns % 1000000000ull)};
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) != 0) {
  }
}

}  // namespace platform
