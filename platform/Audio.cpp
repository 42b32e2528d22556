/*
 * Mixes queued 16-bit stereo buffers from a fixed pool of voices into one SDL output stream. An
 * engine is created first, then its mastering voice, which opens the device, and only then source
 * voices. Callers fill each voice's ring of buffers while SDL's callback drains it through Mix on
 * another thread; the engine's lock_ guards the voice state on both sides. Release closes the
 * device before the engine is deleted.
 */
#include "platform/Audio.h"

#include <SDL.h>

#include <cstring>
#include <new>

namespace platform {

static AudioFault g_fault = AudioFault::kNone;
// Read only by AudioEngine::Create, which keeps the outcome in subsystem_; a later change does not
// touch an existing engine.
static bool g_manual_mix = false;

void SetAudioFaultForTests(AudioFault fault) { g_fault = fault; }
void SetAudioManualMixForTests(bool manual) { g_manual_mix = manual; }

// Frames a buffer plays (PlayLength 0: from PlayBegin to the end of the bytes).
static std::uint32_t PlayFrames(const AudioBuffer& b) {
  if (b.PlayLength != 0) return b.PlayLength;
  // 4,000 bytes are 1,000 frames; with PlayBegin 200, 800 of them play.
  std::uint32_t total = b.AudioBytes / kAudioFrameBytes;
  return total > b.PlayBegin ? total - b.PlayBegin : 0;
}

// --- AudioVoice ---

bool AudioVoice::SubmitSourceBuffer(const AudioBuffer& buffer) {
  std::lock_guard<std::mutex> g(engine_->lock_);
  if (!buffer.AudioData || buffer.AudioBytes == 0) return false;
  std::uint64_t total = buffer.AudioBytes / kAudioFrameBytes;
  if (buffer.PlayBegin >= total) return false;
  // Summed in 64 bits, so a large PlayLength cannot wrap around and pass the test.
  if (static_cast<std::uint64_t>(buffer.PlayBegin) + buffer.PlayLength > total) return false;
  if (count_ == kAudioMaxQueuedBuffers) return false;
  // The queue is a ring: with head_ 62 and three buffers queued, the next goes into slot 1.
  queue_[(head_ + count_) % kAudioMaxQueuedBuffers] = buffer;
  ++count_;
  return true;
}

bool AudioVoice::Start() {
  std::lock_guard<std::mutex> g(engine_->lock_);
  started_ = true;
  return true;
}

bool AudioVoice::Stop() {
  std::lock_guard<std::mutex> g(engine_->lock_);
  started_ = false;
  return true;
}

bool AudioVoice::FlushSourceBuffers() {
  std::lock_guard<std::mutex> g(engine_->lock_);
  if (started_ && count_ > 0) {
    // head_ and played_in_head_ stay, so the sound goes on mid-buffer; its bytes must outlive this
    // flush.
    count_ = 1;  // the buffer being played goes on
  } else {
    count_ = 0;
    head_ = 0;
    played_in_head_ = 0;
  }
  return true;
}

void AudioVoice::GetState(AudioVoiceState* state) const {
  std::lock_guard<std::mutex> g(engine_->lock_);
  state->BuffersQueued = static_cast<std::uint32_t>(count_);
  state->SamplesPlayed = samples_played_;
}

bool AudioVoice::SetVolume(float volume) {
  std::lock_guard<std::mutex> g(engine_->lock_);
  volume_ = volume;
  return true;
}

float AudioVoice::GetVolume() const {
  std::lock_guard<std::mutex> g(engine_->lock_);
  return volume_;
}

bool AudioVoice::IsStarted() const {
  std::lock_guard<std::mutex> g(engine_->lock_);
  return started_;
}

// Only marks the pool slot free for CreateSourceVoice. Once the lock is released, Mix no longer
// reads this voice's buffers.
void AudioVoice::DestroyVoice() {
  std::lock_guard<std::mutex> g(engine_->lock_);
  used_ = false;
  started_ = false;
  count_ = 0;
  head_ = 0;
  played_in_head_ = 0;
}

// --- AudioMasteringVoice ---

void AudioMasteringVoice::DestroyVoice() { engine_->CloseDevice(); }

// --- AudioEngine ---

AudioEngine* AudioEngine::Create() {
  if (g_fault == AudioFault::kSubsystem) return nullptr;
  bool subsystem = false;
  if (!g_manual_mix) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return nullptr;
    subsystem = true;
  }
  AudioEngine* e = new (std::nothrow) AudioEngine();
  if (!e) {
    if (subsystem) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return nullptr;
  }
  // Remembers whether SDL was started: it decides if a device is opened and if Release must stop
  // the subsystem.
  e->subsystem_ = subsystem;
  e->master_.engine_ = e;
  for (AudioVoice& v : e->voices_) v.engine_ = e;
  return e;
}

AudioMasteringVoice* AudioEngine::CreateMasteringVoice() {
  if (mastering_) return nullptr;
  if (g_fault == AudioFault::kDevice) return nullptr;
  if (subsystem_) {
    SDL_AudioSpec want{};
    want.freq = kAudioRate;
    want.format = AUDIO_S16SYS;  // the decoders deliver little-endian, as is every host we build for
    want.channels = kAudioChannels;
    want.samples = 1024;
    want.callback = &AudioEngine::Callback;
    want.userdata = this;
    SDL_AudioSpec have{};
    // No changes allowed: SDL converts to whatever the hardware wants.
    SDL_AudioDeviceID dev = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (dev == 0) return nullptr;
    device_ = dev;
    // SDL opens a device paused; the callback runs from here on.
    SDL_PauseAudioDevice(dev, 0);
  }
  mastering_ = true;
  return &master_;
}

AudioVoice* AudioEngine::CreateSourceVoice() {
  std::lock_guard<std::mutex> g(lock_);
  if (!mastering_) return nullptr;
  for (AudioVoice& v : voices_) {
    if (v.used_) continue;
    v.used_ = true;
    v.started_ = false;
    v.volume_ = 1.0f;
    v.head_ = 0;
    v.count_ = 0;
    v.played_in_head_ = 0;
    // The slot may have served an earlier voice, whose frame count DestroyVoice leaves in place.
    v.samples_played_ = 0;
    return &v;
  }
  return nullptr;
}

void AudioEngine::CloseDevice() {
  // Closing waits for a running callback, so nothing mixes afterwards.
  if (device_ != 0) SDL_CloseAudioDevice(device_);
  device_ = 0;
  // Taken only after the close: SDL waits there for a running callback, which itself needs lock_,
  // so holding it earlier could deadlock.
  std::lock_guard<std::mutex> g(lock_);
  mastering_ = false;
}

void AudioEngine::Release() {
  CloseDevice();
  if (subsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  delete this;
}

void AudioEngine::Callback(void* self, std::uint8_t* stream, int len) {
  static_cast<AudioEngine*>(self)->Mix(reinterpret_cast<std::int16_t*>(stream),
                                       len / kAudioFrameBytes);
}

void AudioEngine::Mix(std::int16_t* out, int frames) {
  std::lock_guard<std::mutex> g(lock_);
  while (frames > 0) {
    // acc_ holds kMixChunk frames, so a request for 2,500 is mixed as 1024, 1024 and 452.
    int n = frames < kMixChunk ? frames : kMixChunk;
    std::memset(acc_, 0, sizeof(float) * n * kAudioChannels);
    for (AudioVoice& v : voices_) {
      if (!v.used_ || !v.started_) continue;
      int i = 0;
      // Runs across buffer ends without a gap: with 300 frames left in the head, the next buffer
      // starts at frame 300 of the chunk. A voice that runs dry adds silence but stays started, so
      // a later buffer plays without another Start.
      while (i < n && v.count_ > 0) {
        const AudioBuffer& b = v.queue_[v.head_];
        std::uint32_t left = PlayFrames(b) - v.played_in_head_;
        std::uint32_t take = static_cast<std::uint32_t>(n - i);
        if (left < take) take = left;
        const std::uint8_t* src =
            b.AudioData + static_cast<std::size_t>(b.PlayBegin + v.played_in_head_) * kAudioFrameBytes;
        float* dst = acc_ + i * kAudioChannels;
        for (std::uint32_t f = 0; f < take * kAudioChannels; ++f) {
          std::int16_t s;
          // Copied bytewise because AudioData need not be aligned for 16-bit reads.
          std::memcpy(&s, src + f * 2, 2);
          dst[f] += static_cast<float>(s) * v.volume_;
        }
        i += static_cast<int>(take);
        v.played_in_head_ += take;
        v.samples_played_ += take;
        if (v.played_in_head_ >= PlayFrames(b)) {
          v.head_ = (v.head_ + 1) % kAudioMaxQueuedBuffers;
          --v.count_;
          v.played_in_head_ = 0;
        }
      }
    }
    for (int f = 0; f < n * kAudioChannels; ++f) {
      float x = acc_[f];
      // The cast truncates toward zero, so half is added away from zero first: 2.6 becomes 3 and
      // -2.6 becomes -3. Clipping must come before the cast, which is undefined for values out of
      // range.
      x = x >= 0.0f ? x + 0.5f : x - 0.5f;
      if (x > 32767.0f) x = 32767.0f;
      if (x < -32768.0f) x = -32768.0f;
      out[f] = static_cast<std::int16_t>(x);
    }
    out += n * kAudioChannels;
    frames -= n;
  }
}

}  // namespace platform
