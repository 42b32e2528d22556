// The field menu in the running game on the demo data: a new game opens the
// menu on the field, heals a member with an item and with a spell, and the
// warp spell takes the party from another map back to the town.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "menus/Menu.h"
#include "tests/support/PlayScript.h"
#include "tests/support/TestSupport.h"
#include "world/MapSceneEntity.h"

namespace {

// With TAMSI_SCREENSHOTS=DIR set, the frame is written as DIR/name.png for
// a look at it.
void Shot(testsupport::PlayScript& play, const char* name) {
  const char* dir = std::getenv("TAMSI_SCREENSHOTS");
  if (!dir) return;
  const std::vector<std::uint32_t>& px = play.Screen();
  const std::string path = std::string(dir) + "/" + name + ".png";
  EXPECT_TRUE(testsupport::WritePng(path, px, 1280, static_cast<int>(px.size()) / 1280)) << path;
}

using testsupport::PlayOptions;
using testsupport::PlayScript;

class FieldMenuPlay : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetFieldMenuLatches();
    PlayOptions o;
    o.present = false;
    play_ = std::make_unique<PlayScript>(std::move(o));
    ASSERT_TRUE(play_->started()) << play_->why();
    ASSERT_TRUE(play_->WaitUntil([&] { return menu().PartyColumnState == kWindowActive; }, 200));
    Run("press Z");
    ASSERT_TRUE(play_->WaitUntil([&] { return state().SceneId == kSceneField; }, 200));
    Run("wait 60");
    ASSERT_EQ(state().FieldMapState.FadeLevel, 0);
  }
  void Run(const std::string& script) { ASSERT_TRUE(play_->Run(script)) << play_->why(); }
  // A key pressed and the windows given time to open or close.
  void Press(const std::string& key) { Run("press " + key + "; wait 12"); }
  MapSceneEntity& world() { return play_->world(); }
  MenuStateBlock& menu() { return world().MenuStateBlock; }
  WorldState& state() { return world().State; }
  CharacterRecord& ch(int c) { return world().Characters[c]; }

  std::unique_ptr<PlayScript> play_;
};

TEST_F(FieldMenuPlay, NewGameHealsWithAnItemAndASpell) {
  // Three herbs (item 1 heals 30) and a hurt second member.
  Inventory& inv = world().Data.Inventory;
  inv.Count = 1;
  inv.Entries[0] = {0, 1};
  inv.Quantities[0] = 3;
  const int max41 = ch(41)[CharacterRecord::MaxHp];
  ASSERT_GT(max41, 60);
  ch(41)[CharacterRecord::Hp] = max41 - 60;

  Press("A");
  ASSERT_EQ(menu().MainMenuState, kWindowActive);
  Press("Z");  // the items page
  Press("Z");  // the use bar on the herbs
  Press("Z");  // Use: the target window
  Press("Down");
  Press("Z");
  EXPECT_EQ(ch(41)[CharacterRecord::Hp], max41 - 30);
  EXPECT_EQ(inv.Quantities[0], 2);
  Press("X");
  Press("X");
  Press("X");
  ASSERT_EQ(menu().PageWindowState, 0);

  // The healing light (spell 1) cast by the leader on the same member.
  LearnedSkills& ls = world().Data.LearnedSkills;
  ls.Counts[40] = 1;
  ls.Lists[40][0].SpellId = 1;
  const MagicRecord& light = world().Data.MagicRecords[1];
  ASSERT_EQ(light[MagicRecord::Type], 1);
  // Full MP: the open menu keeps MP within the maximum its figures give.
  const int mp = ch(40)[CharacterRecord::Mp] = ch(40)[CharacterRecord::MaxMp];
  ASSERT_GE(mp, 8);
  const int heal = light[MagicRecord::Power] * ch(40)[CharacterRecord::Magic];
  ASSERT_GT(heal, 0);
  ASSERT_GT(max41, heal + 10);
  ch(41)[CharacterRecord::Hp] = max41 - heal - 10;
  Press("Down");
  Press("Z");  // the party column, on the leader
  Press("Z");  // the leader's spells
  Press("Z");  // the light: the target window
  Press("Down");
  Press("Z");
  EXPECT_EQ(ch(41)[CharacterRecord::Hp], max41 - 10);
  EXPECT_EQ(ch(40)[CharacterRecord::Mp], mp - light[MagicRecord::MpCost]);
}

TEST_F(FieldMenuPlay, TheWarpTakesThePartyBackToTheTown) {
  // To the field outside the town first.
  state().CurrentMap = 902;
  state().CountdownMap = 902;
  world().FieldObjects[0][FieldObject::MapX] = 480;
  world().FieldObjects[0][FieldObject::MapY] = 480;
  ASSERT_TRUE(world().LoadMapByNumber(902));
  state().MapSetupPending = 1;
  state().EncountersEnabled = 0;
  Run("wait 10");
  ASSERT_EQ(state().CurrentMap, 902);

  LearnedSkills& ls = world().Data.LearnedSkills;
  ls.Counts[40] = 1;
  ls.Lists[40][0].SpellId = 9;
  const MagicRecord& warp = world().Data.MagicRecords[9];
  ASSERT_EQ(warp[MagicRecord::Type], 27);
  // Full MP: the open menu keeps MP within the maximum its figures give.
  const int mp = ch(40)[CharacterRecord::Mp] = ch(40)[CharacterRecord::MaxMp];
  ASSERT_GE(mp, 8);

  Press("A");
  Press("Down");
  Press("Z");
  Press("Z");
  Press("Z");  // the warp: its target window
  ASSERT_EQ(menu().TargetWindowState, kWindowActive);
  Run("press Z");
  ASSERT_TRUE(play_->WaitUntil([&] { return state().CurrentMap == 901; }, 120));
  EXPECT_EQ(menu().MainMenuState, 0);
  EXPECT_EQ(world().FieldObjects[0][FieldObject::MapX], 2208);
  EXPECT_EQ(world().FieldObjects[0][FieldObject::MapY], 2736);
  EXPECT_EQ(ch(40)[CharacterRecord::Mp], mp - warp[MagicRecord::MpCost]);
  ASSERT_TRUE(play_->WaitUntil([&] { return state().FieldMapState.FadeLevel == 0; }, 120));
  EXPECT_EQ(state().SceneId, kSceneField);
  Run("wait 10");
  EXPECT_EQ(state().PlayerInputEnabled, 1);
  EXPECT_TRUE(play_->messages().boxes().empty());
}

TEST_F(FieldMenuPlay, TheOrderAndRowPagesChangeTheParty) {
  Press("A");
  for (int i = 0; i < 5; ++i) Press("Down");
  ASSERT_EQ(menu().PageCursor, 5);
  Press("Z");  // the party column, on the leader
  Press("Z");  // to the back row; the column stays open
  EXPECT_EQ(ch(40)[CharacterRecord::BackRow], 1);
  EXPECT_EQ(menu().PartyColumnState, kWindowActive);
  Press("Z");
  EXPECT_EQ(ch(40)[CharacterRecord::BackRow], 0);
  Press("X");
  Press("Up");
  ASSERT_EQ(menu().PageCursor, 4);
  Press("Z");  // the first slot
  Press("Z");  // and the slot to swap it with
  Press("Z");  // the same slot: nothing
  EXPECT_EQ(state().PartyOrder.PartyIds[0], 40);
  EXPECT_EQ(menu().PageWindowState, kWindowActive);
  Press("Down");
  Press("Z");
  EXPECT_EQ(state().PartyOrder.PartyIds[0], 41);
  EXPECT_EQ(state().PartyOrder.PartyIds[1], 40);
  EXPECT_EQ(menu().PageWindowState, 0);
  EXPECT_EQ(menu().PartyColumnState, 0);
  EXPECT_TRUE(play_->messages().boxes().empty());
}

// The status page and the items page with its use bar, drawn: the windows
// cover the map, the texts are on them.
TEST_F(FieldMenuPlay, StatusAndItemsPagesAreDrawn) {
  Inventory& inv = world().Data.Inventory;
  const int items[] = {1, 2, 4, 5, 12, 14, 22, 30, 20, 301};
  inv.Count = 10;
  for (int k = 0; k < 10; ++k) {
    inv.Entries[k] = {k, items[k]};
    inv.Quantities[k] = k + 1;
  }
  ch(41)[CharacterRecord::Ailments + Ailment::Poison] = 1;
  play_->SetPresenting(true);
  Run("wait 1");
  const std::uint32_t before = play_->Pixel(700, 400);
  Press("A");
  for (int i = 0; i < 3; ++i) Press("Down");
  Press("Z");
  Run("wait 1");
  EXPECT_EQ(menu().PageWindowState, kWindowActive);
  EXPECT_NE(play_->Pixel(700, 400), before);
  Shot(*play_, "status");
  Press("X");
  Press("Up");
  Press("Up");
  Press("Up");
  Press("Z");
  Press("Z");
  Run("wait 1");
  EXPECT_EQ(menu().UseBarState, kWindowActive);
  Shot(*play_, "items");

  // The leader's spells, those beyond the MP left greyed.
  LearnedSkills& ls = world().Data.LearnedSkills;
  const int spells[] = {1, 11, 2, 7, 3, 17, 9, 64, 65};
  ls.Counts[40] = 9;
  for (int k = 0; k < 9; ++k) ls.Lists[40][k].SpellId = spells[k];
  ch(40)[CharacterRecord::Mp] = 7;
  Press("X");
  Press("X");
  Press("Down");
  Press("Z");
  Press("Z");
  Run("wait 1");
  EXPECT_EQ(menu().PageWindowState, kWindowActive);
  Shot(*play_, "magic");
}

}  // namespace
