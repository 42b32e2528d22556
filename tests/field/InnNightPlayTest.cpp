// A night at the inn of map 902 through the play-script harness, frame by
// frame: the stay is paid and the party restored with the thanks, the
// screen goes black when the thanks close and stays black for three long
// waits, then clears, and only then does the player move again; the
// innkeeper asks afresh the next time.
#include <vector>

#include "engine/CXa2.h"
#include "field/CEvent001.h"
#include "field/EventTables.h"
#include "tests/field/EventPlayFixture.h"
#include "tests/support/SoundFixture.h"

namespace {

class InnNight : public eventplay::EventPlay {
 protected:
  void SetUp() override {
    field::ResetEventLatches();
    // Sound on, the mixer ours, so a started effect stays started.
    testsupport::PlayOptions o;
    o.present = false;
    play_ = std::make_unique<testsupport::PlayScript>(o);
    ASSERT_TRUE(play_->started()) << play_->why();
  }
  void TearDown() override { play_.reset(); }
  CXa2& xa2() { return *play().game().xa2; }
  void Hush() {
    for (auto* v : xa2().se_voices)
      if (v) v->Stop();
  }
  bool Sounded(int k) { return xa2().se_voices[k] && xa2().se_voices[k]->IsStarted(); }

  testsupport::ManualAudio manual_;
};

// What each frame of the night left.
struct NightFrame {
  int fade, fadeOut, fadeIn, wait, input, x, y;
};

TEST_F(InnNight, PaidRestoredThenThreeLongWaitsInTheDark) {
  ASSERT_NE(xa2().se_voices[1], nullptr) << "effect 1 did not load";
  NewGame();
  GoTo(902, 20, 9, 0);
  // The whole party worn out, the absent included.
  const PartyOrder& party = st().PartyOrder;
  ASSERT_GE(party.PartySize, 2);
  bool anAbsent = false;
  for (int s = 0; s < party.PartySize; ++s) {
    CharacterRecord& c = world().Characters[party.PartyIds[s]];
    c[CharacterRecord::Hp] = 1;
    c[CharacterRecord::En] = 0;
    c[CharacterRecord::Mp] = 0;
    for (int a = 0; a < kAilmentCount; ++a) c[CharacterRecord::Ailments + a] = 1;
    anAbsent = anAbsent || party.Absent[party.PartyIds[s]] == 1;
  }
  EXPECT_TRUE(anAbsent) << "a new game's party has its absent pair";
  st().Money = 100;

  PutPlayer(20, 9, 0);
  TalkTo("Up", field::kInnObject);
  EXPECT_EQ(world().Data.TalkTextState.MessageNumber, field::kInnQuestionTalk);
  WaitPage();
  ASSERT_TRUE(Until([&] { return ms().PartyColumnState == 4; }, 60));
  Hush();
  Run("press Down; wait 1; press Z");
  ASSERT_TRUE(Until([&] { return ms().TalkState == 4; }, 80));
  // With the thanks: the sound, the price, the party restored; no fade yet.
  EXPECT_EQ(world().Data.TalkTextState.MessageNumber, field::kInnPaidTalk);
  EXPECT_TRUE(Sounded(1));
  EXPECT_EQ(st().Money, 100 - field::kInnPrice);
  for (int s = 0; s < party.PartySize; ++s) {
    SCOPED_TRACE(s);
    const CharacterRecord& c = world().Characters[party.PartyIds[s]];
    EXPECT_EQ(c[CharacterRecord::Hp], c[CharacterRecord::MaxHp]);
    EXPECT_EQ(c[CharacterRecord::En], c[CharacterRecord::MaxEn]);
    EXPECT_EQ(c[CharacterRecord::Mp], c[CharacterRecord::MaxMp]);
    for (int a = 0; a < kAilmentCount; ++a) EXPECT_EQ(c[CharacterRecord::Ailments + a], 0) << "ailment " << a;
  }
  EXPECT_EQ(st().PlayerInputEnabled, 0);
  EXPECT_EQ(st().QuestionPending, 0);
  EXPECT_EQ(st().FieldMapState.FadeOutRequest, 0);
  WaitPage();

  // The thanks closed, then the night, with an arrow held all through it.
  Hush();
  std::vector<NightFrame> night;
  auto record = [&] {
    const FieldMapState& f = st().FieldMapState;
    night.push_back({f.FadeLevel, f.FadeOutRequest, f.FadeInRequest, st().EventWaitCounter, st().PlayerInputEnabled,
                     player()[FieldObject::MapX], player()[FieldObject::MapY]});
  };
  play().Key("Z", true);
  play().Frames(1);
  record();
  play().Key("Z", false);
  play().Key("Down", true);
  int black = -1, cleared = -1;
  for (int f = 0; f < 400 && cleared < 0; ++f) {
    play().Frames(1);
    record();
    const NightFrame& n = night.back();
    if (black < 0 && n.fadeIn == 1) black = static_cast<int>(night.size()) - 1;
    if (black >= 0 && n.fade == 0) cleared = static_cast<int>(night.size()) - 1;
  }
  play().Frames(1);
  record();
  play().Key("Down", false);
  EXPECT_FALSE(Sounded(1)) << "the stay sounds once";
  ASSERT_GE(black, 0) << "the screen never cleared";
  ASSERT_GE(cleared, 0);

  // The close: the first frame that asks for the fade to black.
  int close = -1;
  for (int i = 0; i < static_cast<int>(night.size()) && close < 0; ++i)
    if (night[i].fadeOut == 1) close = i;
  ASSERT_GE(close, 0);
  // Three long waits from the close, each counted one a frame up to one
  // below the long wait (50 frames), then from 0 again.
  const int wait = st().LongEventWait - 1;
  ASSERT_EQ(wait, 50);
  ASSERT_EQ(black - close, 3 * wait);
  for (int k = 1; k < black - close; ++k) EXPECT_EQ(night[close + k].wait, k % wait) << "frame " << k << " of the night";
  EXPECT_EQ(night[black].wait, 0);
  EXPECT_EQ(night[black].fadeOut, 0);
  // Black well before the waits end, and black until the fade-in.
  for (int i = close + 30; i < black; ++i) EXPECT_EQ(night[i].fade, 255) << "frame " << i - close;
  for (int i = black; i < cleared; ++i) EXPECT_GT(night[i].fade, 0);
  // Held all night long; the player moves only once the screen is clear.
  for (int i = 0; i <= cleared; ++i) {
    EXPECT_EQ(night[i].input, 0) << "frame " << i - close;
    EXPECT_EQ(night[i].x, night[0].x);
    EXPECT_EQ(night[i].y, night[0].y);
  }
  EXPECT_EQ(night.back().input, 1);

  // Asked afresh next time: the question, not the night again.
  Run("wait 30");
  PutPlayer(20, 9, 0);
  TalkTo("Up", field::kInnObject);
  EXPECT_EQ(world().Data.TalkTextState.MessageNumber, field::kInnQuestionTalk);
  EXPECT_EQ(st().Money, 100 - field::kInnPrice);
}

}  // namespace
