// The demo data set's map 901 and opening party, checked against the demo
// tables and pictures they name.
#include <filesystem>

#include "tests/world/MapWorldFixture.h"
#include "tools/lib/DemoData.h"
#include "tools/lib/DemoMaps.h"
#include "tools/lib/DemoPictures.h"
#include "world/CLoadFile.h"

namespace {

class MapDemoDataTest : public MapWorldTest {
 protected:
  void SetUp() override {
    MapWorldTest::SetUp();
    ASSERT_TRUE(BuildDemoTables(data.path()));
    ASSERT_TRUE(BuildDemoPictures(data.path()));
    ASSERT_TRUE(BuildDemoMaps(data.path()));
    CLoadFile files;
    ASSERT_TRUE(files.LoadItemRecords());
    ASSERT_TRUE(files.LoadMagicRecords());
  }
  const char16_t* Wanted(int entry) { return world().Tables.PictureNameTable.Wanted[entry]; }
  bool PictureExists(int entry) {
    std::string name = text16::ToUtf8(Wanted(entry));
    for (auto& c : name)
      if (c == '\\') c = '/';
    return !name.empty() && std::filesystem::is_regular_file(data.file(name));
  }
};

TEST_F(MapDemoDataTest, Map901NamesPicturesThatExist) {
  world().FieldObjects[0][FieldObject::MapX] = 48 * kDemoStartTileX;
  world().FieldObjects[0][FieldObject::MapY] = 48 * kDemoStartTileY;
  ASSERT_TRUE(world().LoadMapByNumber(901)) << Shown();
  for (int e = 160; e < 424; ++e) EXPECT_TRUE(PictureExists(e)) << e;
  // Every person shows a picture of the common list (7-9 are the invisible
  // touch objects, whose sheet 1 the story sets).
  for (int j = 1; j <= 6; ++j) {
    const int sheet = world().FieldObjects[j].Pages[0][FieldObjectPage::Sheet];
    EXPECT_STRNE(text16::ToUtf8(Wanted(184 + sheet / 2)).c_str(), "null0000.png") << "object " << j;
  }
  // Every monster of a formation has a monster sheet.
  const FormationTable& f = world().State.FormationTable;
  int monsters = 0;
  for (int k = 0; k < kFormationCount; ++k)
    for (int s = 0; s < kEnemySlots; ++s) {
      if (f.EnemyIds[k][s] == 0) continue;
      ++monsters;
      EXPECT_STRNE(text16::ToUtf8(Wanted(f.PictureSlots[k][s])).c_str(), "null0000.png") << k << "/" << s;
      EXPECT_GT(world().State.MonsterBaseTable[f.EnemyIds[k][s] - 1][18], 0) << "a monster with HP, " << k << "/" << s;
    }
  EXPECT_GT(monsters, 10);
}

TEST_F(MapDemoDataTest, OpeningPartyCanWearItsEquipmentAndCastItsSpells) {
  world().ResetForNewGame();
  ASSERT_TRUE(game->LoadStartStats()) << Shown();
  for (int c = 40; c <= 44; ++c) {
    SCOPED_TRACE(c);
    const CharacterRecord& r = world().Characters[c];
    EXPECT_GE(r[CharacterRecord::Level], 1);
    EXPECT_GT(r[CharacterRecord::Hp], 0);
    EXPECT_GT(r[CharacterRecord::Attack], r[CharacterRecord::PowerBase]) << "armed";
    for (int e = 0; e < CharacterRecord::kEquipmentCount; ++e) {
      const int id = r[CharacterRecord::Equipment + e];
      if (id == 0) continue;
      const ItemRecord& item = world().Data.ItemRecords[id];
      EXPECT_EQ(item[ItemRecord::Type], 14 + e) << "item " << id << " in slot " << e;
      EXPECT_EQ(item[ItemRecord::CannotEquip + c], 0) << "item " << id;
    }
    EXPECT_GT(world().Data.LearnedSkills.Counts[c], 0);
    for (int k = 0; k < world().Data.LearnedSkills.Counts[c]; ++k) {
      const int spell = world().Data.LearnedSkills.Lists[c][k].SpellId;
      EXPECT_LE(world().Data.MagicRecords[spell][MagicRecord::MpCost], r[CharacterRecord::MaxMp]) << "spell " << spell;
    }
  }
}

}  // namespace
