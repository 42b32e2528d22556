// The sound object: the audio engine and mastering voice, the 32 effect
// voices (one per effect number, each with its whole sample in memory) and
// the music voice with its stream chunks (engine/CLoadSnd.h).
//
// Effect k is line 64 + k of the sound list. Numbers in use: 0 cursor and
// window sounds, 1 inn, 4 a blow lands, 5-10 and 13 attack magic by element,
// 14 healing, 15 script actions and items, 16 curing and reviving.
//
// Every operation but Init, LoadOggSe and Release does nothing unless
// SoundMode is 2 and AudioUnavailable is 0. Main thread only, apart from the
// music voice, which the music thread drives.
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/Audio.h"

class System;
namespace platform {
struct AudioThread;
}

constexpr int kSeCount = 32;
constexpr std::uint32_t kSeSampleBytes = 529200;  // 3 s of 44,100 Hz 16-bit stereo
constexpr std::uint32_t kAudioBytesPerSecond = 176400;

class CXa2 {
 public:
  CXa2();
  virtual ~CXa2() = default;

  System* system = nullptr;
  platform::AudioEngine* engine = nullptr;
  platform::AudioMasteringVoice* mastering_voice = nullptr;
  platform::AudioVoice* se_voices[kSeCount] = {};
  platform::AudioVoice* bgm_voice = nullptr;
  // The music thread; null until it was started. (There is no separate
  // thread id here: nothing uses one.)
  platform::AudioThread* thread = nullptr;
  std::uint32_t music_chunk_size = 0;  // 32,768, set by the constructor
  std::uint8_t* se_samples[kSeCount] = {};
  platform::AudioBuffer se_buffers[kSeCount];
  std::uint8_t* bgm_chunks[64] = {};  // 3 x music_chunk_size each; halves at 0 and 32,768
  platform::AudioBuffer bgm_buffers[64];
  // Bytes of each music chunk as allocated (zeroed pages of its own, as are
  // the effect samples: platform::AllocateZeroedPages).
  std::size_t BgmChunkBytes() const { return 3 * static_cast<std::size_t>(music_chunk_size); }

  // The engine and the mastering voice. When the audio subsystem cannot be
  // started: AudioUnavailable := 1 and true (the game runs silent). False
  // only when the mastering voice (the device) cannot be made - fatal.
  bool Init();
  // Makes effect voice k and decodes the Ogg file at path into its sample,
  // keeping at most the leading 3 seconds. The voice is left stopped with
  // the sample queued.
  bool LoadOggSe(const char16_t* path, int k);
  // Plays effect k from its start, also when it is playing.
  void PlaySe(int k);
  // Once per frame: every effect voice that has nothing queued is stopped and
  // given its sample again, ready to play.
  void RearmIdleSe();
  void StopSe(int k);
  // Stop then start effect voice 0 without resubmitting.
  void RestartSe0();
  // SeVolume / BgmVolume (1/10,000) on the effect voices / the music voice.
  void ApplySeVolume();
  void ApplyBgmVolume();
  // Sets the music voice's linear volume (the music fade, Game::StepBgmFade).
  void SetBgmVoiceVolume(float volume);
  // The sound part of the shutdown: StreamStop := 1, waits for the music
  // thread (when one was started), then destroys the effect voices and their
  // samples, the music voice and its chunks, the mastering voice and the
  // engine. The music files are closed afterwards by
  // COggVStm::CloseAllStreams. Safe to call whatever was made.
  void Release();

 private:
  bool Active() const;
};
