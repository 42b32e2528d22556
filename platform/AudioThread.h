// The background thread that streams the music.
#pragma once
#include <cstdint>

namespace platform {

struct AudioThread;

// Starts fn(arg) on a new thread at once. Null when the thread cannot be made.
AudioThread* StartAudioThread(int (*fn)(void*), void* arg);
// Waits without limit for the thread to end, then frees the handle.
void JoinAudioThread(AudioThread* thread);

// For tests: while set, StartAudioThread fails.
void SetAudioThreadFailureForTests(bool fail);

}  // namespace platform
