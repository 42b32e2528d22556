// The field menu's window tree and cursors, driven by keys frame by frame
// as the field frame drives them, on a small party and inventory; the items
// and magic pages' effects on the character records and the inventory.
#include <gtest/gtest.h>

#include <set>

#include <string>
#include <vector>

#include "engine/CDx_Gr.h"
#include "engine/Game.h"
#include "engine/System.h"
#include "menus/Menu.h"
#include "platform/Text16.h"
#include "tests/menus/MenuFixture.h"
#include "tests/menus/QueuedQuads.h"
#include "tests/support/TestSupport.h"
#include "world/BattleRng.h"
#include "world/BattleSceneEntity.h"
#include "world/MapSceneEntity.h"
#include "world/Tables.h"

namespace {

using namespace menutest;

// Items of the fixture: 1 a heal of 30, 2 a revive, 3 a poison cure, 4 a
// stone cure, 5 a weapon, 6 a key item that cannot be thrown away, 7 heal
// all of 20.
constexpr int kHerb = 1, kFeather = 2, kAntidote = 3, kNeedle = 4, kSword = 5, kKeyItem = 6, kIncense = 7;

class FieldMenu : public MenuFixture {
 protected:
  void SetUp() override {
    MenuFixture::SetUp();
    MapSceneEntity& m = world();
    for (int c : {40, 41, 42, 43, 44}) {
      CharacterRecord& r = m.Characters[c];
      // Level 1 figures as the menu's upkeep derives them: vitality 25,
      // magic 20.
      r[CharacterRecord::Level] = 1;
      r[CharacterRecord::VitalityGrowth] = 25;
      r[CharacterRecord::MagicGrowth] = 20;
      r[CharacterRecord::MaxHp] = 100;
      r[CharacterRecord::Hp] = 100;
      r[CharacterRecord::MaxMp] = 5;
      r[CharacterRecord::Mp] = 5;
      r[CharacterRecord::MaxEn] = 6;
      r[CharacterRecord::En] = 6;
      r[CharacterRecord::Magic] = 20;
    }
    Item(kHerb, 2, 30);
    Item(kFeather, 12, 0);
    Item(kAntidote, 5, 0);
    Item(kNeedle, 8, 0);
    Item(kSword, 14, 8);
    Item(kKeyItem, 1, 0, 2);
    Item(kIncense, 20, 20);
    Spell(1, 1, 1, 2);    // heal 1 x Magic, one or all
    Spell(9, 27, 0, 1);   // the warp
    Spell(5, 11, 1, 1);   // revive
    Spell(7, 13, 1, 2);   // an attack spell: no use on the field
    Learn(40, {1, 5, 7, 9});  // in id order, as the menu keeps the list
  }
  // An item or a spell of the given type in the tables.
  void Item(int id, int type, int value, int keep = 0) {
    ItemRecord& r = world().Data.ItemRecords[id];
    r[ItemRecord::Index] = id;
    r[ItemRecord::Type] = type;
    r[ItemRecord::Value] = value;
    r[ItemRecord::UsedUp] = type >= 14 && type <= 18 ? 0 : 1;
    r[ItemRecord::NoDiscard] = keep;
  }
  void Spell(int id, int type, int power, int mp) {
    MagicRecord& r = world().Data.MagicRecords[id];
    r[MagicRecord::Index] = id;
    r[MagicRecord::Type] = type;
    r[MagicRecord::Power] = power;
    r[MagicRecord::MpCost] = mp;
  }
  // From the use bar on Use: Discard one (1) or Discard all (2), answered yes.
  void ThrowAway(int how) {
    for (int i = 0; i < how; ++i) Press(0, Right);
    ASSERT_EQ(ms().UseCursor, how);
    Press(Z);
    Press(0, Right);
    Press(Z);
  }
  // The spells known; the learning list's entries land behind them.
  void Learn(int c, std::vector<int> spells) {
    LearnedSkills& ls = world().Data.LearnedSkills;
    ls.Counts[c] = static_cast<int>(spells.size());
    for (std::size_t k = 0; k < spells.size(); ++k) ls.Lists[c][k].SpellId = spells[k];
    world().Characters[c][CharacterRecord::NextLearnIndex] = 0;
    world().Characters[c][CharacterRecord::LearnedListOffset] = static_cast<int>(spells.size());
  }
  // One field frame's menu calls with these keys held.
  void Frame(int buttons = 0, int directions = 0) override { Frame(buttons, directions, false); }
  void Frame(int buttons, int directions, bool keepSprites) {
    sys().Input.ButtonBits = buttons;
    sys().Input.DirectionBits = directions;
    CMenuIcDX menu;
    menu.MenuInput();
    if (ms().MainMenuState >= 1 && ms().MainMenuState <= 16) {
      menu.MenuFrame();
      if (ms().MainMenuState == 16) {
        ms().MainMenuState = 0;
        menu.FinishMenuClose();
      }
    }
    if (!keepSprites) g_game->dx_gr->ClearSprites();
  }
};

// ---------------------------------------------------------------------------
// The window tree.

TEST_F(FieldMenu, OpensOnlyOnceAIsReleasedAndClosesWithX) {
  Frames(20, A);
  EXPECT_EQ(ms().MainMenuState, kWindowOpenWaiting);
  EXPECT_EQ(ms().MainMenuCounter, 8);
  EXPECT_EQ(ms().TalkState, kWindowLocked);
  EXPECT_EQ(ms().ShopState, kWindowLocked);
  Frame();
  EXPECT_EQ(ms().MainMenuState, kWindowActive);
  Press(X);
  EXPECT_EQ(ms().MainMenuState, 0);
  EXPECT_EQ(ms().MainMenuCounter, 0);
  EXPECT_EQ(ms().TalkState, 0);
  EXPECT_EQ(ms().ShopState, 0);
}

TEST_F(FieldMenu, PageListWrapsBothWays) {
  OpenMenu();
  Press(0, Up);
  EXPECT_EQ(ms().PageCursor, 8);
  Press(0, Down);
  EXPECT_EQ(ms().PageCursor, 0);
  Press(0, Down);
  EXPECT_EQ(ms().PageCursor, 1);
}

TEST_F(FieldMenu, XClosesOnlyTheInnermostWindow) {
  Give({{kHerb, 3}});
  ch(41)[CharacterRecord::Hp] = 10;
  OpenPage(0);
  ASSERT_EQ(ms().PageWindowState, kWindowActive);
  Press(Z);
  ASSERT_EQ(ms().UseBarState, kWindowActive);
  Press(Z);
  ASSERT_EQ(ms().TargetWindowState, kWindowActive);
  EXPECT_EQ(ms().TargetCursor, 0);  // the earliest present member

  Press(X);
  EXPECT_EQ(ms().TargetWindowState, 0);
  EXPECT_EQ(ms().UseBarState, kWindowActive);
  Press(X);
  EXPECT_EQ(ms().UseBarState, 0);
  EXPECT_EQ(ms().PageWindowState, kWindowActive);
  Press(X);
  EXPECT_EQ(ms().PageWindowState, 0);
  EXPECT_EQ(ms().MainMenuState, kWindowActive);
  Press(X);
  EXPECT_EQ(ms().MainMenuState, 0);
  EXPECT_EQ(inv().Quantities[0], 3);  // nothing was used
}

TEST_F(FieldMenu, PartyCursorSkipsAbsentMembersButTheOrderPageVisitsEverySlot) {
  // Slots 3 and 4 hold the absent 44 and 43.
  OpenPage(1);
  ASSERT_EQ(ms().PartyColumnState, kWindowActive);
  Press(0, Up);
  EXPECT_EQ(ms().PartyCursor, 2);  // wraps from the lowest to the highest present slot
  Press(0, Down);
  EXPECT_EQ(ms().PartyCursor, 0);
  Press(X);
  Press(X);
  ASSERT_EQ(ms().MainMenuState, 0);

  OpenPage(4);
  Press(0, Up);
  EXPECT_EQ(ms().PartyCursor, 4);
}

TEST_F(FieldMenu, MagicPageRefusesCastersWhoCannotCast) {
  struct Case {
    const char* what;
    int field, value;
  };
  const Case cases[] = {{"silenced", CharacterRecord::Ailments + Ailment::Silence, 1},
                        {"stone", CharacterRecord::Ailments + Ailment::Stone, 1},
                        {"fallen", CharacterRecord::Hp, 0}};
  for (const Case& c : cases) {
    ch(40)[c.field] = c.value;
    OpenPage(1);
    Press(Z);  // on member 40
    EXPECT_EQ(ms().PageWindowState, 0) << c.what;
    Press(X);
    Press(X);
    ch(40)[c.field] = c.field == CharacterRecord::Hp ? 100 : 0;
  }
  OpenPage(1);
  Press(Z);
  EXPECT_EQ(ms().PageWindowState, kWindowActive);
}

// The party panel: names (a back-row member 20 px in) and status lines,
// blank for an absent member; nothing of it while the menu still opens.
TEST_F(FieldMenu, PartyPanelIndentsTheBackRowAndBlanksAbsentMembers) {
  ch(40)[CharacterRecord::BackRow] = 1;
  CharacterNames& names = world().Data.CharacterNameTable;
  for (int c : {40, 41, 44}) {
    names.Name(c)[0] = u'ソ';
    names.Name(c)[1] = u'ラ';
    names.Lengths[c] = 2;
  }
  auto quadsAt = [&](int x, int y, int w) {
    int n = 0;
    for (const auto& q : menutest::QueuedQuads(*g_game->dx_gr))
      if (q.x == x && q.y == y && q.w == w) ++n;
    return n;
  };
  auto asciiRun = [&](int y) {
    std::string out;
    for (int i = 0; i < 14; ++i)
      for (const auto& q : menutest::QueuedQuads(*g_game->dx_gr))
        if (q.x == 34 + 10 * i && q.y == y && q.w == 16) out += static_cast<char>(q.sx / 16 + 16 * (q.sy / 32));
    return out;
  };
  Frame(A, 0, true);  // opening: windows only
  EXPECT_EQ(quadsAt(54, 216, 25), 0);
  EXPECT_EQ(asciiRun(236), "");
  g_game->dx_gr->ClearSprites();
  Frames(12);
  Frame(0, 0, true);
  EXPECT_GT(quadsAt(54, 216, 25), 0);   // 40, back row
  EXPECT_EQ(quadsAt(34, 216, 25), 0);
  EXPECT_GT(quadsAt(34, 312, 25), 0);   // 41, front row
  EXPECT_EQ(quadsAt(34, 504, 25) + quadsAt(54, 504, 25), 0);  // slot 3: 44 is absent
  EXPECT_EQ(asciiRun(236), "HP   100/  100");
  EXPECT_EQ(asciiRun(96 * 3 + 236), std::string(14, ' '));
}

// ---------------------------------------------------------------------------
// The lists.

TEST_F(FieldMenu, ListsScrollWrapAndJumpAtTheirEnds) {
  struct Case {
    int page;
    int row, scroll;
    int buttons, directions;
    int wantRow, wantScroll;
  };
  const Case cases[] = {
      {0, 0, 0, 0, Up, 28, 216},      // up from the top wraps to the end
      {0, 28, 216, 0, Down, 0, 0},    // down from the end wraps to the top
      {0, 28, 0, 0, Down, 28, 3},     // down on the bottom row scrolls a row
      {0, 0, 6, 0, Up, 0, 3},         // up on the top row scrolls back
      {0, 5, 100, S, Right, 5, 187},  // S + right: a page on
      {0, 5, 200, S, Right, 5, 216},  // ... up to the end
      {0, 5, 50, S, Left, 5, 0},      // S + left, down to the start
      {1, 0, 0, S, Right, 0, 33},     // spells: 120 entries
  };
  for (const Case& c : cases) {
    ms().MainMenuState = kWindowActive;
    ms().MainMenuCounter = 8;
    ms().PageCursor = c.page;
    ms().PartyColumnState = c.page == 1 ? kWindowActive : 0;
    ms().PageWindowState = kWindowActive;
    ms().PageWindowCounter = 8;
    ms().RowCursor = c.row;
    (c.page == 0 ? world().State.ItemListTop : world().State.MagicListTop[40]) = c.scroll;
    Frame();
    Frame(c.buttons, c.directions);
    Frame();
    EXPECT_EQ(ms().RowCursor, c.wantRow) << c.page << " " << c.row << "/" << c.scroll;
    EXPECT_EQ(c.page == 0 ? world().State.ItemListTop : world().State.MagicListTop[40], c.wantScroll)
        << c.page << " " << c.row << "/" << c.scroll;
  }
  // The equipment page's list jumps by 66 up to 237.
  ms().PageCursor = 2;
  ms().PartyColumnState = kWindowActive;
  ms().TargetWindowState = kWindowActive;
  world().State.ItemListTop = 200;
  Frame();
  Frame(S, Right);
  EXPECT_EQ(world().State.ItemListTop, 237);
}

// ---------------------------------------------------------------------------
// Items.

TEST_F(FieldMenu, UseDiscardOneAndDiscardAllCountAndShiftTheList) {
  Give({{kHerb, 3}, {kAntidote, 2}, {kSword, 1}});
  ch(41)[CharacterRecord::Hp] = 10;
  OpenPage(0);
  Press(Z);
  Press(Z);
  Press(0, Down);  // the target: member 41 in slot 1
  ASSERT_EQ(ms().TargetCursor, 1);
  Press(Z);
  EXPECT_EQ(ch(41)[CharacterRecord::Hp], 40);
  EXPECT_EQ(inv().Quantities[0], 2);
  Press(X);

  // Discard one: to the box, yes.
  Press(0, Right);
  ASSERT_EQ(ms().UseCursor, 1);
  Press(Z);
  ASSERT_EQ(ms().ConfirmBoxState, kWindowActive);
  EXPECT_EQ(ms().ConfirmCursor, 0);
  Press(0, Right);
  Press(Z);
  EXPECT_EQ(inv().Quantities[0], 1);
  EXPECT_EQ(ms().ConfirmBoxState, 0);
  EXPECT_EQ(ms().UseBarState, kWindowActive);

  // Discard all of the next entry: the list closes up behind it.
  Press(X);
  Press(0, Right);
  Press(Z);
  ThrowAway(2);
  ASSERT_EQ(inv().Count, 2);
  EXPECT_EQ(inv().Entries[1].ItemId, kSword);
  EXPECT_EQ(inv().Entries[2].ItemId, 0);  // the vacated entry is zeroed
  EXPECT_EQ(inv().Quantities[2], 0);
}

TEST_F(FieldMenu, ItemsThatDoNotApplyAreKept) {
  struct Case {
    const char* what;
    int item;
    int field, value;  // set on member 40 first
    int checkField, want;
  };
  const Case cases[] = {
      {"revive on the living", kFeather, CharacterRecord::Hp, 100, CharacterRecord::Hp, 100},
      {"poison cure on the stoned", kAntidote, CharacterRecord::Ailments + Ailment::Stone, 1,
       CharacterRecord::Ailments + Ailment::Poison, 1},
      {"heal on the full", kHerb, CharacterRecord::Hp, 100, CharacterRecord::Hp, 100},
  };
  for (const Case& c : cases) {
    ch(40)[CharacterRecord::Ailments + Ailment::Poison] = 1;
    ch(40)[c.field] = c.value;
    Give({{c.item, 1}});
    OpenPage(0);
    Press(Z);
    Press(Z);
    Press(Z);
    EXPECT_EQ(ch(40)[c.checkField], c.want) << c.what;
    EXPECT_EQ(inv().Count, 1) << c.what;
    EXPECT_EQ(inv().Quantities[0], 1) << c.what;
    Press(X);
    Press(X);
    Press(X);
    Press(X);
    ch(40)[CharacterRecord::Ailments + Ailment::Stone] = 0;
  }
  // The stone needle does cure the stoned.
  ch(40)[CharacterRecord::Ailments + Ailment::Stone] = 1;
  Give({{kNeedle, 1}});
  OpenPage(0);
  Press(Z);
  Press(Z);
  Press(Z);
  EXPECT_EQ(ch(40)[CharacterRecord::Ailments + Ailment::Stone], 0);
  EXPECT_EQ(inv().Count, 0);
}

TEST_F(FieldMenu, ReviveGivesOneToNineHp) {
  ch(41)[CharacterRecord::Hp] = 0;
  ch(41)[CharacterRecord::Ailments + Ailment::Down] = 1;
  Give({{kFeather, 2}});
  ScriptedDraws draws({8});
  OpenPage(0);
  Press(Z);
  Press(Z);
  Press(0, Down);
  Press(Z);
  EXPECT_EQ(ch(41)[CharacterRecord::Hp], 9);
  EXPECT_EQ(ch(41)[CharacterRecord::Ailments + Ailment::Down], 0);
}

// The revive spell on the whole party through the real source: each dead
// member gets its own roll of the frame's generator.
TEST_F(FieldMenu, AWholePartyReviveRollsEachMembersHp) {
  OpenPage(1);
  Press(Z);         // caster 40
  Press(0, Right);  // spell 5, the revive
  Press(Z);
  ASSERT_EQ(ms().TargetWindowState, kWindowActive);
  Press(0, Right);  // the whole party
  ASSERT_EQ(ms().TargetColumn, 1);
  constexpr int kSeconds = 400;
  int equal = 0, sum = 0;
  std::set<int> seen;
  for (std::uint32_t seed = 1; seed <= kSeconds; ++seed) {
    for (int c : {41, 42}) {
      ch(c)[CharacterRecord::Hp] = 0;
      ch(c)[CharacterRecord::Ailments + Ailment::Down] = 1;
    }
    ch(40)[CharacterRecord::Mp] = 5;
    SeededDraws draws(seed);
    Press(Z);
    const int a = ch(41)[CharacterRecord::Hp], b = ch(42)[CharacterRecord::Hp];
    ASSERT_EQ(ch(40)[CharacterRecord::Mp], 4) << seed;
    ASSERT_GE(a, 1);
    ASSERT_LE(a, 9);
    ASSERT_GE(b, 1);
    ASSERT_LE(b, 9);
    equal += a == b;
    sum += a + b;
    seen.insert(a);
  }
  // The same HP for both 1 time in 9, 5 on average, every value 1 to 9;
  // tolerances about four standard deviations.
  EXPECT_NEAR(static_cast<double>(equal) / kSeconds, 1.0 / 9, 0.065);
  EXPECT_NEAR(static_cast<double>(sum) / (2 * kSeconds), 5.0, 0.4);
  EXPECT_EQ(seen.size(), 9u);
}

// When the last unit runs out the entry behind it slides under the cursor:
// an item the target window can use is used by the next Z, on the same
// member; with nothing behind, or an item it cannot use (a weapon), the next
// key closes the target window and the bar and nothing is used.
TEST_F(FieldMenu, UsingUpTheLastUnitHandsTheWindowsToWhatMovesIn) {
  struct Case {
    const char* what;
    int next;  // the item behind, 0 none
    int key;
    bool usedNext;
  };
  const Case cases[] = {{"a weapon moves in, Z", kSword, Z, false},
                        {"a party heal moves in, Z", kIncense, Z, true},
                        {"a weapon moves in, X", kSword, X, false},
                        {"nothing behind, Z", 0, Z, false}};
  for (const Case& c : cases) {
    ResetFieldMenuLatches();
    world().ClearMenuState();
    ch(40)[CharacterRecord::Hp] = 10;
    ch(41)[CharacterRecord::Hp] = 10;
    if (c.next) Give({{kHerb, 1}, {c.next, 5}});
    else Give({{kHerb, 1}});
    OpenPage(0);
    Press(Z);
    Press(Z);
    Press(Z);
    ASSERT_EQ(ch(40)[CharacterRecord::Hp], 40) << c.what;
    ASSERT_EQ(inv().Count, c.next ? 1 : 0) << c.what;
    Press(c.key);
    if (c.usedNext) {
      EXPECT_EQ(ms().TargetWindowState, kWindowActive) << c.what;
      EXPECT_EQ(ms().UseBarState, kWindowActive) << c.what;
      EXPECT_EQ(ch(40)[CharacterRecord::Hp], 60) << c.what;
      EXPECT_EQ(ch(41)[CharacterRecord::Hp], 30) << c.what;
      EXPECT_EQ(inv().Quantities[0], 4) << c.what;
      Press(X);
    } else {
      EXPECT_EQ(ch(40)[CharacterRecord::Hp], 40) << c.what;
      if (c.next) {
        EXPECT_EQ(inv().Quantities[0], 5) << c.what;
      }
    }
    EXPECT_EQ(ms().TargetWindowState, 0) << c.what;
    if (c.usedNext) Press(X);
    EXPECT_EQ(ms().UseBarState, 0) << c.what;
    EXPECT_EQ(ms().PageWindowState, kWindowActive) << c.what;
    Press(X);
    ASSERT_EQ(ms().PageWindowState, 0) << c.what;
    Press(X);
  }
}

// Throwing the whole stack away slides the next entry under the bar: the
// bar stays, drawn with its labels, over the item that moved in, and works
// on it. With nothing behind, a Z while the yes/no box still shrinks closes
// the bar; it is not taken for nothing.
TEST_F(FieldMenu, DiscardingAStackLeavesTheBarOverTheNextItem) {
  Give({{kHerb, 3}, {kAntidote, 2}});
  OpenPage(0);
  Press(Z);
  ThrowAway(2);  // the herbs go
  ASSERT_EQ(inv().Count, 1);
  ASSERT_EQ(inv().Entries[0].ItemId, kAntidote);
  EXPECT_EQ(ms().ConfirmBoxState, 0);
  EXPECT_EQ(ms().UseBarState, kWindowActive);
  Frame(0, 0, true);
  EXPECT_TRUE(HasQuadAt(*g_game->dx_gr, 308, 684, 519, 32)) << "the bar's window is not drawn";
  // Its cursor still moves, and Discard one now asks about the antidote.
  Press(0, Left);
  EXPECT_EQ(ms().UseCursor, 1);
  Press(Z);
  EXPECT_EQ(ms().ConfirmBoxState, kWindowActive);
  Press(0, Right);
  Press(Z);
  EXPECT_EQ(inv().Quantities[0], 1);
  Press(X);
  EXPECT_EQ(ms().UseBarState, 0);

  // The last of it thrown away, and Z pressed again while the box shrinks.
  Give({{kAntidote, 1}});
  Press(Z);
  Press(0, Right);
  Press(Z);
  Press(0, Right);
  Frames(1, Z);  // yes
  ASSERT_EQ(inv().Count, 0);
  Frames(2);
  ASSERT_EQ(ms().ConfirmBoxState, kWindowClosing);
  Frames(1, Z);  // the next Z, the box not yet gone
  Frames(14);
  EXPECT_EQ(ms().ConfirmBoxState, 0);
  EXPECT_EQ(ms().UseBarState, 0) << "the Z was taken but closed nothing";
  EXPECT_EQ(ms().PageWindowState, kWindowActive);
}

// The field effects of the item types on one member (slot 1) and on the
// whole party: what each changes, and that it is used up only when it did
// something.
TEST_F(FieldMenu, EachItemTypeWorksItsEffectOnTheField) {
  constexpr int kItem = 12;
  const int A = CharacterRecord::Ailments;
  struct Case {
    const char* what;
    int type, value;
    std::vector<std::pair<int, int>> before41, after41;  // field, value on member 41
    std::vector<std::pair<int, int>> before40, after40;
    bool used;
  };
  const Case cases[] = {
      {"4 restores MP", 4, 3, {{CharacterRecord::Mp, 1}}, {{CharacterRecord::Mp, 4}}, {}, {}, true},
      {"4 on full MP", 4, 3, {}, {{CharacterRecord::Mp, 5}}, {}, {}, false},
      {"6 wakes", 6, 0, {{A + Ailment::Sleep, 1}}, {{A + Ailment::Sleep, 0}}, {}, {}, true},
      {"6 not on the stoned", 6, 0, {{A + Ailment::Sleep, 1}, {A + Ailment::Stone, 1}}, {{A + Ailment::Sleep, 1}}, {},
       {}, false},
      {"7 frees", 7, 0, {{A + Ailment::Paralysis, 1}}, {{A + Ailment::Paralysis, 0}}, {}, {}, true},
      {"9 clears the head", 9, 0, {{A + Ailment::Confusion, 1}}, {{A + Ailment::Confusion, 0}}, {}, {}, true},
      {"10 gives the voice back", 10, 0, {{A + Ailment::Silence, 1}}, {{A + Ailment::Silence, 0}}, {}, {}, true},
      {"10 without silence", 10, 0, {{A + Ailment::Poison, 1}}, {{A + Ailment::Poison, 1}}, {}, {}, false},
      {"11 clears all six", 11, 0, {{A + Ailment::Poison, 1}, {A + Ailment::Sleep, 1}},
       {{A + Ailment::Poison, 0}, {A + Ailment::Sleep, 0}}, {}, {}, true},
      {"13 restores the fallen", 13, 0, {{CharacterRecord::Hp, 0}, {A + Ailment::Down, 1}, {CharacterRecord::Mp, 0}},
       {{CharacterRecord::Hp, 100}, {A + Ailment::Down, 0}, {CharacterRecord::Mp, 5}}, {}, {}, true},
      {"19 restores everyone", 19, 0, {{A + Ailment::Poison, 1}}, {{A + Ailment::Poison, 0}},
       {{CharacterRecord::Hp, 10}}, {{CharacterRecord::Hp, 100}}, true},
      {"20 heals the living", 20, 20, {{CharacterRecord::Hp, 0}, {A + Ailment::Down, 1}}, {{CharacterRecord::Hp, 0}},
       {{CharacterRecord::Hp, 10}}, {{CharacterRecord::Hp, 30}}, true},
      {"20 with nobody hurt", 20, 20, {}, {{CharacterRecord::Hp, 100}}, {}, {{CharacterRecord::Hp, 100}}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    Item(kItem, c.type, c.value);
    for (const auto& [f, v] : c.before41) ch(41)[f] = v;
    for (const auto& [f, v] : c.before40) ch(40)[f] = v;
    Give({{kItem, 2}});
    OpenPage(0);
    Press(Z);
    Press(Z);
    ASSERT_EQ(ms().TargetWindowState, kWindowActive);
    Press(0, Down);  // slot 1 (ignored by the whole-party types)
    Press(Z);
    for (const auto& [f, v] : c.after41) EXPECT_EQ(ch(41)[f], v) << "member 41 field " << f;
    for (const auto& [f, v] : c.after40) EXPECT_EQ(ch(40)[f], v) << "member 40 field " << f;
    EXPECT_EQ(inv().Quantities[0], c.used ? 1 : 2);
  }
}

// The field effects of the spell types on one member (slot 1), cast by
// member 40 (magic 20) with a spell of power 1 that costs 1 MP; a spell that
// does nothing costs nothing.
TEST_F(FieldMenu, EachSpellTypeWorksItsEffectOnTheField) {
  constexpr int kSpell = 20;  // not one of the whole-party spells
  const int A = CharacterRecord::Ailments;
  struct Case {
    const char* what;
    int type;
    std::vector<std::pair<int, int>> before, after;  // on member 41
    bool paid;
    int lowHp = 0, highHp = 0;  // a range the HP must land in, when given
  };
  const Case cases[] = {
      {"3 restores MP, capped", 3, {{CharacterRecord::Mp, 1}}, {{CharacterRecord::Mp, 5}}, true},
      {"4 poison", 4, {{A + Ailment::Poison, 1}}, {{A + Ailment::Poison, 0}}, true},
      {"5 paralysis", 5, {{A + Ailment::Paralysis, 1}}, {{A + Ailment::Paralysis, 0}}, true},
      {"6 sleep", 6, {{A + Ailment::Sleep, 1}}, {{A + Ailment::Sleep, 0}}, true},
      {"7 silence", 7, {{A + Ailment::Silence, 1}}, {{A + Ailment::Silence, 0}}, true},
      {"7 not on the stoned", 7, {{A + Ailment::Silence, 1}, {A + Ailment::Stone, 1}}, {{A + Ailment::Silence, 1}},
       false},
      {"8 stone", 8, {{A + Ailment::Stone, 1}}, {{A + Ailment::Stone, 0}}, true},
      {"9 confusion", 9, {{A + Ailment::Confusion, 1}}, {{A + Ailment::Confusion, 0}}, true},
      {"10 all six, stone too", 10, {{A + Ailment::Stone, 1}, {A + Ailment::Sleep, 1}},
       {{A + Ailment::Stone, 0}, {A + Ailment::Sleep, 0}}, true},
      {"11 not on the living", 11, {}, {{CharacterRecord::Hp, 100}}, false},
      {"12 full HP, MP kept", 12, {{CharacterRecord::Hp, 0}, {A + Ailment::Down, 1}, {CharacterRecord::Mp, 2}},
       {{CharacterRecord::Hp, 100}, {A + Ailment::Down, 0}, {CharacterRecord::Mp, 2}}, true},
      {"11 revives with 1..9", 11, {{CharacterRecord::Hp, 0}, {A + Ailment::Down, 1}}, {{A + Ailment::Down, 0}}, true,
       1, 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    Spell(kSpell, c.type, 1, 1);
    Learn(40, {kSpell});
    for (const auto& [f, v] : c.before) ch(41)[f] = v;
    OpenPage(1);
    Press(Z);         // caster 40, who knows the heal too
    Press(0, Right);  // the spell, after the heal
    ASSERT_EQ(world().Data.LearnedSkills.Lists[40][1].SpellId, kSpell);
    Press(Z);
    ASSERT_EQ(ms().TargetWindowState, kWindowActive);
    Press(0, Down);
    ASSERT_EQ(ms().TargetCursor, 1);
    Press(Z);
    for (const auto& [f, v] : c.after) EXPECT_EQ(ch(41)[f], v) << "field " << f;
    EXPECT_EQ(ch(40)[CharacterRecord::Mp], c.paid ? 4 : 5);
    if (c.highHp > 0) {
      EXPECT_GE(ch(41)[CharacterRecord::Hp], c.lowHp);
      EXPECT_LE(ch(41)[CharacterRecord::Hp], c.highHp);
    }
  }
}

TEST_F(FieldMenu, EntriesPastTheCountAreEmpty) {
  Give({{kHerb, 2}});
  // A stale entry past the count, as a careless removal would leave it.
  inv().Entries[1] = {1, kHerb};
  inv().Quantities[1] = 4;
  OpenPage(0);
  Press(0, Right);
  ASSERT_EQ(ms().ColumnCursor, 1);
  Press(Z);
  EXPECT_EQ(ms().UseBarState, 0);
  EXPECT_EQ(inv().Quantities[1], 4);
}

// A box shutting has answered: a second press takes nothing more, neither
// from the same stack nor from the one that moved in after a whole stack.
TEST_F(FieldMenu, APressWhileTheBoxClosesDiscardsNothingMore) {
  for (const int how : {1, 2}) {
    SCOPED_TRACE(how == 1 ? "discard one" : "discard all");
    if (how == 2) {
      TearDown();
      SetUp();
    }
    Give({{kHerb, 5}, {kAntidote, 2}});
    OpenPage(0);
    Press(Z);
    for (int i = 0; i < how; ++i) Press(0, Right);
    Press(Z);
    Press(0, Right);
    Frames(2, Z);  // yes
    Frame();
    ASSERT_EQ(ms().ConfirmBoxState, kWindowClosing);
    Frames(2, Z);  // again, while the box closes
    Frames(12);
    if (how == 1) EXPECT_EQ(inv().Quantities[0], 4);
    else EXPECT_EQ(inv().Entries[0].ItemId, kAntidote);
    EXPECT_EQ(inv().Quantities[how == 1 ? 1 : 0], 2);
  }
}

// A yes given while the box still opens is carried out, and the box then
// shuts without its sound.
TEST_F(FieldMenu, AYesWhileTheBoxOpensDiscards) {
  Give({{kHerb, 5}});
  OpenPage(0);
  Press(Z);
  Press(0, Right);
  Frames(2, Z);  // the box opens
  Frames(1, 0, Right);
  ASSERT_EQ(ms().ConfirmBoxState, kWindowOpening);
  ASSERT_EQ(ms().ConfirmCursor, 1);
  Frames(1, Z);
  EXPECT_EQ(inv().Quantities[0], 4);
  EXPECT_EQ(ms().ConfirmBoxState, kWindowClosing);
  Frames(14);
  EXPECT_EQ(ms().ConfirmBoxState, 0);
  EXPECT_EQ(ms().UseBarState, kWindowActive);
}

TEST_F(FieldMenu, AKeyItemCannotBeThrownAway) {
  Give({{kKeyItem, 1}});
  OpenPage(0);
  Press(Z);
  Press(0, Left);  // Discard all
  Press(Z);
  Press(0, Right);
  EXPECT_EQ(ms().ConfirmCursor, 0);
  Press(Z);
  EXPECT_EQ(inv().Count, 1);
}

// ---------------------------------------------------------------------------
// Magic.

TEST_F(FieldMenu, HealingSpellPaysAndHealsOneOrHalfOnEveryone) {
  ch(40)[CharacterRecord::Hp] = 10;
  ch(41)[CharacterRecord::Hp] = 10;
  OpenPage(1);
  Press(Z);  // caster 40
  ASSERT_EQ(ms().PageWindowState, kWindowActive);
  Press(Z);  // spell 1
  ASSERT_EQ(ms().TargetWindowState, kWindowActive);
  Press(Z);  // on slot 0
  EXPECT_EQ(ch(40)[CharacterRecord::Hp], 30);  // 1 x Magic 20
  EXPECT_EQ(ch(40)[CharacterRecord::Mp], 3);
  Press(0, Right);  // the whole party
  EXPECT_EQ(ms().TargetColumn, 1);
  Press(Z);
  EXPECT_EQ(ch(40)[CharacterRecord::Hp], 40);
  EXPECT_EQ(ch(41)[CharacterRecord::Hp], 20);
  EXPECT_EQ(ch(40)[CharacterRecord::Mp], 1);
  // Not affordable now: the window stays until the next Z, which backs out.
  EXPECT_EQ(ms().TargetWindowState, kWindowActive);
  Press(Z);
  EXPECT_EQ(ms().TargetWindowState, 0);
  EXPECT_EQ(ch(40)[CharacterRecord::Mp], 1);
  Press(Z);  // greyed now: no target window
  EXPECT_EQ(ms().TargetWindowState, 0);
}

TEST_F(FieldMenu, AnAttackSpellOpensNoTargetWindow) {
  OpenPage(1);
  Press(Z);
  Press(0, Left);  // column 2: spell 7
  Press(Z);
  EXPECT_EQ(ms().TargetWindowState, 0);
}

// The warp once cast goes on to the map change, whatever is pressed; a
// warp left pending when the game is reset never fires in the next.
// The warp is cast only on a screen fully faded in: while it is partly dark
// (a fade still running) Z does nothing and costs nothing.
TEST_F(FieldMenu, TheWarpNeedsTheScreenFadedIn) {
  OpenPage(1);
  Press(Z);
  Press(0, Down);  // row 1: spell 9
  Press(Z);
  ASSERT_EQ(ms().TargetWindowState, kWindowActive);
  world().State.FieldMapState.FadeLevel = 40;
  Press(Z);
  EXPECT_EQ(FieldMenuLatch().WarpPending, 0);
  EXPECT_EQ(world().State.FieldMapState.FadeOutRequest, 0);
  EXPECT_EQ(ch(40)[CharacterRecord::Mp], 5);
  world().State.FieldMapState.FadeLevel = 0;
  Press(Z);
  EXPECT_EQ(FieldMenuLatch().WarpPending, 1);
  EXPECT_EQ(world().State.FieldMapState.FadeOutRequest, 1);
}

// A member in Stone, or one gone from the party while the column is up,
// opens no equipment page.
TEST_F(FieldMenu, TheEquipmentPageRefusesAStonedOrAbsentMember) {
  for (bool stone : {true, false}) {
    SCOPED_TRACE(stone ? "stone" : "absent");
    TearDown();
    SetUp();
    if (stone) ch(40)[CharacterRecord::Ailments + Ailment::Stone] = 1;
    OpenPage(2);
    ASSERT_EQ(ms().PartyColumnState, kWindowActive);
    ASSERT_EQ(ms().PartyCursor, 0);
    if (!stone) world().State.PartyOrder.Absent[40] = 1;
    Press(Z);
    EXPECT_EQ(ms().PageWindowState, 0);
    Press(X);
    EXPECT_EQ(ms().PartyColumnState, 0);
  }
}

TEST_F(FieldMenu, AWarpLeftPendingByAResetGameNeverFires) {
  testsupport::MessageCapture boxes;
  OpenPage(1);
  Press(Z);
  Press(0, Down);  // row 1: spell 9
  Press(Z);
  ASSERT_EQ(ms().TargetWindowState, kWindowActive);
  EXPECT_EQ(ms().TargetColumn, 1);
  Press(Z);
  ASSERT_EQ(FieldMenuLatch().WarpPending, 1);
  EXPECT_EQ(world().State.FieldMapState.FadeOutRequest, 1);
  Press(X);  // ignored while the warp runs
  EXPECT_EQ(ms().TargetWindowState, kWindowActive);

  world().ResetForNewGame();
  world().State.FieldMapState.FadeLevel = 255;
  Frames(3);
  EXPECT_EQ(FieldMenuLatch().WarpPending, 0);
  OpenMenu();
  Frames(3);
  EXPECT_TRUE(boxes.boxes().empty());  // no map load was tried
  EXPECT_EQ(world().State.CurrentMap, 0);
}

TEST_F(FieldMenu, AFailedWarpShowsOneMessageAndLeavesThePartyWhereItWas) {
  testsupport::MessageCapture boxes;
  world().State.CurrentMap = 902;
  world().FieldObjects[0][FieldObject::MapX] = 480;
  world().FieldObjects[0][FieldObject::MapY] = 240;
  OpenPage(1);
  Press(Z);
  Press(0, Down);
  Press(Z);
  Press(Z);
  ASSERT_EQ(FieldMenuLatch().WarpPending, 1);
  world().State.FieldMapState.FadeLevel = 255;  // the fade ran out
  Frames(20, Z);
  EXPECT_EQ(boxes.boxes().size(), 1u);  // no data here: map 901 fails
  EXPECT_EQ(FieldMenuLatch().WarpPending, 0);
  EXPECT_EQ(world().State.CurrentMap, 902);
  EXPECT_EQ(world().FieldObjects[0][FieldObject::MapX], 480);
  EXPECT_EQ(world().FieldObjects[0][FieldObject::MapY], 240);
  EXPECT_EQ(world().State.FieldMapState.FadeInRequest, 1);
  EXPECT_EQ(world().State.PlayerInputEnabled, 1);
  EXPECT_EQ(ch(40)[CharacterRecord::Mp], 5);  // nothing paid
  EXPECT_EQ(ms().MainMenuState, kWindowActive);
}

}  // namespace
