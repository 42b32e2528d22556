// Map loading from real files: the demo map 901 with its objects placed from
// layer 18, the placement rules, and damaged or missing files refused with
// the map that was there left intact.
#include <png.h>

#include <cstdio>
#include <cstring>

#include "engine/COggVStm.h"
#include "tests/support/SoundFixture.h"
#include "tests/world/MapWorldFixture.h"
#include "world/CLoadFile.h"
#include "tools/lib/DemoMaps.h"
#include "tools/lib/DemoPictures.h"

namespace {

class MapLoadTest : public MapWorldTest {
 protected:
  // The state a refused load must leave alone.
  struct Snapshot {
    std::int32_t width, height;
    const std::uint16_t* layers;
    std::uint16_t firstCell;
    std::u16string firstFile;
    std::int32_t object5x, object5y, object5sheet, enemy;
    std::u16string wanted160;
  };
  Snapshot Take() {
    const FieldMapState& m = world().State.FieldMapState;
    const FieldObject& o = world().FieldObjects[5];
    return {m.MapWidth,
            m.MapHeight,
            m.LayerBuffer,
            m.LayerBuffer ? m.LayerBuffer[0] : std::uint16_t{0},
            world().Tables.MapFileTable.Names[0],
            o[FieldObject::MapX],
            o[FieldObject::MapY],
            o.Pages[0][FieldObjectPage::Sheet],
            world().State.FormationTable.EnemyIds[0][0],
            world().Tables.PictureNameTable.Wanted[160]};
  }
  static void ExpectSame(const Snapshot& a, const Snapshot& b) {
    EXPECT_EQ(a.width, b.width);
    EXPECT_EQ(a.height, b.height);
    EXPECT_EQ(a.layers, b.layers);
    EXPECT_EQ(a.firstCell, b.firstCell);
    EXPECT_EQ(a.firstFile, b.firstFile);
    EXPECT_EQ(a.object5x, b.object5x);
    EXPECT_EQ(a.object5y, b.object5y);
    EXPECT_EQ(a.object5sheet, b.object5sheet);
    EXPECT_EQ(a.enemy, b.enemy);
    EXPECT_EQ(a.wanted160, b.wanted160);
  }

  // Map 901 of the demo data, with the player on the new-game start.
  void LoadDemo901() {
    ASSERT_TRUE(BuildDemoMaps(data.path()));
    world().FieldObjects[0][FieldObject::MapX] = 2208;
    world().FieldObjects[0][FieldObject::MapY] = 2736;
    ASSERT_TRUE(world().LoadMapByNumber(901)) << Shown();
  }

  std::uint16_t Cell(int layer, int x, int y) {
    const FieldMapState& m = world().State.FieldMapState;
    return m.LayerBuffer[(static_cast<std::size_t>(layer) * m.MapHeight + y) * m.MapWidth + x];
  }
};

TEST_F(MapLoadTest, DemoMap901LoadsWithItsObjectsFromLayer18) {
  sys().BgmRestartRequest = 1;
  LoadDemo901();
  EXPECT_TRUE(messages.boxes().empty()) << Shown();
  const FieldMapState& m = world().State.FieldMapState;
  ASSERT_NE(m.LayerBuffer, nullptr);
  EXPECT_EQ(m.MapWidth, kDemoMap901Width);
  EXPECT_EQ(m.MapHeight, kDemoMap901Height);
  EXPECT_EQ(std::u16string(world().Tables.MapFileTable.Names[0]), u"scn\\m901l.dat");
  // The start tile and the tile beside it (the player's footprint) are free.
  EXPECT_EQ(Cell(17, kDemoStartTileX, kDemoStartTileY), 0);
  EXPECT_EQ(Cell(17, kDemoStartTileX + 1, kDemoStartTileY), 0);
  EXPECT_EQ(Cell(17, 0, 0), 1) << "the town wall blocks";

  // Every object stands where layer 18 holds its number + 1; the rest are absent.
  int placed = 0;
  for (int j = 1; j < kFieldObjectCount; ++j) {
    const FieldObject& o = world().FieldObjects[j];
    if (o[FieldObject::Absent]) {
      EXPECT_EQ(o[FieldObject::MapX], 0);
      EXPECT_EQ(o[FieldObject::MapY], 0);
      continue;
    }
    ++placed;
    const int tx = o[FieldObject::MapX] / 48, ty = o[FieldObject::MapY] / 48;
    EXPECT_EQ(o[FieldObject::MapX] % 48, 0);
    EXPECT_EQ(Cell(18, tx, ty), j + 1) << "object " << j;
    // A door stands in its house's front, pressed against from below.
    const bool door = o.Pages[0][FieldObjectPage::TriggerKind] == 2;
    // Collision 1 stops everyone, 2 (before the ways out) all but the player.
    EXPECT_EQ(Cell(17, tx, ty) == 1, door) << "object " << j << (door ? " is a door outside a wall" : " stands in a wall");
    if (door) {
      EXPECT_EQ(Cell(17, tx, ty + 1), 2) << "door " << j << " cannot be reached, or people can block it";
    }
  }
  EXPECT_EQ(placed, kDemoMap901Objects);
  // Objects 5 and 6 are the people with sheet 86 who talk.
  EXPECT_EQ(world().FieldObjects[5].Pages[0][FieldObjectPage::Sheet], 86);
  EXPECT_EQ(world().FieldObjects[5].Pages[7][FieldObjectPage::EventSwitch], 1);

  // The camera: the player away from the town's edges, in the middle of
  // the screen.
  const FieldObject& p = world().FieldObjects[0];
  EXPECT_EQ(p[FieldObject::CameraX], 2208 - 1248 / 2);
  EXPECT_EQ(p[FieldObject::ScreenX], 1248 / 2);
  EXPECT_EQ(p[FieldObject::CameraY], 2736 - 720 / 2 - 24);
  EXPECT_EQ(p[FieldObject::ScreenY], 720 / 2);
  const FieldObject& o1 = world().FieldObjects[1];
  EXPECT_EQ(o1[FieldObject::ScreenX], o1[FieldObject::MapX] - p[FieldObject::CameraX]);

  // Picture lists and formations.
  EXPECT_EQ(std::u16string(world().Tables.PictureNameTable.Wanted[160]), DemoMapPictureName(160));
  EXPECT_EQ(std::u16string(world().Tables.PictureNameTable.Wanted[184]), DemoCommonPictureName(184));
  const FormationTable& f = world().State.FormationTable;
  EXPECT_EQ(f.EnemyIds[0][0], 1);
  EXPECT_EQ(f.EnemyIds[0][2], 0);
  EXPECT_EQ(f.PictureSlots[0][2], 296) << "an empty slot's picture slot";
  EXPECT_EQ(f.KindFlags[kDemoFormationFirstBoss], 1);
  EXPECT_EQ(sys().BgmRestartRequest, 0);

  EXPECT_TRUE(CLoadFile().FreeMapLayers());
  EXPECT_EQ(m.LayerBuffer, nullptr);
}

TEST_F(MapLoadTest, ObjectStartsPagesAndFormationsFollowTheirFiles) {
  SmallMap m;  // 30 x 20
  m.starts = {{5 * 30 + 7, 1}, {3 * 30 + 9, 1}, {3 * 30 + 2, 2}, {3 * 30 + 1, 2}, {0, 254}};
  // Object 1: sheet 12, facing byte 5 on page 7 (50); object 2: facing byte
  // 9, outside the eight directions; object 0's page facing 7.
  for (int p = 0; p < 8; ++p) {
    std::string& page = m.pageBytes[p];
    page[256 * 1 + 0] = 12;
    page[256 * 1 + 2] = static_cast<char>(p == 7 ? 5 : 2);
    page[256 * 1 + 8] = 1;
    page[256 * 1 + 9] = 55;  // bytes past 8 are not read
    page[256 * 2 + 2] = 9;
    page[256 * 0 + 2] = 7;
  }
  // Formation 3: monster 85 in slot 1 with picture 4, size 3, quadrant 2, variant 1; kind 2.
  PutI16(m.formationBytes, 256 * 3 + 2, 85);
  PutI16(m.formationBytes, 256 * 3 + 16 + 2, 4);
  PutI16(m.formationBytes, 256 * 3 + 32 + 2, 3);
  PutI16(m.formationBytes, 256 * 3 + 48 + 2, 2);
  PutI16(m.formationBytes, 256 * 3 + 64 + 2, 1);
  PutI16(m.formationBytes, 256 * 3 + 80, 2);
  const std::u16string list = WriteSmallMap("tA", m);
  world().FieldObjects[0][FieldObject::Facing] = 20;
  ASSERT_TRUE(LoadSmallMap(list)) << Shown();

  const FieldObject* o = world().FieldObjects;
  // The earlier row wins over a later one; within a row the earlier column.
  EXPECT_EQ(o[1][FieldObject::MapX], 9 * 48);
  EXPECT_EQ(o[1][FieldObject::MapY], 3 * 48);
  EXPECT_EQ(o[2][FieldObject::MapX], 1 * 48);
  EXPECT_EQ(o[254][FieldObject::MapX], 0);
  EXPECT_EQ(o[254][FieldObject::Absent], 0);
  EXPECT_EQ(o[3][FieldObject::Absent], 1);
  // Pages: fields from bytes 0-8, facing byte x 10; page 7's facing stands.
  EXPECT_EQ(o[1].Pages[0][FieldObjectPage::Sheet], 12);
  EXPECT_EQ(o[1].Pages[0][FieldObjectPage::Facing], 20);
  EXPECT_EQ(o[1].Pages[7][FieldObjectPage::Facing], 50);
  EXPECT_EQ(o[1].Pages[0][FieldObjectPage::TriggerKind], 1);
  EXPECT_EQ(o[1].Pages[0][FieldObjectPage::ForcedFacing], 0);
  EXPECT_EQ(o[1].Pages[3][FieldObjectPage::ForcedFacingMode], 0);
  EXPECT_EQ(o[1][FieldObject::Facing], 50);
  EXPECT_EQ(o[2][FieldObject::Facing], 10) << "a facing outside the table is the default";
  EXPECT_EQ(o[2].Pages[0][FieldObjectPage::Facing], 10);
  EXPECT_EQ(o[0][FieldObject::Facing], 20) << "the player's facing is not taken from the pages";
  EXPECT_EQ(o[0].Pages[0][FieldObjectPage::Facing], 70);
  const FormationTable& f = world().State.FormationTable;
  EXPECT_EQ(f.EnemyIds[3][1], 85);
  EXPECT_EQ(f.PictureSlots[3][1], 300);
  EXPECT_EQ(f.SizeTypes[3][1], 3);
  EXPECT_EQ(f.SheetQuadrants[3][1], 2);
  EXPECT_EQ(f.CellVariants[3][1], 1);
  EXPECT_EQ(f.KindFlags[3], 2);
  EXPECT_EQ(f.PictureSlots[3][0], 296);
}

TEST_F(MapLoadTest, DamagedFilesAreRefusedAndTheMapThatWasThereStays) {
  SmallMap good;
  good.starts = {{40, 5}};
  PutI16(good.formationBytes, 0, 7);
  ASSERT_TRUE(LoadSmallMap(WriteSmallMap("ok", good))) << Shown();
  const Snapshot before = Take();
  ASSERT_NE(before.layers, nullptr);

  struct Case {
    const char* what;
    int width, height;
    long cut;  // bytes cut off the layer file's end (-1: all but 10 bytes)
    int formationOffset, formationValue;
    const char* missing;  // a file of the map removed
    const char* message;
    const char* resized = nullptr;  // a file of the map cut or grown to `size` bytes
    long size = 0;
  };
  constexpr long kPage = 255 * 256;
  const Case cases[] = {
      {"narrower than the draw window", 27, 20, 0, 0, 0, nullptr, "ファイルが壊れています"},
      {"lower than the draw window", 30, 16, 0, 0, 0, nullptr, "ファイルが壊れています"},
      {"negative width", -30, 20, 0, 0, 0, nullptr, "ファイルが壊れています"},
      {"huge width", 1 << 30, 20, 0, 0, 0, nullptr, "ファイルが壊れています"},
      {"width x height overflows", 70000, 70000, 0, 0, 0, nullptr, "ファイルが壊れています"},
      {"short layer file", 30, 20, 2, 0, 0, nullptr, "ファイルが壊れています"},
      {"no header", 30, 20, -1, 0, 0, nullptr, "ファイルが壊れています"},
      {"monster id past the table", 30, 20, 0, 2 * 1, 86, nullptr, "ファイルが壊れています"},
      {"negative monster id", 30, 20, 0, 0, -1, nullptr, "ファイルが壊れています"},
      {"picture below the texture slots", 30, 20, 0, 16, -297, nullptr, "ファイルが壊れています"},
      {"picture past the texture slots", 30, 20, 0, 16, 1568 - 296, nullptr, "ファイルが壊れています"},
      {"size type 4", 30, 20, 0, 32 + 10, 4, nullptr, "ファイルが壊れています"},
      {"quadrant -1", 30, 20, 0, 48, -1, nullptr, "ファイルが壊れています"},
      {"variant 4", 30, 20, 0, 256 * 199 + 64, 4, nullptr, "ファイルが壊れています"},
      {"missing layer file", 30, 20, 0, 0, 0, "scn/badl.dat", "ファイルが見つかりません"},
      {"missing page file", 30, 20, 0, 0, 0, "scn/badp6.dat", "ファイルが見つかりません"},
      {"missing formation file", 30, 20, 0, 0, 0, "scn/badf.dat", "ファイルが見つかりません"},
      {"missing file list", 30, 20, 0, 0, 0, "scn/bad_0.txt", "ファイルが見つかりません"},
      {"missing picture list", 30, 20, 0, 0, 0, "scn/badpics_1.txt", "ファイルが見つかりません"},
      // The list before named every file: a short list must not take its names.
      {"empty file list", 30, 20, 0, 0, 0, nullptr, "ファイルが壊れています", "scn/bad_0.txt", 0},
      {"file list of five names", 30, 20, 0, 0, 0, nullptr, "ファイルが壊れています", "scn/bad_0.txt", 2 + 36 * 5},
      {"file list cut in its last name", 30, 20, 0, 0, 0, nullptr, "ファイルが壊れています", "scn/bad_0.txt",
       2 + 36 * 9 + 20},
      {"page file cut to nothing", 30, 20, 0, 0, 0, nullptr, "ファイルが壊れています", "scn/badp0.dat", 0},
      {"page file a record short", 30, 20, 0, 0, 0, nullptr, "ファイルが壊れています", "scn/badp4.dat", kPage - 256},
      {"page file cut in a record", 30, 20, 0, 0, 0, nullptr, "ファイルが壊れています", "scn/badp7.dat", kPage + 100},
      {"page file longer than is read", 30, 20, 0, 0, 0, nullptr, "ファイルが壊れています", "scn/badp2.dat",
       0x40000 + 256},
      {"formation file cut to nothing", 30, 20, 0, 0, 0, nullptr, "ファイルが壊れています", "scn/badf.dat", 0},
      {"formation file cut", 30, 20, 0, 0, 0, nullptr, "ファイルが壊れています", "scn/badf.dat", 256 * 199},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SmallMap bad;
    bad.starts = {{3, 5}};
    PutI16(bad.formationBytes, 0, 9);
    if (c.formationValue != 0 || c.formationOffset != 0) PutI16(bad.formationBytes, c.formationOffset, c.formationValue);
    const std::u16string list = WriteSmallMap("bad", bad);
    std::string layer = data.read("scn/badl.dat");
    PutI32(layer, 8, c.width);
    PutI32(layer, 12, c.height);
    if (c.cut > 0) layer.resize(layer.size() - static_cast<std::size_t>(c.cut));
    if (c.cut < 0) layer.resize(10);
    data.write("scn/badl.dat", layer);
    // Its own picture list, whose names must not outlive a refused load.
    data.write("scn/badpics_1.txt", FixedNames({u"grp\\bad.png"}));
    if (c.missing) std::remove(data.file(c.missing).c_str());
    if (c.resized) {
      std::string bytes = data.read(c.resized);
      bytes.resize(static_cast<std::size_t>(c.size), '\0');
      data.write(c.resized, bytes);
    }

    const std::size_t shown = messages.boxes().size();
    EXPECT_FALSE(game->LoadMap(list.c_str(), u"scn\\badpics_1.txt", u"scn\\pics_2.txt"));
    ASSERT_EQ(messages.boxes().size(), shown + 1) << Shown();
    EXPECT_NE(messages.texts().back().find(c.message), std::string::npos) << messages.texts().back();
    EXPECT_EQ(messages.boxes().back().caption, u"Message");
    ExpectSame(before, Take());
  }
}

TEST_F(MapLoadTest, AFailedPictureKeepsTheCurrentMapAndItsWantedNames) {
  SmallMap good;
  ASSERT_TRUE(LoadSmallMap(WriteSmallMap("ok", good))) << Shown();
  const Snapshot before = Take();
  // With the staged loading over, the map and the common pictures are
  // reloaded by difference; a picture that is not there fails the load.
  world().State.PictureReloadPending = 0;
  data.write("scn/newpics_1.txt", FixedNames({u"grp\\absent.png"}));
  data.write("scn/newpics_2.txt", FixedNames({u"grp\\absent2.png"}));
  // The common case first: a slot whose load failed differs from its
  // wanted name afterwards and is tried again at the next load.
  const struct {
    const char16_t* mapPictures;
    const char16_t* commonPictures;
    const char* shown;
  } cases[] = {
      {u"scn\\pics_1.txt", u"scn\\newpics_2.txt", "absent2.png"},
      {u"scn\\newpics_1.txt", u"scn\\pics_2.txt", "absent.png"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shown);
    const std::size_t shown = messages.boxes().size();
    EXPECT_FALSE(game->LoadMap(u"scn\\ok_0.txt", c.mapPictures, c.commonPictures));
    ASSERT_EQ(messages.boxes().size(), shown + 1) << Shown();
    EXPECT_NE(messages.texts().back().find(c.shown), std::string::npos) << Shown();
    ExpectSame(before, Take());
    EXPECT_EQ(std::u16string(world().Tables.PictureNameTable.Wanted[184]), u"");
  }
}

// A w x h RGB picture, every pixel one colour, written by libpng.
bool WriteRgbPng(const std::string& path, int w, int h, std::uint8_t shade) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  bool ok = png && info && !setjmp(png_jmpbuf(png));
  if (ok) {
    png_init_io(png, f);
    png_set_IHDR(png, info, w, h, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<png_byte> row(3 * static_cast<std::size_t>(w), shade);
    for (int y = 0; y < h; ++y) png_write_row(png, row.data());
    png_write_end(png, nullptr);
  }
  png_destroy_write_struct(&png, &info);
  std::fclose(f);
  return ok;
}

// The map pictures are reloaded for the new map before a later step fails:
// the slots go back to the current map's pictures.
TEST_F(MapLoadTest, ALateFailureLeavesTheCurrentMapsPicturesInTheirSlots) {
  data.write("grp/keep", "");
  ASSERT_TRUE(WriteRgbPng(data.file("grp/old.png"), 4, 4, 10));
  ASSERT_TRUE(WriteRgbPng(data.file("grp/new.png"), 8, 8, 200));
  data.write("scn/oldpics_1.txt", FixedNames({u"grp\\old.png"}));
  data.write("scn/newpics_1.txt", FixedNames({u"grp\\new.png"}));
  data.write("scn/newpics_2.txt", FixedNames({u"grp\\absent.png"}));
  SmallMap good;
  const std::u16string list = WriteSmallMap("ok", good);
  world().State.PictureReloadPending = 0;
  ASSERT_TRUE(game->LoadMap(list.c_str(), u"scn\\oldpics_1.txt", u"scn\\pics_2.txt")) << Shown();
  auto& names = world().Tables.PictureNameTable;
  ASSERT_EQ(std::u16string(names.Loaded[160]), u"grp\\old.png");
  const Snapshot before = Take();

  const std::size_t shown = messages.boxes().size();
  EXPECT_FALSE(game->LoadMap(list.c_str(), u"scn\\newpics_1.txt", u"scn\\newpics_2.txt"));
  ASSERT_EQ(messages.boxes().size(), shown + 1) << Shown();
  EXPECT_NE(messages.texts().back().find("absent.png"), std::string::npos);
  ExpectSame(before, Take());
  EXPECT_EQ(std::u16string(names.Loaded[160]), u"grp\\old.png") << "slot 160 holds the current map's picture";
  EXPECT_EQ(std::u16string(names.Wanted[160]), u"grp\\old.png");
  EXPECT_EQ(std::u16string(names.Loaded[184]), u"") << "a slot that held nothing holds nothing";

  // The next change reloads only what differs, from the old map's pictures.
  EXPECT_TRUE(game->LoadMap(list.c_str(), u"scn\\newpics_1.txt", u"scn\\pics_2.txt")) << Shown();
  EXPECT_EQ(std::u16string(names.Loaded[160]), u"grp\\new.png");
}

TEST_F(MapLoadTest, RestartRequestRewindsTheCurrentTrackOnce) {
  const std::u16string list = WriteSmallMap("mus", SmallMap{});
  data.write("ogg/track.ogg", testsupport::EncodeOgg(testsupport::MakeTestSignal(44100, 3)));
  COggVStm streams(&sys());
  ASSERT_TRUE(streams.OpenStream((data.game_path() + u"ogg\\track.ogg").c_str(), 6));
  sys().SoundMode = 2;
  sys().BgmTrack = 6;
  OggStreamSlot& slot = g_oggStreams[6];
  auto played = [&] {
    slot.position = 40000;
    slot.filled = 512;
    slot.loop_end = 1;
  };

  played();
  sys().BgmRestartRequest = 0;
  ASSERT_TRUE(LoadSmallMap(list)) << Shown();
  EXPECT_EQ(slot.position, 40000) << "no request: the music plays on";

  sys().BgmRestartRequest = 1;
  ASSERT_TRUE(LoadSmallMap(list)) << Shown();
  EXPECT_EQ(slot.position, 0);
  EXPECT_EQ(slot.filled, 0);
  EXPECT_EQ(slot.loop_end, 0);
  EXPECT_EQ(sys().BgmRestartRequest, 0);

  // Without sound the request is only cleared.
  played();
  sys().SoundMode = 0;
  sys().BgmRestartRequest = 1;
  ASSERT_TRUE(LoadSmallMap(list)) << Shown();
  EXPECT_EQ(slot.position, 40000);
  EXPECT_EQ(sys().BgmRestartRequest, 0);
  streams.CloseStream(6);
}

TEST_F(MapLoadTest, MapNumbersBuildTheirListNamesDigitByDigit) {
  // A digit outside 0-9 is written as 0: 1000 and more lose their
  // thousands, a negative number keeps only its non-negative digits.
  const struct {
    int map;
    const char* list;
  } cases[] = {{5, "scn005_0.txt"}, {901, "scn901_0.txt"}, {1005, "scn005_0.txt"}, {1000, "scn000_0.txt"},
               {123456, "scn056_0.txt"}, {-1, "scn000_0.txt"}, {-25, "scn000_0.txt"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.map);
    const std::size_t shown = messages.boxes().size();
    EXPECT_FALSE(world().LoadMapByNumber(c.map));
    ASSERT_EQ(messages.boxes().size(), shown + 1);
    const std::string missing = std::string(c.list) + " ファイルが見つかりません";
    EXPECT_TRUE(messages.texts().back().find("scn/" + missing) != std::string::npos ||
                messages.texts().back().find("scn\\" + missing) != std::string::npos)
        << messages.texts().back();
  }
}

}  // namespace
