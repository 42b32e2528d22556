// The tower guardian of map 916 through the play-script harness: his
// question starts the scripted battle with its own music; a battle won by
// keys gives his reward and puts him and his statues away for good; won,
// fled or lost, the field shows the talk the result calls for.
#include "field/CEvent001.h"
#include "tests/field/EventPlayFixture.h"
#include "tests/support/BattleByKeys.h"

namespace {

constexpr int kMap = 916, kGuardian = 1, kFlag = 20, kReward = 30;

class GuardianPlay : public eventplay::EventPlay {
 protected:
  void SetUp() override {
    field::ResetEventLatches();
    EventPlay::SetUp();
  }
  // Below the guardian, his question answered yes: the battle is on.
  void AskAndFight(bool strong = false) {
    NewGame();
    if (strong) Strengthen();
    GoTo(kMap, 15, 12, 0);
    TalkTo("Up", kGuardian);
    EXPECT_EQ(world().Data.TalkTextState.MessageNumber, 98);
    AnswerYes();
    ASSERT_TRUE(Until([&] { return st().SceneId == kSceneBattle; }, 200));
  }
  // A party no monster of the tower can stand against.
  void Strengthen() {
    const PartyOrder& party = st().PartyOrder;
    for (int s = 0; s < party.PartySize; ++s) {
      CharacterRecord& c = world().Characters[party.PartyIds[s]];
      c[CharacterRecord::MaxHp] = c[CharacterRecord::Hp] = 9999;
      c[CharacterRecord::PowerBase] += 9000;
      c[CharacterRecord::Attack] += 9000;
      c[CharacterRecord::Defence] += 9000;
      c[CharacterRecord::Speed] += 500;
    }
  }
};

// The question's yes starts formation 81 as a battle of kind 2, with the
// music of that kind, not a random encounter; the player is held meanwhile.
TEST_F(GuardianPlay, TheQuestionStartsItsBattleWithItsMusic) {
  NewGame();
  GoTo(kMap, 15, 12, 0);
  TalkTo("Up", kGuardian);
  EXPECT_EQ(world().Data.TalkTextState.MessageNumber, 98);
  AnswerYes();
  ASSERT_TRUE(Until([&] { return st().BattleKind == 2; }, 60));
  EXPECT_EQ(st().FormationIndex, 81);
  EXPECT_EQ(st().RandomBattleFlag, 0);
  EXPECT_EQ(st().PlayerInputEnabled, 0);
  EXPECT_EQ(st().QuestionPending, 0);
  ASSERT_TRUE(Until([&] { return st().SceneId == kSceneBattle; }, 200));
  EXPECT_EQ(play().sys().BgmTrack, 2);
  EXPECT_EQ(st().FormationIndex, 81);
  EXPECT_EQ(st().RandomBattleFlag, 0);
}

// Won by keys in the real battle: the won talk, the reward, the flag; the
// guardian and his statues are gone and walked through, and a push with Z
// where he stood starts nothing.
TEST_F(GuardianPlay, WonByKeysGivesTheRewardAndPutsHimAway) {
  AskAndFight(true);
  const int before = Count(kReward);
  const testsupport::BattleOutcome o = testsupport::FightByKeys(play(), 20000);
  ASSERT_TRUE(o.left) << "still in battle after " << o.frames << " frames";
  EXPECT_GE(o.felled, 1);
  EXPECT_EQ(st().DefeatFlag, 0);
  ASSERT_TRUE(Until([&] { return ms().TalkState == 4; }, 300)) << "talk " << ms().TalkState;
  EXPECT_EQ(world().Data.TalkTextState.MessageNumber, 99);
  EXPECT_EQ(Count(kReward), before) << "the reward before the talk is read";
  WaitPage();
  Run("press Z");
  WaitTalkClosed();
  EXPECT_EQ(Count(kReward), before + 1);
  EXPECT_EQ(st().EventFlags[kFlag], 1);
  EXPECT_EQ(st().PlayerInputEnabled, 1);
  EXPECT_EQ(st().EventBattleLatch, 0);
  EXPECT_EQ(st().SceneId, kSceneField);
  // The page states follow the flag from the next frame's script on.
  play().Frames(1);
  const int page = field::CurrentPage(world());
  for (int k : {1, 2, 3}) {
    SCOPED_TRACE(k);
    const FieldObjectPage& pg = world().FieldObjects[k].Pages[page];
    EXPECT_EQ(pg[FieldObjectPage::Sheet], 1);
    EXPECT_EQ(pg[FieldObjectPage::NoShadow], 1);
    EXPECT_EQ(pg[FieldObjectPage::EventSwitch], 0);
    EXPECT_EQ(pg[FieldObjectPage::TriggerKind], 1);
  }
  // Nothing more from where he stood, and the way up is open.
  Run("wait 10; hold Up 4; press Z; wait 40");
  EXPECT_EQ(ms().TalkState, 0);
  EXPECT_EQ(st().BattleKind, 0);
  Run("hold Up 40");
  EXPECT_LT(player()[FieldObject::MapY], 48 * 11);
  EXPECT_EQ(Count(kReward), before + 1);
}

// Back on the field as the settlement leaves it: a win or a flight shows
// the won talk and gives the reward; a defeat shows the lost talk and
// returns to the title, the guardian still waiting.
TEST_F(GuardianPlay, TheResultTalkFollowsTheSettlement) {
  const struct {
    const char* what;
    int outcome;  // both outcome flags
    int talk;
  } cases[] = {{"won or fled", 0, 99}, {"lost", 1, 100}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    AskAndFight();
    if (HasFatalFailure()) return;
    const int before = Count(kReward);
    st().SceneId = kSceneField;
    st().EventBattleLatch = 1;
    st().DefeatFlag = c.outcome;
    st().FledFlag = c.outcome;
    st().FieldMapState.FadeInRequest = 1;
    ASSERT_TRUE(Until([&] { return ms().TalkState == 4; }, 120));
    EXPECT_EQ(world().Data.TalkTextState.MessageNumber, c.talk);
    WaitPage();
    Run("press Z");
    if (c.outcome == 0) {
      WaitTalkClosed();
      EXPECT_EQ(Count(kReward), before + 1);
      EXPECT_EQ(st().EventFlags[kFlag], 1);
      EXPECT_EQ(st().SceneId, kSceneField);
    } else {
      ASSERT_TRUE(Until([&] { return st().FieldMapState.SceneRequest == 2; }, 60));
      EXPECT_EQ(st().DefeatFlag, 0);
      EXPECT_EQ(st().FledFlag, 0);
      ASSERT_TRUE(Until([&] { return st().SceneId == kSceneTitle; }, 300)) << "scene " << st().SceneId;
      EXPECT_EQ(st().EventFlags[kFlag], 0);
      EXPECT_EQ(Count(kReward), before);
    }
    play_.reset();
    SetUp();
  }
}

}  // namespace
