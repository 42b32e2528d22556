// The music side of the start-up load and the music streaming thread.
//
// Game::LoadGameData calls CLoadSnd::LoadMusic once, after the sound
// effects, when SoundMode is 2 and AudioUnavailable is 0. From then on the
// thread keeps two 32 KiB buffers of track BgmTrack (0 silence) queued on the
// music voice, checking every 100 ms, until StreamStop is set
// (CXa2::Release).
#pragma once
#include <cstdint>
#include <string>

class CXa2;
class System;

constexpr std::int32_t kBgmChunkHalf = 32768;
constexpr std::uint32_t kBgmHalfFrames = 8192;

// What the thread keeps for its life.
struct StreamThreadState {
  std::int32_t half[64] = {};  // per track, the half filled last (0 or 1)
  std::int32_t last_track = 0;
  std::int32_t voice_started = 0;
};

class CLoadSnd {
 public:
  CLoadSnd(CXa2* xa2 = nullptr, System* system = nullptr) : xa2(xa2), system(system) {}
  virtual ~CLoadSnd() = default;

  CXa2* xa2 = nullptr;
  System* system = nullptr;

  // The whole music step of the start-up load: opens track t = 0..63 from
  // data_path + track_names[t] with its loop file (the same path + ".sli"),
  // then makes the music voice and starts the thread. Every failure shows
  // or prints its own message and returns false; a track that fails (whose
  // decoder only prints) is named in *failed_file.
  bool LoadMusic(const char16_t* data_path, const char16_t* const track_names[64],
                 std::u16string* failed_file = nullptr);

  // Reads a .sli loop file into LoopStart[track] and LoopLength[track].
  bool ReadLoopFile(const char16_t* path, int track);
  // The music voice (stopped) and the 64 chunks.
  bool CreateBgmVoice();
  // Starts the thread on xa2; "スレッドの生成に失敗" when it cannot be made.
  bool StartStreamThread();

  // The thread function; arg is the CXa2.
  static int StreamThreadProc(void* arg);
  // One cycle of the thread without its wait: tops the music voice up to two
  // buffers, restarting a voice that ran dry while playing. False only
  // without a music voice.
  static bool StreamCycle(CXa2* xa2, StreamThreadState& state);
};
