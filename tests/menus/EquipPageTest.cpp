// The field menu's equipment page driven by keys: what a confirm on a list
// entry does to the slot and the inventory, and the attack and defence the
// page then shows.
#include "tests/menus/QueuedQuads.h"
#include "tests/menus/SavePageFixture.h"

namespace {

using namespace menutest;

// Items: a sword (weapon, +8), a helm (+3), a heavy helm (+5) that member
// 40 cannot wear, mail (+6) and an old cap (+1).
constexpr int kSword = 5, kHelm = 8, kHeavyHelm = 9, kMail = 10, kCap = 11;

// Gives members 6 and 40 identical figures, so any difference between their cases comes from the
// member and not from the numbers.
class EquipPage : public MenuPages {
 protected:
  void SetUp() override {
    MenuPages::SetUp();
    auto item = [&](int id, int type, int value) {
      ItemRecord& r = world().Data.ItemRecords[id];
      r[ItemRecord::Index] = id;
      r[ItemRecord::Type] = type;
      r[ItemRecord::Value] = value;
    };
    // Types 14, 15 and 16 go to slots 0, 1 and 2: the cases below put the sword, the helms and the
    // mail there.
    item(kSword, 14, 8);
    item(kHelm, 15, 3);
    item(kHeavyHelm, 15, 5);
    item(kMail, 16, 6);
    item(kCap, 15, 1);
    // The flags start at CannotEquip and are indexed by character id, so this bars 40 and leaves 6
    // free to wear the heavy helm.
    world().Data.ItemRecords[kHeavyHelm][ItemRecord::CannotEquip + 40] = 1;
    for (int c : {6, 40}) {
      // With nothing worn this gives attack 10 and defence 20; equipment adds its Value, so the
      // sword makes 10 + 8 = 18 and the helm 20 + 3 = 23.
      ch(c)[CharacterRecord::Level] = 1;  // power 10, vitality 20
      ch(c)[CharacterRecord::PowerGrowth] = 10;
      ch(c)[CharacterRecord::VitalityGrowth] = 20;
      ch(c)[CharacterRecord::PowerBase] = 10;
      ch(c)[CharacterRecord::Vitality] = 20;
    }
  }
};

TEST_F(EquipPage, AConfirmEquipsTakesOffOrRefusesAndTheFiguresFollow) {
  using Inv = std::vector<std::pair<int, int>>;
  struct Case {
    const char* what;
    // entry counts along the list in rows of three; 5 lies past the four starting entries and so
    // stands for an empty one.
    int member, slot, entry, before;  // before: what the slot holds
    int after;
    Inv inventory;
    int attack, defence;
  };
  const Inv start = {{kSword, 1}, {kHelm, 2}, {kHeavyHelm, 1}, {kMail, 1}};
  const Case cases[] = {
      {"the last sword leaves the list", 40, 0, 0, 0, kSword, {{kHelm, 2}, {kHeavyHelm, 1}, {kMail, 1}}, 18, 20},
      {"the old cap goes to the end", 40, 1, 1, kCap, kHelm,
       {{kSword, 1}, {kHelm, 1}, {kHeavyHelm, 1}, {kMail, 1}, {kCap, 1}}, 10, 23},
      {"a helm is no weapon", 40, 0, 1, 0, 0, start, 10, 20},
      {"the heavy helm is not for this member", 40, 1, 2, 0, 0, start, 10, 20},
      {"an empty entry takes the helm off onto its stack", 40, 1, 5, kHelm, 0,
       {{kSword, 1}, {kHelm, 3}, {kHeavyHelm, 1}, {kMail, 1}}, 10, 20},
      {"an empty entry on an empty slot gives nothing", 40, 2, 5, 0, 0, start, 10, 20},
      {"mail on the body", 40, 2, 3, 0, kMail, {{kSword, 1}, {kHelm, 2}, {kHeavyHelm, 1}}, 10, 26},
      {"character 6 keeps its weapon", 6, 0, 0, kCap, kCap, start, 11, 20},
      {"character 6 changes armour", 6, 1, 2, 0, kHeavyHelm, {{kSword, 1}, {kHelm, 2}, {kMail, 1}}, 10, 25},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts from a fresh fixture; the last SetUp is paired with the TearDown that the
    // test framework runs itself.
    TearDown();
    SetUp();
    world().State.PartyOrder.PartyIds[0] = c.member;
    world().State.PartyOrder.Absent[c.member] = 0;
    Give(start);
    // Written straight into the slot, so the item worn is not among the inventory's counts until
    // it is taken off.
    ch(c.member)[CharacterRecord::Equipment + c.slot] = c.before;
    OpenPage(2);
    Press(Z);  // member 0
    ASSERT_EQ(ms().PageWindowState, kWindowActive);
    for (int i = 0; i < c.slot; ++i) Press(0, Down);
    Press(Z);
    ASSERT_EQ(ms().TargetWindowState, kWindowActive);
    // Entry 5 is one row down (5 / 3) and two columns right (5 % 3).
    for (int i = 0; i < c.entry / 3; ++i) Press(0, Down);
    for (int i = 0; i < c.entry % 3; ++i) Press(0, Right);
    Press(Z);
    EXPECT_EQ(ms().TargetWindowState, kWindowActive);  // open for the next change
    EXPECT_EQ(ch(c.member)[CharacterRecord::Equipment + c.slot], c.after);
    Inv got;
    for (int e = 0; e < inv().Count; ++e) got.push_back({inv().Entries[e].ItemId, inv().Quantities[e]});
    // The order is compared too, which is how the old cap is seen to land at the end.
    EXPECT_EQ(got, c.inventory);
    EXPECT_EQ(ch(c.member)[CharacterRecord::Attack], c.attack);
    EXPECT_EQ(ch(c.member)[CharacterRecord::Defence], c.defence);
  }
}

// An entry whose stack is spent (quantity 0, drawn invisible) gives nothing:
// the slot keeps what it had and no item is made.
TEST_F(EquipPage, ASpentStackEquipsNothing) {
  Give({{kHelm, 1}, {kMail, 0}});
  OpenPage(2);
  Press(Z);
  for (int i = 0; i < 2; ++i) Press(0, Down);  // the body slot
  Press(Z);
  ASSERT_EQ(ms().TargetWindowState, kWindowActive);
  Press(0, Right);
  Press(Z);
  EXPECT_EQ(ch(40)[CharacterRecord::Equipment + 2], 0);
  ASSERT_EQ(inv().Count, 2);
  EXPECT_EQ(inv().Entries[1].ItemId, kMail);
  EXPECT_EQ(inv().Quantities[1], 0);
}

TEST_F(EquipPage, ItemsTheMemberCannotWearAreGreyAndSpentEntriesHidden) {
  // The mail keeps its entry at quantity 0, which tests the hidden case.
  Give({{kHelm, 1}, {kHeavyHelm, 1}, {kMail, 0}});
  OpenPage(2);
  Press(Z);
  Frame();
  auto colourAt = [&](int x, int y) {
    for (const QueuedQuad& q : QueuedQuads(*g_game->dx_gr))
      if (q.x == x && q.y == y && q.w == 16 && q.h == 16) return q.colour;
    // A colour none of the checks expects, so an icon that was not drawn fails them.
    return 0x12345678u;
  };
  // The three icons of the first row, 288 pixels apart: white for wearable, grey for barred, and
  // zero alpha for the spent entry.
  EXPECT_EQ(colourAt(318, 325), 0xFFFFFFFFu);
  EXPECT_EQ(colourAt(606, 325), 0xFF9F9F9Fu);
  EXPECT_EQ(colourAt(894, 325), 0x00FFFFFFu);
}

}  // namespace
