// Saves through real files: the byte map of save0001.dat .. save0016.dat,
// the round trip with its low-byte truncations, short files, damaged images
// refused whole, and failed writes that leave the old save as it was.
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <functional>

#include "platform/FileIo.h"
#include "tests/world/MapWorldFixture.h"
#include "world/CLoadFile.h"

namespace {

// Adds to the map fixture a map that saves can point to, a world filled with telltale values, and
// readers for the numbers in a save file. A save travels from the live world to the file and the
// slot image with WriteSave, from the file to the slot image with ReadSave, and from there to the
// live world with ApplySaveSlot.
class SaveFilesTest : public MapWorldTest {
 protected:
  void SetUp() override {
    MapWorldTest::SetUp();
    // Map 901 exists (30 x 20 tiles), so a save on it can be applied.
    WriteSmallMap("scn901", SmallMap{});
  }
  void TearDown() override {
    // Lifts the write limit even when a test stops at a failed ASSERT while it is set; otherwise
    // later writes in the same process would be cut short.
    platform::SetWriteLimitForTests(0);
    MapWorldTest::TearDown();
  }

  std::u16string SavePath(const std::string& name) { return data.game_path() + text16::FromUtf8(name); }

  // A game in progress with a distinct value in every saved field; byte
  // fields above 255 where the file keeps only the low byte.
  void Play() {
    for (int c = 0; c < kCharacterCount; ++c) {
      CharacterRecord& r = world().Characters[c];
      // For c = 17 the level is 274, of which the file keeps 274 - 256 = 18. The low bytes also
      // stay within the levels that ApplySaveSlot accepts.
      r[CharacterRecord::Level] = 256 + 1 + c;  // low byte 1..48
      r[CharacterRecord::Experience] = 100000 + c;
      r[CharacterRecord::ExpToNext] = -(c + 1);
      r[CharacterRecord::Hp] = 1000 + c;
      r[CharacterRecord::En] = 2000 + c;
      r[CharacterRecord::Mp] = 3000 + c;
      r[CharacterRecord::PowerGrowth] = 300;  // 44
      r[CharacterRecord::SpeedGrowth] = 11;
      r[CharacterRecord::VitalityGrowth] = 12;
      r[CharacterRecord::MagicGrowth] = 13;
      r[CharacterRecord::Accuracy] = 95;
      r[CharacterRecord::Evasion] = 7;
      r[CharacterRecord::MagicSuccess] = 88;
      r[CharacterRecord::MagicResistance] = 21;
      r[CharacterRecord::Critical] = 258;  // 2
      r[CharacterRecord::Ailments + Ailment::Stone] = 1;
      r[CharacterRecord::Weapon] = 22;
      r[CharacterRecord::Armour + 3] = 303;
      r[CharacterRecord::BackRow] = c % 2;
      r[CharacterRecord::NextLearnIndex] = 3;
      r[CharacterRecord::LearnedListOffset] = 1;
      world().Data.LearnedSkills.Counts[c] = 4;
      // The first number is the slot, the second the spell id. The slot is at least 7, so its
      // return as 0 after loading can be noticed; the remainder keeps the ids in 0..120, since 121
      // is refused as damage.
      for (int k = 0; k < 120; ++k) world().Data.LearnedSkills.Lists[c][k] = {k + 7, (k + c) % 121};
    }
    Inventory& inv = world().Data.Inventory;
    for (int i = 0; i < 303; ++i) {
      inv.Entries[i] = {i + 1, i % 304};
      // Entry 5 is among the 17 used ones, whose quantity must be neither 0 nor 100 when the save
      // is applied. Its low byte, 300 - 256 = 44, passes.
      inv.Quantities[i] = i == 5 ? 300 : 1 + i % 99;  // 300 keeps 44
    }
    inv.Count = 17;
    WorldState& s = world().State;
    s.CurrentMap = 901;
    // The file stores tiles of 48 pixels: 100 / 48 gives tile 2, which comes back as 96 pixels.
    world().FieldObjects[0][FieldObject::MapX] = 100;  // not a whole tile
    world().FieldObjects[0][FieldObject::MapY] = 48 * 19;
    // The ids must differ after truncation as well, because one character in two party slots is
    // refused. 256 + 44 is stored as 44.
    const int party[5] = {40, 41, 42, 256 + 44, 43};
    for (int k = 0; k < 5; ++k) s.PartyOrder.PartyIds[k] = party[k];
    for (int c = 0; c < kCharacterCount; ++c) s.PartyOrder.Absent[c] = c == 43 || c == 44;
    s.Money = 123456789;
    sys().PlayFrames = 0xDEADBEEFu;
    // The file has room for the low three bytes, so the leading 0x01 is lost and 0x234567 comes
    // back.
    sys().PlayWraps = 0x01234567u;
    for (int f = 0; f < EventFlags::kCount; ++f) s.EventFlags.Flags[f] = f * 3 - 1000;
    // Flag 0 follows the three bytes of PlayWraps directly. A value that fills all four of its
    // bytes shows a shift by a single byte.
    s.EventFlags.Flags[0] = -123456789;
  }

  // Puts four bytes together, lowest first. The step through uint8_t matters where char is signed:
  // a byte of 0x80 or more would otherwise be sign-extended and set all the higher bits.
  static std::int32_t I32(const std::string& b, std::size_t off) {
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(static_cast<std::uint8_t>(b[off + i])) << (8 * i);
    return static_cast<std::int32_t>(v);
  }
  static int U8(const std::string& b, std::size_t off) { return static_cast<std::uint8_t>(b[off]); }
};

// The regions follow one another without padding between them: 48 characters of 608 bytes end at
// 29184, 303 item ids of 4 bytes at 30396, and 303 quantity bytes at 30699. An offset changed here
// moves everything behind it and makes existing saves unreadable.
TEST_F(SaveFilesTest, WrittenFileHoldsEveryRegionAtItsOffset) {
  Play();
  CLoadFile files;
  ASSERT_TRUE(files.WriteSave(SavePath("save0004.dat").c_str(), 3)) << Shown();
  const std::string b = data.read("save0004.dat");
  ASSERT_EQ(b.size(), 65536u);
  for (int c : {0, 17, 47}) {
    SCOPED_TRACE(c);
    const std::size_t p = 608 * c;
    EXPECT_EQ(U8(b, p + 0), 1 + c);
    EXPECT_EQ(I32(b, p + 1), 100000 + c);
    EXPECT_EQ(I32(b, p + 5), -(c + 1));
    EXPECT_EQ(I32(b, p + 9), 1000 + c);
    EXPECT_EQ(I32(b, p + 13), 2000 + c);
    EXPECT_EQ(I32(b, p + 17), 3000 + c);
    EXPECT_EQ(U8(b, p + 21), 44);
    EXPECT_EQ(U8(b, p + 24), 13);
    EXPECT_EQ(U8(b, p + 25), 95);  // accuracy before evasion
    EXPECT_EQ(U8(b, p + 26), 7);
    EXPECT_EQ(U8(b, p + 27), 88);  // magic success before resistance
    EXPECT_EQ(U8(b, p + 28), 21);
    EXPECT_EQ(U8(b, p + 29), 2);
    EXPECT_EQ(U8(b, p + 30 + Ailment::Stone), 1);
    EXPECT_EQ(I32(b, p + 37), 22);
    // The weapon and the armour pieces are 4-byte values in a row from 37. Armour 3 is the fifth
    // of them, at 37 + 4 x 4 = 53, and the back-row byte follows at 57.
    EXPECT_EQ(I32(b, p + 37 + 16), 303);
    EXPECT_EQ(U8(b, p + 57), c % 2);
    EXPECT_EQ(I32(b, p + 58), 3);
    EXPECT_EQ(I32(b, p + 62), 1);
    EXPECT_EQ(I32(b, p + 66), 4);
    EXPECT_EQ(I32(b, p + 70), c % 121);
    EXPECT_EQ(I32(b, p + 70 + 4 * 119), (119 + c) % 121);
    // The 120 spell ids start at 70 and end at 70 + 4 x 120 = 550; the rest of the 608 bytes is
    // zero.
    for (int z = 550; z < 608; ++z) ASSERT_EQ(b[p + z], 0) << z;
  }
  EXPECT_EQ(I32(b, 29184), 0);
  EXPECT_EQ(I32(b, 29184 + 4 * 302), 302);
  EXPECT_EQ(U8(b, 30396 + 5), 44);
  EXPECT_EQ(U8(b, 30396 + 302), 1 + 302 % 99);
  EXPECT_EQ(I32(b, 30699), 17);
  EXPECT_EQ(I32(b, 30703), 901);
  EXPECT_EQ(I32(b, 30707), 2);
  EXPECT_EQ(I32(b, 30711), 19);
  EXPECT_EQ(U8(b, 30715 + 3), 44);
  EXPECT_EQ(U8(b, 30720 + 43), 1);
  EXPECT_EQ(U8(b, 30720 + 42), 0);
  EXPECT_EQ(I32(b, 30768), 123456789);
  EXPECT_EQ(static_cast<std::uint32_t>(I32(b, 30772)), 0xDEADBEEFu);
  EXPECT_EQ(U8(b, 30776), 0x67);
  EXPECT_EQ(U8(b, 30777), 0x45);
  EXPECT_EQ(U8(b, 30778), 0x23);
  EXPECT_EQ(I32(b, 30779), -123456789) << "event flag 0 follows the three bytes of PlayWraps";
  EXPECT_EQ(I32(b, 30779 + 4 * 2047), 2047 * 3 - 1000);
  // The 2048 event flags end at 30779 + 4 x 2048 = 38971, and zeros fill the file up to 65536
  // bytes.
  for (std::size_t z = 38971; z < b.size(); ++z) ASSERT_EQ(b[z], 0) << z;
  // The slot image now shows the file.
  EXPECT_EQ(world().SaveSlots[3].PlayerTileX, 2);
  // The live level is 257. The image shows 1 because it holds what the file keeps, not what the
  // world holds.
  EXPECT_EQ(world().SaveSlots[3].Characters[0].Level, 1);
}

// Loading takes three steps: ReadSave fills the slot image, ApplySaveSlot copies it into the
// world, and RecalcParty brings the derived statistics in line with the restored levels and growth
// values.
TEST_F(SaveFilesTest, RoundTripRestoresEverySavedField) {
  Play();
  CLoadFile files;
  const std::u16string path = SavePath("save0002.dat");
  ASSERT_TRUE(files.WriteSave(path.c_str(), 1));
  // Another game is played meanwhile; the file brings the first one back.
  world().ResetWorld();
  for (CharacterRecord& r : world().Characters) r[CharacterRecord::Hp] = 1;
  // WriteSave has already filled this image. Without blanking it, the test would pass even if
  // ReadSave read nothing.
  world().SaveSlots[1] = SaveSlotImage{};
  sys().PlayFrames = 0;
  ASSERT_TRUE(files.ReadSave(path.c_str(), 1));
  EXPECT_EQ(world().State.Money, 0) << "reading touches only the slot image";
  ASSERT_TRUE(files.ApplySaveSlot(1)) << Shown();
  ASSERT_TRUE(game->RecalcParty());

  const CharacterRecord& r = world().Characters[17];
  EXPECT_EQ(r[CharacterRecord::Level], 18);
  EXPECT_EQ(r[CharacterRecord::Experience], 100017);
  EXPECT_EQ(r[CharacterRecord::ExpToNext], -18);
  EXPECT_EQ(r[CharacterRecord::Hp], 1017) << "HP as saved, even above the new maximum";
  EXPECT_EQ(r[CharacterRecord::PowerGrowth], 44);
  EXPECT_EQ(r[CharacterRecord::Critical], 2);
  EXPECT_EQ(r[CharacterRecord::Evasion], 7);
  EXPECT_EQ(r[CharacterRecord::MagicResistance], 21);
  EXPECT_EQ(r[CharacterRecord::Ailments + Ailment::Stone], 1);
  EXPECT_EQ(r[CharacterRecord::Armour + 3], 303);
  EXPECT_EQ(r[CharacterRecord::BackRow], 1);
  EXPECT_EQ(r[CharacterRecord::LearnedListOffset], 1);
  // The file holds the growth value 12 and the level 18, not the product 216, so this figure has
  // to be calculated after loading.
  EXPECT_EQ(r[CharacterRecord::Vitality], 12 * 18) << "derived statistics rebuilt";
  EXPECT_EQ(world().Data.LearnedSkills.Counts[17], 4);
  // (119 + 17) % 121 = 15, the id that Play put in this place.
  EXPECT_EQ(world().Data.LearnedSkills.Lists[17][119].SpellId, (119 + 17) % 121);
  EXPECT_EQ(world().Data.LearnedSkills.Lists[17][119].Slot, 0) << "slot numbers are not saved";
  const Inventory& inv = world().Data.Inventory;
  EXPECT_EQ(inv.Count, 17);
  EXPECT_EQ(inv.Entries[302].ItemId, 302);
  EXPECT_EQ(inv.Quantities[5], 44);
  const WorldState& s = world().State;
  EXPECT_EQ(s.CurrentMap, 901);
  EXPECT_EQ(world().FieldObjects[0][FieldObject::MapX], 96);
  EXPECT_EQ(world().FieldObjects[0][FieldObject::MapY], 48 * 19);
  EXPECT_EQ(s.PartyOrder.PartyIds[3], 44);
  EXPECT_EQ(s.PartyOrder.Absent[44], 1);
  EXPECT_EQ(s.Money, 123456789);
  EXPECT_EQ(sys().PlayFrames, 0xDEADBEEFu);
  EXPECT_EQ(sys().PlayWraps, 0x234567u);
  EXPECT_EQ(s.EventFlags.Flags[0], -123456789);
  EXPECT_EQ(s.EventFlags.Flags[2047], 2047 * 3 - 1000);
}

// 1000 bytes hold character 0 and the first 392 bytes of character 1. Its level, at byte 608, is
// still read, while its last spell id would start at 608 + 70 + 4 x 119 = 1154 and reads as zero.
TEST_F(SaveFilesTest, ShortFileReadsAsZeroPaddedAndMissingFileIsReported) {
  Play();
  CLoadFile files;
  ASSERT_TRUE(files.WriteSave(SavePath("save0001.dat").c_str(), 0));
  data.write("save0003.dat", data.read("save0001.dat").substr(0, 1000));
  // A leftover amount in the slot: finding 0 afterwards shows that ReadSave replaces the whole
  // image and not just the part the file covers.
  world().SaveSlots[2].Money = 5;
  ASSERT_TRUE(files.ReadSave(SavePath("save0003.dat").c_str(), 2));
  const SaveSlotImage& img = world().SaveSlots[2];
  EXPECT_EQ(img.Characters[0].Experience, 100000);
  EXPECT_EQ(img.Characters[1].Level, 2);
  EXPECT_EQ(img.Characters[1].LearnedSpells[119], 0) << "past byte 1000";
  EXPECT_EQ(img.Characters[47].Level, 0);
  EXPECT_EQ(img.Money, 0);
  EXPECT_EQ(img.EventFlags[0], 0);
  EXPECT_TRUE(messages.boxes().empty());

  EXPECT_FALSE(files.ReadSave(SavePath("save0009.dat").c_str(), 8));
  EXPECT_TRUE(ShownOnce("save0009.dat ファイルが見つかりません")) << Shown();
}

// ApplySaveSlot has to check the whole image before it changes the world. Each case damages a good
// image, expects a refusal with one message, and compares the world byte for byte with copies
// taken beforehand.
TEST_F(SaveFilesTest, DamagedImagesAreRefusedWhole) {
  Play();
  CLoadFile files;
  ASSERT_TRUE(files.WriteSave(SavePath("save0001.dat").c_str(), 0));
  struct Case {
    const char* what;
    std::function<void(SaveSlotImage&)> damage;
  };
  // Several limits are tried one step past a value that the good save contains: item 303 and spell
  // 120 are accepted, 304 and 121 are not. The quantity cases use entries 3 and 16, both within
  // the count of 17, and 16 is the last used one.
  const Case cases[] = {
      {"level 0", [](SaveSlotImage& i) { i.Characters[5].Level = 0; }},
      {"level 100", [](SaveSlotImage& i) { i.Characters[5].Level = 100; }},
      {"weapon past the items", [](SaveSlotImage& i) { i.Characters[9].Equipment[0] = 304; }},
      {"negative armour", [](SaveSlotImage& i) { i.Characters[9].Equipment[4] = -1; }},
      {"learning index 121", [](SaveSlotImage& i) { i.Characters[40].NextLearnIndex = 121; }},
      {"negative learning index", [](SaveSlotImage& i) { i.Characters[40].NextLearnIndex = -5; }},
      {"negative list offset", [](SaveSlotImage& i) { i.Characters[40].LearnedListOffset = -1; }},
      {"learned count 121", [](SaveSlotImage& i) { i.Characters[41].LearnedCount = 121; }},
      {"spell past the spells", [](SaveSlotImage& i) { i.Characters[41].LearnedSpells[60] = 121; }},
      {"inventory count 304", [](SaveSlotImage& i) { i.InventoryCount = 304; }},
      {"negative inventory count", [](SaveSlotImage& i) { i.InventoryCount = -1; }},
      {"item past the items", [](SaveSlotImage& i) { i.InventoryItemIds[200] = 5000; }},
      {"party id 48", [](SaveSlotImage& i) { i.PartyIds[2] = 48; }},
      {"one character in two party slots", [](SaveSlotImage& i) { i.PartyIds[4] = i.PartyIds[1]; }},
      {"ailment flag 2", [](SaveSlotImage& i) { i.Characters[12].Ailments[3] = 2; }},
      {"back-row flag 255", [](SaveSlotImage& i) { i.Characters[12].BackRow = 255; }},
      {"used entry holding none", [](SaveSlotImage& i) { i.InventoryQuantities[3] = 0; }},
      {"used entry holding 100", [](SaveSlotImage& i) { i.InventoryQuantities[16] = 100; }},
      {"negative HP", [](SaveSlotImage& i) { i.Characters[40].Hp = -1; }},
      {"negative EN", [](SaveSlotImage& i) { i.Characters[41].En = -7; }},
      {"negative MP", [](SaveSlotImage& i) { i.Characters[42].Mp = -1; }},
      {"negative experience", [](SaveSlotImage& i) { i.Characters[0].Experience = -100; }},
      {"negative money", [](SaveSlotImage& i) { i.Money = -1; }},
      {"absent flag 2", [](SaveSlotImage& i) { i.AbsentFlags[7] = 2; }},
      {"map 1000", [](SaveSlotImage& i) { i.MapNumber = 1000; }},
      {"negative map", [](SaveSlotImage& i) { i.MapNumber = -1; }},
      {"map without a list file", [](SaveSlotImage& i) { i.MapNumber = 5; }},
      {"negative tile", [](SaveSlotImage& i) { i.PlayerTileX = -1; }},
      {"tile past the map's width", [](SaveSlotImage& i) { i.PlayerTileX = 30; }},
      {"tile past the map's height", [](SaveSlotImage& i) { i.PlayerTileY = 20; }},
      {"tile whose pixels overflow", [](SaveSlotImage& i) { i.PlayerTileY = 0x7FFFFFFF; }},
      {"map whose layer header is damaged",
       [](SaveSlotImage& i) {
         // Map 902 has its list file, so the refusal must have another ground than for map 5. Tile
         // 50000000 lies within the width the header claims, so a comparison with that width alone
         // would let it pass, yet 50000000 x 48 is more than a signed 32-bit integer can hold.
         i.MapNumber = 902;
         i.PlayerTileX = 50000000;
       }},
  };
  // Map 902 claims a width of 2^31 - 1 tiles.
  WriteSmallMap("scn902", SmallMap{});
  {
    std::string layer = data.read("scn/scn902l.dat");
    // Byte 8 of the layer file holds the width. The rest of the file keeps its size for 30 x 20
    // tiles, far less than the header now claims.
    PutI32(layer, 8, 0x7FFFFFFF);
    data.write("scn/scn902l.dat", layer);
  }
  // The reset comes before the copies, so they differ from the save and even a partly applied
  // image shows up. PlayFrames keeps its value from Play through the reset.
  world().ResetWorld();
  auto characters = std::make_unique<CharacterRecord[]>(kCharacterCount);
  std::memcpy(characters.get(), world().Characters, sizeof world().Characters);
  auto state = std::make_unique<WorldState>(world().State);
  auto inventory = std::make_unique<Inventory>(world().Data.Inventory);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Reading the file again for each case removes the damage done by the case before.
    ASSERT_TRUE(files.ReadSave(SavePath("save0001.dat").c_str(), 6));
    c.damage(world().SaveSlots[6]);
    const std::size_t shown = messages.boxes().size();
    EXPECT_FALSE(files.ApplySaveSlot(6));
    ASSERT_EQ(messages.boxes().size(), shown + 1);
    // The name in the message follows from the slot, 6 + 1 = 7, and not from save0001.dat, which
    // was the file read.
    EXPECT_EQ(messages.texts().back(), "save0007.dat セーブデータが壊れています。");
    EXPECT_EQ(messages.boxes().back().caption, u"Message");
    EXPECT_EQ(std::memcmp(characters.get(), world().Characters, sizeof world().Characters), 0);
    EXPECT_EQ(std::memcmp(state.get(), &world().State, sizeof(WorldState)), 0);
    EXPECT_EQ(std::memcmp(inventory.get(), &world().Data.Inventory, sizeof(Inventory)), 0);
    EXPECT_EQ(world().FieldObjects[0][FieldObject::MapX], 0);
    EXPECT_EQ(sys().PlayFrames, 0xDEADBEEFu) << "untouched since Play";
  }
  // The undamaged image still applies.
  ASSERT_TRUE(files.ReadSave(SavePath("save0001.dat").c_str(), 6));
  // Without this check, a loader that refuses every image would pass the whole loop.
  EXPECT_TRUE(files.ApplySaveSlot(6)) << Shown();
}

// WriteSave writes a temporary file first, so a failure at any point must leave the old file and
// its slot image as they were. Three kinds of failure are tried in turn, then a write that
// succeeds.
TEST_F(SaveFilesTest, FailedWriteLeavesTheOldSaveAndItsImage) {
  Play();
  CLoadFile files;
  const std::u16string path = SavePath("save0005.dat");
  ASSERT_TRUE(files.WriteSave(path.c_str(), 4));
  const std::string old = data.read("save0005.dat");
  // The new save must differ from the old one, or a file wrongly replaced would look the same as
  // one left alone.
  world().State.Money = 42;

  // The image is compared by its money: 123456789 belongs to the old save, while 42 would mean
  // that the image was updated although the write failed.
  auto expectIntact = [&](const char* how) {
    SCOPED_TRACE(how);
    EXPECT_EQ(data.read("save0005.dat"), old);
    EXPECT_EQ(world().SaveSlots[4].Money, 123456789);
    EXPECT_EQ(messages.texts().back(), text16::ToUtf8(path.c_str()) + " 書き込めません。");
    EXPECT_EQ(messages.boxes().back().caption, u"Message");
    for (auto& e : std::filesystem::directory_iterator(data.path()))
      EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << "temporary left behind";
  };

  // A full disk: the write stops after 1,000 bytes.
  platform::SetWriteLimitForTests(1000);
  EXPECT_FALSE(files.WriteSave(path.c_str(), 4));
  // The limit is lifted before the checks so that it affects this one write and not the attempts
  // that follow.
  platform::SetWriteLimitForTests(0);
  expectIntact("full disk");

  // The temporary file cannot be made (its name is taken by a folder).
  const std::string blocker = data.file("save0005.dat.tmp" + std::to_string(getpid()));
  // The folder blocks the write only if its name equals the temporary name exactly, process id
  // included. A change to how WriteSave forms that name has to be repeated here.
  ASSERT_EQ(mkdir(blocker.c_str(), 0755), 0);
  EXPECT_FALSE(files.WriteSave(path.c_str(), 4));
  // The folder must go before expectIntact runs, because its own name contains ".tmp" and would be
  // taken for a leftover.
  rmdir(blocker.c_str());
  expectIntact("no temporary file");

  // A read-only folder (the superuser writes there anyway).
  ASSERT_EQ(chmod(data.path().c_str(), 0555), 0);
  // Permission bits do not stop the superuser, so under that account the write would succeed and
  // the case is skipped.
  const bool writable = access(data.path().c_str(), W_OK) == 0;
  if (!writable) {
    EXPECT_FALSE(files.WriteSave(path.c_str(), 4));
    expectIntact("read-only folder");
  }
  // Write permission must be back before the last save, which makes new files in this folder.
  chmod(data.path().c_str(), 0755);

  // And once the disk has room again the save goes through.
  EXPECT_TRUE(files.WriteSave(path.c_str(), 4));
  // Now that a write has succeeded, image and file both move on to 42; the money lies at byte
  // 30768 of the file.
  EXPECT_EQ(world().SaveSlots[4].Money, 42);
  EXPECT_EQ(I32(data.read("save0005.dat"), 30768), 42);
}

}  // namespace
