#include "engine/CLoadSnd.h"

#include <atomic>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/COggVStm.h"
#include "engine/CXa2.h"
#include "engine/System.h"
#include "platform/AudioThread.h"
#include "platform/Clock.h"
#include "platform/FileIo.h"
#include "platform/Memory.h"
#include "platform/MessageBox.h"
#include "platform/Text16.h"

namespace {

// The text of a loop file as a Unicode text-mode stream reads it: UTF-16LE
// after an FF FE mark, otherwise UTF-8 (after its EF BB BF mark or without
// one), and every CR LF read as LF.
std::u16string DecodeLoopText(const std::vector<std::uint8_t>& b) {
  std::u16string raw;
  if (b.size() >= 2 && b[0] == 0xFF && b[1] == 0xFE) {
    for (std::size_t i = 2; i + 1 < b.size(); i += 2) raw.push_back(static_cast<char16_t>(b[i] | (b[i + 1] << 8)));
  } else {
    std::size_t skip = (b.size() >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF) ? 3 : 0;
    raw = text16::FromUtf8(std::string(b.begin() + static_cast<std::ptrdiff_t>(skip), b.end()));
  }
  std::u16string text;
  for (std::size_t i = 0; i < raw.size(); ++i) {
    if (raw[i] == u'\r' && i + 1 < raw.size() && raw[i + 1] == u'\n') continue;
    text.push_back(raw[i]);
  }
  return text;
}

// Line reads of at most 79 units into an 80-unit buffer, each ending after
// its LF. A read at the end of the text fails and leaves the buffer as it was.
class LoopLineReader {
 public:
  explicit LoopLineReader(const std::u16string& text) : text_(text) {}
  bool Next() {
    if (pos_ >= text_.size()) return false;
    std::size_t n = 0;
    while (n < 79 && pos_ < text_.size()) {
      char16_t c = text_[pos_++];
      buf_[n++] = c;
      if (c == u'\n') break;
    }
    buf_[n] = 0;
    return true;
  }
  // Lines while they begin with ';' (also ends at the end of the text).
  void SkipComments() {
    while (Next() && buf_[0] == u';') {
    }
  }
  // The value of a "Key=number" line, 0 when the line is another.
  std::uint32_t Value(const char16_t* key) const {
    std::size_t i = 0;
    for (; key[i]; ++i)
      if (buf_[i] != key[i]) return 0;
    while (buf_[i] == u' ' || buf_[i] == u'\t') ++i;
    std::uint64_t v = 0;
    for (; buf_[i] >= u'0' && buf_[i] <= u'9'; ++i) {
      v = v * 10 + static_cast<std::uint64_t>(buf_[i] - u'0');
      if (v > 0xFFFFFFFFu) v = 0xFFFFFFFFu;
    }
    return static_cast<std::uint32_t>(v);
  }

 private:
  const std::u16string& text_;
  std::size_t pos_ = 0;
  char16_t buf_[80] = {};
};

// A loop file is a few short lines; anything bigger is read in part.
constexpr std::size_t kLoopFileMaxBytes = 1 << 16;

}  // namespace

bool CLoadSnd::ReadLoopFile(const char16_t* path, int track) {
  if (track < 0 || track >= 64 || !system) return false;
  std::vector<std::uint8_t> bytes;
  if (!platform::ReadFileBytes(path, bytes, kLoopFileMaxBytes)) {
    platform::ShowMessageBox(text16::PathMessage(path, u"ファイルが見つかりません").c_str(), u"Message");
    return false;
  }
  std::u16string text = DecodeLoopText(bytes);
  LoopLineReader r(text);
  r.SkipComments();
  system->LoopStart[track] = r.Value(u"LoopStart=");
  r.Next();
  // A two-line file: the read above took the second line and the one below
  // finds the end, so the second line is the one looked at.
  r.SkipComments();
  system->LoopLength[track] = r.Value(u"LoopLength=");
  // A loop that does not lie inside the stream (or has no length) would
  // repeat stale buffers for good: the track loops whole instead.
  OggStreamSlot& slot = g_oggStreams[track];
  std::lock_guard<std::mutex> g(slot.lock);
  if (slot.open) {
    const ogg_int64_t total = ov_pcm_total(&slot.stream, -1);
    const std::uint64_t start = system->LoopStart[track], length = system->LoopLength[track];
    if (total > 0 && (length == 0 || start >= static_cast<std::uint64_t>(total) ||
                      start + length > static_cast<std::uint64_t>(total))) {
      system->LoopStart[track] = 0;
      system->LoopLength[track] = static_cast<std::uint32_t>(total);
    }
  }
  return true;
}

bool CLoadSnd::CreateBgmVoice() {
  if (!xa2 || !xa2->engine || !system) return false;
  if (!xa2->bgm_voice) xa2->bgm_voice = xa2->engine->CreateSourceVoice();
  if (!xa2->bgm_voice) return false;
  // Zeroed pages of their own: a track's chunk becomes resident only once
  // the track plays, and only its two halves ever do.
  for (std::uint8_t*& c : xa2->bgm_chunks) {
    if (!c) c = static_cast<std::uint8_t*>(platform::AllocateZeroedPages(xa2->BgmChunkBytes()));
    if (!c) return false;
  }
  xa2->bgm_voice->SetVolume(static_cast<float>(system->BgmVolume * 0.0001));
  return true;
}

bool CLoadSnd::StartStreamThread() {
  if (!xa2) return false;
  xa2->thread = platform::StartAudioThread(&CLoadSnd::StreamThreadProc, xa2);
  if (!xa2->thread) {
    platform::ShowMessageBox(u"スレッドの生成に失敗", u"Error");
    return false;
  }
  return true;
}

bool CLoadSnd::LoadMusic(const char16_t* data_path, const char16_t* const track_names[64],
                         std::u16string* failed_file) {
  if (!xa2 || !system) return false;
  COggVStm stm(system);
  auto failed = [&](const char16_t* path) {
    if (failed_file) *failed_file = path;
    return false;
  };
  for (int t = 0; t < 64; ++t) {
    char16_t path[520];
    if (!text16::Join(path, data_path, track_names[t] ? track_names[t] : u"")) {
      std::fprintf(stderr, "Open Error : %s", text16::ToUtf8(path).c_str());
      return failed(path);
    }
    if (!stm.OpenStream(path, t)) return failed(path);
    char16_t sli[524];
    text16::Join(sli, path, u".sli");
    if (!ReadLoopFile(sli, t)) return false;  // its own message names it
  }
  if (!CreateBgmVoice()) return false;
  return StartStreamThread();
}

bool CLoadSnd::StreamCycle(CXa2* xa2, StreamThreadState& st) {
  System* sys = xa2->system;
  platform::AudioVoice* voice = xa2->bgm_voice;
  if (!sys || !voice) return false;
  // The main thread is the only writer of these fields.
  std::int32_t track = sys->BgmTrack.load(std::memory_order_relaxed);
  if (track < 0 || track >= 64) track = 0;  // no such track: silence
  platform::AudioVoiceState vs;
  voice->GetState(&vs);
  std::uint32_t queued = vs.BuffersQueued;
  // Ran dry while playing (the thread was held up past the queued
  // buffers): fill it again and start it afresh below.
  if (queued == 0 && st.voice_started == 1) {
    voice->Stop();
    st.voice_started = 0;
  }

  COggVStm stm(sys);
  while (queued < 2) {
    std::int32_t active = sys->WindowActive.load(std::memory_order_relaxed);
    if (track == 0 || active == 0) {
      // Nothing more is queued: what is queued plays out, then silence.
      st.voice_started = 0;
      break;
    }
    st.half[track] ^= 1;
    std::uint8_t* half = xa2->bgm_chunks[track] + st.half[track] * kBgmChunkHalf;
    stm.FillBuffer(kBgmChunkHalf, track, half);
    platform::AudioBuffer& b = xa2->bgm_buffers[track];
    b.Flags = 0;
    b.AudioBytes = kBgmChunkHalf;
    b.AudioData = half;
    b.PlayBegin = 0;
    b.PlayLength = kBgmHalfFrames;
    voice->SubmitSourceBuffer(b);
    ++queued;
    if (track != st.last_track) {
      // A new track cuts the old one at once: only the fresh buffer stays;
      // the next cycle adds the second.
      voice->Stop();
      voice->FlushSourceBuffers();
      voice->SubmitSourceBuffer(b);
      voice->Start();
    }
    if (st.voice_started == 0) {
      voice->Start();
      st.voice_started = 1;
    }
    st.last_track = track;
  }
  return true;
}

int CLoadSnd::StreamThreadProc(void* arg) {
  CXa2* xa2 = static_cast<CXa2*>(arg);
  StreamThreadState st;
  for (;;) {
    std::uint32_t t0 = platform::TimeGetTime();
    if (!StreamCycle(xa2, st)) return 0;
    // The cycle is 100 ms. Sleeping out the rest of it keeps it to the
    // millisecond without holding a processor busy as a spin would.
    for (;;) {
      std::int32_t left = 100 - static_cast<std::int32_t>(platform::TimeGetTime() - t0);
      if (left <= 0) break;
      platform::Sleep(static_cast<std::uint32_t>(left));
    }
    if (xa2->system->StreamStop.load()) return 0;
  }
}
