#include "platform/AudioThread.h"

#include <pthread.h>
#include <time.h>

#include <new>

namespace platform {

struct AudioThread {
  pthread_t id;
  int (*fn)(void*);
  void* arg;
};

static bool g_thread_fails = false;

void SetAudioThreadFailureForTests(bool fail) { g_thread_fails = fail; }

static void* Trampoline(void* p) {
  AudioThread* t = static_cast<AudioThread*>(p);
  t->fn(t->arg);
  return nullptr;
}

AudioThread* StartAudioThread(int (*fn)(void*), void* arg) {
  if (g_thread_fails) return nullptr;
  AudioThread* t = new (std::nothrow) AudioThread{};
  if (!t) return nullptr;
  t->fn = fn;
  t->arg = arg;
  if (pthread_create(&t->id, nullptr, &Trampoline, t) != 0) {
    delete t;
    return nullptr;
  }
  return t;
}

void JoinAudioThread(AudioThread* thread) {
  if (!thread) return;
  pthread_join(thread->id, nullptr);
  delete thread;
}

std::uint32_t AudioClockMillis() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<std::uint32_t>(static_cast<std::uint64_t>(ts.tv_sec) * 1000u +
                                    static_cast<std::uint64_t>(ts.tv_nsec) / 1000000u);
}

void AudioThreadSleep(std::uint32_t ms) {
  timespec ts{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000L};
  nanosleep(&ts, nullptr);
}

}  // namespace platform
