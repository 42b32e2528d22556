// The battle windows on the real renderer: the real game started in-process
// on the demo data, a new game begun, a battle handed over as the field
// hands one over, and the windows read back as pixels.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "battle/rules/BattleTypes.h"
#include "engine/System.h"
#include "menus/Menu.h"
#include "tests/support/BattleByKeys.h"
#include "tests/support/PlayScript.h"
#include "tests/support/TestSupport.h"
#include "world/BattleSceneEntity.h"
#include "world/MapSceneEntity.h"

namespace {

using testsupport::PlayScript;

class CommandPlay : public ::testing::Test {
 protected:
  void SetUp() override {
    CMenuIcDXBtl::ResetInputLatches();
    play_.reset();  // one game at a time, when a test starts over
    play_ = std::make_unique<PlayScript>();
    ASSERT_TRUE(play_->started()) << play_->why();
    ASSERT_TRUE(play_->WaitUntil([&] { return menu().PartyColumnState == kWindowActive; }, 200));
    Run("press Z");
    ASSERT_TRUE(play_->WaitUntil([&] { return state().SceneId == kSceneField; }, 300)) << play_->why();
  }
  void Run(const std::string& script) { ASSERT_TRUE(play_->Run(script)) << play_->why(); }
  MenuStateBlock& menu() { return play_->world().MenuStateBlock; }
  WorldState& state() { return play_->world().State; }
  // A battle of formation f as the field starts one, on a clear screen.
  void StartBattle(int f) {
    state().SceneId = kSceneBattle;
    state().BattleSetupDone = 0;
    state().RandomBattleFlag = 0;
    state().FormationIndex = f;
    state().CommandsEntered = 0;
    state().FieldMapState.FadeLevel = 0;
    state().FieldMapState.FadeOutRequest = 0;
  }
  // Pixels of the rectangle bright in all three colours (white text).
  int WhitePixels(int x, int y, int w, int h) {
    int n = 0;
    for (int j = y; j < y + h; ++j)
      for (int i = x; i < x + w; ++i) {
        const std::uint32_t p = play_->Pixel(i, j);
        if (((p >> 16) & 0xFF) > 200 && ((p >> 8) & 0xFF) > 200 && (p & 0xFF) > 200) ++n;
      }
    return n;
  }
  // Formation 9 with the leader's spell list holding the all-enemy fire
  // spell, the list open and waiting for keys.
  void SpellListUp() {
    const int hero = state().PartyOrder.PartyIds[0];
    play_->world().Data.LearnedSkills.Counts[hero] = 1;
    play_->world().Data.LearnedSkills.Lists[hero][0].SpellId = 12;
    StartBattle(9);
    ASSERT_TRUE(play_->WaitUntil([&] { return menu().MainMenuState == 5; }, 60));
    Run("press Down; wait 1; press Z; wait 1");
    ASSERT_TRUE(play_->WaitUntil([&] { return menu().PageWindowState == kWindowActive; }, 60));
    Run("wait 2");
  }
  // Formation 9 with the leader's item list open and waiting for keys.
  void ItemListUp() {
    StartBattle(9);
    ASSERT_TRUE(play_->WaitUntil([&] { return menu().MainMenuState == 5; }, 60));
    Run("press Down; wait 1; press Down; wait 1; press Down; wait 1; press Z; wait 1");
    ASSERT_TRUE(play_->WaitUntil([&] { return menu().PageWindowState == kWindowActive; }, 60));
  }
  // The leader's command is in: the window has moved on to the next member.
  bool LeaderDone() {
    return play_->battle().Control[BattleControl::EntrySlot] >= 1 || state().CommandsEntered == 1;
  }
  // With TAMSI_SCREENSHOTS=DIR set, the frame is written as DIR/name.png.
  void Shot(const char* name) {
    const char* dir = std::getenv("TAMSI_SCREENSHOTS");
    if (!dir) return;
    EXPECT_TRUE(testsupport::WritePng(std::string(dir) + "/" + name + ".png", play_->Screen(), 1280, 720)) << name;
  }
  std::unique_ptr<PlayScript> play_;
};

TEST_F(CommandPlay, TheCommandWindowOpensWithItsNamesAndTheListWindowOverThePartyWindow) {
  StartBattle(9);
  Run("wait 1");
  const int names_before = WhitePixels(328, 720 - 136, 110, 120);
  ASSERT_TRUE(play_->WaitUntil([&] { return menu().MainMenuState == 5; }, 60));
  Run("wait 1");
  const int names_after = WhitePixels(328, 720 - 136, 110, 120);
  EXPECT_GT(names_after, names_before + 50) << "the six command names";
  // The party's status lines are up while no list is.
  const int status = WhitePixels(642, 720 - 136, 140, 24);
  EXPECT_GT(status, 20);

  Run("press Down; wait 1; press Z; wait 1");
  ASSERT_TRUE(play_->WaitUntil([&] { return menu().PageWindowState == kWindowActive; }, 60));
  EXPECT_EQ(menu().MainMenuState, 10);
  Run("wait 1");
  // The list window covers the status lines.
  EXPECT_LT(WhitePixels(642, 720 - 136, 140, 24), status);
  Run("press X; wait 20");
  EXPECT_EQ(menu().MainMenuState, 5);
}

TEST_F(CommandPlay, AWonBattleShowsItsResultPageAndReturnsToTheField) {
  StartBattle(9);
  ASSERT_TRUE(play_->WaitUntil([&] { return menu().MainMenuState == 5; }, 60));
  for (auto& e : play_->battle().Enemies)
    if (e[EnemyBattler::Absent] == 0) {
      e[EnemyBattler::Hp] = 0;
      e[EnemyBattler::Dead] = 1;
    }
  // Three members attack; the battle is decided at the first action.
  for (int n = 0; n < 600 && state().CommandsEntered == 0; ++n) {
    const std::int32_t c = menu().MainMenuState;
    Run(c == 5 || c == 4 ? "press Z" : "wait 1");
  }
  ASSERT_TRUE(play_->WaitUntil([&] { return menu().TargetWindowState == 1; }, 600));
  Run("wait 2");
  // The victory page's figures in the party window.
  EXPECT_GT(WhitePixels(466, 720 - 136, 90, 50), 20);
  for (int n = 0; n < 40 && menu().TargetWindowState != 8; ++n) Run("press Z; wait 1");
  ASSERT_TRUE(play_->WaitUntil([&] { return state().SceneId == kSceneField; }, 200));
}

// A member casts an all-target fire spell on the four monsters of
// formation 9, chosen by keys from the spell list: while the numbers rise,
// every monster has its own number over it.
TEST_F(CommandPlay, AnAllTargetSpellShowsANumberOverEveryTarget) {
  const int hero = state().PartyOrder.PartyIds[0];
  play_->world().Characters[hero][CharacterRecord::Mp] = 99;
  play_->world().Characters[hero][CharacterRecord::MaxMp] = 99;
  SpellListUp();
  for (auto& e : play_->battle().Enemies) e[EnemyBattler::MaxHp] = e[EnemyBattler::Hp] = 999;  // nobody falls
  Run("press Z; wait 2; press Z; wait 1");
  for (int n = 0; n < 600 && state().CommandsEntered == 0; ++n) {
    const std::int32_t c = menu().MainMenuState;
    Run(c == 5 || c == 4 ? "press Z" : "wait 1");
  }
  ASSERT_EQ(state().PartyCommandKind[0], BattleCommand::Magic);
  ASSERT_EQ(play_->battle().Party[0][PartyBattler::AllTargets], 1);
  const BattleControl& c = play_->battle().Control;
  auto at = [&](int phase) {
    return c[BattleControl::CurrentActor] == 0 && c[BattleControl::ActionPhase] == phase;
  };
  // Where each monster's number stands (size type 0: 16 right, 200 down).
  auto text_pixels = [&](int e) {
    const EnemyBattler& x = play_->battle().Enemies[e];
    return WhitePixels(x[EnemyBattler::ScreenX] + 16, x[EnemyBattler::ScreenY] + 200 - 12, 180, 64);
  };
  ASSERT_TRUE(play_->WaitUntil([&] { return at(5); }, 2000));
  int before[4];
  for (int e = 0; e < 4; ++e) before[e] = text_pixels(e);
  ASSERT_TRUE(play_->WaitUntil([&] { return at(7); }, 100));
  Run("wait 1");
  Shot("all_target_popups");
  for (int e = 0; e < 4; ++e) {
    ASSERT_EQ(play_->battle().Enemies[e][EnemyBattler::Absent], 0);
    EXPECT_GT(text_pixels(e), before[e] + 40) << "monster " << e << " shows no number";
  }
}

// The help window types the highlighted spell's description; its line ends
// take their places but draw nothing (no missing-glyph box at a line's end).
TEST_F(CommandPlay, TheHelpTextDrawsNothingForItsLineEnds) {
  SpellListUp();
  Run("press A; wait 1");
  ASSERT_TRUE(play_->WaitUntil([&] { return menu().ConfirmBoxState == kWindowActive; }, 60));
  const TalkTextState& t = play_->world().Data.TalkTextState;
  ASSERT_TRUE(play_->WaitUntil([&] { return t.CompletionFlag == 1; }, 400));
  Run("wait 2");
  Shot("battle_help_text");
  // The description's first line, up to its CR LF.
  const char16_t* text = play_->world().Data.MagicTextTable[13] + 6;
  int n = 0;
  while (text[n] != 0 && text[n] != u'\r') ++n;
  ASSERT_EQ(text[n], u'\r');
  ASSERT_EQ(text[n + 1], u'\n');
  auto cell = [&](int column) { return WhitePixels(420 + 36 + 25 * column, 480 + 6, 25, 25); };
  EXPECT_GT(cell(n - 1), 10) << "the line's last character";
  EXPECT_EQ(cell(n), 0) << "CR";
  EXPECT_EQ(cell(n + 1), 0) << "LF";
}

// The help window over the spell list: A opens it, A or X closes it, and
// while it is up neither Z chooses the entry nor X gives the list up.
TEST_F(CommandPlay, TheHelpWindowOpensAndClosesWithAOrX) {
  SpellListUp();
  Run("press A; wait 12");
  EXPECT_EQ(menu().ConfirmBoxState, kWindowActive);
  Run("press Z; wait 2");
  EXPECT_EQ(menu().MainMenuState, 10) << "Z waits for the help to close";
  for (const char* close : {"press A; wait 12", "press X; wait 12"}) {
    Run(close);
    EXPECT_EQ(menu().ConfirmBoxState, kWindowClosed) << close;
    EXPECT_EQ(menu().PageWindowState, kWindowActive) << close << ": the list stays";
    Run("press A; wait 12");
    ASSERT_EQ(menu().ConfirmBoxState, kWindowActive);
  }
}

// Z and A in one frame on a spell that needs a target: the help opens as the
// target choice begins. A key still leads on: X closes the help (and then
// backs out to the list), and Z then confirms the target.
TEST_F(CommandPlay, HelpOpenedAsTheTargetChoiceBeginsStillLetsTheCommandBeEntered) {
  for (const char* out : {"press X; wait 12; press X; wait 4", "press A; wait 12; press Z; wait 4"}) {
    SCOPED_TRACE(out);
    if (out[6] == 'A') SetUp();
    SpellListUp();
    Run("down Z; down A; wait 1; up Z; up A; wait 20");
    ASSERT_EQ(menu().MainMenuState, 4) << "target choice";
    ASSERT_EQ(menu().ConfirmBoxState, kWindowActive) << "with the help up";
    Run(out);
    if (out[6] == 'X') {
      EXPECT_EQ(menu().MainMenuState, 10) << "backed out to the list";
      Run("press Z; wait 4; press Z; wait 4");
    }
    EXPECT_TRUE(play_->WaitUntil([&] { return LeaderDone(); }, 30))
        << "C " << menu().MainMenuState << " H " << menu().ConfirmBoxState;
    EXPECT_EQ(state().PartyCommandKind[0], BattleCommand::Magic);
  }
  // And the battle plays to its end by keys.
  const testsupport::BattleOutcome o = testsupport::FightByKeys(*play_, 30000);
  EXPECT_TRUE(o.left) << o.frames << " frames, " << o.turns << " turns";
}

// A pressed while the spell list closes: the help does not open half way and
// stay, so Attack's target and the list's entries can still be confirmed.
TEST_F(CommandPlay, APressedAsTheListClosesLeavesNoHalfOpenHelp) {
  for (int late = 1; late <= 7; late += 3) {
    SCOPED_TRACE(late);
    if (late > 1) SetUp();
    SpellListUp();
    Run("press X; wait " + std::to_string(late) + "; press A; wait 20");
    EXPECT_EQ(menu().ConfirmBoxState, kWindowClosed);
    ASSERT_EQ(menu().MainMenuState, 5);
    // The spell again, chosen and aimed.
    Run("press Z; wait 1");
    ASSERT_TRUE(play_->WaitUntil([&] { return menu().PageWindowState == kWindowActive; }, 60));
    Run("wait 2; press Z; wait 4; press Z; wait 4");
    EXPECT_TRUE(play_->WaitUntil([&] { return LeaderDone(); }, 30)) << "the spell's target";
    // The next member's Attack and its target.
    ASSERT_TRUE(play_->WaitUntil([&] { return menu().MainMenuState == 5; }, 60));
    Run("press Z; wait 4; press Z; wait 4");
    EXPECT_TRUE(play_->WaitUntil(
        [&] { return play_->battle().Control[BattleControl::EntrySlot] >= 2 || state().CommandsEntered == 1; }, 30))
        << "Attack's target";
  }
}

// A pressed as the list shrinks after the spell's target is confirmed: no
// help is left half open for the next member's Attack.
TEST_F(CommandPlay, APressedAsTheCommandIsDoneLeavesNoHalfOpenHelp) {
  SpellListUp();
  Run("press Z; wait 4; press Z; wait 2; press A; wait 20");
  ASSERT_TRUE(LeaderDone());
  EXPECT_EQ(menu().ConfirmBoxState, kWindowClosed);
  ASSERT_TRUE(play_->WaitUntil([&] { return menu().MainMenuState == 5; }, 60));
  Run("press Z; wait 4; press Z; wait 4");
  EXPECT_TRUE(play_->WaitUntil(
      [&] { return play_->battle().Control[BattleControl::EntrySlot] >= 2 || state().CommandsEntered == 1; }, 30))
      << "Attack's target: C " << menu().MainMenuState << " H " << menu().ConfirmBoxState;
}

// The list given up with X, and Z held before X is let go: the list does
// not open again behind the commands. Left up, A opened the help over it,
// and in Attack's target choice neither Z, X nor A led on.
TEST_F(CommandPlay, ZHeldAsTheListIsGivenUpLeavesNoListOverTheCommands) {
  SpellListUp();
  // Z let go in a frame of X, as a player's fingers cross.
  Run("down X; wait 12; down Z; wait 2; up X; wait 20; down X; up Z; wait 1; up X; wait 2");
  ASSERT_EQ(menu().MainMenuState, 5) << "back on the commands";
  EXPECT_NE(menu().PageWindowState, kWindowActive) << "the list stays shut";
  EXPECT_EQ(menu().PageWindowCounter, 0);
  Run("press A; wait 12");
  EXPECT_EQ(menu().ConfirmBoxState, kWindowClosed) << "no help without a list";
  // Attack, its target, and the leader's command is in.
  Run("press Up; wait 1; press Z; wait 4; press Z; wait 4");
  EXPECT_TRUE(play_->WaitUntil([&] { return LeaderDone(); }, 30))
      << "C " << menu().MainMenuState << " L " << menu().PageWindowState << " H " << menu().ConfirmBoxState;
  EXPECT_EQ(state().PartyCommandKind[0], BattleCommand::Attack);
}

// The leader alone uses the party's last healing item in the round that
// wins the battle: the round's end, which takes used-up items off the list,
// never comes, yet the emptied entry does not follow the party back to the
// field, nor into the next battle's item list as a " 0" that can be chosen.
TEST_F(CommandPlay, TheLastItemUsedInTheWinningRoundLeavesNoEmptyEntry) {
  MapSceneEntity& w = play_->world();
  PartyOrder& party = state().PartyOrder;
  for (int s = 1; s < kPartySlots; ++s)
    if (party.PartyIds[s] >= 0) party.Absent[party.PartyIds[s]] = 1;
  const int hero = party.PartyIds[0];
  w.Characters[hero][CharacterRecord::Hp] = 1;
  Inventory& bag = w.Data.Inventory;
  bag.Count = 2;
  bag.Entries[0] = InventoryEntry{0, 1};
  bag.Quantities[0] = 1;
  bag.Entries[1] = InventoryEntry{1, 2};
  bag.Quantities[1] = 3;
  ItemListUp();
  Run("wait 2; press Z; wait 4; press Z; wait 4");
  ASSERT_TRUE(play_->WaitUntil([&] { return state().CommandsEntered == 1; }, 60));
  ASSERT_EQ(state().PartyCommandKind[0], BattleCommand::Item);
  // The monsters fall as the herb is taken, as they would to the others'
  // blows in the same round.
  ASSERT_TRUE(play_->WaitUntil([&] { return bag.Quantities[0] == 0; }, 600));
  for (auto& e : play_->battle().Enemies)
    if (e[EnemyBattler::Absent] == 0) {
      e[EnemyBattler::Hp] = 0;
      e[EnemyBattler::Dead] = 1;
    }
  ASSERT_TRUE(play_->WaitUntil([&] { return menu().TargetWindowState == 1; }, 600));
  for (int n = 0; n < 40 && menu().TargetWindowState != 8; ++n) Run("press Z; wait 1");
  ASSERT_TRUE(play_->WaitUntil([&] { return state().SceneId == kSceneField; }, 200));
  ASSERT_EQ(bag.Count, 1);
  EXPECT_EQ(bag.Entries[0].ItemId, 2);
  EXPECT_EQ(bag.Quantities[0], 3);
  // The next battle's list starts on what the party still has.
  ItemListUp();
  Run("wait 2");
  EXPECT_EQ(play_->battle().Party[0][PartyBattler::ItemId], 2);
}

}  // namespace
