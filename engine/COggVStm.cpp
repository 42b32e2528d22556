#include "engine/COggVStm.h"

#include <cstdio>
#include <cstring>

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

// The page structure of an Ogg file as the decoder will walk it: one
// logical stream, its pages in sequence from the first, each page whole
// within the file, nothing else in the file. libvorbisfile accepts a file
// with a foreign page spliced in and then crashes on a later read or seek,
// so such a file is refused before it is handed over. A file that does not
// even begin with a first page is no Ogg file at all (the decoder says so
// itself).
enum class OggPages { Sound, NotOgg, Damaged };
static OggPages CheckOggPages(std::FILE* f) {
  if (std::fseek(f, 0, SEEK_END) != 0) return OggPages::NotOgg;
  const long size = std::ftell(f);
  if (size <= 0 || std::fseek(f, 0, SEEK_SET) != 0) return OggPages::NotOgg;
  // Page by page, the header and its segment table only: the file is never
  // held whole, however large it says it is.
  std::uint8_t head[27 + 255];
  auto u32 = [&](std::size_t at) {
    return static_cast<std::uint32_t>(head[at]) | static_cast<std::uint32_t>(head[at + 1]) << 8 |
           static_cast<std::uint32_t>(head[at + 2]) << 16 | static_cast<std::uint32_t>(head[at + 3]) << 24;
  };
  OggPages result = OggPages::Sound;
  long at = 0;
  std::uint32_t serial = 0, sequence = 0;
  for (bool first = true; at < size; first = false) {
    result = first ? OggPages::NotOgg : OggPages::Damaged;
    if (size - at < 27 || std::fseek(f, at, SEEK_SET) != 0 || std::fread(head, 1, 27, f) != 27 ||
        std::memcmp(head, "OggS", 4) != 0 || head[4] != 0)
      break;
    const std::uint8_t type = head[5];
    if (type & ~0x07u) break;
    const bool begins = (type & 0x02) != 0;
    if (first) {
      serial = u32(14);
      if (!begins) break;
    } else if (begins || u32(14) != serial) {
      break;
    }
    if (u32(18) != sequence) break;
    ++sequence;
    const std::size_t segments = head[26];
    if (static_cast<std::size_t>(size - at - 27) < segments || std::fread(head + 27, 1, segments, f) != segments)
      break;
    long body = 0;
    for (std::size_t k = 0; k < segments; ++k) body += head[27 + k];
    const long page = 27 + static_cast<long>(segments) + body;
    if (size - at < page) break;
    at += page;
    result = OggPages::Sound;
  }
  std::fseek(f, 0, SEEK_SET);
  return result;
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
  // Unbuffered: the decoder reads in blocks of its own, and a stdio buffer
  // for each of the 64 streams kept open would hold a copy of them.
  std::setvbuf(f, nullptr, _IONBF, 0);
  s.file = f;
  const OggPages pages = CheckOggPages(f);
  if (pages == OggPages::Damaged) {
    // Refused with the loader's message; the run goes on and the track
    // plays as silence.
    std::fputs("Input does not appear to be an Ogg bitstream.\n", stderr);
    std::fclose(f);
    s.file = nullptr;
    return true;
  }
  if (pages == OggPages::NotOgg || ov_open(f, &s.stream, nullptr, 0) < 0) {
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
  if (!s.open) {
    // A track that could not be opened plays as silence.
    std::memset(buffer, 0, static_cast<std::size_t>(bytes));
    return true;
  }
  char* out = reinterpret_cast<char*>(buffer);
  const std::int64_t loop_start = system->LoopStart[track];
  const std::int64_t loop_length = system->LoopLength[track];

  s.requested = bytes;
  s.filled = 0;
  s.loop_end = 0;
  while (s.filled < s.requested) {
    std::int64_t want = s.requested - s.filled;
    if (loop_length > 0) {
      // No read runs past the loop end: the frame after the loop's last is
      // the loop start's, never one beyond the loop.
      const std::int64_t to_end = (loop_start + loop_length) * 4 - s.loop_adjust - s.position;
      if (to_end <= 0) s.loop_end = 1;
      else if (want > to_end) want = to_end;
    }
    if (s.loop_end) {
      if (ov_pcm_seek(&s.stream, loop_start) != 0) break;
      s.loop_end = 0;
      s.position = 0;
      s.loop_adjust = static_cast<std::int32_t>(loop_start * 4);
      continue;
    }
    long n = ov_read(&s.stream, out + s.filled, static_cast<int>(want), 0, 2, 1, &s.current_section);
    s.last_read = static_cast<std::int32_t>(n);
    // A read error or the stream's end before the loop end ends the fill
    // early: the rest of the half keeps older data.
    if (n <= 0) break;
    s.filled += static_cast<std::int32_t>(n);
    s.position += static_cast<std::int32_t>(n);
  }
  s.requested = bytes;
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
