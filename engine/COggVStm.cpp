#include "engine/COggVStm.h"

#include <cstdio>

#include "engine/System.h"
#include "platform/FileIo.h"
#include "platform/Text16.h"

OggStreamSlot g_oggStreams[64];

static bool ValidTrack(int track) { return track >= 0 && track < 64; }

// The stream back at its first sample with every counter cleared.
static void RewindSlot(OggStreamSlot& s) {
  s.last_read = 0;
  s.loop_end = 0;
  s.position = 0;
  s.loop_adjust = 0;
  s.filled = 0;
  ov_pcm_seek(&s.stream, 0);
}

bool COggVStm::OpenStream(const char16_t* path, int track) {
  if (!ValidTrack(track)) return false;
  CloseStream(track);
  OggStreamSlot& s = g_oggStreams[track];
  std::lock_guard<std::mutex> g(s.lock);
  std::FILE* f = platform::OpenFile(path, "rb");
  if (!f) {
    std::fprintf(stderr, "Open Error : %s", text16::ToUtf8(path).c_str());
    return false;
  }
  s.file = f;
  if (ov_open(f, &s.stream, nullptr, 0) < 0) {
    std::fputs("Input does not appear to be an Ogg bitstream.\n", stderr);
    std::fclose(f);
    s.file = nullptr;
    return false;
  }
  // Open only now: the shutdown clears exactly the streams that exist.
  s.open = 1;
  if (!ov_seekable(&s.stream)) {
    for (int i = 0; i < ov_streams(&s.stream); ++i) {
      vorbis_info* vi = ov_info(&s.stream, i);
      if (!vi || vi->channels != 2) {
        std::fputs(
            "Sorry; right now seeking_test can only use Vorbis files\n"
            "that are entirely stereo.\n\n",
            stdout);
        return false;
      }
    }
  }
  s.info = ov_info(&s.stream, -1);
  if (!s.info) {
    std::fputs("Get Info Error\n", stderr);
    return false;
  }
  RewindSlot(s);
  return true;
}

bool COggVStm::FillBuffer(std::int32_t bytes, int track, std::uint8_t* buffer) {
  if (!ValidTrack(track) || !system) return true;
  OggStreamSlot& s = g_oggStreams[track];
  std::lock_guard<std::mutex> g(s.lock);
  if (!s.open) return true;
  char* out = reinterpret_cast<char*>(buffer);
  const std::int64_t loop_start = system->LoopStart[track];
  const std::int64_t loop_end_bytes =
      (loop_start + system->LoopLength[track]) * 4 - s.loop_adjust;

  s.requested = bytes;
  s.filled = 0;
  // The loop end is tested after each read, so up to one read's worth
  // beyond it is played before the jump.
  while (s.filled < s.requested) {
    long n = ov_read(&s.stream, out + s.filled, s.requested - s.filled, 0, 2, 1, &s.current_section);
    s.last_read = static_cast<std::int32_t>(n);
    if (n <= 0) break;
    s.filled += static_cast<std::int32_t>(n);
    if (s.position + static_cast<std::int64_t>(s.filled) >= loop_end_bytes) {
      s.loop_end = 1;
      break;
    }
  }
  s.position += s.filled;

  if (s.loop_end) {
    ov_pcm_seek(&s.stream, loop_start);
    s.requested -= s.filled;
    s.position = 0;
    std::int32_t since_seek = 0;
    // Read errors never count as bytes: the rest of the half keeps older data.
    while (since_seek < s.requested) {
      long n = ov_read(&s.stream, out + s.filled, s.requested - since_seek, 0, 2, 1,
                       &s.current_section);
      s.last_read = static_cast<std::int32_t>(n);
      bool was_clear = s.loop_end == 0;
      s.loop_end = 0;
      if (n > 0) {
        s.filled += static_cast<std::int32_t>(n);
        since_seek += static_cast<std::int32_t>(n);
      } else if (was_clear || n < 0) {
        break;
      }
    }
    s.loop_end = 0;
    s.requested = bytes;
    s.loop_adjust = static_cast<std::int32_t>(loop_start * 4);
    s.position = since_seek;
  }
  return true;
}

void COggVStm::CloseStream(int track) {
  if (!ValidTrack(track)) return;
  OggStreamSlot& s = g_oggStreams[track];
  std::lock_guard<std::mutex> g(s.lock);
  if (!s.open) return;
  ov_clear(&s.stream);  // also closes the file
  s.open = 0;
  s.file = nullptr;
  s.info = nullptr;
}

void COggVStm::RewindStream(int track) {
  if (!ValidTrack(track)) return;
  OggStreamSlot& s = g_oggStreams[track];
  std::lock_guard<std::mutex> g(s.lock);
  if (s.open) RewindSlot(s);
}

void COggVStm::MarkAllStreamsClosed() {
  for (OggStreamSlot& s : g_oggStreams) {
    std::lock_guard<std::mutex> g(s.lock);
    s.open = 0;
  }
}

void COggVStm::CloseAllStreams() {
  COggVStm stm;
  for (int t = 0; t < 64; ++t) stm.CloseStream(t);
}
