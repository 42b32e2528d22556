// The field menu in the running game on the demo data: a new game opens the
// menu on the field, heals a member with an item and with a spell, and the
// warp spell takes the party from another map back to the town.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/Game.h"
#include "menus/ItemIcons.h"
#include "menus/Menu.h"
#include "tests/menus/QueuedQuads.h"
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

// The status page, the items page with its use bar and the magic page, as
// queued for the screen: faces, ailment icons, item and spell icons at their
// places, a spent entry invisible, quantities blank past item 299, spells
// beyond the MP left greyed.
TEST_F(FieldMenuPlay, StatusItemsAndMagicPagesDrawTheirEntriesInPlace) {
  using menutest::QueuedQuad;
  auto quads = [&] { return menutest::QueuedQuads(*play_->game().dx_gr); };
  auto find = [&](int x, int y, int w, int h) -> const QueuedQuad* {
    static std::vector<QueuedQuad> last;
    last = quads();
    for (const QueuedQuad& q : last)
      if (q.x == x && q.y == y && q.w == w && q.h == h) return &q;
    return nullptr;
  };
  Inventory& inv = world().Data.Inventory;
  const int items[] = {1, 2, 4, 5, 12, 14, 20, 22, 30, 301};
  inv.Count = 10;
  for (int k = 0; k < 10; ++k) {
    inv.Entries[k] = {k, items[k]};
    inv.Quantities[k] = k == 4 ? 0 : k + 1;
  }
  ch(41)[CharacterRecord::Ailments + Ailment::Poison] = 1;
  play_->SetPresenting(true);
  Press("A");
  for (int i = 0; i < 3; ++i) Press("Down");
  Press("Z");
  Run("wait 1");
  ASSERT_EQ(menu().PageWindowState, kWindowActive);
  for (int s = 0; s < 5; ++s) {
    const bool present = state().PartyOrder.Absent[state().PartyOrder.PartyIds[s]] == 0;
    EXPECT_EQ(find(348 + 174 * s, 228, 96, 240) != nullptr, present) << "face of slot " << s;
  }
  const QueuedQuad* poison = find(306 + 176, 262, 32, 32);
  ASSERT_NE(poison, nullptr) << "no poison icon for slot 1";
  EXPECT_EQ(poison->sx, 96);
  EXPECT_EQ(find(306, 262, 32, 32), nullptr);  // the leader is well
  Shot(*play_, "status");

  Press("X");
  for (int i = 0; i < 3; ++i) Press("Up");
  Press("Z");
  Press("Z");
  Run("wait 1");
  ASSERT_EQ(menu().UseBarState, kWindowActive);
  for (int k = 0; k < 10; ++k) {
    SCOPED_TRACE(items[k]);
    const int r = k / 3, c = k % 3;
    const QueuedQuad* icon = find(318 + 288 * c, 87 + 20 * r, 16, 16);
    ASSERT_NE(icon, nullptr);
    const ItemRecord& rec = world().Data.ItemRecords[items[k]];
    EXPECT_EQ(icon->sx, ItemIconSourceX(rec[ItemRecord::Type], rec[ItemRecord::SubKind]));
    EXPECT_EQ(icon->colour, k == 4 ? 0x00FFFFFFu : 0xFFFFFFFFu);
    // The units digit of the quantity: blank for a spent entry and past 299.
    const QueuedQuad* digit = find(564 + 288 * c, 83 + 20 * r, 16, 32);
    ASSERT_NE(digit, nullptr);
    const char want = k == 4 || items[k] > 299 ? ' ' : static_cast<char>('0' + (k + 1) % 10);
    EXPECT_EQ(digit->sx, 16 * (want % 16));
    EXPECT_EQ(digit->sy, 32 * (want / 16));
  }
  EXPECT_NE(find(308, 684, 519, 32), nullptr) << "the use bar";
  Shot(*play_, "items");

  LearnedSkills& ls = world().Data.LearnedSkills;
  const int spells[] = {1, 2, 3, 7, 9, 11, 17, 64, 65};
  ls.Counts[40] = 9;
  for (int k = 0; k < 9; ++k) ls.Lists[40][k].SpellId = spells[k];
  ch(40)[CharacterRecord::Mp] = 7;
  Press("X");
  Press("X");
  Press("Down");
  Press("Z");
  Press("Z");
  Run("wait 1");
  ASSERT_EQ(menu().PageWindowState, kWindowActive);
  int greyed = 0;
  for (int k = 0; k < 9; ++k) {
    SCOPED_TRACE(spells[k]);
    const QueuedQuad* icon = find(318 + 288 * (k % 3), 88 + 20 * (k / 3), 16, 16);
    ASSERT_NE(icon, nullptr);
    const bool dear = world().Data.MagicRecords[spells[k]][MagicRecord::MpCost] > 7;
    greyed += dear;
    EXPECT_EQ(icon->colour, dear ? 0xFF9F9F9Fu : 0xFFFFFFFFu);
  }
  EXPECT_GT(greyed, 0);
  Shot(*play_, "magic");
}

}  // namespace
