// The demo data set's map 901 and opening party, checked against the demo
// tables and pictures they name.
#include <filesystem>
#include <set>

#include "platform/Png.h"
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

// Drawn (non-transparent) pixels of a field sheet as the body sprite reads
// it: sheet s is the half s mod 2 of its picture; cells n = facing + frame.
int DrawnCells(const platform::PngPicture& p, int sheet) {
  int drawn = 0;
  for (int y = 0; y < 400; ++y)
    for (int x = 0; x < 256; ++x) drawn += p.pixels[static_cast<std::size_t>(y) * platform::kPngFrame + 256 * (sheet % 2) + x] != 0;
  return drawn;
}

// Every sheet an object of map 901 can show is drawn in the picture its
// slot holds, and sheet 1 - the right half of the leader's picture in slot
// 184, whichever character leads - hides the object.
TEST_F(MapDemoDataTest, Map901SheetsShowPeopleAndSheetOneHides) {
  world().FieldObjects[0][FieldObject::MapX] = 48 * kDemoStartTileX;
  world().FieldObjects[0][FieldObject::MapY] = 48 * kDemoStartTileY;
  ASSERT_TRUE(world().LoadMapByNumber(901)) << Shown();
  auto decode = [&](const char16_t* name, platform::PngPicture& p) {
    return platform::DecodePng((data.game_path() + name).c_str(), p) == platform::PngStatus::Ok;
  };
  // The pages' sheets, and the ones the story script writes for objects
  // 5-9 once flag 19 is set (86 for the people who appear, 15 for the last).
  std::set<int> sheets = {86, 15};
  int hidden = 0;
  for (int j = 1; j <= kDemoMap901People; ++j) {
    const int sheet = world().FieldObjects[j].Pages[0][FieldObjectPage::Sheet];
    if (sheet == 1) {
      ++hidden;
      EXPECT_EQ(world().FieldObjects[j].Pages[0][FieldObjectPage::NoShadow], 1) << "object " << j;
    } else {
      sheets.insert(sheet);
    }
  }
  EXPECT_EQ(hidden, 3) << "objects 7-9 start hidden";
  for (int sheet : sheets) {
    SCOPED_TRACE(testing::Message() << "sheet " << sheet);
    ASSERT_GE(sheet / 2, 1) << "a person on a sheet of the leader's picture";
    platform::PngPicture p;
    ASSERT_TRUE(decode(Wanted(184 + sheet / 2), p)) << text16::ToUtf8(Wanted(184 + sheet / 2));
    EXPECT_GT(DrawnCells(p, sheet), 40 * 200);
  }
  for (int c = 0; c < kCharacterCount; ++c) {
    SCOPED_TRACE(testing::Message() << "character " << c);
    platform::PngPicture p;
    ASSERT_TRUE(decode(DemoPictureName(24 + c), p));
    EXPECT_GT(DrawnCells(p, 0), 40 * 200);
    for (int y = 0; y < p.height; ++y)
      for (int x = 256; x < 512; ++x)
        ASSERT_EQ(p.pixels[static_cast<std::size_t>(y) * platform::kPngFrame + x], 0) << x << "," << y;
  }
}

// The two scripted battles face the two strong monsters of the compiled-in
// table (records 80 and 81, ids 81 and 82), each alone in slot 0, the slot
// that gets the extra action.
TEST_F(MapDemoDataTest, ScriptedFormationsHoldTheTwoStrongMonsters) {
  world().FieldObjects[0][FieldObject::MapX] = 48 * kDemoStartTileX;
  world().FieldObjects[0][FieldObject::MapY] = 48 * kDemoStartTileY;
  ASSERT_TRUE(world().LoadMapByNumber(901)) << Shown();
  const FormationTable& f = world().State.FormationTable;
  struct Case {
    int formation, id, kind, level, hp;
  };
  for (const Case& c : {Case{kDemoFormationFirstBoss, 81, 1, 30, 60000}, Case{kDemoFormationFirstBoss + 1, 82, 2, 35, 90000}}) {
    SCOPED_TRACE(c.formation);
    EXPECT_EQ(f.EnemyIds[c.formation][0], c.id);
    for (int s = 1; s < kEnemySlots; ++s) EXPECT_EQ(f.EnemyIds[c.formation][s], 0) << s;
    EXPECT_EQ(f.KindFlags[c.formation], c.kind);
    const std::int32_t* m = world().State.MonsterBaseTable[c.id - 1];
    EXPECT_EQ(m[0], c.level);
    EXPECT_EQ(m[18], c.hp);
  }
  // The humanoid enemy on the humanoid sheet, the other on a monster sheet.
  EXPECT_EQ(f.PictureSlots[kDemoFormationFirstBoss][0], 296 + kDemoHumanoidPicture);
  EXPECT_NE(f.PictureSlots[kDemoFormationFirstBoss + 1][0], 296 + kDemoHumanoidPicture);
  // No field formation sends the two in.
  for (int k = 0; k < kDemoFormationFirstBoss; ++k)
    for (int s = 0; s < kEnemySlots; ++s) EXPECT_LT(f.EnemyIds[k][s], 81) << k << "/" << s;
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
