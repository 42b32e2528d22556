// The background thread that streams the music, and the millisecond clock
// and short waits it paces itself with.
#pragma once
#include <cstdint>

namespace platform {

struct AudioThread;

// Starts fn(arg) on a new thread at once. Null when the thread cannot be made.
AudioThread* StartAudioThread(int (*fn)(void*), void* arg);
// Waits without limit for the thread to end, then frees the handle.
void JoinAudioThread(AudioThread* thread);

// Milliseconds on a steady clock; wraps at 2^32 (compare differences).
std::uint32_t AudioClockMillis();
// Sleeps about ms milliseconds.
void AudioThreadSleep(std::uint32_t ms);

// For tests: while set, StartAudioThread fails.
void SetAudioThreadFailureForTests(bool fail);

}  // namespace platform
