// The voice mixer: buffer queues, start/stop/flush, volume and clipping, the
// two failures of bringing sound up, and a real device on SDL's driver.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

#include "platform/Audio.h"
#include "tests/support/SoundFixture.h"

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer runtime's allocation hooks (its header is not always installed).
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*)(const volatile void*, std::size_t),
                                                        void (*)(const volatile void*));
#endif

using platform::AudioBuffer;
using platform::AudioEngine;
using platform::AudioVoice;
using platform::AudioVoiceState;

namespace {

// Frames whose left sample is base + i and right sample -(base + i).
std::vector<std::int16_t> Ramp(int frames, int base) {
  // Samples are interleaved, two to a frame. Each value names its own frame, so a test can tell
  // from one sample which frame was played. Base + i has to fit in 16 bits; the longest ramp here,
  // 20000 frames from 0, ends at 19999.
  std::vector<std::int16_t> s(static_cast<std::size_t>(frames) * 2);
  for (int i = 0; i < frames; ++i) {
    s[2 * i] = static_cast<std::int16_t>(base + i);
    s[2 * i + 1] = static_cast<std::int16_t>(-(base + i));
  }
  return s;
}

// AudioData points into the storage of s, so the buffer is good only while s lives and is not
// resized. AudioBytes counts bytes, four to a stereo frame, while begin and length count frames.
// With both left at 0 the whole vector plays.
AudioBuffer BufferOf(const std::vector<std::int16_t>& s, std::uint32_t begin = 0, std::uint32_t length = 0) {
  AudioBuffer b;
  b.AudioBytes = static_cast<std::uint32_t>(s.size() * 2);
  b.AudioData = reinterpret_cast<const std::uint8_t*>(s.data());
  b.PlayBegin = begin;
  b.PlayLength = length;
  return b;
}

class AudioMixer : public ::testing::Test {
 protected:
  // The mastering voice has to come first, since without one no source voice is given. A failed
  // ASSERT skips the test body but not TearDown, which is why TearDown checks engine for null.
  void SetUp() override {
    engine = AudioEngine::Create();
    ASSERT_NE(engine, nullptr);
    ASSERT_NE(engine->CreateMasteringVoice(), nullptr);
    voice = engine->CreateSourceVoice();
    ASSERT_NE(voice, nullptr);
  }
  void TearDown() override {
    if (engine) engine->Release();
  }
  std::vector<std::int16_t> Pull(int frames) {
    // Filled with 12345 so that a sample Mix leaves unwritten is not mistaken for silence.
    std::vector<std::int16_t> out(static_cast<std::size_t>(frames) * 2, 12345);
    engine->Mix(out.data(), frames);
    return out;
  }
  std::uint32_t Queued() {
    AudioVoiceState st;
    voice->GetState(&st);
    return st.BuffersQueued;
  }
  // As a member it exists before SetUp creates the engine and outlives the Release in TearDown.
  testsupport::ManualAudio manual;
  AudioEngine* engine = nullptr;
  AudioVoice* voice = nullptr;
};

TEST_F(AudioMixer, PlaysQueuedBuffersInOrderThenSilence) {
  auto a = Ramp(100, 1000), b = Ramp(50, 5000);
  // Frames 10..39 of a, then all of b.
  ASSERT_TRUE(voice->SubmitSourceBuffer(BufferOf(a, 10, 30)));
  ASSERT_TRUE(voice->SubmitSourceBuffer(BufferOf(b)));
  EXPECT_EQ(Queued(), 2u);
  // Five frames are ten samples. The silent pull must not use up the queue either: the next one
  // still begins at 1010, frame 10 of a.
  EXPECT_EQ(Pull(5), std::vector<std::int16_t>(10, 0)) << "a stopped voice is silent";
  voice->Start();
  auto out = Pull(100);
  for (int i = 0; i < 30; ++i) ASSERT_EQ(out[2 * i], 1010 + i) << i;
  for (int i = 0; i < 50; ++i) {
    ASSERT_EQ(out[2 * (30 + i)], 5000 + i) << i;
    ASSERT_EQ(out[2 * (30 + i) + 1], -(5000 + i)) << i;
  }
  // 30 frames of a and 50 of b fill 80 of the 100, and the other 20 must be written as zeros.
  for (int i = 80; i < 100; ++i) ASSERT_EQ(out[2 * i], 0);
  EXPECT_EQ(Queued(), 0u);
  AudioVoiceState st;
  voice->GetState(&st);
  // SamplesPlayed counts frames, not left and right apart, and leaves out the silence: 80, neither
  // 160 nor 100.
  EXPECT_EQ(st.SamplesPlayed, 80u);
}

TEST_F(AudioMixer, StopKeepsThePlaceAndFlushDropsTheQueue) {
  auto a = Ramp(100, 0), b = Ramp(100, 1000);
  voice->SubmitSourceBuffer(BufferOf(a));
  voice->SubmitSourceBuffer(BufferOf(b));
  voice->Start();
  Pull(40);
  voice->Stop();
  // These ten silent frames do not move the position, so frame 40 is still the next to play.
  EXPECT_EQ(Pull(10)[0], 0);
  voice->Start();
  EXPECT_EQ(Pull(1)[0], 40) << "start resumes where stop left";

  // Started: the buffer being played goes on, the rest is dropped.
  voice->FlushSourceBuffers();
  EXPECT_EQ(Queued(), 1u);
  auto out = Pull(100);
  // Frames 0 to 40 are already played. The 59 left, 41 to 99, land at indexes 0 to 58, and index
  // 59 is silent because b was dropped.
  EXPECT_EQ(out[0], 41);
  EXPECT_EQ(out[2 * 58], 99);
  EXPECT_EQ(out[2 * 59], 0);

  // Stopped: everything goes, and the next buffer plays from its start.
  voice->SubmitSourceBuffer(BufferOf(a));
  voice->Stop();
  voice->FlushSourceBuffers();
  EXPECT_EQ(Queued(), 0u);
  voice->SubmitSourceBuffer(BufferOf(b));
  voice->Start();
  // 1000 is the first sample of b; anything left over from a would give a value below 100.
  EXPECT_EQ(Pull(1)[0], 1000);
}

TEST_F(AudioMixer, VolumeScalesAndTheSumIsClipped) {
  std::vector<std::int16_t> loud(8, 0);
  for (int i = 0; i < 4; ++i) {
    loud[2 * i] = 30000;
    loud[2 * i + 1] = -30000;
  }
  AudioVoice* other = engine->CreateSourceVoice();
  ASSERT_NE(other, nullptr);
  voice->SubmitSourceBuffer(BufferOf(loud));
  other->SubmitSourceBuffer(BufferOf(loud));
  voice->SetVolume(0.5f);
  other->SetVolume(0.25f);
  voice->Start();
  other->Start();
  auto out = Pull(1);
  // 30000 * 0.5 + 30000 * 0.25 = 15000 + 7500.
  EXPECT_EQ(out[0], 22500);
  EXPECT_EQ(out[1], -22500);
  other->SetVolume(2.0f);  // above 1.0 is allowed
  out = Pull(1);
  // 15000 + 60000 = 75000 does not fit in 16 bits. It must stop at the limit of its own sign and
  // not wrap round.
  EXPECT_EQ(out[0], 32767);
  EXPECT_EQ(out[1], -32768);
  other->DestroyVoice();
  out = Pull(1);
  EXPECT_EQ(out[0], 15000) << "a destroyed voice no longer plays";
}

TEST_F(AudioMixer, RefusesBuffersOutsideTheirBytesAndAFullQueue) {
  auto a = Ramp(100, 0);
  // Frame 100 is one past the last, so nothing is left to play. The next case ends at 90 + 11 =
  // 101, one frame too far.
  EXPECT_FALSE(voice->SubmitSourceBuffer(BufferOf(a, 100, 0)));
  EXPECT_FALSE(voice->SubmitSourceBuffer(BufferOf(a, 90, 11)));
  EXPECT_FALSE(voice->SubmitSourceBuffer(AudioBuffer{}));
  // The voice is never started, so nothing drains the queue. That the full number still fits shows
  // that the refused buffers took no place.
  for (int i = 0; i < platform::kAudioMaxQueuedBuffers; ++i)
    ASSERT_TRUE(voice->SubmitSourceBuffer(BufferOf(a)));
  EXPECT_FALSE(voice->SubmitSourceBuffer(BufferOf(a)));
}

#if defined(__SANITIZE_ADDRESS__)
static int g_allocs = 0;
static void CountMalloc(const volatile void*, std::size_t) { ++g_allocs; }
static void NoFree(const volatile void*) {}
#endif

TEST_F(AudioMixer, MixingAllocatesNothing) {
#if defined(__SANITIZE_ADDRESS__)
  // The loop below mixes 50000 frames, while no voice has more than 20100 queued. So it covers
  // steady playing, the change from one buffer to the next, and queues that have run dry.
  auto a = Ramp(20000, 0);
  AudioVoice* more[8];
  for (auto*& v : more) {
    v = engine->CreateSourceVoice();
    v->SubmitSourceBuffer(BufferOf(a));
    v->SubmitSourceBuffer(BufferOf(a, 5, 100));
    v->Start();
  }
  voice->SubmitSourceBuffer(BufferOf(a));
  voice->Start();
  std::vector<std::int16_t> out(2 * 5000);
  // The hooks stay in for the life of the process, so a repeated run of this test must not install
  // them twice.
  static bool installed = false;
  if (!installed) __sanitizer_install_malloc_and_free_hooks(CountMalloc, NoFree);
  installed = true;
  g_allocs = 0;
  // One known allocation first; otherwise a count of 0 after mixing could just as well mean that
  // the hook is never called.
  delete new std::vector<int>(3);
  ASSERT_GT(g_allocs, 0) << "the hook sees allocations";
  g_allocs = 0;
  for (int i = 0; i < 10; ++i) engine->Mix(out.data(), 5000);
  // Copied before the check, because the hook counts the whole process and the check may allocate
  // memory itself.
  int allocs = g_allocs;
  EXPECT_EQ(allocs, 0);
#else
  GTEST_SKIP() << "allocation hooks need the sanitizer build";
#endif
}

TEST(AudioFaults, SubsystemAndDeviceFailuresAreSeparate) {
  {
    // The inner block ends this fault before the next one is set up.
    testsupport::ManualAudio fault(platform::AudioFault::kSubsystem);
    EXPECT_EQ(AudioEngine::Create(), nullptr);
  }
  testsupport::ManualAudio fault(platform::AudioFault::kDevice);
  AudioEngine* e = AudioEngine::Create();
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->CreateMasteringVoice(), nullptr);
  EXPECT_EQ(e->CreateSourceVoice(), nullptr) << "no voice without a mastering voice";
  e->Release();
}

// The real path: SDL's audio subsystem and a device whose callback mixes.
TEST(AudioDevice, TheCallbackPlaysAStartedVoice) {
  // The last argument, 0, keeps a driver already chosen in the environment.
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  AudioEngine* e = AudioEngine::Create();
  ASSERT_NE(e, nullptr);
  platform::AudioMasteringVoice* m = e->CreateMasteringVoice();
  ASSERT_NE(m, nullptr);
  AudioVoice* v = e->CreateSourceVoice();
  ASSERT_NE(v, nullptr);
  auto a = Ramp(4410, 0);
  v->SubmitSourceBuffer(BufferOf(a));
  v->Start();
  AudioVoiceState st;
  // The device's callback takes the frames in its own time, so the test polls, for about 5 seconds
  // at most (500 times 10 ms).
  for (int i = 0; i < 500; ++i) {
    v->GetState(&st);
    if (st.BuffersQueued == 0) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_EQ(st.BuffersQueued, 0u);
  EXPECT_EQ(st.SamplesPlayed, 4410u);
  // Voices go before the engine that made them, and the source voice goes while its samples in a
  // still exist.
  v->DestroyVoice();
  m->DestroyVoice();
  e->Release();
}

}  // namespace
