// What the open field menu keeps tidy every frame: sorted lists, pools within
// their maxima and the Down flag, levels and learning from experience, and
// the capped counts.
#include "tests/menus/SavePageFixture.h"

namespace {

using namespace menutest;

class Upkeep : public MenuPages {
 protected:
  void SetUp() override {
    MenuPages::SetUp();
    for (int c : {40, 41, 42}) {
      CharacterRecord& r = ch(c);
      r[CharacterRecord::Level] = 1;
      r[CharacterRecord::Experience] = 0;
      r[CharacterRecord::VitalityGrowth] = 25;  // max HP 100, max EN 6
      r[CharacterRecord::MagicGrowth] = 20;     // max MP 5
      r[CharacterRecord::MaxHp] = 100;
      r[CharacterRecord::MaxEn] = 6;
      r[CharacterRecord::MaxMp] = 5;
      r[CharacterRecord::Hp] = 100;
      r[CharacterRecord::NextLearnIndex] = 0;
      r[CharacterRecord::LearnedListOffset] = 0;
      for (int k = 0; k < 120; ++k) r[CharacterRecord::LearnSpell + k] = 0;
    }
  }
  std::vector<int> Spells(int c) {
    std::vector<int> out;
    const LearnedSkills& ls = world().Data.LearnedSkills;
    for (int k = 0; k < ls.Counts[c]; ++k) out.push_back(ls.Lists[c][k].SpellId);
    return out;
  }
  void Learned(int c, std::vector<int> spells) {
    LearnedSkills& ls = world().Data.LearnedSkills;
    ls.Counts[c] = static_cast<int>(spells.size());
    for (std::size_t k = 0; k < spells.size(); ++k) ls.Lists[c][k] = {static_cast<int>(k), spells[k]};
  }
};

TEST_F(Upkeep, ListsAreSortedByIdFromTheOpeningFrameAndSpellsKeptOnce) {
  Give({{7, 1}, {3, 2}, {5, 4}, {3, 1}, {1, 9}});
  Learned(41, {9, 1, 9, 4, 1});
  Frame(A);
  std::vector<std::pair<int, int>> items;
  std::vector<int> from;  // the slot fields keep where each entry came from
  for (int e = 0; e < inv().Count; ++e) {
    items.push_back({inv().Entries[e].ItemId, inv().Quantities[e]});
    from.push_back(inv().Entries[e].Slot);
  }
  const std::vector<std::pair<int, int>> sorted = {{1, 9}, {3, 2}, {3, 1}, {5, 4}, {7, 1}};
  EXPECT_EQ(items, sorted);
  EXPECT_EQ(from, (std::vector<int>{4, 1, 3, 2, 0}));
  EXPECT_EQ(Spells(41), (std::vector<int>{1, 4, 9}));
}

TEST_F(Upkeep, PoolsAreCappedAndDownFollowsTheLivingOnly) {
  struct Case {
    int hp, mp, en, down;
    int hpAfter, mpAfter, enAfter, downAfter;
  };
  const Case cases[] = {
      {150, 9, 8, 0, 100, 5, 6, 0},  // healed past the maxima
      {0, 9, 8, 1, 0, 9, 8, 1},      // fallen: kept as it is
      {5, 1, 1, 1, 5, 1, 1, 0},      // revived: up again in the same frame
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hp);
    CharacterRecord& r = ch(40);
    r[CharacterRecord::Hp] = c.hp;
    r[CharacterRecord::Mp] = c.mp;
    r[CharacterRecord::En] = c.en;
    r[CharacterRecord::Ailments + Ailment::Down] = c.down;
    Frame(A);
    EXPECT_EQ(r[CharacterRecord::Hp], c.hpAfter);
    EXPECT_EQ(r[CharacterRecord::Mp], c.mpAfter);
    EXPECT_EQ(r[CharacterRecord::En], c.enAfter);
    EXPECT_EQ(r[CharacterRecord::Ailments + Ailment::Down], c.downAfter);
  }
}

// Experience for level 10 earned while the menu was closed: the level, the
// spells of levels 1 and 5 added after the one already known and the new
// maxima, all in the first frame; the distance to the next level is the
// settlement's to set.
TEST_F(Upkeep, ExperienceRaisesTheLevelWithLearningAndMaxima) {
  CharacterRecord& r = ch(41);
  r[CharacterRecord::Experience] = 570;
  r[CharacterRecord::ExpToNext] = 2;
  const int learn[][2] = {{1, 3}, {5, 7}, {12, 8}};
  for (int k = 0; k < 3; ++k) {
    r[CharacterRecord::LearnLevel + k] = learn[k][0];
    r[CharacterRecord::LearnSpell + k] = learn[k][1];
  }
  Learned(41, {20});
  r[CharacterRecord::LearnedListOffset] = 1;  // the learning list starts behind the spell known
  Frame(A);
  EXPECT_EQ(r[CharacterRecord::Level], 10);
  EXPECT_EQ(Spells(41), (std::vector<int>{20, 3, 7}));  // sorted on the next frame
  EXPECT_EQ(r[CharacterRecord::NextLearnIndex], 2);
  EXPECT_EQ(world().State.LevelUpNotices.NoticeFlag[41], 1);
  EXPECT_EQ(world().State.LevelUpNotices.NewSpellIds[41][0], 3);
  EXPECT_EQ(world().State.LevelUpNotices.NewSpellIds[41][1], 7);
  EXPECT_EQ(r[CharacterRecord::MaxHp], 1000);
  EXPECT_EQ(r[CharacterRecord::MaxMp], 50);
  EXPECT_EQ(r[CharacterRecord::ExpToNext], 2);
  Frame(A);
  EXPECT_EQ(Spells(41), (std::vector<int>{3, 7, 20}));
  EXPECT_EQ(r[CharacterRecord::NextLearnIndex], 2);
}

TEST_F(Upkeep, LearningStopsAtTheEndOfItsList) {
  struct Case {
    int next, offset, expectNext;
    int count, entry119;  // the learned count and entry 119 afterwards
  };
  const Case cases[] = {
      {119, 0, 120, 1, 4},  // the last entry is learned into entry 0 + 119 and the walk ends there
      {119, 1, 119, 0, 0},  // index and offset past the list: nothing
      {-3, 0, -3, 0, 0},    // a damaged index: nothing
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.next);
    CharacterRecord& r = ch(42);
    r[CharacterRecord::LearnLevel + 119] = 1;
    r[CharacterRecord::LearnSpell + 119] = 4;
    r[CharacterRecord::NextLearnIndex] = c.next;
    r[CharacterRecord::LearnedListOffset] = c.offset;
    Learned(42, {});
    world().Data.LearnedSkills.Lists[42][119].SpellId = 0;
    Frame(A);
    EXPECT_EQ(r[CharacterRecord::NextLearnIndex], c.expectNext);
    EXPECT_EQ(world().Data.LearnedSkills.Counts[42], c.count);
    EXPECT_EQ(world().Data.LearnedSkills.Lists[42][119].SpellId, c.entry119);
  }
}

TEST_F(Upkeep, QuantitiesAndExperienceAreCapped) {
  Give({{1, 120}, {2, 99}, {3, 98}});
  inv().Quantities[303] = 200;  // behind the count
  ch(5)[CharacterRecord::Experience] = 1999999999;
  ch(5)[CharacterRecord::ExpToNext] = -4;
  Frame(A);
  EXPECT_EQ(inv().Quantities[0], 99);
  EXPECT_EQ(inv().Quantities[1], 99);
  EXPECT_EQ(inv().Quantities[2], 98);
  EXPECT_EQ(inv().Quantities[303], 99);
  EXPECT_EQ(ch(5)[CharacterRecord::Experience], 999999999);
  EXPECT_EQ(ch(5)[CharacterRecord::ExpToNext], 0);
}

}  // namespace
