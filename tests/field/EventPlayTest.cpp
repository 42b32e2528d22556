// The event script's step patterns on the demo maps through the play-script
// harness: a shop's door, the inn without a stay, the join question
// declined, the scripted battle declined, won and lost (its outcome set as
// the battle's settlement leaves it), and the demo texts and items every
// table names.
#include "tests/field/EventPlayFixture.h"

#include "field/EventTables.h"

namespace {

using eventplay::EventPlay;

// Plays one visit from greeting to farewell. The goods open only after the greeting page is read,
// and the farewell starts only once the shop is closed.
TEST_F(EventPlay, AShopDoorGreetsOpensItsGoodsAndSaysFarewell) {
  NewGame();
  GoTo(904, 7, 12, 0);
  // Before the pair join, the back counter's keeper is not there.
  EXPECT_EQ(world().FieldObjects[35].Pages[field::CurrentPage(world())][FieldObjectPage::EventSwitch], 0);
  // TalkTo also checks that object 32 is the one pushed against, and returns with the talk at
  // state 4, so the message number can be read at once.
  TalkTo("Up", 32);
  EXPECT_EQ(world().Data.TalkTextState.MessageNumber, 2);
  WaitPage();
  Run("press Z");
  ASSERT_TRUE(Until([&] { return st().ShopOpen == 1; }, 60));
  EXPECT_EQ(st().ShopGoodsCount, 15);
  const int goods[15] = {21, 22, 23, 31, 32, 33, 41, 42, 43, 51, 52, 53, 61, 62, 63};
  for (int i = 0; i < 15; ++i) EXPECT_EQ(st().ShopGoods[i], goods[i]) << i;
  // The shop closes as its own window does: the farewell follows.
  ms().ShopState = 16;
  // A single frame has to be enough for the script to see the closed window and clear ShopOpen;
  // the farewell may take up to 40 more.
  play().Frames(1);
  EXPECT_EQ(st().ShopOpen, 0);
  ASSERT_TRUE(Until([&] { return ms().TalkState == 4; }, 40));
  EXPECT_EQ(world().Data.TalkTextState.MessageNumber, field::kShopFarewellTalk);
  WaitPage();
  Run("press Z");
  WaitTalkClosed();
  // The player still stands against the door, so these frames would show a greeting or a shop that
  // starts again by itself.
  play().Frames(5);
  EXPECT_EQ(ms().TalkState, 0);
  EXPECT_EQ(st().ShopOpen, 0);
}

TEST_F(EventPlay, TheInnShortOfGoldOrDeclinedChangesNothing) {
  NewGame();
  GoTo(902, 20, 9, 0);
  const int id = st().PartyOrder.PartyIds[0];
  CharacterRecord& lead = world().Characters[id];
  // With 1 HP left, a night that healed the leader would show in the check below.
  lead[CharacterRecord::Hp] = 1;
  struct Case {
    int money;
    bool yes;
    // Holding 14 and answering yes must reach the short-of-gold talk; holding 500 and answering no
    // must reach the declined one.
    int talk;
  } cases[] = {{14, true, field::kInnShortTalk}, {500, false, field::kInnDeclinedTalk}};
  for (const Case& c : cases) {
    st().Money = c.money;
    TalkTo("Up", 32);
    WaitPage();
    ASSERT_TRUE(Until([&] { return ms().PartyColumnState == 4; }, 60));
    // The question opens on row 0, which is no, so only a yes has to move down first.
    if (c.yes) Run("press Down; wait 1");
    Run("press Z");
    ASSERT_TRUE(Until([&] { return world().Data.TalkTextState.MessageNumber == c.talk && ms().TalkState == 4; }, 80));
    WaitPage();
    Run("press Z");
    ASSERT_TRUE(Until([&] { return st().PlayerInputEnabled == 1 && ms().TalkState == 0; }, 60));
    // Time for a late payment, healing or fade to begin before the state is compared.
    play().Frames(30);
    EXPECT_EQ(st().Money, c.money);
    EXPECT_EQ(lead[CharacterRecord::Hp], 1);
    EXPECT_EQ(st().FieldMapState.FadeLevel, 0);
  }
}

// The second round must meet the same question, 92, which shows that a no leaves nothing behind
// that would silence it.
TEST_F(EventPlay, DecliningTheJoinAsksAgainNextTime) {
  NewGame();
  GoTo(911, 28, 21, 0);
  for (int round = 0; round < 2; ++round) {
    TalkTo("Up", 1);
    EXPECT_EQ(world().Data.TalkTextState.MessageNumber, 92);
    WaitPage();
    Run("press Z");
    // The question has two pages, and the answer rows are waited for only after the second is
    // complete.
    WaitPage();
    ASSERT_TRUE(Until([&] { return ms().PartyColumnState == 4; }, 60));
    Run("press Z");  // row 0: no
    ASSERT_TRUE(Until([&] { return world().Data.TalkTextState.MessageNumber == 95 && ms().TalkState == 4; }, 80));
    WaitPage();
    Run("press Z");
    WaitTalkClosed();
    play().Frames(5);
    // A yes would leave the flag at 1 and Absent at 0, as JoinThePair expects.
    EXPECT_EQ(st().EventFlags[22], 0);
    EXPECT_EQ(st().PartyOrder.Absent[43], 1);
  }
}

// X turns the question's first page and stays held while the box opens
// under the last one: the box takes no answer until the talk window can
// close with it. Answered alone, it left the talk open with nothing to
// close it, and A then opened the field menu over it with the question box
// stuck as its member column on the Items page, where no key moved it.
TEST_F(EventPlay, XHeldIntoTheQuestionAnswersOnlyWithTheTalk) {
  NewGame();
  GoTo(911, 28, 21, 0);
  TalkTo("Up", 1);
  WaitPage();
  Run("down X");
  ASSERT_TRUE(Until([&] { return ms().PartyColumnState == kWindowActive; }, 400));
  Run("wait 30; press A; wait 20");
  EXPECT_EQ(ms().PartyColumnState, kWindowActive);
  EXPECT_EQ(ms().TalkState, kWindowActive);
  EXPECT_EQ(ms().MainMenuState, kWindowLocked);
  // Up, then a fresh X: row 0 (no) answers, box and talk close together.
  Run("up X; wait 2; press X");
  ASSERT_TRUE(Until([&] { return world().Data.TalkTextState.MessageNumber == 95 && ms().TalkState == 4; }, 80));
  WaitPage();
  Run("press Z");
  WaitTalkClosed();
  Run("wait 5");
  EXPECT_EQ(st().PartyOrder.Absent[43], 1);
  EXPECT_EQ(ms().PartyColumnState, 0);
  // The field menu opens and closes again as ever.
  Run("press A; wait 20");
  ASSERT_EQ(ms().MainMenuState, kWindowActive);
  Run("press X; wait 20");
  EXPECT_EQ(ms().MainMenuState, 0);
  EXPECT_EQ(ms().TalkState, 0);
}

// The shadow man of map 913, his question answered with yes; the battle is
// then under way.
class BossPlay : public EventPlay {
 protected:
  void AskAndFight() {
    NewGame();
    GoTo(913, 20, 11, 0);
    TalkTo("Up", 1);
    EXPECT_EQ(world().Data.TalkTextState.MessageNumber, 76);
    AnswerYes();
    ASSERT_TRUE(Until([&] { return st().SceneId == kSceneBattle; }, 200));
    // Formation 80 is among those the demo world test requires on every map.
    EXPECT_EQ(st().FormationIndex, 80);
  }
  // Back on the field as the settlement leaves it.
  void Settle(bool lost) {
    // The battle itself is not played. All these fields are written before Until runs a frame, so
    // the script never meets a half-settled outcome; a loss sets both the defeat and the fled
    // flag.
    st().SceneId = kSceneField;
    st().EventBattleLatch = 1;
    st().DefeatFlag = lost ? 1 : 0;
    st().FledFlag = lost ? 1 : 0;
    st().FieldMapState.FadeInRequest = 1;
    ASSERT_TRUE(Until([&] { return ms().TalkState == 4; }, 120));
  }
};

TEST_F(BossPlay, WonTheResultTalkGivesTheItemAndSetsTheFlag) {
  AskAndFight();
  // Counted beforehand so that the check holds whether or not the bag already has the item; Count
  // gives 0 for one it lacks.
  const int before = Count(147);
  Settle(false);
  EXPECT_EQ(world().Data.TalkTextState.MessageNumber, 77);
  WaitPage();
  Run("press Z");
  WaitTalkClosed();
  EXPECT_EQ(Count(147), before + 1);
  EXPECT_EQ(st().EventFlags[19], 1);
  EXPECT_EQ(st().PlayerInputEnabled, 1);
  // The latch Settle raised must be down again once the result has been handled.
  EXPECT_EQ(st().EventBattleLatch, 0);
  EXPECT_EQ(st().SceneId, kSceneField);
}

TEST_F(BossPlay, LostTheResultTalkGoesBackToTheTitle) {
  AskAndFight();
  Settle(true);
  EXPECT_EQ(world().Data.TalkTextState.MessageNumber, 82);
  WaitPage();
  Run("press Z");
  ASSERT_TRUE(Until([&] { return st().SceneId == kSceneTitle; }, 200));
  EXPECT_EQ(st().EventFlags[19], 0);
}

TEST_F(EventPlay, DecliningTheBossStartsNoBattle) {
  NewGame();
  GoTo(913, 20, 11, 0);
  TalkTo("Up", 1);
  WaitPage();
  ASSERT_TRUE(Until([&] { return ms().PartyColumnState == 4; }, 60));
  Run("press Z");
  ASSERT_TRUE(Until([&] { return ms().TalkState == 0; }, 60));
  play().Frames(30);
  EXPECT_EQ(st().SceneId, kSceneField);
  EXPECT_EQ(st().BattleKind, 0);
  EXPECT_EQ(st().EventFlags[19], 0);
  EXPECT_EQ(st().PlayerInputEnabled, 1);
}

// Collects the numbers from the tables first, then looks each one up, so one run reports every
// missing text or name.
TEST_F(EventPlay, EveryTalkItemAndMemberTheTablesNameIsInTheDemoData) {
  const DataTables& d = world().Data;
  auto speaker = [&](int talk) {
    // The page's first line (after the six-unit number line) names the speaker.
    return d.TalkTextTable[talk][6] != u'\r' && d.TalkTextTable[talk][6] != 0;
  };
  std::vector<int> talks = {field::kShopFarewellTalk, field::kInnQuestionTalk, field::kInnPaidTalk,
                            field::kInnDeclinedTalk,  field::kInnShortTalk,    field::kJoinQuestionTalk,
                            field::kJoinQuestionTalk + 1, field::kJoinYesTalk, field::kJoinNoTalk,
                            field::kEndingTalk,       field::kChestFullTalk};
  // A talk's pages are numbered consecutively: a row with talk 40 and 3 pages adds 40, 41 and 42.
  for (int r = 0; r < field::kTalkCount; ++r)
    for (int p = 0; p < field::kTalks[r].pages; ++p) talks.push_back(field::kTalks[r].talk + p);
  std::vector<int> items;
  for (int r = 0; r < field::kChestCount; ++r) {
    talks.push_back(field::kChests[r].talk);
    // Item 0 marks a chest without an item, so there is no name to look up.
    if (field::kChests[r].item) items.push_back(field::kChests[r].item);
  }
  for (int r = 0; r < field::kShopCount; ++r) {
    talks.push_back(field::kShops[r].greeting);
    for (int i = 0; i < field::kShops[r].count; ++i) items.push_back(field::kShops[r].goods[i]);
  }
  for (int r = 0; r < field::kBattleEventCount; ++r) {
    const field::BattleEventRow& b = field::kBattleEvents[r];
    for (int t : {b.question, b.won, b.lost}) talks.push_back(t);
    items.push_back(b.item);
  }
  for (int t : talks) EXPECT_TRUE(speaker(t)) << "talk " << t;
  for (int item : items) EXPECT_NE(d.ItemNameTable.Name(item)[0], 0) << "item " << item;
  for (int c : {43, 44}) EXPECT_NE(d.CharacterNameTable.Name(c)[0], 0) << "character " << c;
}

TEST_F(EventPlay, EveryExitLeadsToAMapThatLoadsWithItsTargetInside) {
  for (int r = 0; r < field::kExitCount; ++r) {
    const field::ExitRow& e = field::kExits[r];
    SCOPED_TRACE(testing::Message() << "exit " << e.first << " of map " << e.map << " to " << e.targetMap);
    ASSERT_TRUE(world().LoadMapByNumber(e.targetMap));
    const FieldMapState& m = st().FieldMapState;
    EXPECT_GE(e.x, 0);
    EXPECT_GE(e.y, 0);
    // The player covers two tiles across and one down, so the last valid column is width minus 2:
    // on a map 28 wide and 17 high, x may reach 1248 and y 768.
    EXPECT_LE(e.x, 48 * (m.MapWidth - 2));
    EXPECT_LE(e.y, 48 * (m.MapHeight - 1));
  }
  // And every exit object the tables name stands on its map.
  for (int r = 0; r < field::kExitCount; ++r) {
    const field::ExitRow& e = field::kExits[r];
    // The first pass left a target map loaded, and FieldObjects holds the objects of the current
    // map, so the exit's own map is loaded here.
    ASSERT_TRUE(world().LoadMapByNumber(e.map));
    for (int o = e.first; o <= e.last; ++o)
      EXPECT_NE(world().FieldObjects[o].Pages[0][FieldObjectPage::TriggerKind], 0)
          << "object " << o << " of map " << e.map;
  }
  // None of the loads above may have raised a message box.
  EXPECT_TRUE(play().messages().boxes().empty());
}

}  // namespace
