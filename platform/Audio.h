// The sound output of the game: one engine, one mastering voice over one SDL
// audio device (44,100 Hz, 16-bit stereo) and source voices that play queued
// buffers of the same format. A voice keeps a queue of buffers; it plays them
// in order while started and drops each one once played. The buffers are not
// copied: their bytes must stay alive until the buffer is played or flushed.
//
// The voices are mixed in the device's callback by AudioEngine::Mix, which
// tests may also call directly (see SetAudioManualMixForTests). Voices play
// at the device's own rate, never resampled: frequency ratios, stream
// categories and effect chains have no meaning here.
#pragma once
#include <cstdint>
#include <mutex>

namespace platform {

constexpr int kAudioRate = 44100;
constexpr int kAudioChannels = 2;
constexpr int kAudioFrameBytes = 4;  // 16-bit stereo
constexpr int kAudioMaxVoices = 64;
constexpr int kAudioMaxQueuedBuffers = 64;

// Set on the last buffer of a sound: no more data follows it.
constexpr std::uint32_t kAudioEndOfStream = 0x0040;

// One buffer to play: frames PlayBegin .. PlayBegin + PlayLength - 1 of the
// AudioBytes at AudioData (PlayLength 0: to the end of the bytes).
struct AudioBuffer {
  std::uint32_t Flags = 0;
  std::uint32_t AudioBytes = 0;
  const std::uint8_t* AudioData = nullptr;
  std::uint32_t PlayBegin = 0;
  std::uint32_t PlayLength = 0;
};

struct AudioVoiceState {
  std::uint32_t BuffersQueued = 0;  // including the one being played
  std::uint64_t SamplesPlayed = 0;  // frames played since the voice was made
};

class AudioEngine;

class AudioVoice {
 public:
  // False when the queue is full or the buffer lies outside its bytes.
  bool SubmitSourceBuffer(const AudioBuffer& buffer);
  // Start plays from where the voice stood; Stop keeps the place.
  bool Start();
  bool Stop();
  // Drops every queued buffer; while started, the one being played stays.
  bool FlushSourceBuffers();
  void GetState(AudioVoiceState* state) const;
  // Linear gain: 1.0 unchanged, above 1.0 allowed (the mix is clipped).
  bool SetVolume(float volume);
  float GetVolume() const;
  bool IsStarted() const;
  // Returns the voice to its engine; the pointer is dead afterwards.
  void DestroyVoice();

 private:
  friend class AudioEngine;
  AudioEngine* engine_ = nullptr;
  bool used_ = false;
  bool started_ = false;
  float volume_ = 1.0f;
  AudioBuffer queue_[kAudioMaxQueuedBuffers];
  int head_ = 0;
  int count_ = 0;
  std::uint32_t played_in_head_ = 0;  // frames of the head buffer already played
  std::uint64_t samples_played_ = 0;
};

class AudioMasteringVoice {
 public:
  // Closes the device; the pointer is dead afterwards.
  void DestroyVoice();

 private:
  friend class AudioEngine;
  AudioEngine* engine_ = nullptr;
};

class AudioEngine {
 public:
  // Starts SDL's audio subsystem. Null when it cannot be started (the sound
  // library is missing or unusable).
  static AudioEngine* Create();
  // Opens the audio device and starts its callback. Null when the device
  // cannot be opened.
  AudioMasteringVoice* CreateMasteringVoice();
  // A source voice for 44,100 Hz 16-bit stereo, stopped, volume 1.0. Null
  // without a mastering voice or when every voice is in use.
  AudioVoice* CreateSourceVoice();
  // Closes the device if still open, stops the subsystem and deletes the
  // engine. Voices still alive die with it.
  void Release();

  // Mixes every started voice into frames of interleaved 16-bit stereo,
  // advancing them. Allocates nothing; silence when no voice plays.
  void Mix(std::int16_t* out, int frames);

 private:
  friend class AudioVoice;
  friend class AudioMasteringVoice;
  AudioEngine() = default;
  ~AudioEngine() = default;
  void CloseDevice();
  static void Callback(void* self, std::uint8_t* stream, int len);

  mutable std::mutex lock_;
  std::uint32_t device_ = 0;  // SDL audio device id, 0 when none is open
  bool subsystem_ = false;
  bool mastering_ = false;
  AudioMasteringVoice master_;
  AudioVoice voices_[kAudioMaxVoices];
  static constexpr int kMixChunk = 1024;
  float acc_[kMixChunk * kAudioChannels];
};

// --- Test hooks ---
enum class AudioFault {
  kNone,
  kSubsystem,  // AudioEngine::Create fails
  kDevice,     // CreateMasteringVoice fails
};
void SetAudioFaultForTests(AudioFault fault);
// While set, the mastering voice opens no device and SDL is not touched:
// nothing advances the voices but calls of AudioEngine::Mix.
void SetAudioManualMixForTests(bool manual);

}  // namespace platform
