// The battle windows as queued quads: the enemies' names, the spell and item
// lists with their costs and counts, the kept order of the lists, the help
// text's typewriter and the result box's texts with the flags they set.
#include <gtest/gtest.h>

#include <string>

#include "engine/CDx_Gr.h"
#include "engine/System.h"
#include "menus/Menu.h"
#include "tests/battle/rules/TurnEngineFixture.h"
#include "tests/menus/QueuedQuads.h"

namespace {

using menutest::QueuedQuad;
using menutest::QueuedQuads;

constexpr int H = 720;

class BattleWindowsTest : public TurnEngineTest {
 protected:
  void SetUp() override {
    TurnEngineTest::SetUp();
    state().StandingPartyCount = 5;
    state().StandingEnemyCount = 6;
    state().FormationIndex = 3;
    for (int s = 0; s < 6; ++s) state().FormationTable.EnemyIds[3][s] = 10 + s;
  }
  template <typename T>
  void SetName(T& table, int k, const std::u16string& text) {
    for (std::size_t i = 0; i < text.size(); ++i) table.Name(k)[i] = text[i];
    table.Lengths[k] = static_cast<std::int32_t>(text.size());
  }
  void Draw() {
    game->dx_gr->ClearSprites();
    CMenuIcDXBtl().DrawBattleWindows();
  }
  std::vector<QueuedQuad> Quads() { return QueuedQuads(*game->dx_gr); }

  // Whether the glyph run of text lies at (x, y), 20 pixels apart.
  bool GlyphsAt(const std::u16string& text, int x, int y, std::uint32_t colour = 0xFFFFFFFF) {
    const auto quads = Quads();
    for (std::size_t i = 0; i < text.size(); ++i) {
      CMenuIcDX::GlyphCell cell;
      CMenuIcDX().GetGlyphCell(text[i], &cell);
      const QueuedQuad want{x + 20 * static_cast<int>(i), y, 25, 25, cell.SourceX, cell.SourceY, 25, 25, colour};
      if (std::find(quads.begin(), quads.end(), want) == quads.end()) return false;
    }
    return true;
  }
  // The n ASCII-sheet characters at (x, y), 10 apart, and their colour.
  std::string AsciiAt(int x, int y, int n, std::uint32_t* colour = nullptr) {
    std::string out(n, '?');
    for (const QueuedQuad& q : Quads())
      if (q.y == y && q.w == 16 && q.h == 32 && q.x >= x && q.x < x + 10 * n && (q.x - x) % 10 == 0) {
        out[(q.x - x) / 10] = static_cast<char>(q.sx / 16 + 16 * (q.sy / 32));
        if (colour) *colour = q.colour;
      }
    return out;
  }
  MenuStateBlock& menu() { return world().MenuStateBlock; }
  // A won battle in which the member in slot 2 (character 42, "ミナ")
  // levelled up; the texts of the level-up page named.
  CharacterRecord& WonWithALevelUp() {
    SetName(world().Data.CharacterNameTable, 42, u"ミナ");
    SetName(world().Data.SystemMessageTable, 41, u"レベルアップ");
    SetName(world().Data.SystemMessageTable, 39, u"をおぼえた");
    for (int e = 0; e < 6; ++e) enemy(e)[EnemyBattler::Dead] = 1;
    state().ResultBoxFlags[2] = 1;
    return world().Characters[42];
  }
  // The spell list of the member in slot 0, open at its top.
  void SpellListOpen() {
    menu().MainMenuState = 10;
    menu().PartyCursor = 1;
    menu().PageWindowState = 4;
    menu().PageWindowCounter = 8;
    state().MagicListOpen = 1;
  }
};

TEST_F(BattleWindowsTest, EnemyNamesCloseUpOverTheBeaten) {
  SetName(world().Data.MonsterNameTable, 10, u"スライム");
  SetName(world().Data.MonsterNameTable, 11, u"コウモリ");
  enemy(0)[EnemyBattler::Dead] = 1;
  Draw();
  EXPECT_TRUE(GlyphsAt(u"コウモリ", 10, H - 136));
  EXPECT_FALSE(GlyphsAt(u"スライム", 10, H - 136));
  // Once the battle is over the names go.
  at(BattleControl::BattleOverCounter) = 1;
  Draw();
  EXPECT_FALSE(GlyphsAt(u"コウモリ", 10, H - 136));
}

TEST_F(BattleWindowsTest, SpellCostsAreGreyWhenTheMemberCannotCastThem) {
  MagicRecord* m = world().Data.MagicRecords;
  m[5][MagicRecord::MpCost] = 4;   // too dear
  m[6][MagicRecord::MpCost] = 3;   // just affordable
  m[7][MagicRecord::MpCost] = 2;
  m[7][MagicRecord::Type] = 11;    // revive: nobody is down
  m[8][MagicRecord::EnCost] = 5;   // no MP cost: no figure
  LearnedSkills& known = world().Data.LearnedSkills;
  known.Counts[40] = 4;
  for (int k = 0; k < 4; ++k) known.Lists[40][k].SpellId = 8 - k;  // kept sorted by the windows
  world().Characters[40][CharacterRecord::Mp] = 3;
  world().Characters[40][CharacterRecord::En] = 9;
  SetName(world().Data.MagicNameTable, 5, u"ファイア");
  SpellListOpen();
  Draw();
  std::uint32_t colour = 0;
  EXPECT_EQ(AsciiAt(702, H - 136, 2, &colour), " 4");
  EXPECT_EQ(colour, 0xFF9F9F9Fu);
  EXPECT_TRUE(GlyphsAt(u"ファイア", 486, H - 136, 0xFF9F9F9F));
  EXPECT_EQ(AsciiAt(702 + 272, H - 136, 2, &colour), " 3");
  EXPECT_EQ(colour, 0xFFFFFFFFu);
  EXPECT_EQ(AsciiAt(702 + 544, H - 136, 2, &colour), " 2");
  EXPECT_EQ(colour, 0xFF9F9F9Fu);
  EXPECT_EQ(AsciiAt(702, H - 116, 2, &colour), "  ");
  EXPECT_EQ(colour, 0xFFFFFFFFu);
  // The highlighted entry is the member's spell.
  EXPECT_EQ(party(0)[PartyBattler::MagicId], 5);
}

TEST_F(BattleWindowsTest, ASpellWithNoIconClassTakesTheCellPastTheSheet) {
  MagicRecord* m = world().Data.MagicRecords;
  m[1][MagicRecord::Type] = 2;  // class 0
  m[2][MagicRecord::Type] = 13;
  m[2][MagicRecord::ElementCode] = 0;  // an attack of no listed element
  m[3][MagicRecord::Type] = 0;
  LearnedSkills& known = world().Data.LearnedSkills;
  known.Counts[40] = 3;
  for (int k = 0; k < 3; ++k) known.Lists[40][k].SpellId = k + 1;
  world().Characters[40][CharacterRecord::Mp] = 99;
  SpellListOpen();
  Draw();
  auto icon_x = [&](int x) {
    for (const QueuedQuad& q : Quads())
      if (q.x == x && q.y == H - 132 && q.w == 16 && q.h == 16 && q.sy == 64) return q.sx;
    return -1;
  };
  EXPECT_EQ(icon_x(466), 16);
  EXPECT_EQ(icon_x(466 + 272), 4096);  // class 255: 16 x 255 + 16, a whole number of sheet widths on
  EXPECT_EQ(icon_x(466 + 544), 4096);
}

TEST_F(BattleWindowsTest, ItemCountsAreBlankForTheIdsAbove299) {
  Inventory& inv = world().Data.Inventory;
  inv.Count = 3;
  inv.Entries[0] = {0, 301};
  inv.Entries[1] = {1, 4};
  inv.Entries[2] = {2, 299};
  inv.Quantities[0] = 1;
  inv.Quantities[1] = 120;  // held to 99
  inv.Quantities[2] = 7;
  menu().MainMenuState = 10;
  menu().PartyCursor = 3;
  menu().PageWindowCounter = 8;
  menu().ColumnCursor = 1;
  Draw();
  // Sorted: 4, 299, 301.
  EXPECT_EQ(inv.Entries[0].ItemId, 4);
  EXPECT_EQ(AsciiAt(702, H - 136, 2), "99");
  EXPECT_EQ(AsciiAt(702 + 272, H - 136, 2), " 7");
  EXPECT_EQ(AsciiAt(702 + 544, H - 136, 2), "  ");
  EXPECT_EQ(party(0)[PartyBattler::ItemId], 299);
  EXPECT_EQ(party(0)[PartyBattler::InventoryEntry], 1);
}

TEST_F(BattleWindowsTest, ASpellLearnedTwiceIsListedOnce) {
  LearnedSkills& known = world().Data.LearnedSkills;
  known.Counts[41] = 4;
  const int ids[4] = {9, 3, 9, 1};
  for (int k = 0; k < 4; ++k) known.Lists[41][k].SpellId = ids[k];
  Draw();
  ASSERT_EQ(known.Counts[41], 3);
  EXPECT_EQ(known.Lists[41][0].SpellId, 1);
  EXPECT_EQ(known.Lists[41][1].SpellId, 3);
  EXPECT_EQ(known.Lists[41][2].SpellId, 9);
}

TEST_F(BattleWindowsTest, StatusLinesComeFromTheAsciiSheet) {
  const char16_t line[] = u"HP   120/  150";
  std::copy(std::begin(line), std::end(line), state().PartyHudLines[4]);  // slot 1, HP
  Draw();
  EXPECT_EQ(AsciiAt(642, H - 136 + 25, 14), "HP   120/  150");
  // With the spell list up the party lines make room.
  SpellListOpen();
  Draw();
  EXPECT_EQ(AsciiAt(642, H - 136 + 25, 14), std::string(14, '?'));
}

TEST_F(BattleWindowsTest, TheHelpTextTypesFromTheTopAndRestartsAfterAMove) {
  const char16_t text[] = u"......炎の呪文\r\n";
  std::copy(std::begin(text), std::end(text), world().Data.MagicTextTable[6]);
  LearnedSkills& known = world().Data.LearnedSkills;
  known.Counts[40] = 2;
  known.Lists[40][0].SpellId = 5;
  known.Lists[40][1].SpellId = 6;
  SpellListOpen();
  menu().ConfirmBoxState = 4;
  menu().ConfirmBoxCounter = 8;
  TalkTextState& t = world().Data.TalkTextState;
  for (int n = 0; n < 6; ++n) Draw();
  EXPECT_EQ(t.DescriptionNumber, 6);  // spell 5's text
  EXPECT_EQ(world().Data.MessageBuffer[0], u'炎');
  const int typed = t.RevealCount;
  EXPECT_GE(typed, 2);
  Draw();
  EXPECT_EQ(t.RevealCount, typed + 1);  // one character a frame
  // The cursor moves to spell 6: the entry is taken after the help text, and
  // a new number restarts the text the frame after it is seen.
  menu().ColumnCursor = 1;
  Draw();
  EXPECT_EQ(party(0)[PartyBattler::MagicId], 6);
  Draw();
  EXPECT_EQ(t.DescriptionNumber, 7);
  EXPECT_EQ(t.RevealCount, typed + 3);
  Draw();
  EXPECT_EQ(t.RevealCount, 1);  // started over from the top
}

TEST_F(BattleWindowsTest, APartyThatRanAwayShowsTheFlightTextAndIsMarkedFled) {
  SetName(world().Data.SystemMessageTable, 40, u"にげだした");
  // Slot 3 down; or slots 3 and 4 not with the party, as in a new game.
  for (const bool absent : {false, true}) {
    SCOPED_TRACE(absent ? "two slots absent" : "one member down");
    for (int s = 0; s < 5; ++s) {
      party(s)[PartyBattler::Escaped] = s < 3 || (s == 4 && !absent);
      party(s)[PartyBattler::Absent] = absent && s >= 3;
    }
    party(3)[PartyBattler::DownFlag] = !absent;
    state().FledFlag = 0;
    menu().TargetWindowState = 1;
    Draw();
    EXPECT_TRUE(GlyphsAt(u"にげだした", 466, H - 136));
    EXPECT_EQ(state().FledFlag, 1);
  }
}

// Enemies that ran away: the victory page pays for the beaten ones, and past
// the pages the enemies' flight text shows and marks the battle fled. Empty
// slots of the formation count as gone.
TEST_F(BattleWindowsTest, EnemiesThatFledShowTheirFlightTextPastTheVictoryPage) {
  SetName(world().Data.SystemMessageTable, 35, u"けいけんち");
  SetName(world().Data.SystemMessageTable, 40, u"にげだした");
  world().Monsters[9][MonsterRecord::ExperienceGiven] = 30;
  world().Monsters[9][MonsterRecord::GoldGiven] = 12;
  for (const bool empty_slots : {false, true}) {
    SCOPED_TRACE(empty_slots ? "slots 4 and 5 empty" : "six monsters");
    enemy(0)[EnemyBattler::Dead] = 1;
    for (int s = 1; s < 6; ++s) {
      enemy(s)[EnemyBattler::Absent] = empty_slots && s >= 4;
      enemy(s)[EnemyBattler::Fled] = !(empty_slots && s >= 4);
    }
    state().FledFlag = 0;
    state().ResultBoxFlags[0] = 1;  // a level-up to show next
    menu().TargetWindowState = 1;
    Draw();
    EXPECT_TRUE(GlyphsAt(u"けいけんち", 566, H - 136));
    EXPECT_EQ(AsciiAt(466, H - 136, 9), "       30");
    EXPECT_EQ(AsciiAt(466, H - 116, 9), "       12");
    menu().TargetWindowState = 3;
    state().ResultBoxFlags[0] = 0;
    Draw();
    EXPECT_TRUE(GlyphsAt(u"にげだした", 466, H - 136));
    EXPECT_EQ(state().FledFlag, 1);
  }
}

// A party of three felled on the action that beat the last enemy is wiped
// out: the defeat text and flag, not the victory page. The slots not with
// the party count as gone.
TEST_F(BattleWindowsTest, ADefeatedPartyGetsTheDefeatTextAndFlag) {
  SetName(world().Data.SystemMessageTable, 35, u"けいけんち");
  SetName(world().Data.SystemMessageTable, 43, u"ぜんめつ");
  for (const bool enemies_beaten : {false, true}) {
    SCOPED_TRACE(enemies_beaten ? "the enemies beaten too" : "the enemies standing");
    for (int s = 0; s < 5; ++s) {
      party(s)[PartyBattler::DownFlag] = s < 3;
      party(s)[PartyBattler::Absent] = s >= 3;
    }
    for (int s = 0; s < 6; ++s) enemy(s)[EnemyBattler::Dead] = enemies_beaten;
    at(BattleControl::PartyDefeated) = 0;
    menu().TargetWindowState = 1;
    Draw();
    EXPECT_TRUE(GlyphsAt(u"ぜんめつ", 466, H - 136));
    EXPECT_FALSE(GlyphsAt(u"けいけんち", 566, H - 136));
    EXPECT_EQ(at(BattleControl::PartyDefeated), 1);
  }
}

TEST_F(BattleWindowsTest, ALevelUpPageNamesTheMemberAndItsNewSpells) {
  SetName(world().Data.MagicNameTable, 9, u"ヒール");
  CharacterRecord& r = WonWithALevelUp();
  r[CharacterRecord::Level] = 5;
  r[CharacterRecord::LearnLevel + 3] = 5;
  r[CharacterRecord::LearnSpell + 3] = 9;
  state().LevelUpNotices.LeadingIndex[42] = 3;
  menu().TargetWindowState = 2;
  Draw();
  EXPECT_TRUE(GlyphsAt(u"ミナ", 466, H - 136));
  EXPECT_TRUE(GlyphsAt(u"レベルアップ", 626, H - 136));
  EXPECT_TRUE(GlyphsAt(u"ヒール", 486, H - 116));
  EXPECT_TRUE(GlyphsAt(u"をおぼえた", 686, H - 116));
  EXPECT_EQ(state().ResultBoxState, 2);  // the only level-up: the last page
}

// The drop page lists the item of every enemy that dropped one, a line
// each, with its icon, its name and message 42; an enemy that fled is left
// out even with its flag.
TEST_F(BattleWindowsTest, TheDropPageListsEachDroppedItemOnItsOwnLine) {
  SetName(world().Data.ItemNameTable, 21, u"やくそう");
  SetName(world().Data.ItemNameTable, 23, u"どくけし");
  SetName(world().Data.SystemMessageTable, 42, u"をてにいれた");
  for (int e = 0; e < 6; ++e) enemy(e)[EnemyBattler::Dead] = 1;
  world().Monsters[10][MonsterRecord::DropItem] = 21;  // slot 1 (monster 11)
  world().Monsters[12][MonsterRecord::DropItem] = 23;  // slot 3
  world().Monsters[13][MonsterRecord::DropItem] = 21;  // slot 4, fled
  enemy(4)[EnemyBattler::Dead] = 0;
  enemy(4)[EnemyBattler::Fled] = 1;
  for (int e : {1, 3, 4}) state().ResultBoxFlags[5 + e] = 1;
  menu().TargetWindowState = 2;
  Draw();
  const std::u16string lines[2] = {u"やくそう", u"どくけし"};
  for (int i = 0; i < 2; ++i) {
    EXPECT_TRUE(GlyphsAt(lines[i], 486, H - 136 + 20 * i)) << i;
    EXPECT_TRUE(GlyphsAt(u"をてにいれた", 686, H - 136 + 20 * i)) << i;
  }
  EXPECT_FALSE(GlyphsAt(u"やくそう", 486, H - 96)) << "the fled enemy's drop";
  int icons = 0;
  for (const QueuedQuad& q : Quads()) icons += q.x == 466 && q.w == 16 && q.h == 16;
  EXPECT_EQ(icons, 2);
}

// A member with more than five new spells: the continuation page P shows the
// next six (from 6 P - 1) without the name line; past the seventh page the
// display cursor stands at character 47, with message 28 beside its name.
TEST_F(BattleWindowsTest, ContinuationPagesAndThePagePastTheSeventh) {
  SetName(world().Data.CharacterNameTable, 47, u"ナゾ");
  SetName(world().Data.SystemMessageTable, 28, u"おわり");
  CharacterRecord& r = WonWithALevelUp();
  r[CharacterRecord::Level] = 9;
  for (int k = 0; k < 12; ++k) {
    r[CharacterRecord::LearnLevel + k] = 9;
    r[CharacterRecord::LearnSpell + k] = 60 + k;
    SetName(world().Data.MagicNameTable, 60 + k, std::u16string(1, static_cast<char16_t>(u'ア' + 2 * k)));
  }
  menu().TargetWindowState = 2;
  menu().UseBarState = 1;
  Draw();
  EXPECT_FALSE(GlyphsAt(u"ミナ", 466, H - 136)) << "no name line";
  for (int l = 0; l < 6; ++l)
    EXPECT_TRUE(GlyphsAt(std::u16string(1, static_cast<char16_t>(u'ア' + 2 * (5 + l))), 486, H - 136 + 20 * l)) << l;
  menu().UseBarState = 0;
  menu().TargetWindowState = 8;
  Draw();
  EXPECT_TRUE(GlyphsAt(u"ナゾ", 466, H - 136));
  EXPECT_TRUE(GlyphsAt(u"おわり", 626, H - 136));
}

}  // namespace
