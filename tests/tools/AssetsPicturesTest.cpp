// The demo pictures as the game will meet them: real PNG files read back
// with libpng, the game's own decoder, and the picture lists that name them.
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/Png.h"
#include "platform/Text16.h"
#include "tests/support/TestSupport.h"
#include "tests/tools/AssetsFixture.h"
#include "tools/lib/DemoFont.h"
#include "tools/lib/DemoPictures.h"
#include "world/Tables.h"

namespace {

// A palette picture as libpng reads it, without transformations.
struct RawPng {
  bool ok = false;
  png_uint_32 width = 0, height = 0;
  int depth = 0, colourType = 0, interlace = 0;
  std::vector<png_color> palette;
  std::vector<std::uint8_t> idx;  // width x height indices
  int At(int x, int y) const { return idx[static_cast<std::size_t>(y) * width + x]; }
};

RawPng ReadRaw(const std::string& path) {
  RawPng r;
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return r;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  std::vector<png_bytep> rows;
  if (setjmp(png_jmpbuf(png)) == 0) {
    png_init_io(png, f);
    png_read_info(png, info);
    png_get_IHDR(png, info, &r.width, &r.height, &r.depth, &r.colourType, &r.interlace, nullptr, nullptr);
    png_colorp pal = nullptr;
    int n = 0;
    if (png_get_PLTE(png, info, &pal, &n) != 0) r.palette.assign(pal, pal + n);
    if (r.depth == 8 && r.colourType == PNG_COLOR_TYPE_PALETTE) {
      r.idx.resize(static_cast<std::size_t>(r.width) * r.height);
      rows.resize(r.height);
      for (png_uint_32 y = 0; y < r.height; ++y) rows[y] = r.idx.data() + static_cast<std::size_t>(y) * r.width;
      png_read_image(png, rows.data());
      r.ok = true;
    }
  }
  png_destroy_read_struct(&png, &info, nullptr);
  std::fclose(f);
  return r;
}

using AssetsPictures = BuiltAssets<BuildDemoPictures>;

// Every name of the three start-up lists (entries 0-423) must be a file the
// staged loading can load; every file is an 8-bit palette PNG of the 512
// texel rows, and the game's own decoder accepts it.
TEST_F(AssetsPictures, EveryListedPictureIsAPalettePng512Wide) {
  ASSERT_TRUE(built_);
  std::set<std::u16string> names;
  for (int e = 0; e <= 423; ++e) {
    ASSERT_NE(DemoPictureName(e), nullptr) << e;
    names.insert(DemoPictureName(e));
  }
  EXPECT_EQ(DemoPictureName(-1), nullptr);
  EXPECT_EQ(DemoPictureName(424), nullptr);
  for (const std::u16string& name : names) {
    SCOPED_TRACE(text16::ToUtf8(name.c_str()));
    EXPECT_LE(name.size(), 15u);  // a list record always keeps its terminator
    const RawPng p = ReadRaw(File(name));
    ASSERT_TRUE(p.ok);
    EXPECT_EQ(p.width, 512u);
    EXPECT_GE(p.height, 1u);
    EXPECT_LE(p.height, 512u);
    EXPECT_LE(p.palette.size(), 256u);
    EXPECT_EQ(p.interlace, PNG_INTERLACE_NONE);
    platform::PngPicture decoded;
    EXPECT_EQ(platform::DecodePng((dir_->game_path() + name).c_str(), decoded), platform::PngStatus::Ok);
  }
}

TEST_F(AssetsPictures, PicturesHaveTheSizesTheirSlotsAreDrawnWith) {
  ASSERT_TRUE(built_);
  const std::map<int, int> heights = {
      {0, 256}, {2, 512}, {3, 256}, {5, 32}, {24, 480}, {71, 480}, {72, 512}, {119, 512}, {120, 128},
      {121, 512}, {125, 512}, {129, 320}, {131, 480}, {185, 480}, {280, 256}, {295, 256}, {296, 512}, {301, 512}};
  for (auto [entry, height] : heights) {
    SCOPED_TRACE(entry);
    const RawPng p = ReadRaw(File(DemoPictureName(entry)));
    ASSERT_TRUE(p.ok);
    EXPECT_EQ(static_cast<int>(p.height), height);
  }
}

TEST_F(AssetsPictures, InterfaceFillCellIsOpaqueBlackAndWhiteFillIsWhite) {
  ASSERT_TRUE(built_);
  ASSERT_EQ(std::u16string(DemoPictureName(120)), kDemoInterfaceSheet);
  const RawPng p = ReadRaw(File(kDemoInterfaceSheet));
  ASSERT_TRUE(p.ok);
  for (int y = 0; y < 16; ++y)
    for (int x = 32; x < 48; ++x) {
      const int k = p.At(x, y);
      ASSERT_NE(k, 0) << x << "," << y;  // index 0 would be transparent
      ASSERT_LT(k, static_cast<int>(p.palette.size()));
      EXPECT_EQ(p.palette[k].red | p.palette[k].green | p.palette[k].blue, 0) << x << "," << y;
      const int w = p.At(x + 16, y);
      ASSERT_NE(w, 0);
      EXPECT_EQ(p.palette[w].red & p.palette[w].green & p.palette[w].blue, 255);
    }
}

// Count of drawn (non-transparent) pixels in a rectangle.
int Drawn(const RawPng& p, int x, int y, int w, int h) {
  int n = 0;
  for (int j = y; j < y + h; ++j)
    for (int i = x; i < x + w; ++i) n += p.At(i, j) != 0;
  return n;
}

// The cells the scenes read hold a drawing, and the spaces between figures
// stay transparent, so the sheets line up with the cell arithmetic.
TEST_F(AssetsPictures, SheetCellsTheScenesReadAreDrawn) {
  ASSERT_TRUE(built_);
  // Field sheets: cell n = facing + frame at (16 (n mod 16), 80 (n / 16)),
  // the left half of a character picture and both halves of a people
  // picture.
  struct FieldPicture {
    std::u16string name;
    int halves;
  };
  for (const FieldPicture& f : {FieldPicture{DemoCharacterPicture(0), 1}, FieldPicture{DemoCharacterPicture(47), 1},
                                FieldPicture{DemoNpcPicture(6), 2}}) {
    const RawPng p = ReadRaw(File(f.name));
    ASSERT_TRUE(p.ok);
    for (int half = 0; half < f.halves; ++half)
      for (int facing = 0; facing < 80; facing += 10)
        for (int frame = 0; frame <= 8; frame += 2) {
          const int n = facing + frame;
          EXPECT_GT(Drawn(p, 256 * half + 16 * (n % 16), 80 * (n / 16), 32, 80), 200)
              << text16::ToUtf8(f.name.c_str()) << " n " << n;
        }
    EXPECT_EQ(Drawn(p, 0, 400, 512, 80), 0);  // below the last row of cells
    // A character picture's right half is sheet 1 when it leads: it hides.
    if (f.halves == 1) {
      EXPECT_EQ(Drawn(p, 256, 0, 256, 480), 0) << text16::ToUtf8(f.name.c_str());
    }
  }
  // Battle sheet poses (cell x, y, width).
  const RawPng btl = ReadRaw(File(DemoBattleSheet(3)));
  ASSERT_TRUE(btl.ok);
  const int poses[][3] = {{0, 0, 64},   {128, 0, 80},  {448, 0, 64},  {256, 0, 64},  {0, 80, 64},
                          {64, 80, 64}, {128, 80, 64}, {192, 80, 64}, {448, 80, 64}, {0, 160, 64},
                          {128, 160, 64}, {448, 160, 64}, {320, 256, 32}, {480, 256, 32}, {256, 336, 32},
                          {352, 336, 32}, {384, 336, 64}, {448, 336, 64}, {384, 416, 64}, {448, 416, 64}};
  for (const auto& c : poses) EXPECT_GT(Drawn(btl, c[0], c[1], c[2], 80), 200) << c[0] << "," << c[1];
  // Faces: 32 x 80 cells, 8 to a row, for all 48 characters.
  const RawPng face = ReadRaw(File(DemoPictureName(131)));
  ASSERT_TRUE(face.ok);
  for (int c = 0; c < 48; ++c) EXPECT_GT(Drawn(face, 32 * (c % 8), 80 * (c / 8), 32, 80), 800) << c;
  // Window skins: every fill cell is fully drawn; frame cells have an open
  // middle.
  const RawPng skin = ReadRaw(File(DemoPictureName(5)));
  ASSERT_TRUE(skin.ok);
  for (int k = 0; k < 12; ++k) {
    EXPECT_EQ(Drawn(skin, 16 * k, 0, 16, 16), 256) << k;
    EXPECT_EQ(Drawn(skin, 16 * k + 4, 20, 8, 8), 0) << k;
    EXPECT_EQ(Drawn(skin, 16 * k + 4, 16, 4, 4), 16) << k;
  }
  // Monster sheets: each look's cell and its acting frame.
  for (const DemoMonsterLook& m : DemoMonsterLooks()) {
    ASSERT_EQ(m.quadrant, m.sizeType);
    const RawPng p = ReadRaw(File(DemoPictureName(296 + m.picture)));
    ASSERT_TRUE(p.ok);
    static constexpr int kSize[4][2] = {{64, 80}, {128, 80}, {64, 160}, {128, 160}};
    static constexpr int kVariant[4][4][2] = {{{0, 0}, {128, 0}, {0, 80}, {128, 160}},
                                              {{0, 0}, {0, 80}, {0, 160}, {0, 0}},
                                              {{0, 0}, {128, 0}, {0, 0}, {0, 0}},
                                              {{0, 0}, {0, 0}, {0, 0}, {0, 0}}};
    const int x = (m.quadrant % 2) * 256 + kVariant[m.sizeType][m.variant][0];
    const int y = (m.quadrant / 2) * 256 + kVariant[m.sizeType][m.variant][1];
    const int w = kSize[m.sizeType][0], h = kSize[m.sizeType][1];
    EXPECT_GT(Drawn(p, x, y, w, h), 300) << m.what << " on sheet " << m.picture;
    EXPECT_GT(Drawn(p, x + (m.sizeType % 2 ? 128 : 64), y, w, h), 300) << m.what << " acting";
  }
  // Map tiles: the 16 x 16 cell of value v at (16 (v & 255), 16 (v >> 8))
  // of its layer's sheet; animated tiles have four different frames.
  struct Tile {
    int sheet;
    std::uint16_t value;
    int frames;
  };
  for (const Tile& t : {Tile{0, kTileGrass, 1}, Tile{0, kTileDarkGrass, 1}, Tile{1, kTileWater, 4},
                        Tile{1, kTileShore, 4}, Tile{1, kTileRapids, 4}, Tile{2, kTileDoor, 1},
                        Tile{2, kTileRoofBlue, 1}, Tile{3, kTileShadow, 1}, Tile{4, kTileTreeTop, 1},
                        Tile{1, kTileWallTorch, 4}, Tile{5, kTileFastSparkle, 4}, Tile{6, kTileBanner, 1},
                        Tile{3, kTileGroundLight, 1}}) {
    SCOPED_TRACE(testing::Message() << "sheet " << t.sheet << " value " << t.value);
    const RawPng p = ReadRaw(File(kDemoTileSheets[t.sheet]));
    ASSERT_TRUE(p.ok);
    const int x = 16 * (t.value & 255), y = 16 * (t.value >> 8);
    ASSERT_LE(y + 16, static_cast<int>(p.height));
    std::vector<std::vector<int>> frames;
    for (int f = 0; f < t.frames; ++f) {
      EXPECT_GT(Drawn(p, x + 16 * f, y, 16, 16), 8) << "frame " << f;
      std::vector<int> cell;
      for (int j = 0; j < 16; ++j)
        for (int i = 0; i < 16; ++i) cell.push_back(p.At(x + 16 * f + i, y + j));
      for (const auto& earlier : frames) EXPECT_NE(cell, earlier) << "frame " << f;
      frames.push_back(cell);
    }
    EXPECT_EQ(Drawn(p, 0, 0, 16, 16), 0);  // value 0 is the empty cell
  }
  // Battle backgrounds fill their 432 x 256 cell.
  const RawPng bg = ReadRaw(File(DemoPictureName(280)));
  ASSERT_TRUE(bg.ok);
  EXPECT_EQ(Drawn(bg, 0, 0, 432, 256), 432 * 256);
}

// The title background scrolls vertically with wrap-around: its top and
// bottom rows must meet without a seam.
// A person shows one head wherever they are drawn: the colour at the top
// of the head (hair, or the hood) is the same in the field sheet, the battle
// sheet and the face; the shadow man's the same on his field sheet and the
// humanoid enemies' sheet. The top is the highest drawn pixel of the cell's
// middle columns that is not the outline.
TEST_F(AssetsPictures, EveryoneWearsOneHeadOnTheFieldInBattleAndInTheFace) {
  auto top = [](const RawPng& p, int x, int y, int w, int h) {
    for (int j = y; j < y + h; ++j)
      for (int i = x + w / 2 - 3; i <= x + w / 2 + 3; ++i) {
        const int k = p.At(i, j);
        if (k == 0) continue;
        const png_color c = p.palette[static_cast<std::size_t>(k)];
        if (c.red + c.green + c.blue < 100) continue;  // the outline
        return (c.red << 16) | (c.green << 8) | c.blue;
      }
    return -1;
  };
  const RawPng face = ReadRaw(File(DemoPictureName(131)));
  ASSERT_TRUE(face.ok);
  // The field cell facing down, standing (n = 14), and the battle stance
  // (0, 0) with the figure facing left, its head toward the cell's left.
  auto fieldTop = [&](const RawPng& p, int half) { return top(p, 256 * half + 16 * 14, 0, 32, 80); };
  auto battleTop = [&](const RawPng& p) { return top(p, 8, 0, 48, 80); };
  for (int c = 40; c <= 44; ++c) {
    SCOPED_TRACE(testing::Message() << "character " << c);
    const RawPng field = ReadRaw(File(DemoPictureName(24 + c)));
    const RawPng battle = ReadRaw(File(DemoPictureName(72 + c)));
    ASSERT_TRUE(field.ok && battle.ok);
    const int head = fieldTop(field, 0);
    EXPECT_NE(head, -1);
    EXPECT_EQ(battleTop(battle), head);
    EXPECT_EQ(top(face, 32 * (c % 8), 80 * (c / 8), 32, 80), head);
  }
  const int shadowSheet = 120;
  ASSERT_EQ(DemoSheetPerson(shadowSheet), 33);
  const RawPng field = ReadRaw(File(DemoPictureName(184 + shadowSheet / 2)));
  const RawPng enemy = ReadRaw(File(DemoPictureName(296 + kDemoHumanoidPicture)));
  ASSERT_TRUE(field.ok && enemy.ok);
  EXPECT_EQ(battleTop(enemy), fieldTop(field, 0));
  EXPECT_EQ(top(face, 32 * (33 % 8), 80 * (33 / 8), 32, 80), fieldTop(field, 0));
}

// A swung weapon is in the hand through the whole swing: its cell turned
// about its centre at the swing's offset and angle of each phase (the pose
// tables of the party, by character id) puts the grip, the middle of the
// hilt above the pommel, onto a hand-coloured pixel of the pose the battle
// shows in that phase. The shadow man's sheet is drawn mirrored with the
// mirrored tables of enemy slot 0, which come to party row 0.
TEST_F(AssetsPictures, TheSwungWeaponIsInTheHandInEveryPhase) {
  CharacterCellTables tables{};
  FillCharacterCellTables(tables);
  const RawPng weapons = ReadRaw(File(DemoPictureName(121)));
  ASSERT_TRUE(weapons.ok);
  // The pose cells of the swung style by phase 0-3, 4, 5 and 6-7.
  constexpr int kPhases[4] = {0, 4, 5, 6};
  constexpr int kPoseX[4] = {448, 384, 320, 256};
  for (int picture : {0, 1, 7, 9, 16, 24}) {  // the stick, the swords, the axe, the staff
    SCOPED_TRACE(testing::Message() << "weapon picture " << picture);
    const int row = picture / 8, qx = row >= 3 && row < 6 ? 256 : 0;
    const int wx = qx + 32 * (picture % 8), wy = 80 * (row % 3);
    // The grip: 4 rows above the lowest drawn pixel, at its column.
    int gx = -1, gy = -1;
    for (int y = wy + 79; y >= wy && gy < 0; --y)
      for (int x = wx; x < wx + 32; ++x)
        if (weapons.At(x, y) != 0) {
          gx = x - wx;
          gy = y - wy - 4;
          break;
        }
    ASSERT_GE(gy, 0);
    for (int c : {40, 41, 42, 43, 44, -1}) {
      const RawPng body = ReadRaw(File(DemoPictureName(c < 0 ? 296 + kDemoHumanoidPicture : 72 + c)));
      ASSERT_TRUE(body.ok);
      const int tableRow = c < 0 ? 0 : c;
      for (int k = 0; k < 4; ++k) {
        const int ph = kPhases[k];
        SCOPED_TRACE(testing::Message() << "character " << c << " phase " << ph);
        const double a = tables.PartyWeaponAngles[ph] * 3.14159265358979 / 128;
        const double dx = gx - 16, dy = gy - 40;
        const double hx = tables.PartyPose[0][tableRow][ph] + 16 + dx * std::cos(a) - dy * std::sin(a);
        const double hy = tables.PartyPose[1][tableRow][ph] + 40 + dx * std::sin(a) + dy * std::cos(a);
        // A skin-coloured pixel (red above green above blue) within 3 pixels.
        bool hand = false;
        for (int y = static_cast<int>(hy) - 3; y <= static_cast<int>(hy) + 3; ++y)
          for (int x = static_cast<int>(hx) - 3; x <= static_cast<int>(hx) + 3; ++x) {
            if (x < 0 || x >= 64 || y < 0 || y >= 80) continue;
            const int i = body.At(kPoseX[k] + x, y);
            if (i == 0) continue;
            const png_color p = body.palette[static_cast<std::size_t>(i)];
            hand = hand || (p.red > 150 && p.red > p.green + 20 && p.green > p.blue + 10);
          }
        EXPECT_TRUE(hand) << "no hand near (" << hx << ", " << hy << ")";
      }
    }
  }
}

// The hit mark the renderer cuts at swing frame 0, the cell left of the
// weapon's column pair (the sheet wraps round at its left edge), is the
// faint one, before the blow lands; frames 1 and 2, the blow, are drawn
// boldly. For every hit-mark kind m of a weapon: column pair m mod 2, row
// m / 2 in the quadrants of the weapon cells.
TEST_F(AssetsPictures, TheHitMarkBeforeTheBlowIsTheFaintOne) {
  const RawPng marks = ReadRaw(File(DemoPictureName(125)));
  ASSERT_TRUE(marks.ok);
  auto drawn = [&](int x, int y) {
    x = (x % 512 + 512) % 512;
    int n = 0;
    for (int j = y; j < y + 80; ++j)
      for (int i = x; i < x + 32; ++i) n += marks.At(i, j) != 0;
    return n;
  };
  for (int m = 0; m < 18; ++m) {
    SCOPED_TRACE(testing::Message() << "hit-mark kind " << m);
    const int k = m % 2, row = m / 2;
    const int qx = row >= 3 && row < 6 ? 256 : 0, qy = row >= 6 ? 256 : 0;
    const int y = qy + 80 * (row % 3);
    const int before = drawn(qx + 32 * (4 * k - 1), y);
    const int blow = drawn(qx + 32 * (4 * k), y), after = drawn(qx + 32 * (4 * k + 1), y);
    EXPECT_GT(blow, 60);
    EXPECT_GT(after, 60);
    EXPECT_LT(2 * before, blow);
  }
}

// The chest sheet: every standing frame (facing + 4) shows the closed chest
// and every frame 0 (an opened chest's) an open one, each on the tile the
// object stands on (the cell's square at (0, 56)); nothing else is drawn.
TEST_F(AssetsPictures, ChestsShowClosedAndOpenFrames) {
  const RawPng p = ReadRaw(File(DemoPictureName(184 + kDemoChestSheet / 2)));
  ASSERT_TRUE(p.ok);
  auto cell = [&](int n) {
    std::vector<int> v;
    for (int y = 56; y < 72; ++y)
      for (int x = 16 * (n % 16); x < 16 * (n % 16) + 16; ++x) v.push_back(p.At(x, 80 * (n / 16) + y));
    return v;
  };
  const std::vector<int> closed = cell(14), open = cell(10);
  EXPECT_GT(std::count_if(closed.begin(), closed.end(), [](int i) { return i != 0; }), 100);
  EXPECT_NE(closed, open);
  for (int d = 0; d < 8; ++d) {
    EXPECT_EQ(cell(10 * d + 4), closed) << "facing " << d;
    EXPECT_EQ(cell(10 * d), open) << "facing " << d;
  }
}

TEST_F(AssetsPictures, TitleBackgroundRepeatsVertically) {
  ASSERT_TRUE(built_);
  const RawPng p = ReadRaw(File(DemoPictureName(0)));
  ASSERT_TRUE(p.ok);
  auto luma = [&p](int x, int y) {
    const png_color& c = p.palette[p.At(x, y)];
    return c.red + c.green + c.blue;
  };
  long diff = 0;
  for (int x = 0; x < 512; ++x) diff += std::abs(luma(x, 0) - luma(x, 255)) > 60;
  EXPECT_LT(diff, 40);  // only stars may differ
}

// Fixed-name list records: 16 units zero-padded, then CR LF.
std::u16string Record(const std::string& bytes, int k, bool& endsWithCrLf) {
  const std::size_t at = 2 + 36 * static_cast<std::size_t>(k);
  std::u16string name;
  for (int u = 0; u < 16; ++u) {
    const char16_t c = static_cast<char16_t>(static_cast<unsigned char>(bytes[at + 2 * u]) |
                                             static_cast<unsigned char>(bytes[at + 2 * u + 1]) << 8);
    if (c == 0) break;
    name += c;
  }
  endsWithCrLf = bytes.compare(at + 32, 4, std::string("\r\0\n\0", 4)) == 0;
  return name;
}

TEST_F(AssetsPictures, StartUpListsNameEveryEntryInTheFixedLayout) {
  ASSERT_TRUE(built_);
  struct List {
    const char16_t* name;
    int first, count;
  };
  for (const List& l : {List{kDemoBasePictureList, 0, 160}, List{kDemoMapPictureList, 160, 24}}) {
    SCOPED_TRACE(text16::ToUtf8(l.name));
    const std::string bytes = dir_->read(text16::ToNativePath(l.name));
    ASSERT_EQ(bytes.size(), 2u + 36u * l.count);
    EXPECT_EQ(bytes.substr(0, 2), "\xFF\xFE");
    for (int k = 0; k < l.count; ++k) {
      bool crlf = false;
      EXPECT_EQ(Record(bytes, k, crlf), DemoPictureName(l.first + k)) << k;
      EXPECT_TRUE(crlf) << k;
    }
  }
  EXPECT_EQ(std::u16string(DemoPictureName(6)), kDemoNullPicture);  // replaced by the ASCII sheets
  for (int e = 160; e < 168; ++e) EXPECT_EQ(std::u16string(DemoMapPictureName(e)), kDemoTileSheets[e - 160]);
  EXPECT_EQ(DemoMapPictureName(184), nullptr);
  EXPECT_EQ(DemoCommonPictureName(183), nullptr);
  EXPECT_EQ(std::u16string(DemoCommonPictureName(296 + kDemoHumanoidPicture)), DemoHumanoidSheet());
}

TEST(AssetsLists, LongNamesAreCutToTheirSixteenUnits) {
  testsupport::TempDir dir;
  ASSERT_TRUE(WriteDemoFixedNames(dir.path() + "sub/list.txt", {u"abc", u"0123456789abcdefXYZ", u""}));
  const std::string bytes = dir.read("sub/list.txt");
  ASSERT_EQ(bytes.size(), 2u + 3 * 36u);
  bool crlf = false;
  EXPECT_EQ(Record(bytes, 0, crlf), u"abc");
  EXPECT_EQ(Record(bytes, 1, crlf), u"0123456789abcdef");
  EXPECT_TRUE(crlf);
  EXPECT_EQ(Record(bytes, 2, crlf), u"");
  EXPECT_FALSE(WriteDemoFixedNames("/proc/no-such-dir/list.txt", {u"x"}));
}

TEST(AssetsFont, FontIsCopiedToThePathTheStartUpAdds) {
  testsupport::TempDir dir;
  ASSERT_TRUE(CopyDemoFont(dir.path()));
  const std::string target = dir.path() + text16::ToNativePath(kDemoFontFile);
  EXPECT_EQ(target, dir.path() + "VLGothic/VL-Gothic-Regular.ttf");
  EXPECT_EQ(std::filesystem::file_size(target), std::filesystem::file_size(kDemoFontSource));
}

TEST(AssetsFont, MissingSourceIsRefusedWithAMessage) {
  testsupport::TempDir dir;
  testing::internal::CaptureStderr();
  EXPECT_FALSE(CopyDemoFontFrom(dir.path() + "none.ttf", dir.path()));
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("none.ttf"), std::string::npos) << err;
  EXPECT_NE(err.find("fonts-vlgothic"), std::string::npos) << err;
  EXPECT_FALSE(std::filesystem::exists(dir.path() + "VLGothic/VL-Gothic-Regular.ttf"));
}

}  // namespace
