// The 64 music streams: one Ogg Vorbis file per track, opened once at
// start-up and read by the music thread two 32 KiB halves at a time, looping
// between the track's LoopStart and LoopStart + LoopLength (sample frames).
//
// A scene that wants a track from its beginning calls COggVStm::RewindStream;
// the rewind and the thread's fill of the same slot hold the slot's lock, so
// a track is never read and repositioned at once.
#pragma once
#include <vorbis/vorbisfile.h>

#include <cstdint>
#include <cstdio>
#include <mutex>

class System;

struct OggStreamSlot {
  OggVorbis_File stream;
  vorbis_info* info = nullptr;
  int current_section = 0;
  std::FILE* file = nullptr;
  std::int32_t filled = 0;     // bytes put into the buffer being filled
  std::int32_t requested = 0;  // bytes wanted for it (32,768)
  std::int32_t last_read = 0;  // result of the last ov_read
  std::int32_t loop_end = 0;   // 1 when the loop end was reached during this fill
  // Bytes decoded since the stream start, or since the last jump back to the
  // loop start; loop_adjust is 0 until the first jump, then LoopStart x 4.
  std::int32_t position = 0;
  std::int32_t loop_adjust = 0;
  std::uint8_t open = 0;  // 1 once the slot holds an open stream
  std::mutex lock;        // held by a fill and by a rewind
};

extern OggStreamSlot g_oggStreams[64];

class COggVStm {
 public:
  explicit COggVStm(System* system = nullptr) : system(system) {}
  virtual ~COggVStm() = default;

  System* system = nullptr;

  // Opens path as track's stream (prints the diagnostics of a bad file).
  // The slot is marked open only once the stream really is. An Ogg file
  // whose pages are out of order (another stream's page spliced in, a page
  // missing, one cut short) is refused with the same message but true: the
  // track plays as silence.
  bool OpenStream(const char16_t* path, int track);
  // Fills buffer with bytes of the track, jumping from the loop end back to
  // the loop start. Returns true (read errors leave the rest unfilled).
  bool FillBuffer(std::int32_t bytes, int track, std::uint8_t* buffer);
  // Closes the track's stream and its file when open.
  void CloseStream(int track);
  // The track from its beginning at the next fill.
  void RewindStream(int track);

  // Start-up: every slot closed. Shutdown, after the music thread has ended:
  // every open slot closed.
  static void MarkAllStreamsClosed();
  static void CloseAllStreams();
};
