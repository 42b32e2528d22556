/*
 * Runs one function on a pthread. The heap handle carries the function and its argument to the new
 * thread, and joining waits for the thread and then frees the handle, so a handle is joined once
 * and not used afterwards.
 */
#include "platform/AudioThread.h"

#include <pthread.h>

#include <new>

namespace platform {

struct AudioThread {
  pthread_t id;
  int (*fn)(void*);
  void* arg;
};

static bool g_thread_fails = false;

void SetAudioThreadFailureForTests(bool fail) { g_thread_fails = fail; }

// Adapts fn to the signature pthread expects; fn's int result is dropped.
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

}  // namespace platform
