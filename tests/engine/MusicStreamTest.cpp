// Music streaming on real Ogg files: seamless whole-track loops, a loop in
// the middle, silence and resume, track changes, rewinds, the voice running
// dry, and the start-up load with its failures.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "engine/CLoadSnd.h"
#include "engine/COggVStm.h"
#include "engine/CXa2.h"
#include "engine/Game.h"
#include "engine/System.h"
#include "platform/AudioThread.h"
#include "platform/Text16.h"
#include "tests/support/SoundFixture.h"
#include "tests/support/TestSupport.h"
#include "tools/lib/DemoSounds.h"

namespace {

using testsupport::DecodeOggFile;
using testsupport::EncodeOgg;
using testsupport::MakeTestSignal;
using Pcm = std::vector<std::int16_t>;

// Builds the text of a loop file in UTF-16. The second value is a length, not an end: Sli(20000,
// 30000) loops back after frame 49999.
std::string Sli(std::uint32_t start, std::uint32_t length) {
  std::u16string t = u"LoopStart=" + text16::FromUtf8(std::to_string(start)) + u"\r\nLoopLength=" +
                     text16::FromUtf8(std::to_string(length)) + u"\r\n";
  return testsupport::Utf16File(t);
}

// The largest count of bytes one ov_read may hand back (one long block).
constexpr int kOneReadFrames = 1024;

// The stream table g_oggStreams is global and outlives a test, so SetUp marks its entries closed
// and TearDown closes what the test opened. xa2 points at sys and is declared after it, so sys is
// still there when xa2 is destroyed.
class MusicBase : public ::testing::Test {
 protected:
  void SetUp() override {
    sys.SoundMode = 2;
    sys.BgmVolume = 10000;
    xa2.system = &sys;
    COggVStm::MarkAllStreamsClosed();
  }
  void TearDown() override {
    // Release comes first because it ends the streaming thread; closing the streams before that
    // would take them away from a thread that may still be filling from them.
    xa2.Release();
    COggVStm::CloseAllStreams();
  }
  // A track file with its loop file; returns its reference decode.
  Pcm WriteTrack(const std::string& name, int frames, int seed) {
    // Vorbis is lossy, so the generated signal itself cannot be compared sample for sample. The
    // reference is the decode of the written file. Different seeds give tracks that can be told
    // apart.
    dir.write(name, EncodeOgg(MakeTestSignal(frames, seed)));
    return DecodeOggFile(dir.file(name));
  }
  std::u16string GamePath(const std::string& name) { return dir.game_path() + text16::FromUtf8(name); }

  testsupport::TempDir dir;
  System sys;
  CXa2 xa2;
};

// The thread's cycle driven by hand, one cycle per buffer's worth of mixing,
// so every sample the voice plays can be checked.
class MusicStream : public MusicBase {
 protected:
  // The manual audio member already exists when Init runs, so the test pulls the samples itself.
  // Track a is 88,200 frames long and b 44,100, and some tests below rely on these lengths.
  void SetUp() override {
    MusicBase::SetUp();
    ASSERT_TRUE(xa2.Init());
    a = WriteTrack("a.ogg", 2 * 44100, 1);
    b = WriteTrack("b.ogg", 44100, 2);
    ASSERT_FALSE(a.empty());
    ASSERT_FALSE(b.empty());
  }
  // The stream is opened before its loop file is read, since ReadLoopFile checks the loop points
  // against the length of the stream in that slot.
  void Open(int track, const std::string& name, const std::string& sli) {
    dir.write(name + ".sli", sli);
    COggVStm stm(&sys);
    ASSERT_TRUE(stm.OpenStream(GamePath(name).c_str(), track));
    CLoadSnd snd(&xa2, &sys);
    ASSERT_TRUE(snd.ReadLoopFile(GamePath(name + ".sli").c_str(), track));
  }
  // Kept apart from Open so that a test can set the volume first: the voice takes sys.BgmVolume
  // when it is created.
  void MakeVoice() {
    CLoadSnd snd(&xa2, &sys);
    ASSERT_TRUE(snd.CreateBgmVoice());
  }
  // Mixing uses up what the voice has queued, so each call moves playback on by that many frames.
  // A frame is two samples, left and right.
  Pcm Pull(int frames) {
    Pcm out(static_cast<std::size_t>(frames) * 2);
    xa2.engine->Mix(out.data(), frames);
    return out;
  }
  // n cycles, each followed by one buffer's worth of mixing.
  Pcm Play(int n) {
    // The first cycle fills both buffers and one is then mixed; each later cycle replaces the one
    // that was used. After Play(3) on a fresh voice four halves are decoded, three are played and
    // one is still queued. The expected positions in the tests below follow from this.
    Pcm out;
    for (int i = 0; i < n; ++i) {
      EXPECT_TRUE(CLoadSnd::StreamCycle(&xa2, st));
      Pcm p = Pull(static_cast<int>(kBgmHalfFrames));
      out.insert(out.end(), p.begin(), p.end());
    }
    return out;
  }
  std::uint32_t Queued() {
    platform::AudioVoiceState vs;
    xa2.bgm_voice->GetState(&vs);
    return vs.BuffersQueued;
  }
  static std::size_t Frames(const Pcm& p) { return p.size() / 2; }
  // Offsets and counts are in frames, so frame 5 is samples 10 and 11. A range that runs past
  // either buffer gives false, which makes a capture that is too short fail instead of being read
  // past its end.
  static bool SameFrames(const Pcm& x, std::size_t xi, const Pcm& y, std::size_t yi, std::size_t n) {
    if ((xi + n) * 2 > x.size() || (yi + n) * 2 > y.size()) return false;
    return std::equal(x.begin() + 2 * xi, x.begin() + 2 * (xi + n), y.begin() + 2 * yi);
  }
  // out plays ref from frame 0 to the loop end, then passes of the loop,
  // each frame for frame: the frame after the loop's last is the loop
  // start's.
  static void ExpectLoops(const Pcm& out, const Pcm& ref, std::size_t start, std::size_t length, int passes) {
    // With start 20000 and length 30000 the end is 50000: pass 0 compares out from frame 50000
    // with ref from 20000, and pass 1 starts at out frame 80000. out therefore needs start +
    // (passes + 1) * length frames. Comparing one frame at a time lets the failure name the exact
    // frame.
    const std::size_t end = start + length;
    ASSERT_TRUE(SameFrames(out, 0, ref, 0, end)) << "plays from frame 0 to the loop end";
    for (int pass = 0; pass < passes; ++pass) {
      const std::size_t at = end + static_cast<std::size_t>(pass) * length;
      for (std::size_t i = 0; i < length; ++i)
        ASSERT_TRUE(SameFrames(out, at + i, ref, start + i, 1)) << "pass " << pass << ", frame " << i;
    }
  }
  // An empty range counts as silent, so the caller must make sure that there is something left to
  // check.
  static bool Silent(const Pcm& p) {
    for (auto v : p)
      if (v) return false;
    return true;
  }

  // TearDown runs before the members are destroyed, so the engine is released while the manual
  // audio still exists. st carries the streaming state from one cycle to the next, and a test has
  // to pass the same one throughout.
  testsupport::ManualAudio manual;
  StreamThreadState st;
  Pcm a, b;
};

TEST_F(MusicStream, AWholeTrackLoopPlaysSeamlesslyOverAndOver) {
  const std::size_t total = Frames(a);
  Open(1, "a.ogg", Sli(0, static_cast<std::uint32_t>(total)));
  MakeVoice();
  sys.BgmTrack = 1;
  Pcm out = Play(35);  // over three times round
  ASSERT_GT(Frames(out), 3 * total);
  // The modulo folds the output back onto the track: output frame 88200 must equal frame 0 of a,
  // and 88201 frame 1. A lost or doubled frame at a seam shifts everything after it and fails
  // here.
  for (std::size_t i = 0; i < Frames(out); ++i)
    ASSERT_TRUE(SameFrames(out, i, a, i % total, 1)) << "frame " << i << " (pass " << i / total << ")";
}

TEST_F(MusicStream, ALoopInTheMiddleJumpsBackAtItsLastFrame) {
  const std::size_t start = 20000, length = 30000;
  Open(1, "a.ogg", Sli(start, length));
  MakeVoice();
  sys.BgmTrack = 1;
  // Three passes after the first run need 20000 + 4 * 30000 = 140,000 frames, which the 20 cycles
  // have to supply.
  ExpectLoops(Play(20), a, start, length, 3);
}

// Loops shorter than a read and than a half, and a loop ending at a frame
// that is no read's boundary, are seamless too.
TEST_F(MusicStream, LoopSeamsAreExactForAnyLoopLength) {
  // A loop of 700 frames is shorter than one read of 1024, and with 50 frames a single fill has to
  // jump back many times. 12345 + 9001 and 30001 + 50 put the loop end at odd places in the track.
  const struct {
    std::size_t start, length;
  } cases[] = {{1000, 700}, {12345, 9001}, {0, 4097}, {30001, 50}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.length);
    Open(1, "a.ogg", Sli(static_cast<std::uint32_t>(c.start), static_cast<std::uint32_t>(c.length)));
    // The fills are called directly, without a voice. The rewind makes the first one begin at
    // frame 0 and not at the loop start.
    COggVStm(&sys).RewindStream(1);
    std::vector<std::uint8_t> half(kBgmChunkHalf);
    Pcm out;
    // One length is used up on the way to the loop end, and the other two are the passes that are
    // checked. For 12345 and 9001 that is 39,348 frames, rounded up to whole halves by the loop
    // below.
    const std::size_t want = c.start + 3 * c.length;
    while (Frames(out) < want) {
      COggVStm(&sys).FillBuffer(kBgmChunkHalf, 1, half.data());
      Pcm p(kBgmHalfFrames * 2);
      std::memcpy(p.data(), half.data(), half.size());
      out.insert(out.end(), p.begin(), p.end());
    }
    ExpectLoops(out, a, c.start, c.length, 2);
  }
}

// Loop values that do not lie inside the stream are refused when the loop
// file is read: the track loops whole, from its start.
TEST_F(MusicStream, LoopValuesOutsideTheStreamLoopTheWholeTrack) {
  // The limit is start + length <= total. Sli(100, 44001) ends at 44101, one frame too far, and
  // becomes 0 and 44100; Sli(100, 44000) ends at exactly 44100 and is kept. A length of 0 also
  // gives the whole track.
  const std::uint32_t total = static_cast<std::uint32_t>(Frames(b));  // 44,100 frames
  const struct {
    const char* what;
    std::string sli;
    std::uint32_t start, length;  // as kept
  } cases[] = {
      {"loop end past the stream end", Sli(0, 100000), 0, total},
      {"loop end one past the last frame", Sli(100, total - 99), 0, total},
      {"loop start past the stream end", Sli(50000, 10), 0, total},
      {"loop start at the stream end", Sli(total, 1), 0, total},
      {"length 0 from a line whose key does not match",
       testsupport::Utf16File(u"LoopStart=100\r\nLoopLen=500\r\n"), 0, total},
      {"a loop ending at the last frame is kept", Sli(100, total - 100), 100, total - 100},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Open(2, "b.ogg", c.sli);
    EXPECT_EQ(sys.LoopStart[2], c.start);
    EXPECT_EQ(sys.LoopLength[2], c.length);
  }
  // Besides the stored values, playback is checked with a refused pair: two full rounds of b, or
  // 88,200 frames.
  Open(2, "b.ogg", Sli(0, 100000));
  MakeVoice();
  sys.BgmTrack = 2;
  ExpectLoops(Play(14), b, 0, total, 1);
}

TEST_F(MusicStream, TrackZeroPlaysOutThenSilenceAndTheTrackResumesWhereItWas) {
  Open(1, "a.ogg", Sli(0, static_cast<std::uint32_t>(Frames(a))));
  MakeVoice();
  sys.BgmTrack = 1;
  Pcm out = Play(3);
  // Three halves have been played and the fourth is already queued. Track 0 adds nothing more, so
  // of the next four buffers the first is still music and three are silent.
  sys.BgmTrack = 0;
  Pcm tail = Play(4);
  out.insert(out.end(), tail.begin(), tail.end());
  // What was queued when the track went plays out, then nothing.
  const std::size_t played = 4 * kBgmHalfFrames;
  EXPECT_TRUE(SameFrames(out, 0, a, 0, played));
  EXPECT_TRUE(Silent(Pcm(out.begin() + 2 * played, out.end())));
  EXPECT_EQ(Queued(), 0u);

  // Silence leaves the decoder where it stood, after four halves, so the track continues with the
  // first frame that has not been heard.
  sys.BgmTrack = 1;
  Pcm again = Play(2);
  EXPECT_TRUE(SameFrames(again, 0, a, played, 2 * kBgmHalfFrames)) << "resumes at frame " << played;
}

// The rest of a half a read did not reach keeps what the half held: in a
// half never filled before, silence (the chunks start zeroed).
TEST_F(MusicStream, AFillCutShortByTheStreamEndLeavesAFreshHalfSilent) {
  Pcm c = WriteTrack("c.ogg", 10000, 3);
  ASSERT_LT(Frames(c), kBgmHalfFrames * 2);
  ASSERT_GT(Frames(c), kBgmHalfFrames);
  Open(3, "c.ogg", Sli(0, static_cast<std::uint32_t>(Frames(c))));
  sys.LoopLength[3] = 10 * 44100;  // past the stream's end: no jump back
  MakeVoice();
  sys.BgmTrack = 3;
  Pcm out = Play(2);
  EXPECT_TRUE(SameFrames(out, 0, c, 0, Frames(c)));
  EXPECT_TRUE(Silent(Pcm(out.begin() + 2 * Frames(c), out.end())));
}

TEST_F(MusicStream, AnInactiveWindowPausesLikeSilence) {
  Open(1, "a.ogg", Sli(0, static_cast<std::uint32_t>(Frames(a))));
  MakeVoice();
  sys.BgmTrack = 1;
  Play(1);
  // One half is played and a second one queued at this point. The queued half still sounds, which
  // is why the silence check skips the first buffer, and the track resumes at the third half.
  sys.WindowActive = 0;
  Pcm out = Play(3);
  EXPECT_TRUE(Silent(Pcm(out.begin() + 2 * kBgmHalfFrames, out.end())));
  sys.WindowActive = 1;
  Pcm again = Play(1);
  EXPECT_TRUE(SameFrames(again, 0, a, 2 * kBgmHalfFrames, kBgmHalfFrames));
}

TEST_F(MusicStream, ATrackChangeCutsTheOldTrackAtOnce) {
  Open(1, "a.ogg", Sli(0, static_cast<std::uint32_t>(Frames(a))));
  Open(2, "b.ogg", Sli(0, static_cast<std::uint32_t>(Frames(b))));
  MakeVoice();
  sys.BgmTrack = 1;
  Play(2);
  // Play(2) leaves one half queued, and this cycle adds another, so both buffers hold track a when
  // the track number changes.
  ASSERT_TRUE(CLoadSnd::StreamCycle(&xa2, st));
  sys.BgmTrack = 2;
  // The voice is full: the change waits for a free buffer...
  ASSERT_TRUE(CLoadSnd::StreamCycle(&xa2, st));
  Pcm still_a = Pull(kBgmHalfFrames);
  EXPECT_TRUE(SameFrames(still_a, 0, a, 2 * kBgmHalfFrames, kBgmHalfFrames));
  // ...then the rest of the old track goes and the new one starts at once.
  ASSERT_TRUE(CLoadSnd::StreamCycle(&xa2, st));
  // The half of a that was still queued is dropped and a single buffer of b takes its place. The
  // next cycle fills the second one.
  EXPECT_EQ(Queued(), 1u);
  Pcm out = Play(3);
  EXPECT_TRUE(SameFrames(out, 0, b, 0, 3 * kBgmHalfFrames));
}

TEST_F(MusicStream, ARewindStartsTheNextFillAtTheBeginning) {
  Open(1, "a.ogg", Sli(0, static_cast<std::uint32_t>(Frames(a))));
  MakeVoice();
  sys.BgmTrack = 1;
  Play(3);  // frames up to 4 buffers are decoded, 3 played
  // The rewind moves the decoder and leaves the voice alone, so the half that is already queued
  // comes out before the track starts again.
  COggVStm(&sys).RewindStream(1);
  Pcm out = Play(2);
  EXPECT_TRUE(SameFrames(out, 0, a, 3 * kBgmHalfFrames, kBgmHalfFrames)) << "the queued buffer still plays";
  EXPECT_TRUE(SameFrames(out, kBgmHalfFrames, a, 0, kBgmHalfFrames));
}

TEST_F(MusicStream, RewindsFromAnotherThreadNeverMeetAFill) {
  Open(1, "a.ogg", Sli(20000, 30000));
  // The second thread works through a COggVStm without a System; both threads reach the same
  // stream through its track number.
  std::thread scene([] {
    for (int i = 0; i < 100; ++i) {
      COggVStm().RewindStream(1);
      std::this_thread::yield();
    }
  });
  std::vector<std::uint8_t> half(kBgmChunkHalf);
  // What these fills hold depends on how the threads interleave, so their contents are not
  // compared. The check waits until the other thread has been joined and no rewind can come
  // between.
  for (int i = 0; i < 100; ++i) COggVStm(&sys).FillBuffer(kBgmChunkHalf, 1, half.data());
  scene.join();
  // The stream is whole afterwards: a rewind gives the track's start again.
  COggVStm(&sys).RewindStream(1);
  COggVStm(&sys).FillBuffer(kBgmChunkHalf, 1, half.data());
  Pcm got(kBgmHalfFrames * 2);
  std::memcpy(got.data(), half.data(), half.size());
  EXPECT_TRUE(SameFrames(got, 0, a, 0, kBgmHalfFrames));
}

// The demo data set's own music: its loop files and its loop seam.
TEST_F(MusicStream, TheDemoTracksLoopAtTheirLoopFiles) {
  ASSERT_TRUE(BuildDemoSounds(dir.path() + "demo"));
  // DecodeOggFile takes a native path, while OpenStream below gets the game's form with a
  // backslash for the same file.
  const std::string native = dir.path() + "demo/" + text16::ToNativePath(DemoTrackName(1).c_str());
  Pcm ref = DecodeOggFile(native);
  COggVStm stm(&sys);
  CLoadSnd snd(&xa2, &sys);
  for (int t = 0; t < kDemoTrackCount; ++t) {
    std::u16string path = dir.game_path() + u"demo\\" + DemoTrackName(t);
    ASSERT_TRUE(stm.OpenStream(path.c_str(), t)) << t;
    ASSERT_TRUE(snd.ReadLoopFile((path + u".sli").c_str(), t)) << t;
    EXPECT_EQ(sys.LoopStart[t], DemoTrackLoop(t).loopStart) << t;
    EXPECT_EQ(sys.LoopLength[t], DemoTrackLoop(t).loopLength) << t;
  }
  for (int e = 0; e < kDemoEffectCount; ++e)
    EXPECT_TRUE(xa2.LoadOggSe((dir.game_path() + u"demo\\" + DemoEffectName(e)).c_str(), e)) << e;
  MakeVoice();
  sys.BgmTrack = 1;
  const DemoLoop lp = DemoTrackLoop(1);
  // The check needs the run up to the loop end and one more pass, start + 2 * length frames. The
  // division rounds down; one of the two added buffers makes up for that and the other is spare.
  const int buffers = static_cast<int>((lp.loopStart + 2 * lp.loopLength) / kBgmHalfFrames + 2);
  ExpectLoops(Play(buffers), ref, lp.loopStart, lp.loopLength, 1);
}

// Offsets of the pages of an Ogg file (where each "OggS" capture starts).
std::vector<std::size_t> PageStarts(const std::string& f) {
  // Steps from page to page by the size in each header: 27 fixed bytes, the segment count in byte
  // 26, the table of segment sizes, then the data. Two segments of 255 and 10 bytes make a page of
  // 27 + 2 + 265 = 294 bytes. The end offset is added last, so page k runs from at[k] to at[k +
  // 1].
  std::vector<std::size_t> at;
  std::size_t i = 0;
  while (i + 27 <= f.size() && f.compare(i, 4, "OggS") == 0) {
    at.push_back(i);
    const std::size_t segs = static_cast<std::uint8_t>(f[i + 26]);
    std::size_t body = 0;
    for (std::size_t k = 0; k < segs; ++k) body += static_cast<std::uint8_t>(f[i + 27 + k]);
    i += 27 + segs + body;
  }
  at.push_back(i);
  return at;
}

// Damaged music files made from the demo tracks: the decoder would accept
// them and then fail inside a later read; they are refused when opened and
// the track plays as silence.
TEST_F(MusicStream, DamagedPageStructuresAreRefusedWhenOpened) {
  ASSERT_TRUE(BuildDemoSounds(dir.path() + "demo"));
  const std::string one = dir.read("demo/" + text16::ToNativePath(DemoTrackName(1).c_str()));
  const std::string two = dir.read("demo/" + text16::ToNativePath(DemoTrackName(2).c_str()));
  const std::vector<std::size_t> p1 = PageStarts(one), p2 = PageStarts(two);
  // The cases below use offsets up to p1[5] and p2[4]. The last offset being the file size shows
  // that the walk took in the whole file.
  ASSERT_GT(p1.size(), 6u);
  ASSERT_EQ(p1.back(), one.size());
  ASSERT_GT(p2.size(), 4u);
  auto page = [](const std::string& f, const std::vector<std::size_t>& p, std::size_t k) {
    return f.substr(p[k], p[k + 1] - p[k]);
  };
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"a page of another stream spliced in", one.substr(0, p1[4]) + page(two, p2, 3) + one.substr(p1[4])},
      {"a page missing", one.substr(0, p1[4]) + one.substr(p1[5])},
      {"the last page cut short", one.substr(0, one.size() - 10)},
      {"bytes after the last page", one + "junk"},
  };
  COggVStm stm(&sys);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    dir.write("bad.ogg", c.bytes);
    testing::internal::CaptureStderr();
    EXPECT_TRUE(stm.OpenStream(GamePath("bad.ogg").c_str(), 3)) << "the run goes on without the track";
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Input does not appear to be an Ogg bitstream.\n");
    EXPECT_EQ(g_oggStreams[3].open, 0);
    // The buffer starts as 0x55, so zeros afterwards prove that FillBuffer wrote the silence and
    // did not just leave the buffer alone.
    std::vector<std::uint8_t> half(kBgmChunkHalf, 0x55);
    stm.FillBuffer(kBgmChunkHalf, 3, half.data());
    EXPECT_EQ(half, std::vector<std::uint8_t>(kBgmChunkHalf, 0)) << "a refused track plays as silence";
  }
  // The undamaged bytes open in the same slot, so the refusals above come from the damage and not
  // from the demo track or the slot.
  dir.write("good.ogg", one);
  EXPECT_TRUE(stm.OpenStream(GamePath("good.ogg").c_str(), 3)) << "the track itself is sound";
}

// A track file far larger than memory (sparse: a sound track followed by
// terabytes of zeros) is walked page by page, never read whole, and refused
// for what follows its pages.
TEST_F(MusicStream, AHugeTrackFileIsRefusedWithoutBeingReadWhole) {
  ASSERT_TRUE(BuildDemoSounds(dir.path() + "demo"));
  dir.write("huge.ogg", dir.read("demo/" + text16::ToNativePath(DemoTrackName(1).c_str())));
  if (truncate(dir.file("huge.ogg").c_str(), 1LL << 42) != 0) GTEST_SKIP() << "no sparse file of 4 TiB here";
  COggVStm stm(&sys);
  testing::internal::CaptureStderr();
  EXPECT_TRUE(stm.OpenStream(GamePath("huge.ogg").c_str(), 3)) << "the run goes on without the track";
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Input does not appear to be an Ogg bitstream.\n");
  EXPECT_EQ(g_oggStreams[3].open, 0);
}

// Game::StepBgmFade reaches the music voice.
TEST_F(MusicStream, TheMusicFadeInStepsTheVoiceVolume) {
  MakeVoice();
  Game game;
  // Game comes with its own System and CXa2. They are kept here and put back before DeleteObjects,
  // which must not be let loose on the fixture's members. The checks in between are EXPECTs, so a
  // failed one still reaches that point.
  System* own = game.system;
  CXa2* own_xa2 = game.xa2;
  game.system = &sys;
  game.xa2 = &xa2;
  // The latch is reached without a Game object, so it may carry over from an earlier fade; the
  // reset makes the first step start a new one.
  Game::ResetBgmFadeLatch();
  sys.BgmVolume = 10000;
  sys.BgmFadeInRequest = 1;
  // The first step sets the volume to 0. Fifty more bring it to 0.5, so a step is worth 0.01, and
  // after a hundred it is at 1.0 and the request is cleared.
  game.StepBgmFade();
  EXPECT_FLOAT_EQ(xa2.bgm_voice->GetVolume(), 0.0f);
  for (int i = 0; i < 50; ++i) game.StepBgmFade();
  EXPECT_NEAR(xa2.bgm_voice->GetVolume(), 0.5f, 1e-5);
  for (int i = 0; i < 50; ++i) game.StepBgmFade();
  EXPECT_EQ(sys.BgmFadeInRequest, 0);
  EXPECT_FLOAT_EQ(xa2.bgm_voice->GetVolume(), 1.0f);
  game.system = own;
  game.xa2 = own_xa2;
  game.DeleteObjects();
}

TEST_F(MusicStream, ACycleDecodesAtMostTwoHalves) {
  Open(1, "a.ogg", Sli(0, static_cast<std::uint32_t>(Frames(a))));
  MakeVoice();
  sys.BgmTrack = 1;
  ASSERT_TRUE(CLoadSnd::StreamCycle(&xa2, st));
  // position counts decoded bytes, not frames, which is why it is compared with kBgmChunkHalf. It
  // shows how much was decoded even when nothing has been mixed yet.
  EXPECT_EQ(g_oggStreams[1].position, 2 * kBgmChunkHalf);
  EXPECT_EQ(Queued(), 2u);
  ASSERT_TRUE(CLoadSnd::StreamCycle(&xa2, st));
  EXPECT_EQ(g_oggStreams[1].position, 2 * kBgmChunkHalf) << "a full voice decodes nothing";
}

// The thread held up past both queued buffers (a loaded machine): the next
// cycle fills the voice again and the track plays on from where it was.
TEST_F(MusicStream, AStalledThreadRefillsTheVoiceAndTheTrackPlaysOn) {
  Open(1, "a.ogg", Sli(0, static_cast<std::uint32_t>(Frames(a))));
  MakeVoice();
  sys.BgmTrack = 1;
  ASSERT_TRUE(CLoadSnd::StreamCycle(&xa2, st));
  Pcm before = Pull(2 * kBgmHalfFrames);
  Pull(kBgmHalfFrames);  // the stall: the voice has run dry
  ASSERT_EQ(Queued(), 0u);
  for (int stall = 0; stall < 3; ++stall) {
    SCOPED_TRACE(stall);
    ASSERT_TRUE(CLoadSnd::StreamCycle(&xa2, st));
    EXPECT_EQ(Queued(), 2u);
    EXPECT_TRUE(xa2.bgm_voice->IsStarted());
    Pcm out = Pull(2 * kBgmHalfFrames);
    // Halves 0 and 1 were played before the stall, so the rounds start at halves 2, 4 and 6. The
    // empty pulls in between must not move the track on.
    const std::size_t from = (2 + 2 * static_cast<std::size_t>(stall)) * kBgmHalfFrames;
    EXPECT_TRUE(SameFrames(out, 0, a, from, 2 * kBgmHalfFrames)) << "plays on from frame " << from;
    Pull(kBgmHalfFrames);  // and stalls again
  }
  EXPECT_TRUE(SameFrames(before, 0, a, 0, 2 * kBgmHalfFrames));
}

TEST_F(MusicStream, TheMusicVolumeReachesTheVoice) {
  Open(1, "a.ogg", Sli(0, static_cast<std::uint32_t>(Frames(a))));
  // The volume is out of 10000, so a voice created at 5000 starts at 0.5.
  sys.BgmVolume = 5000;
  MakeVoice();
  EXPECT_FLOAT_EQ(xa2.bgm_voice->GetVolume(), 0.5f);
  sys.BgmVolume = 10000;
  xa2.ApplyBgmVolume();
  EXPECT_FLOAT_EQ(xa2.bgm_voice->GetVolume(), 1.0f);
  xa2.SetBgmVoiceVolume(0.25f);  // the fade's step
  sys.BgmTrack = 1;
  Pcm out = Play(1);
  // i counts samples, so this covers 500 frames. At a quarter of the volume a sample of 1000
  // should come out as 250; the tolerance of 1 leaves room for rounding.
  for (int i = 0; i < 1000; ++i) ASSERT_NEAR(out[i], a[i] * 0.25, 1.0) << i;
  // The voice still exists here, so it is the flag that keeps the new volume from being applied.
  sys.AudioUnavailable = 1;
  xa2.SetBgmVoiceVolume(1.0f);
  EXPECT_FLOAT_EQ(xa2.bgm_voice->GetVolume(), 0.25f) << "untouched without sound";
}

// The start-up load of all 64 tracks.
class MusicLoad : public MusicBase {
 protected:
  // All 64 slots need a name. Two half-second files serve them all: slot 2 gets b.ogg and the
  // others share a.ogg, each slot with a stream of its own.
  void SetUp() override {
    MusicBase::SetUp();
    WriteTrack("a.ogg", 22050, 1);
    dir.write("a.ogg.sli", Sli(0, 22050));
    WriteTrack("b.ogg", 22050, 2);
    dir.write("b.ogg.sli", Sli(0, 22050));
    for (int t = 0; t < 64; ++t) SetName(t, t == 2 ? u"b.ogg" : u"a.ogg");
  }
  // ptrs_ points into the string held in names_, so the name is stored first and the pointer taken
  // again afterwards. Changing names_ directly could leave an old pointer behind.
  void SetName(int t, const std::u16string& n) {
    names_[t] = n;
    ptrs_[t] = names_[t].c_str();
  }
  // The loader can be temporary, because what it loads ends up in xa2, sys and the global stream
  // table.
  bool Load() {
    CLoadSnd snd(&xa2, &sys);
    return snd.LoadMusic(dir.game_path().c_str(), ptrs_);
  }
  std::u16string names_[64];
  const char16_t* ptrs_[64] = {};
};

TEST_F(MusicLoad, OpensEveryTrackAndStartsTheThread) {
  testsupport::ManualAudio manual;
  ASSERT_TRUE(xa2.Init());
  sys.BgmTrack = 2;
  ASSERT_TRUE(Load());
  for (int t = 0; t < 64; ++t) EXPECT_EQ(g_oggStreams[t].open, 1) << t;
  EXPECT_EQ(sys.LoopLength[2], 22050u);
  ASSERT_NE(xa2.thread, nullptr);
  platform::AudioVoiceState vs;
  // The thread fills the voice in its own time, so the test looks again every 10 ms for up to
  // about five seconds. Nothing is mixed here, so the count stays at 2 once it is reached.
  for (int i = 0; i < 500; ++i) {
    xa2.bgm_voice->GetState(&vs);
    if (vs.BuffersQueued == 2) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_EQ(vs.BuffersQueued, 2u) << "the thread fills the voice";
  xa2.Release();
  EXPECT_EQ(sys.StreamStop, 1);
  EXPECT_EQ(xa2.thread, nullptr);
  COggVStm::CloseAllStreams();
  for (int t = 0; t < 64; ++t) EXPECT_EQ(g_oggStreams[t].open, 0) << t;
}

TEST_F(MusicLoad, PlaysOnTheRealDeviceThroughTheThread) {
  // The last argument 0 keeps a driver that is already set in the environment; otherwise SDL's
  // dummy driver is used and no sound hardware is needed.
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  ASSERT_TRUE(xa2.Init());
  ASSERT_EQ(sys.AudioUnavailable, 0);
  sys.BgmTrack = 1;
  ASSERT_TRUE(Load());
  platform::AudioVoiceState vs;
  for (int i = 0; i < 500; ++i) {
    xa2.bgm_voice->GetState(&vs);
    // Two halves are all that the voice holds at once. This fixture has no manual audio, so the
    // count can only rise if the device is really asking for samples.
    if (vs.SamplesPlayed >= 2 * kBgmHalfFrames) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_GE(vs.SamplesPlayed, 2 * kBgmHalfFrames);
}

TEST_F(MusicLoad, AMissingTrackFileFailsWithItsPath) {
  testsupport::ManualAudio manual;
  ASSERT_TRUE(xa2.Init());
  // Tracks are opened in slot order, so slot 6 is open and slot 7 is not when the load gives up.
  // TearDown closes those that were opened.
  SetName(7, u"nope.ogg");
  testing::internal::CaptureStderr();
  EXPECT_FALSE(Load());
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Open Error : " + text16::ToUtf8(GamePath("nope.ogg").c_str()));
  EXPECT_EQ(g_oggStreams[6].open, 1);
  EXPECT_EQ(g_oggStreams[7].open, 0);
}

TEST_F(MusicLoad, AFileThatIsNotOggIsNeverMarkedOpen) {
  testsupport::ManualAudio manual;
  ASSERT_TRUE(xa2.Init());
  dir.write("junk.ogg", std::string(5000, 'j'));
  // The loop file is there, so the load can fail only because of the music file. Unlike a damaged
  // Ogg file, which is skipped, one that is not Ogg at all makes Load return false.
  dir.write("junk.ogg.sli", Sli(0, 1));
  SetName(5, u"junk.ogg");
  testing::internal::CaptureStderr();
  EXPECT_FALSE(Load());
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Input does not appear to be an Ogg bitstream.\n");
  EXPECT_EQ(g_oggStreams[4].open, 1);
  EXPECT_EQ(g_oggStreams[5].open, 0) << "only streams really opened are cleared at exit";
  COggVStm::CloseAllStreams();
  for (int t = 0; t < 64; ++t) EXPECT_EQ(g_oggStreams[t].open, 0);
}

TEST_F(MusicLoad, ADamagedTrackIsRefusedAndTheLoadGoesOn) {
  testsupport::ManualAudio manual;
  ASSERT_TRUE(xa2.Init());
  const std::string good = dir.read("a.ogg");
  // Ten bytes are missing from the last page, while the start of the file is still proper Ogg.
  // Slot 10 being open and the thread running show that the load went past slot 9.
  dir.write("cut.ogg", good.substr(0, good.size() - 10));
  dir.write("cut.ogg.sli", Sli(0, 22050));
  SetName(9, u"cut.ogg");
  testing::internal::CaptureStderr();
  EXPECT_TRUE(Load());
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Input does not appear to be an Ogg bitstream.\n");
  EXPECT_EQ(g_oggStreams[9].open, 0);
  EXPECT_EQ(g_oggStreams[10].open, 1);
  EXPECT_NE(xa2.thread, nullptr);
}

TEST_F(MusicLoad, AMissingLoopFileStopsTheLoad) {
  testsupport::ManualAudio manual;
  ASSERT_TRUE(xa2.Init());
  // WriteTrack makes just the .ogg file. In the last slot the missing loop file is met after the
  // other 63 tracks have been loaded, and it still makes the whole load fail.
  WriteTrack("c.ogg", 4410, 3);
  SetName(63, u"c.ogg");
  testsupport::MessageCapture boxes;
  EXPECT_FALSE(Load());
  ASSERT_EQ(boxes.boxes().size(), 1u);
  EXPECT_EQ(boxes.boxes()[0].text, GamePath("c.ogg.sli") + u" ファイルが見つかりません");
  EXPECT_EQ(boxes.boxes()[0].caption, u"Message");
}

TEST_F(MusicLoad, AThreadThatCannotStartIsReportedAndNeverWaitedFor) {
  testsupport::ManualAudio manual;
  ASSERT_TRUE(xa2.Init());
  platform::SetAudioThreadFailureForTests(true);
  testsupport::MessageCapture boxes;
  bool ok = Load();
  // The switch is not tied to this test's objects, so it is turned off right after the load,
  // before any check can end the test and leave it on for later ones.
  platform::SetAudioThreadFailureForTests(false);
  EXPECT_FALSE(ok);
  ASSERT_EQ(boxes.boxes().size(), 1u);
  EXPECT_EQ(boxes.boxes()[0].text, u"スレッドの生成に失敗");
  EXPECT_EQ(boxes.boxes()[0].caption, u"Error");
  EXPECT_EQ(xa2.thread, nullptr);
  xa2.Release();  // returns: there is nothing to wait for
  EXPECT_EQ(xa2.bgm_voice, nullptr);
}

}  // namespace
