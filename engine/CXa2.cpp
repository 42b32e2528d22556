/*
 * Decodes sound effects from Ogg Vorbis into memory and plays them through one voice each, and
 * owns the engine, voices and sample pages behind them. Init has to come first, since loading
 * needs both the engine and the mastering voice. Loading keeps a buffer description per effect,
 * which later plays submit again without reading the file. The playback and volume calls do
 * nothing unless Active holds, and Release takes everything down once the audio thread has ended.
 */
#include "engine/CXa2.h"

#include <vorbis/vorbisfile.h>

#include <atomic>
#include <cstdio>

#include "engine/System.h"
#include "platform/AudioThread.h"
#include "platform/FileIo.h"
#include "platform/Memory.h"

CXa2::CXa2() { music_chunk_size = 32768; }

bool CXa2::Active() const {
  return system && system->SoundMode == 2 && system->AudioUnavailable == 0;
}

// True does not prove that there is sound: without an engine it also returns true, and
// AudioUnavailable then keeps Active false. A repeated call keeps the engine and mastering voice
// it already has.
bool CXa2::Init() {
  if (!engine) {
    engine = platform::AudioEngine::Create();
    if (!engine) {
      // No usable sound library: the game runs silent, and the load skips
      // every sound file.
      system->AudioUnavailable = 1;
      return true;
    }
  }
  if (!mastering_voice) mastering_voice = engine->CreateMasteringVoice();
  return mastering_voice != nullptr;
}

bool CXa2::LoadOggSe(const char16_t* path, int k) {
  if (k < 0 || k >= kSeCount || !engine || !mastering_voice) return false;
  if (!se_voices[k]) se_voices[k] = engine->CreateSourceVoice();
  if (!se_voices[k]) return false;
  // Room for 3 s; the pages past a shorter effect are never written, so
  // they never become resident.
  if (!se_samples[k]) se_samples[k] = static_cast<std::uint8_t*>(platform::AllocateZeroedPages(kSeSampleBytes));
  if (!se_samples[k]) return false;

  std::FILE* f = platform::OpenFile(path, "rb");
  if (!f) return false;
  OggVorbis_File vf;
  if (ov_open(f, &vf, nullptr, 0) < 0) {
    std::fputs("Input does not appear to be an Ogg bitstream.\n", stderr);
    // A failed ov_open leaves the file with the caller, so it is closed here; after a successful
    // one ov_clear closes it.
    std::fclose(f);
    return false;
  }
  if (!ov_info(&vf, -1)) {
    std::fputs("Get Info Error\n", stderr);
    ov_clear(&vf);  // the stream owns the file now
    return false;
  }
  // Longer effects are cut at 3 seconds: the decode never passes the buffer.
  std::uint32_t size = 0;
  int section = 0;
  while (size < kSeSampleBytes) {
    long n = ov_read(&vf, reinterpret_cast<char*>(se_samples[k]) + size,
                     static_cast<int>(kSeSampleBytes - size), 0, 2, 1, &section);
    // 0 is the end of the stream and a negative value an error; either way the samples decoded so
    // far are kept, and only an empty result is refused.
    if (n <= 0) break;
    size += static_cast<std::uint32_t>(n);
  }
  ov_clear(&vf);
  if (size == 0) return false;

  platform::AudioBuffer& b = se_buffers[k];
  b.Flags = size < kAudioBytesPerSecond ? platform::kAudioEndOfStream : 0;
  b.AudioBytes = size;
  b.AudioData = se_samples[k];
  b.PlayBegin = 0;
  b.PlayLength = size / platform::kAudioFrameBytes;
  // Queued but not started: the effect stays silent until a later Start.
  if (!se_voices[k]->SubmitSourceBuffer(b)) return false;
  // Volume is in ten-thousandths: 10000 gives 1.0, 2500 gives 0.25.
  se_voices[k]->SetVolume(static_cast<float>(system->SeVolume * 0.0001));
  return true;
}

void CXa2::PlaySe(int k) {
  if (!Active() || k < 0 || k >= kSeCount || !se_voices[k]) return;
  platform::AudioVoice* v = se_voices[k];
  // Stopping and flushing first makes a repeated effect start over instead of queueing behind
  // itself.
  v->Stop();
  v->FlushSourceBuffers();
  v->SubmitSourceBuffer(se_buffers[k]);
  v->Start();
}

void CXa2::RearmIdleSe() {
  if (!Active()) return;
  for (int k = 0; k < kSeCount; ++k) {
    platform::AudioVoice* v = se_voices[k];
    if (!v) continue;
    platform::AudioVoiceState st;
    v->GetState(&st);
    // A voice with a buffer still queued is playing or already armed, so it is left alone.
    if (st.BuffersQueued != 0) continue;
    v->Stop();
    v->FlushSourceBuffers();
    v->SubmitSourceBuffer(se_buffers[k]);
  }
}

void CXa2::StopSe(int k) {
  if (!Active() || k < 0 || k >= kSeCount || !se_voices[k]) return;
  se_voices[k]->Stop();
}

// Submits nothing, so it relies on a buffer already queued by the load or by RearmIdleSe.
void CXa2::RestartSe0() {
  if (!Active() || !se_voices[0]) return;
  se_voices[0]->Stop();
  se_voices[0]->Start();
}

void CXa2::ApplySeVolume() {
  if (!Active()) return;
  float vol = static_cast<float>(system->SeVolume * 0.0001);
  for (platform::AudioVoice* v : se_voices)
    if (v) v->SetVolume(vol);
}

void CXa2::ApplyBgmVolume() {
  if (!Active()) return;
  SetBgmVoiceVolume(static_cast<float>(system->BgmVolume * 0.0001));
}

void CXa2::SetBgmVoiceVolume(float volume) {
  if (!Active() || !bgm_voice) return;
  bgm_voice->SetVolume(volume);
}

void CXa2::Release() {
  if (system) system->StreamStop.store(1);
  // Only a thread that was really started is waited for.
  if (thread) platform::JoinAudioThread(thread);
  thread = nullptr;
  for (int k = kSeCount - 1; k >= 0; --k) {
    // The voice goes before its samples, because its queued buffer points into those pages.
    if (se_voices[k]) se_voices[k]->DestroyVoice();
    se_voices[k] = nullptr;
    platform::FreeZeroedPages(se_samples[k], kSeSampleBytes);
    se_samples[k] = nullptr;
  }
  if (bgm_voice) bgm_voice->DestroyVoice();
  bgm_voice = nullptr;
  for (std::uint8_t*& c : bgm_chunks) {
    platform::FreeZeroedPages(c, BgmChunkBytes());
    c = nullptr;
  }
  if (mastering_voice) mastering_voice->DestroyVoice();
  mastering_voice = nullptr;
  if (engine) engine->Release();
  engine = nullptr;
}
