// Sound effects on real Ogg files: the 3-second cut, playing and restarting,
// the per-frame re-arm, and silence when sound is off or unavailable.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/CXa2.h"
#include "engine/System.h"
#include "platform/Audio.h"
#include "platform/Text16.h"
#include "tests/support/SoundFixture.h"
#include "tests/support/TestSupport.h"

namespace {

using testsupport::DecodeOggFile;
using testsupport::EncodeOgg;
using testsupport::MakeTestSignal;

class SoundEffects : public ::testing::Test {
 protected:
  void SetUp() override {
    sys.SoundMode = 2;
    sys.SeVolume = 10000;
    xa2.system = &sys;
    ASSERT_TRUE(xa2.Init());
    // Init also returns true when the sound library is missing and only sets this flag, so its
    // result alone would not prove that sound works.
    ASSERT_EQ(sys.AudioUnavailable, 0);
  }
  void TearDown() override { xa2.Release(); }
  // Writes an Ogg file of the given length and returns its reference decode.
  std::vector<std::int16_t> MakeEffect(const std::string& name, int frames, int seed) {
    dir.write(name, EncodeOgg(MakeTestSignal(frames, seed)));
    return DecodeOggFile(dir.file(name));
  }
  std::u16string GamePath(const std::string& name) { return dir.game_path() + text16::FromUtf8(name); }
  std::vector<std::int16_t> Pull(int frames) {
    // Samples are interleaved stereo, two per frame, so Pull(5000) returns 10000 values. Each pull
    // carries on where the last one stopped, which lets the tests count playback in frames.
    std::vector<std::int16_t> out(static_cast<std::size_t>(frames) * 2);
    xa2.engine->Mix(out.data(), frames);
    return out;
  }
  std::uint32_t Queued(int k) {
    platform::AudioVoiceState st;
    xa2.se_voices[k]->GetState(&st);
    return st.BuffersQueued;
  }
  static bool Silent(const std::vector<std::int16_t>& s) {
    for (auto v : s)
      if (v != 0) return false;
    return true;
  }

  testsupport::ManualAudio manual;
  testsupport::TempDir dir;
  System sys;
  CXa2 xa2;
};

TEST_F(SoundEffects, AnEffectLongerThanThreeSecondsKeepsItsLeadingThreeSeconds) {
  auto ref = MakeEffect("long.ogg", 4 * 44100, 1);
  // Four seconds are 176400 frames and the cut keeps 132300, or 264600 samples. This check makes
  // sure the reference is longer than the cut; the loop below indexes it that far.
  ASSERT_GT(ref.size(), 2u * 3 * 44100);
  ASSERT_TRUE(xa2.LoadOggSe(GamePath("long.ogg").c_str(), 3));
  EXPECT_EQ(xa2.se_buffers[3].AudioBytes, kSeSampleBytes);
  EXPECT_EQ(xa2.se_buffers[3].PlayLength, 3u * 44100);
  EXPECT_EQ(xa2.se_buffers[3].Flags, 0u);
  EXPECT_EQ(Queued(3), 1u) << "loaded stopped with its sample queued";
  EXPECT_FALSE(xa2.se_voices[3]->IsStarted());

  xa2.PlaySe(3);
  // The extra 2000 frames reach past the cut, where the fourth second would still be heard if the
  // whole file had been queued.
  auto out = Pull(3 * 44100 + 2000);
  for (std::size_t i = 0; i < 2u * 3 * 44100; ++i) ASSERT_EQ(out[i], ref[i]) << i;
  EXPECT_TRUE(Silent(std::vector<std::int16_t>(out.begin() + 2 * 3 * 44100, out.end())));
}

TEST_F(SoundEffects, AShortEffectIsWholeAndMarkedAsTheEndOfItsStream) {
  auto ref = MakeEffect("short.ogg", 11025, 2);
  ASSERT_TRUE(xa2.LoadOggSe(GamePath("short.ogg").c_str(), 0));
  // A sample takes two bytes and a frame two samples, so 11025 frames make 22050 samples and 44100
  // bytes.
  EXPECT_EQ(xa2.se_buffers[0].AudioBytes, ref.size() * 2);
  EXPECT_EQ(xa2.se_buffers[0].PlayLength, ref.size() / 2);
  EXPECT_EQ(xa2.se_buffers[0].Flags, platform::kAudioEndOfStream);
}

TEST_F(SoundEffects, TheEndOfStreamMarkStopsAtOneSecond) {
  struct Case {
    int frames;
    std::uint32_t flags;
  };
  const Case cases[] = {{44099, platform::kAudioEndOfStream}, {44100, 0u}, {44101, 0u}};
  int k = 0;
  for (const Case& c : cases) {
    const std::string name = "se" + std::to_string(c.frames) + ".ogg";
    auto ref = MakeEffect(name, c.frames, 7);
    ASSERT_EQ(ref.size(), 2u * static_cast<std::size_t>(c.frames)) << "the decode keeps every frame";
    ASSERT_TRUE(xa2.LoadOggSe(GamePath(name).c_str(), k));
    EXPECT_EQ(xa2.se_buffers[k].Flags, c.flags) << c.frames << " frames";
    ++k;
  }
}

TEST_F(SoundEffects, PlayingEffectZeroTwiceRestartsIt) {
  auto ref = MakeEffect("se0.ogg", 22050, 3);
  ASSERT_TRUE(xa2.LoadOggSe(GamePath("se0.ogg").c_str(), 0));
  xa2.PlaySe(0);
  auto first = Pull(5000);
  EXPECT_TRUE(std::equal(first.begin(), first.end(), ref.begin()));
  // Only 5000 of the 22050 frames have been pulled, so the effect is still playing here. A call
  // that merely let it continue would give frame 5000 onward instead of the start.
  xa2.PlaySe(0);
  auto again = Pull(5000);
  EXPECT_TRUE(std::equal(again.begin(), again.end(), ref.begin())) << "the second play starts over";
}

TEST_F(SoundEffects, TheRearmLeavesAFinishedVoiceStoppedWithItsSampleQueued) {
  auto ref = MakeEffect("se0.ogg", 4410, 4);
  ASSERT_TRUE(xa2.LoadOggSe(GamePath("se0.ogg").c_str(), 0));
  ASSERT_TRUE(xa2.LoadOggSe(GamePath("se0.ogg").c_str(), 1));
  xa2.PlaySe(0);
  xa2.PlaySe(1);
  // 2000 of 4410 frames leave both voices in mid-effect. The later pull of 4410 takes them to
  // 6410, past the end, which empties the queue.
  Pull(2000);
  xa2.RearmIdleSe();
  EXPECT_EQ(Queued(0), 1u);
  EXPECT_TRUE(xa2.se_voices[0]->IsStarted()) << "a playing effect is left alone";
  Pull(4410);
  EXPECT_EQ(Queued(0), 0u);

  xa2.RearmIdleSe();
  EXPECT_EQ(Queued(0), 1u);
  EXPECT_EQ(Queued(1), 1u);
  EXPECT_FALSE(xa2.se_voices[0]->IsStarted());
  EXPECT_TRUE(Silent(Pull(1000))) << "re-armed but not playing";

  // The configuration page's restart relies on the queued sample.
  xa2.RestartSe0();
  auto out = Pull(1000);
  EXPECT_TRUE(std::equal(out.begin(), out.end(), ref.begin()));
}

TEST_F(SoundEffects, NothingPlaysWhenSoundIsUnavailableOrOff) {
  MakeEffect("se.ogg", 4410, 5);
  ASSERT_TRUE(xa2.LoadOggSe(GamePath("se.ogg").c_str(), 0));
  // The flag is set after the load, so the sample is already queued and the silence has to come
  // from the play calls declining to start it.
  sys.AudioUnavailable = 1;
  xa2.PlaySe(0);
  xa2.RestartSe0();
  EXPECT_TRUE(Silent(Pull(1000)));
  sys.AudioUnavailable = 0;
  sys.SoundMode = 0;
  xa2.PlaySe(0);
  EXPECT_TRUE(Silent(Pull(1000)));
  sys.SoundMode = 2;
  // The same sample sounds once both settings are back, which shows the silence above was not a
  // failed load.
  xa2.PlaySe(0);
  EXPECT_FALSE(Silent(Pull(1000)));
}

TEST_F(SoundEffects, TheEffectVolumeScalesThePlayedSample) {
  auto ref = MakeEffect("se.ogg", 4410, 6);
  sys.SeVolume = 5000;
  ASSERT_TRUE(xa2.LoadOggSe(GamePath("se.ogg").c_str(), 0));
  xa2.PlaySe(0);
  auto out = Pull(1000);
  // 5000 is half of the full 10000, so samples come out halved; the tolerance of 1 allows for
  // rounding.
  for (int i = 0; i < 2000; ++i) ASSERT_NEAR(out[i], ref[i] / 2.0, 1.0) << i;
  sys.SeVolume = 0;
  // Only 1000 of the 4410 frames have played, so the silence comes from the new volume reaching a
  // running voice, not from the effect ending.
  xa2.ApplySeVolume();
  EXPECT_TRUE(Silent(Pull(1000)));
}

TEST_F(SoundEffects, BadFilesFailTheLoadWithTheirDiagnostics) {
  EXPECT_FALSE(xa2.LoadOggSe(GamePath("missing.ogg").c_str(), 0));
  dir.write("text.ogg", "this is not an Ogg file at all, just text");
  // Capture starts after the missing-file load, so the comparison covers just the text file's
  // output.
  testing::internal::CaptureStderr();
  EXPECT_FALSE(xa2.LoadOggSe(GamePath("text.ogg").c_str(), 1));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Input does not appear to be an Ogg bitstream.\n");
}

// Sound switched on, with the audio layer failing as given.
struct FailingSound {
  explicit FailingSound(platform::AudioFault fault) : manual(fault) {
    sys.SoundMode = 2;
    xa2.system = &sys;
  }
  testsupport::ManualAudio manual;
  System sys;
  CXa2 xa2;
};

TEST(SoundInit, AMissingSoundLibraryTurnsSoundOffSilently) {
  testsupport::MessageCapture boxes;
  FailingSound f(platform::AudioFault::kSubsystem);
  System& sys = f.sys;
  CXa2& xa2 = f.xa2;
  EXPECT_TRUE(xa2.Init());
  EXPECT_EQ(sys.AudioUnavailable, 1);
  EXPECT_TRUE(boxes.boxes().empty());
  // Nothing is checked after these calls: they only have to return while AudioUnavailable is 1.
  xa2.PlaySe(0);
  xa2.RearmIdleSe();
  xa2.ApplyBgmVolume();
  xa2.Release();
}

TEST(SoundInit, ADeviceThatWillNotOpenFailsInit) {
  FailingSound f(platform::AudioFault::kDevice);
  System& sys = f.sys;
  CXa2& xa2 = f.xa2;
  EXPECT_FALSE(xa2.Init());
  // A device failure is reported by the result and leaves the flag at 0, unlike a missing library,
  // which sets it and lets Init succeed.
  EXPECT_EQ(sys.AudioUnavailable, 0);
  xa2.Release();
  EXPECT_EQ(xa2.engine, nullptr);
}

}  // namespace
