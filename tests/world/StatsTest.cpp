// Character statistics: the learning pass, the derived statistics, the
// level table's ends, and the new-game statistics from sys\stat0002.dat.
#include <climits>
#include <string>

#include "tests/world/MapWorldFixture.h"

namespace {

// The tests set fields of a character record, call one of the game's statistics routines and read
// the results from the record, the learned-skill table and the level-up notices. The helpers take
// a character number, not a party slot. The routines build on each other: the level decides which
// spells are learned and how growth turns into statistics, and loading the start file derives the
// statistics and teaches the party in one call. Many cases feed in values out of range, because
// such records can come from data files.
class StatsTest : public MapWorldTest {
 protected:
  CharacterRecord& ch(int c) { return world().Characters[c]; }
  int Learned(int c) { return world().Data.LearnedSkills.Counts[c]; }
  int LearnedSpell(int c, int k) { return world().Data.LearnedSkills.Lists[c][k].SpellId; }
  LevelUpNotices& notices() { return world().State.LevelUpNotices; }

  // A stat0002.dat whose record c holds the 16 values given.
  void WriteStartStats(const std::vector<std::pair<int, std::vector<std::int32_t>>>& records) {
    // The file is 48 records of 256 bytes, and only the first 64 bytes of a given record are
    // filled; the rest stays zero. The third growth figure of character 40 is value 4 and so lies
    // at 256 * 40 + 16 = 10256.
    std::string b(48 * 256, '\0');
    for (auto& [c, values] : records)
      for (std::size_t f = 0; f < values.size(); ++f) PutI32(b, 256 * c + 4 * f, values[f]);
    data.write("sys/stat0002.dat", b);
  }
};

TEST_F(StatsTest, LearningPassTeachesEverySpellTheLevelHasReached) {
  // Character 40's list (levels 1, 2, 4, 7, 9, 10, 11; spells 1, 11, 2, 7, 3, 17, 9).
  ch(40)[CharacterRecord::Level] = 10;
  game->LearnSpells(40);
  // Level 10 reaches the first six entries and stops before the one at level 11. The index is left
  // on that entry, where the next pass goes on.
  EXPECT_EQ(ch(40)[CharacterRecord::NextLearnIndex], 6);
  ASSERT_EQ(Learned(40), 6);
  const int first[6] = {1, 11, 2, 7, 3, 17};
  for (int k = 0; k < 6; ++k) {
    EXPECT_EQ(LearnedSpell(40, k), first[k]);
    EXPECT_EQ(notices().NewSpellIds[40][k], first[k]);
  }
  EXPECT_EQ(notices().NoticeFlag[40], 1);
  EXPECT_EQ(notices().NewSpellCount[40], 6);
  EXPECT_EQ(notices().LeadingIndex[40], 0);

  game->LearnSpells(40);  // nothing new at the same level
  EXPECT_EQ(Learned(40), 6);

  ch(40)[CharacterRecord::Level] = 11;
  game->LearnSpells(40);
  EXPECT_EQ(Learned(40), 7);
  EXPECT_EQ(LearnedSpell(40, 6), 9);
  // The ids of a new pass are written from place 0 again, while the count goes on to 7. The
  // leading index holds the 6 known before, so 7 - 6 = 1 is the number of ids that belong to this
  // pass.
  EXPECT_EQ(notices().NewSpellIds[40][0], 9);
  EXPECT_EQ(notices().NewSpellCount[40], 7);
  EXPECT_EQ(notices().LeadingIndex[40], 6);
  EXPECT_EQ(ch(40)[CharacterRecord::NextLearnIndex], 7);
}

TEST_F(StatsTest, LearningListEndsAtTheEarliestSpellZero) {
  ch(41)[CharacterRecord::Level] = 99;
  // Puts an end mark in the middle of the list. The entries after it still hold spells, and level
  // 99 reaches them, but the pass stops at the zero with three learned.
  ch(41)[CharacterRecord::LearnSpell + 3] = 0;
  game->LearnSpells(41);
  EXPECT_EQ(Learned(41), 3);
  EXPECT_EQ(ch(41)[CharacterRecord::NextLearnIndex], 3);
}

TEST_F(StatsTest, EachNewSpellLandsAtTheListOffsetPlusItsIndex) {
  world().Data.LearnedSkills.Lists[43][0].SpellId = 50;
  world().Data.LearnedSkills.Lists[43][1].SpellId = 51;
  world().Data.LearnedSkills.Counts[43] = 2;
  // The offset shifts only where spells are stored: list entries 0 and 1 go to places 5 and 6. The
  // count grows from 2 to 4 all the same, so it is not the end of the used places here.
  ch(43)[CharacterRecord::LearnedListOffset] = 5;
  ch(43)[CharacterRecord::Level] = 2;  // list levels 1, 2, 3: spells 1, 51, 89
  game->LearnSpells(43);
  EXPECT_EQ(Learned(43), 4) << "one more for each spell learned";
  EXPECT_EQ(LearnedSpell(43, 0), 50);
  EXPECT_EQ(LearnedSpell(43, 1), 51);
  EXPECT_EQ(LearnedSpell(43, 2), 0) << "not where the count stood";
  EXPECT_EQ(LearnedSpell(43, 5), 1);
  EXPECT_EQ(LearnedSpell(43, 6), 51);
  EXPECT_EQ(ch(43)[CharacterRecord::NextLearnIndex], 2);
}

TEST_F(StatsTest, LearningPassStaysInsideItsTables) {
  struct Case {
    const char* what;
    int index, offset, count;
    int learned;  // count afterwards
  };
  // Each row names the index, offset and count before the pass. 100 + 20 = 120 is the first place
  // past a list that is full at 120. INT_MAX twice cannot be added as int without overflow, so the
  // bound has to hold without that sum. From 118 the pass takes two spells and stops, and a count
  // of -3 is left as it is.
  const Case cases[] = {
      {"offset 100, index 20", 20, 100, 0, 0},
      {"index 120", 120, 0, 0, 0},
      {"negative index", -1, 0, 0, 0},
      {"very negative index", INT_MIN, 0, 0, 0},
      {"negative offset", 0, -50, 0, 0},
      {"offset and index overflowing", INT_MAX, INT_MAX, 0, 0},
      {"learned list full", 0, 0, 120, 120},
      {"learned list nearly full", 0, 0, 118, 120},
      {"negative count", 0, 0, -3, -3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Level 99 reaches the whole list, so when nothing is learned it is the bounds that refused
    // it, not the level.
    ch(41)[CharacterRecord::Level] = 99;
    ch(41)[CharacterRecord::NextLearnIndex] = c.index;
    ch(41)[CharacterRecord::LearnedListOffset] = c.offset;
    world().Data.LearnedSkills.Counts[41] = c.count;
    game->LearnSpells(41);
    EXPECT_EQ(Learned(41), c.learned);
  }
  EXPECT_EQ(notices().NewSpellCount[41], 2) << "only the nearly full list took spells";
}

TEST_F(StatsTest, DerivedStatisticsFollowLevelGrowthAndEquipment) {
  CharacterRecord& r = ch(7);
  r[CharacterRecord::Level] = 3;
  r[CharacterRecord::PowerGrowth] = 4;
  r[CharacterRecord::SpeedGrowth] = 6;
  r[CharacterRecord::VitalityGrowth] = 10;  // vitality 30
  r[CharacterRecord::MagicGrowth] = 5;      // magic 15
  r[CharacterRecord::Weapon] = 22;
  r[CharacterRecord::Armour + 0] = 61;
  r[CharacterRecord::Armour + 1] = 0;  // empty: item 0's value
  r[CharacterRecord::Armour + 2] = 81;
  r[CharacterRecord::Armour + 3] = 9999;  // not an item: counts as empty
  r[CharacterRecord::Hp] = 500;
  // An empty equipment slot reads item 0, so that item's value of 1 goes into the defence twice
  // below: once for the empty slot and once for the number that is no item.
  ItemRecord* items = world().Data.ItemRecords;
  items[0][ItemRecord::Value] = 1;
  items[22][ItemRecord::Value] = 8;
  items[61][ItemRecord::Value] = 2;
  items[81][ItemRecord::Value] = 5;
  game->DeriveStats(7);
  // Level times growth gives 3 * 10 = 30. Maximum HP is four times that, and maximum EN a quarter,
  // with 7.5 cut to 7. Maximum MP is a quarter of magic in the same way: 15 gives 3.
  EXPECT_EQ(r[CharacterRecord::Vitality], 30);
  EXPECT_EQ(r[CharacterRecord::MaxHp], 120);
  EXPECT_EQ(r[CharacterRecord::MaxEn], 7);
  EXPECT_EQ(r[CharacterRecord::Magic], 15);
  EXPECT_EQ(r[CharacterRecord::MaxMp], 3);
  EXPECT_EQ(r[CharacterRecord::Speed], 18);
  EXPECT_EQ(r[CharacterRecord::Attack], 12 + 8);
  EXPECT_EQ(r[CharacterRecord::Defence], 30 + 2 + 1 + 5 + 1);
  EXPECT_EQ(r[CharacterRecord::MagicPower], 15);
  EXPECT_EQ(r[CharacterRecord::MagicDefence], 15);
  EXPECT_EQ(r[CharacterRecord::Hp], 500) << "current HP is left alone";

  // Growth figures from a data file cannot wrap the statistics around.
  r[CharacterRecord::Level] = 99;
  // Each step has to stop at INT_MAX by itself: level times growth, then the factor of four for
  // HP, then the weapon's value added to a power already at the limit.
  r[CharacterRecord::VitalityGrowth] = INT_MAX / 2;
  items[22][ItemRecord::Value] = INT_MAX;
  r[CharacterRecord::PowerGrowth] = INT_MAX / 3;
  game->DeriveStats(7);
  EXPECT_EQ(r[CharacterRecord::Vitality], INT_MAX);
  EXPECT_EQ(r[CharacterRecord::MaxHp], INT_MAX);
  EXPECT_EQ(r[CharacterRecord::Attack], INT_MAX);
}

TEST_F(StatsTest, ExperienceToTheNextLevelAtTheTablesEnds) {
  const LevelTable& t = world().Data.LevelTable;
  struct Case {
    int level, experience, expected;
  };
  // The result is the table's total for the next level less the experience held: at level 2 with 2
  // points, 10 - 2 = 8. Level 99 has no next level and level 0 is no level, so both give 0.
  const Case cases[] = {
      {1, 0, 2}, {2, 2, 8}, {9, 500, t.B[10] - 500}, {98, 0, t.B[99]}, {99, 5, 0}, {0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    ch(3)[CharacterRecord::Level] = c.level;
    ch(3)[CharacterRecord::Experience] = c.experience;
    EXPECT_EQ(game->ExpToNextLevel(3), c.expected);
  }
}

TEST_F(StatsTest, NewGameStatisticsComeFromTheStartFile) {
  // Has to come before the load: it puts the five members in their slots, and the load teaches
  // only characters found there.
  world().ResetForNewGame();
  ch(42)[CharacterRecord::BackRow] = 1;  // from the game played before
  world().Data.ItemRecords[22][ItemRecord::Value] = 8;
  // Level, experience, growth x4, equipment x5, evasion, accuracy,
  // resistance, success, critical.
  WriteStartStats({{40, {3, 10, 14, 12, 28, 20, 22, 0, 0, 0, 0, 5, 95, 10, 90, 5}},
                   {42, {0, 0, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
                   {44, {150, 0, 1, 1, 1, 40, 5000, 0, 0, 0, 0, 0, 0, 0, 0, 0}}});
  ch(40)[CharacterRecord::Ailments + Ailment::Poison] = 1;
  ASSERT_TRUE(game->LoadStartStats()) << Shown();
  const CharacterRecord& a = ch(40);
  EXPECT_EQ(a[CharacterRecord::Level], 3);
  // Level 3 times a vitality growth of 28 is 84, which gives 336 HP and 21 EN. Current HP, EN and
  // MP start full, unlike in DeriveStats, which leaves current HP alone.
  EXPECT_EQ(a[CharacterRecord::Vitality], 84);
  EXPECT_EQ(a[CharacterRecord::MaxHp], 336);
  EXPECT_EQ(a[CharacterRecord::Hp], 336);
  EXPECT_EQ(a[CharacterRecord::En], 21);
  EXPECT_EQ(a[CharacterRecord::Mp], 15);
  EXPECT_EQ(a[CharacterRecord::Attack], 42 + 8);
  EXPECT_EQ(a[CharacterRecord::Accuracy], 95);
  EXPECT_EQ(a[CharacterRecord::Evasion], 5);
  EXPECT_EQ(a[CharacterRecord::Critical], 5);
  EXPECT_EQ(a[CharacterRecord::Ailments + Ailment::Poison], 0);
  EXPECT_EQ(a[CharacterRecord::ExpToNext], 28 - 10);
  // The figures from the file are also kept in the world state, apart from the character record
  // they were used for.
  EXPECT_EQ(world().State.StartStats[40][StartStatsRecord::Growth + 2], 28);
  // The party learns: 40 at level 3 knows its level 1 and 2 spells; 44 is
  // absent but in a party slot, so it learns too.
  EXPECT_EQ(Learned(40), 2);
  EXPECT_EQ(Learned(44), 2);
  EXPECT_EQ(Learned(0), 0) << "not in the party";
  // Levels from the file are kept within 1-99; equipment within the items.
  EXPECT_EQ(ch(42)[CharacterRecord::Level], 1);
  EXPECT_EQ(ch(44)[CharacterRecord::Level], 99);
  EXPECT_EQ(ch(44)[CharacterRecord::ExpToNext], 0);
  // The file gave 5000, which is no item, so the slot becomes empty.
  EXPECT_EQ(ch(44)[CharacterRecord::Weapon], 0);
  EXPECT_EQ(ch(42)[CharacterRecord::BackRow], 1) << "a new game keeps the back-row flag";
}

TEST_F(StatsTest, MissingStartFileChangesNothing) {
  // No start file is written in this test, so the load has to give up before it touches a record;
  // the level set here would show a partial load.
  ch(40)[CharacterRecord::Level] = 7;
  EXPECT_FALSE(game->LoadStartStats());
  EXPECT_TRUE(ShownOnce("stat0002.dat ファイルが見つかりません")) << Shown();
  EXPECT_EQ(ch(40)[CharacterRecord::Level], 7);
}

TEST_F(StatsTest, RecalcPartyRebuildsStatisticsAndLearnsForThePartyOnly) {
  world().ResetForNewGame();
  for (int c = 0; c < kCharacterCount; ++c) {
    ch(c)[CharacterRecord::Level] = 20;
    ch(c)[CharacterRecord::VitalityGrowth] = 2;
    ch(c)[CharacterRecord::Hp] = 999;
  }
  EXPECT_TRUE(game->RecalcParty());
  // Character 0 is outside the party, yet his statistics are rebuilt: 20 * 2 = 40 vitality, 160 HP
  // at most. Only the learning is limited to the party. His current HP of 999 stays, though it is
  // above the new maximum.
  EXPECT_EQ(ch(0)[CharacterRecord::MaxHp], 160);
  EXPECT_EQ(ch(0)[CharacterRecord::Hp], 999);
  EXPECT_EQ(Learned(0), 0);
  EXPECT_EQ(Learned(41), 20);
  EXPECT_EQ(Learned(44), 2);
}

}  // namespace
