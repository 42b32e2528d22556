// The battle command input driven by key scripts: who gets a command
// window, the command, list and target states, the scope toggle, the list
// grid and the result box pages.
#include <gtest/gtest.h>

#include "battle/rules/BattleTypes.h"
#include "engine/System.h"
#include "menus/Menu.h"
#include "tests/battle/rules/TurnEngineFixture.h"

namespace {

constexpr int kZ = 1, kX = 2, kS = 8;
constexpr int kUp = 1, kDown = 2, kLeft = 4, kRight = 8;

class CommandInputTest : public TurnEngineTest {
 protected:
  void SetUp() override {
    TurnEngineTest::SetUp();
    CMenuIcDXBtl::ResetInputLatches();
    state().StandingPartyCount = state().ActivePartyCount = 5;
    state().StandingEnemyCount = state().ActiveEnemyCount = 6;
    for (int s = 0; s < 5; ++s) {
      party(s)[PartyBattler::Mp] = party(s)[PartyBattler::MaxMp] = 20;
      party(s)[PartyBattler::En] = party(s)[PartyBattler::MaxEn] = 20;
    }
  }
  MenuStateBlock& menu() { return world().MenuStateBlock; }
  std::int32_t& C() { return menu().MainMenuState; }
  std::int32_t& E() { return at(BattleControl::EntrySlot); }

  // n frames with these keys held.
  void Hold(int buttons, int dirs = 0, int n = 1) {
    for (int k = 0; k < n; ++k) {
      game->system->Input.ButtonBits = buttons;
      game->system->Input.DirectionBits = dirs;
      CMenuIcDXBtl().UpdateCommandInput();
    }
  }
  // Frames with nothing held until the command window waits for a command.
  void OpenWindow() {
    for (int n = 0; n < 30 && C() != 5; ++n) Hold(0);
    ASSERT_EQ(C(), 5);
  }
  // The command at the cursor, taken with Z and a release.
  void Choose(int command) {
    menu().PartyCursor = command;
    Hold(kZ);
    Hold(0);
  }
  // A spell learned and the magic list open on it, ready for Z.
  void MagicListOn(int spell) {
    OpenWindow();
    Choose(BattleCommand::Magic);
    for (int n = 0; n < 30 && !(C() == 10 && menu().PageWindowState == 4); ++n) Hold(0);
    ASSERT_EQ(C(), 10);
    ASSERT_EQ(menu().PageWindowState, 4);
    party(E())[PartyBattler::MagicId] = spell;  // the windows copy the highlighted entry
  }
  MagicRecord& Spell(int id, int type, int scope_kind, int mp = 0, int en = 0) {
    MagicRecord& r = world().Data.MagicRecords[id];
    r[MagicRecord::Type] = type;
    r[MagicRecord::TargetScope] = scope_kind;
    r[MagicRecord::MpCost] = mp;
    r[MagicRecord::EnCost] = en;
    return r;
  }
};

TEST_F(CommandInputTest, AttackByKeysForEveryMemberDeclaresTheRoundEntered) {
  for (int s = 0; s < 5; ++s) {
    OpenWindow();
    EXPECT_EQ(E(), s);
    EXPECT_EQ(party(s)[PartyBattler::EnteringCommands], 1);
    Choose(BattleCommand::Attack);
    EXPECT_EQ(C(), 4);
    Hold(kZ);
    EXPECT_EQ(C(), 8);
    Hold(kZ, 0, 10);  // the window closes; Z still held
    EXPECT_EQ(C(), 16);
    EXPECT_EQ(state().BattleStance[s], BattleStanceKind::Ready);
    Hold(0);
    EXPECT_EQ(C(), 0);
    EXPECT_EQ(state().PartyCommandKind[s], BattleCommand::Attack);
  }
  EXPECT_EQ(state().CommandsEntered, 1);
  EXPECT_EQ(E(), 0);
  Hold(0, 0, 5);
  EXPECT_EQ(C(), 0);  // no window opens until the round is over
}

TEST_F(CommandInputTest, MembersWhoCannotActAreSkippedWithNoAction) {
  party(0)[PartyBattler::DownFlag] = 1;
  party(1)[PartyBattler::Escaped] = 1;
  party(3)[PartyBattler::Ailments + Ailment::Sleep] = 1;
  state().PartyCommandKind[3] = BattleCommand::Guard;
  OpenWindow();
  EXPECT_EQ(E(), 2);
  EXPECT_EQ(state().PartyCommandKind[0], BattleCommand::NoAction);
  EXPECT_EQ(state().PartyCommandKind[1], BattleCommand::NoAction);
  Choose(BattleCommand::Guard);
  Hold(0, 0, 12);
  OpenWindow();
  EXPECT_EQ(E(), 4);
  EXPECT_EQ(state().PartyCommandKind[3], BattleCommand::Guard);  // asleep: left as it was
}

TEST_F(CommandInputTest, APartyWithNobodyAbleDeclaresAtOnceAndOpensAgainNextRound) {
  for (int s = 0; s < 5; ++s) party(s)[PartyBattler::Ailments + Ailment::Paralysis] = 1;
  Hold(0, 0, 12);
  EXPECT_EQ(state().CommandsEntered, 1);
  EXPECT_EQ(menu().MainMenuCounter, 0);
  // The round is over and somebody can act again: the window opens for them.
  party(2)[PartyBattler::Ailments + Ailment::Paralysis] = 0;
  state().CommandsEntered = 0;
  OpenWindow();
  EXPECT_EQ(E(), 2);
  EXPECT_EQ(menu().MainMenuCounter, 8);
}

TEST_F(CommandInputTest, XOnTheEarliestAbleMemberReopensItsWindow) {
  party(0)[PartyBattler::DownFlag] = 1;
  party(1)[PartyBattler::DownFlag] = 1;
  OpenWindow();
  ASSERT_EQ(E(), 2);
  Hold(kX);
  EXPECT_EQ(C(), 7);
  Hold(0);
  EXPECT_EQ(C(), 0);
  OpenWindow();
  EXPECT_EQ(E(), 2);
}

TEST_F(CommandInputTest, XStepsBackToThePreviousMemberAbleToAct) {
  party(1)[PartyBattler::Ailments + Ailment::Stone] = 1;
  OpenWindow();
  Choose(BattleCommand::Guard);
  Hold(0, 0, 12);
  OpenWindow();
  ASSERT_EQ(E(), 2);
  Hold(kX);
  Hold(0);
  OpenWindow();
  EXPECT_EQ(E(), 0);
}

TEST_F(CommandInputTest, MagicIsRefusedToASilencedMemberAndOneWithNothingToPay) {
  party(0)[PartyBattler::Ailments + Ailment::Silence] = 1;
  OpenWindow();
  menu().PartyCursor = BattleCommand::Magic;
  Hold(kZ);
  EXPECT_EQ(C(), 5);
  Hold(0);
  EXPECT_EQ(C(), 5);

  SetUp();
  party(0)[PartyBattler::Mp] = 0;
  party(0)[PartyBattler::En] = 0;
  OpenWindow();
  menu().PartyCursor = BattleCommand::Magic;
  Hold(kZ);
  EXPECT_EQ(C(), 5);

  SetUp();
  party(0)[PartyBattler::Mp] = 0;  // EN alone still pays for some spells
  OpenWindow();
  menu().PartyCursor = BattleCommand::Magic;
  Hold(kZ);
  EXPECT_EQ(C(), 9);
}

TEST_F(CommandInputTest, ASpellTheMemberCannotAffordIsNotTaken) {
  Spell(7, 13, 7, 4, 0);
  party(0)[PartyBattler::Mp] = 3;
  MagicListOn(7);
  Hold(kZ);
  EXPECT_EQ(C(), 10);
  Hold(0);
  party(0)[PartyBattler::Mp] = 4;
  Hold(kZ);
  EXPECT_EQ(C(), 15);
  EXPECT_EQ(menu().BuySellCursor, 1);
  Hold(0);
  EXPECT_EQ(C(), 6);
  Hold(0);
  EXPECT_EQ(C(), 4);
  EXPECT_EQ(state().TargetSelectActive, 1);
  Hold(kZ);
  EXPECT_EQ(C(), 8);
  EXPECT_EQ(state().BattleStance[0], BattleStanceKind::Casting);
}

TEST_F(CommandInputTest, ARevivalSpellWaitsForSomebodyDown) {
  Spell(11, 11, 7);
  MagicListOn(11);
  Hold(kZ);
  EXPECT_EQ(C(), 10);  // everybody stands
  Hold(0);
  state().StandingPartyCount = 4;
  party(3)[PartyBattler::DownFlag] = 1;
  Hold(kZ);
  EXPECT_EQ(C(), 15);
  EXPECT_EQ(menu().BuySellCursor, 2);  // the fallen are on the party's side
}

// The member cursor by the spell's kind, with member 1 and 3 down, member
// 2 escaped and member 4 at hand: a restore reaches the fallen too, a revive
// only them, any other spell only the standing. A revive does not toggle to
// the enemies while only the party has somebody down.
TEST_F(CommandInputTest, TheMemberTargetKindsPickTheirOwnCandidates) {
  struct Case {
    const char* what;
    int type;
    int start;
    int downs[3];
  };
  const Case cases[] = {
      {"restore", 12, 0, {1, 3, 4}},
      {"revive", 11, 1, {3, 1, 3}},
      {"heal", 1, 0, {4, 0, 4}},
  };
  for (const Case& k : cases) {
    SetUp();
    party(1)[PartyBattler::DownFlag] = 1;
    party(3)[PartyBattler::DownFlag] = 1;
    party(2)[PartyBattler::Escaped] = 1;
    state().StandingPartyCount = 3;
    Spell(30, k.type, 2);
    MagicListOn(30);
    Hold(kZ);
    ASSERT_EQ(C(), 15) << k.what;
    ASSERT_EQ(menu().BuySellCursor, 2) << k.what;
    Hold(0, 0, 2);
    ASSERT_EQ(C(), 4) << k.what;
    EXPECT_EQ(party(0)[PartyBattler::MemberTarget], k.start) << k.what;
    EXPECT_EQ(party(0)[PartyBattler::OwnSide], 1) << k.what;
    for (int want : k.downs) {
      Hold(0, kDown);
      Hold(0);
      EXPECT_EQ(party(0)[PartyBattler::MemberTarget], want) << k.what;
    }
    Hold(0, kLeft);
    Hold(0);
    EXPECT_EQ(menu().BuySellCursor, k.type == 11 ? 2 : 1) << k.what << ": the scope toggle";
  }
  // With somebody down on both sides the revive toggles to the enemies.
  SetUp();
  party(1)[PartyBattler::DownFlag] = 1;
  enemy(2)[EnemyBattler::Dead] = 1;
  state().StandingPartyCount = 4;
  state().StandingEnemyCount = 5;
  Spell(30, 11, 2);
  MagicListOn(30);
  Hold(kZ);
  Hold(0, 0, 2);
  ASSERT_EQ(C(), 4);
  Hold(0, kLeft);
  EXPECT_EQ(menu().BuySellCursor, 1);
  Hold(0);
  EXPECT_EQ(party(0)[PartyBattler::EnemyTarget], 2) << "the fallen enemy";
}

struct ScopeCase {
  const char* name;
  int scope_kind;
  int active_party, active_enemies;
  int start;
  int dirs[3];
  int expected[3];
};

class CommandScopeTest : public CommandInputTest, public ::testing::WithParamInterface<ScopeCase> {};

TEST_P(CommandScopeTest, LeftAndRightToggleTheScopeWithinWhatTheSpellAllows) {
  const ScopeCase& k = GetParam();
  Spell(20, 13, k.scope_kind);
  state().ActivePartyCount = k.active_party;
  state().ActiveEnemyCount = k.active_enemies;
  MagicListOn(20);
  Hold(kZ);
  ASSERT_EQ(C(), 15);
  EXPECT_EQ(menu().BuySellCursor, k.start);
  Hold(0, 0, 2);
  ASSERT_EQ(C(), 4);
  for (int i = 0; i < 3; ++i) {
    Hold(0, k.dirs[i]);
    EXPECT_EQ(menu().BuySellCursor, k.expected[i]) << "after key " << i;
    Hold(0);  // released: the next press toggles at once
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, CommandScopeTest,
    ::testing::Values(
        ScopeCase{"one_enemy_or_one_member", 7, 5, 6, 1, {kRight, kRight, kLeft}, {2, 2, 1}},
        ScopeCase{"all_enemies_or_all_members", 9, 5, 6, 0, {kRight, kLeft, kLeft}, {3, 0, 0}},
        ScopeCase{"any_of_four", 13, 5, 6, 0, {kRight, kRight, kRight}, {1, 2, 3}},
        // With one enemy left, the scope does not go below one enemy.
        ScopeCase{"one_enemy_left", 13, 5, 1, 0, {kRight, kLeft, kLeft}, {1, 1, 1}},
        // With one member able to act, not above one member.
        ScopeCase{"one_member_able", 12, 1, 6, 1, {kRight, kRight, kLeft}, {2, 2, 1}},
        ScopeCase{"everybody", 14, 5, 6, 4, {kLeft, kRight, kLeft}, {4, 4, 4}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CommandInputTest, TheEnemyCursorWrapsAndSkipsWhatCannotBeTargeted) {
  enemy(1)[EnemyBattler::Absent] = 1;
  enemy(2)[EnemyBattler::Fled] = 1;
  enemy(3)[EnemyBattler::Dead] = 1;
  enemy(5)[EnemyBattler::Absent] = 1;
  OpenWindow();
  Choose(BattleCommand::Attack);
  ASSERT_EQ(C(), 4);
  EXPECT_EQ(party(0)[PartyBattler::EnemyTarget], 0);
  EXPECT_EQ(enemy(0)[EnemyBattler::Highlighted], 1);
  const int downs[3] = {4, 0, 4};
  for (int expected : downs) {
    Hold(0, kDown);
    Hold(0);
    EXPECT_EQ(party(0)[PartyBattler::EnemyTarget], expected);
  }
  Hold(0, kUp);  // from the last candidate
  EXPECT_EQ(party(0)[PartyBattler::EnemyTarget], 0);
  Hold(0);
  Hold(0, kUp);  // from the leading one: wraps
  EXPECT_EQ(party(0)[PartyBattler::EnemyTarget], 4);
  EXPECT_EQ(enemy(4)[EnemyBattler::Highlighted], 1);
  EXPECT_EQ(enemy(0)[EnemyBattler::Highlighted], 0);
  EXPECT_EQ(party(0)[PartyBattler::OwnSide], 0);
}

TEST_F(CommandInputTest, TheItemGridScrollsAndWrapsByRowsAndPages) {
  OpenWindow();
  Choose(BattleCommand::Item);
  for (int n = 0; n < 30 && menu().PageWindowState != 4; ++n) Hold(0);
  ASSERT_EQ(C(), 10);
  Hold(0, kUp);
  EXPECT_EQ(state().BattleItemListTop, 285);
  EXPECT_EQ(menu().RowCursor, 5);
  Hold(0);
  Hold(0, kDown);
  EXPECT_EQ(state().BattleItemListTop, 0);
  EXPECT_EQ(menu().RowCursor, 0);
  Hold(0);
  state().BattleItemListTop = 270;
  Hold(kS, kRight);
  EXPECT_EQ(state().BattleItemListTop, 285);
  Hold(0);
  Hold(kS, kLeft);
  EXPECT_EQ(state().BattleItemListTop, 267);
  Hold(0);
  Hold(0, kLeft);
  EXPECT_EQ(menu().ColumnCursor, 2);
  // Held, the cursor waits before it repeats.
  Hold(0, kLeft, 10);
  EXPECT_EQ(menu().ColumnCursor, 2);
  Hold(0, kLeft, 60);
  EXPECT_LT(menu().ColumnCursor, 2);
}

TEST_F(CommandInputTest, XGivesUpTheListAndReturnsToTheCommands) {
  OpenWindow();
  Choose(BattleCommand::Item);
  for (int n = 0; n < 30 && menu().PageWindowState != 4; ++n) Hold(0);
  Hold(kX);
  EXPECT_EQ(C(), 11);
  EXPECT_EQ(state().ItemListOpen, 0);
  Hold(kX, 0, 12);
  Hold(0);
  EXPECT_EQ(C(), 5);
}

TEST_F(CommandInputTest, ResultPagesTurnOnAFreshZOrAfterThreeSeconds) {
  state().ResultBoxFlags[0] = 1;  // a level-up: victory page, then one level-up page
  state().ResultBoxFlags[1] = 1;
  menu().TargetWindowState = 1;
  Hold(0, 0, 179);
  EXPECT_EQ(menu().TargetWindowState, 1);
  Hold(0);
  EXPECT_EQ(menu().TargetWindowState, 2);
  Hold(0);  // Z was up for a frame: the next press is fresh
  Hold(kZ);
  EXPECT_EQ(menu().TargetWindowState, 3);
  Hold(kZ, 0, 100);  // held: no further page
  EXPECT_EQ(menu().TargetWindowState, 3);
  Hold(0);
  state().ResultBoxState = 2;  // the windows showed the last level-up page
  Hold(kZ);
  EXPECT_EQ(menu().TargetWindowState, 8);
}

TEST_F(CommandInputTest, ALostOrFledBattleHasOnePage) {
  state().ResultBoxFlags[0] = 1;
  menu().TargetWindowState = 1;
  state().FledFlag = 1;
  Hold(kZ);
  EXPECT_EQ(menu().TargetWindowState, 8);
}

TEST_F(CommandInputTest, ALongListOfNewSpellsIsPagedSixAtATime) {
  state().ResultBoxFlags[0] = 1;
  state().LevelUpNotices.DisplayCursor = 40;
  state().LevelUpNotices.NewSpellCount[40] = 13;
  menu().TargetWindowState = 2;
  Hold(kZ);
  EXPECT_EQ(menu().TargetWindowState, 3);
  EXPECT_EQ(menu().UseBarState, 1);
  Hold(0);
  Hold(kZ);
  EXPECT_EQ(menu().UseBarState, 2);
  Hold(0, 0, 180);
  EXPECT_EQ(menu().UseBarState, 3);
  Hold(0);  // 13 < 18: back to the pages
  EXPECT_EQ(menu().UseBarState, 0);
  EXPECT_EQ(menu().TargetWindowState, 4);
}

}  // namespace
