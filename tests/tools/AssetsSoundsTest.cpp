// The demo sounds as the game will meet them: every Ogg file opened with the
// real libvorbisfile, the loop files read back, and the loop checked to be
// seamless in the decoded samples.
#include <gtest/gtest.h>
#include <vorbis/vorbisfile.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/Text16.h"
#include "tests/support/TestSupport.h"
#include "tests/tools/AssetsFixture.h"
#include "tools/lib/DemoSounds.h"

namespace {

using AssetsSounds = BuiltAssets<BuildDemoSounds>;

struct Stream {
  OggVorbis_File vf{};
  bool open = false;
  explicit Stream(const std::string& path) { open = ov_fopen(path.c_str(), &vf) == 0; }
  ~Stream() {
    if (open) ov_clear(&vf);
  }
  // Decoded 16-bit stereo frames from frame `from`, `count` of them.
  std::vector<short> Frames(ogg_int64_t from, int count) {
    std::vector<short> out(static_cast<std::size_t>(count) * 2);
    if (ov_pcm_seek(&vf, from) != 0) return {};
    std::size_t got = 0;
    int section = 0;
    while (got < out.size() * 2) {
      const long n = ov_read(&vf, reinterpret_cast<char*>(out.data()) + got, static_cast<int>(out.size() * 2 - got), 0, 2, 1,
                             &section);
      if (n <= 0) return {};
      got += static_cast<std::size_t>(n);
    }
    return out;
  }
};

// The ".sli" file: UTF-16LE with a mark, "LoopStart=%u" and "LoopLength=%u"
// lines with CR LF.
bool ReadLoopFile(const std::string& bytes, unsigned& start, unsigned& length) {
  if (bytes.size() < 2 || bytes.compare(0, 2, "\xFF\xFE") != 0 || bytes.size() % 2) return false;
  std::string text;
  for (std::size_t i = 2; i < bytes.size(); i += 2) {
    if (bytes[i + 1] != 0) return false;
    text += bytes[i];
  }
  return std::sscanf(text.c_str(), "LoopStart=%u\r\nLoopLength=%u\r\n", &start, &length) == 2 &&
         text.back() == '\n';
}

TEST_F(AssetsSounds, EveryFileOpensAs44100HzStereoWithTheRightLength) {
  ASSERT_TRUE(built_);
  for (int k = 0; k < kDemoTrackCount + kDemoEffectCount; ++k) {
    const bool track = k < kDemoTrackCount;
    const std::u16string name = track ? DemoTrackName(k) : DemoEffectName(k - kDemoTrackCount);
    SCOPED_TRACE(text16::ToUtf8(name.c_str()));
    Stream s(File(name));
    ASSERT_TRUE(s.open);
    EXPECT_NE(ov_seekable(&s.vf), 0);
    const vorbis_info* vi = ov_info(&s.vf, -1);
    ASSERT_NE(vi, nullptr);
    EXPECT_EQ(vi->rate, 44100);
    EXPECT_EQ(vi->channels, 2);
    const ogg_int64_t frames = ov_pcm_total(&s.vf, -1);
    // Decoded whole, nothing reaches full scale (clipping distorts).
    const std::vector<short> all = s.Frames(0, static_cast<int>(frames));
    ASSERT_EQ(all.size(), static_cast<std::size_t>(frames) * 2);
    int clipped = 0;
    for (short v : all) clipped += v >= 32767 || v <= -32768;
    EXPECT_EQ(clipped, 0);
    if (track) {
      const DemoLoop lp = DemoTrackLoop(k);
      EXPECT_EQ(frames, static_cast<ogg_int64_t>(lp.totalFrames));
      EXPECT_GE(frames, 8 * 44100);  // long enough to hear the loop
      EXPECT_LE(frames, 20 * 44100);
      unsigned start = 0, length = 0;
      ASSERT_TRUE(ReadLoopFile(dir_->read(text16::ToNativePath(name.c_str()) + ".sli"), start, length));
      EXPECT_EQ(start, lp.loopStart);
      EXPECT_EQ(length, lp.loopLength);
      EXPECT_GT(length, 44100u * 4);
      // The music thread reads up to one 32 KiB half (8,192 frames) past the
      // loop end before it jumps; the stream must still hold music there.
      EXPECT_LE(static_cast<ogg_int64_t>(start) + length + 8192, frames);
    } else {
      EXPECT_GT(frames, 0);
      EXPECT_LT(frames, 3 * 44100);  // the effect loader keeps 3 seconds
    }
  }
}

double Rms(const std::vector<short>& v) {
  double sum = 0;
  for (short x : v) sum += double(x) * x;
  return v.empty() ? 0.0 : std::sqrt(sum / v.size());
}

// What the stream plays after the loop end is what it plays after the loop
// start, so the jump back cannot be heard; and the loop is not silence.
TEST_F(AssetsSounds, LoopEndContinuesLikeLoopStart) {
  ASSERT_TRUE(built_);
  for (int track : {2, 4, 5, 6, 11, 63}) {
    SCOPED_TRACE(track);
    const DemoLoop lp = DemoTrackLoop(track);
    Stream s(File(DemoTrackName(track)));
    ASSERT_TRUE(s.open);
    const std::vector<short> atStart = s.Frames(lp.loopStart, 8192);
    const std::vector<short> atEnd = s.Frames(lp.loopStart + lp.loopLength, 8192);
    ASSERT_EQ(atStart.size(), 16384u);
    ASSERT_EQ(atEnd.size(), 16384u);
    std::vector<short> diff(atStart.size());
    for (std::size_t i = 0; i < diff.size(); ++i) diff[i] = static_cast<short>((atStart[i] - atEnd[i]) / 2);
    const double level = Rms(s.Frames(lp.loopStart, 44100));
    EXPECT_GT(level, 300.0);
    EXPECT_LT(Rms(diff) * 2, level * 0.2);  // within the encoder's error
  }
}

TEST_F(AssetsSounds, SoundListNamesTracksThenEffectsInTheFixedLayout) {
  ASSERT_TRUE(built_);
  const std::string bytes = dir_->read(text16::ToNativePath(kDemoSoundList));
  ASSERT_EQ(bytes.size(), 2u + 36u * (kDemoTrackCount + kDemoEffectCount));
  for (int k = 0; k < kDemoTrackCount + kDemoEffectCount; ++k) {
    const std::u16string want = k < kDemoTrackCount ? DemoTrackName(k) : DemoEffectName(k - kDemoTrackCount);
    std::u16string got;
    const std::size_t at = 2 + 36 * static_cast<std::size_t>(k);
    for (int u = 0; u < 16; ++u) {
      const char16_t c = static_cast<char16_t>(static_cast<unsigned char>(bytes[at + 2 * u]) |
                                               static_cast<unsigned char>(bytes[at + 2 * u + 1]) << 8);
      if (c == 0) break;
      got += c;
    }
    EXPECT_EQ(got, want) << k;
    EXPECT_EQ(bytes.compare(at + 32, 4, std::string("\r\0\n\0", 4)), 0) << k;
  }
}

// A second build (served from the encoded-sound cache once one exists)
// writes the same files.
TEST_F(AssetsSounds, ASecondBuildWritesTheSameFiles) {
  ASSERT_TRUE(built_);
  testsupport::TempDir again;
  ASSERT_TRUE(BuildDemoSounds(again.path()));
  for (int k = 0; k < kDemoTrackCount + kDemoEffectCount; ++k) {
    const std::u16string name = k < kDemoTrackCount ? DemoTrackName(k) : DemoEffectName(k - kDemoTrackCount);
    const std::string rel = text16::ToNativePath(name.c_str());
    EXPECT_EQ(again.read(rel), dir_->read(rel)) << rel;
    if (k < kDemoTrackCount) {
      EXPECT_EQ(again.read(rel + ".sli"), dir_->read(rel + ".sli")) << rel;
    }
  }
  EXPECT_EQ(again.read("ogg/ogg_0000.txt"), dir_->read("ogg/ogg_0000.txt"));
}

}  // namespace
