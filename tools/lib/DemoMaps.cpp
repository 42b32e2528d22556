#include "tools/lib/DemoMaps.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

#include "tools/lib/DemoPictures.h"
#include "world/PackedBytes.h"

namespace {

constexpr int kLayers = 19;
constexpr int kCollisionLayer = 17;
constexpr int kObjectLayer = 18;
constexpr int kBlockAll = 1;

bool WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::error_code ec;
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
  std::ofstream f(path, std::ios::binary);
  f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  f.close();
  if (!f) {
    std::fprintf(stderr, "%s: cannot be written\n", path.c_str());
    return false;
  }
  return true;
}

void PutI32(std::vector<std::uint8_t>& b, std::size_t off, std::int32_t v) { WriteI32Le(b.data() + off, v); }
void PutI16(std::vector<std::uint8_t>& b, std::size_t off, int v) {
  WriteU16Le(b.data() + off, static_cast<std::uint16_t>(v));
}

// --- map 901 ---------------------------------------------------------------

constexpr int W = kDemoMap901Width;
constexpr int H = kDemoMap901Height;

struct Map {
  std::vector<std::uint16_t> cells = std::vector<std::uint16_t>(static_cast<std::size_t>(kLayers) * W * H, 0);
  std::uint16_t& at(int layer, int x, int y) { return cells[(static_cast<std::size_t>(layer) * H + y) * W + x]; }
  void Fill(int layer, int x0, int y0, int x1, int y1, std::uint16_t v) {
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) at(layer, x, y) = v;
  }
  void Block(int x0, int y0, int x1, int y1) { Fill(kCollisionLayer, x0, y0, x1, y1, kBlockAll); }
};

// A house: two rows of roof over three rows of wall with windows and a
// door in the middle of the front. Houses have no way in in the demo.
void House(Map& m, int x0, int y0, int w, std::uint16_t roof) {
  m.Fill(3, x0, y0, x0 + w - 1, y0 + 1, roof);
  m.Fill(3, x0, y0 + 2, x0 + w - 1, y0 + 4, kTileHouseWall);
  m.at(3, x0 + 1, y0 + 3) = kTileWindow;
  m.at(3, x0 + w - 2, y0 + 3) = kTileWindow;
  m.at(3, x0 + w / 2, y0 + 4) = kTileDoor;
  m.Fill(10, x0, y0 + 1, x0 + w - 1, y0 + 1, kTileRoofEdge);
  m.Block(x0, y0, x0 + w - 1, y0 + 4);
  m.Fill(2, x0, y0 + 5, x0 + w - 1, y0 + 5, kTileShadowEdge);
}

// A tree: its trunk blocks, its crown is drawn over whoever walks behind.
void Tree(Map& m, int x, int y) {
  m.at(3, x, y) = kTileTreeTrunk;
  m.at(10, x, y - 1) = kTileTreeTop;
  m.at(13, x, y - 1) = kTileBranches;
  m.Block(x, y, x, y);
}

struct Person {
  int x, y;        // start tile
  int sheet;       // page field 0
  int noShadow;    // 1
  int facing;      // byte 2: facing / 10
  int motion;      // 0 stand, 1 random walk
  int faceBack;    // 4
  int eventSwitch; // 5
  int turnToTalker;  // 6
  int animation;   // 7
  int trigger;     // 8: 0 blocks, 1 touch
};

// Objects 1-9 of map 901: people who talk (1-4), the two whose pictures the
// story changes (5, 6), and three touch objects that stay invisible until
// the story needs them (7-9).
const Person kPeople[kDemoMap901Objects] = {
    {20, 16, 2, 0, 1, 0, 1, 1, 1, 0, 0},  {33, 28, 4, 0, 1, 1, 1, 1, 1, 0, 0},
    {12, 48, 6, 0, 5, 0, 1, 1, 1, 0, 0},  {52, 46, 8, 0, 2, 1, 1, 1, 1, 0, 0},
    {27, 36, 86, 0, 1, 0, 1, 1, 1, 0, 0}, {35, 36, 86, 0, 1, 0, 1, 1, 1, 0, 0},
    {30, 8, 1, 1, 1, 0, 0, 0, 0, 0, 1},   {32, 8, 1, 1, 1, 0, 0, 0, 0, 0, 1},
    {31, 10, 1, 1, 1, 0, 0, 0, 0, 0, 1},
};

Map BuildMap901() {
  Map m;
  // Ground: grass with tufts and flowers in a fixed scatter.
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      const unsigned h = static_cast<unsigned>(x * 73 + y * 151 + x * y * 7) % 23;
      m.at(0, x, y) = h == 0 ? kTileFlowers : h < 4 ? kTileGrass2 : kTileGrass;
    }
  // Roads: one across the south of the town, one up the middle.
  m.Fill(0, 3, 55, W - 4, 59, kTileDirt);
  m.Fill(0, 29, 5, 34, 59, kTileDirt);
  // The square with its well.
  m.Fill(0, 23, 25, 40, 38, kTileStoneFloor);
  m.at(3, 31, 31) = kTileWell;
  m.Block(31, 31, 32, 31);
  m.at(3, 32, 31) = kTileBarrel;
  m.at(11, 24, 25) = kTileTorch;
  m.at(11, 39, 25) = kTileTorch;
  m.Block(24, 25, 24, 25);
  m.Block(39, 25, 39, 25);
  // The pond in the east, with a sandy shore.
  m.Fill(0, 46, 17, 57, 28, kTileSand);
  m.Fill(1, 48, 19, 55, 26, kTileWater);
  m.Fill(1, 48, 19, 55, 19, kTileShore);
  m.Block(48, 19, 55, 26);
  // Houses.
  House(m, 8, 8, 7, kTileRoofRed);
  House(m, 40, 6, 7, kTileRoofBlue);
  House(m, 6, 38, 8, kTileRoofBlue);
  House(m, 16, 44, 7, kTileRoofRed);
  House(m, 42, 36, 7, kTileRoofRed);
  // A fenced garden with a sign.
  m.Fill(3, 40, 44, 50, 44, kTileFence);
  m.Block(40, 44, 50, 44);
  m.at(3, 38, 52) = kTileSign;
  m.Block(38, 52, 38, 52);
  // Trees along the north and the west.
  for (int x = 4; x < 27; x += 3) Tree(m, x, 4);
  for (int x = 38; x < 60; x += 3) Tree(m, x, 3);
  for (int y = 14; y < 36; y += 4) Tree(m, 3, y);
  for (int y = 30; y < 52; y += 5) Tree(m, 58, y);
  // Rocks by the road.
  m.at(3, 5, 53) = kTileRock;
  m.at(3, 58, 53) = kTileRock;
  m.Block(5, 53, 5, 53);
  m.Block(58, 53, 58, 53);
  // The town wall: a face with its top above, all round.
  m.Fill(3, 0, 0, W - 1, 1, kTileWallTop);
  m.Fill(3, 0, H - 2, W - 1, H - 1, kTileWall);
  m.Fill(3, 0, 0, 1, H - 1, kTileWall);
  m.Fill(3, W - 2, 0, W - 1, H - 1, kTileWall);
  m.Block(0, 0, W - 1, 1);
  m.Block(0, H - 2, W - 1, H - 1);
  m.Block(0, 0, 1, H - 1);
  m.Block(W - 2, 0, W - 1, H - 1);
  // Mist over the pond.
  m.Fill(12, 49, 20, 54, 21, kTileMist);

  for (int j = 0; j < kDemoMap901Objects; ++j)
    m.at(kObjectLayer, kPeople[j].x, kPeople[j].y) = static_cast<std::uint16_t>(j + 2);
  return m;
}

std::vector<std::uint8_t> LayerFile(const Map& m) {
  std::vector<std::uint8_t> b(20 + 2 * m.cells.size(), 0);
  PutI32(b, 8, W);
  PutI32(b, 12, H);
  for (std::size_t i = 0; i < m.cells.size(); ++i) PutI16(b, 20 + 2 * i, m.cells[i]);
  return b;
}

// One page file: records of 256 bytes for objects 0-254, bytes 0-8 used.
// Every page of the demo holds the same page.
std::vector<std::uint8_t> PageFile() {
  std::vector<std::uint8_t> b(255 * 256, 0);
  for (int j = 0; j < kDemoMap901Objects; ++j) {
    const Person& p = kPeople[j];
    std::uint8_t* r = b.data() + 256 * (j + 1);
    const int fields[9] = {p.sheet,       p.noShadow,     p.facing,    p.motion, p.faceBack,
                           p.eventSwitch, p.turnToTalker, p.animation, p.trigger};
    for (int f = 0; f < 9; ++f) r[f] = static_cast<std::uint8_t>(fields[f]);
  }
  return b;
}

struct Group {
  int ids[6];   // monster ids, 0 = empty (id n is monster record n - 1)
  int looks[6]; // index into DemoMonsterLooks, for the filled slots
  int kind;
};

// The groups of monsters of the compiled-in tables: the weak ones of level
// 1-5 for formations 0-9. The two scripted battles each face one of the two
// strong monsters alone in slot 0, the slot that acts twice: 80 the shadow
// man (id 81, humanoid), 81 the old guardian (id 82, a dragon).
const Group kGroups[] = {
    {{1, 1, 0, 0, 0, 0}, {0, 0}, 0},          {{2, 1, 0, 0, 0, 0}, {1, 0}, 0},
    {{3, 3, 0, 0, 0, 0}, {2, 2}, 0},          {{4, 2, 1, 0, 0, 0}, {3, 1, 0}, 0},
    {{17, 1, 1, 0, 0, 0}, {4, 0, 0}, 0},      {{18, 2, 0, 0, 0, 0}, {5, 1}, 0},
    {{19, 0, 0, 0, 0, 0}, {7}, 0},            {{17, 17, 3, 0, 0, 0}, {14, 14, 12}, 0},
    {{20, 4, 4, 0, 0, 0}, {8, 13, 13}, 0},    {{1, 2, 3, 4, 0, 0}, {10, 11, 12, 13}, 0},
};

std::vector<std::uint8_t> FormationFile() {
  std::vector<std::uint8_t> b(200 * 256, 0);
  const auto& looks = DemoMonsterLooks();
  auto put = [&](int k, const int* ids, const int* lookIdx, int kind, bool humanoid) {
    std::size_t r = 256 * static_cast<std::size_t>(k);
    int filled = 0;
    for (int s = 0; s < 6; ++s) {
      if (ids[s] == 0) continue;
      int picture = kDemoHumanoidPicture, size = 0, quadrant = 0, variant = 0;
      if (!humanoid && !looks.empty()) {
        const DemoMonsterLook& l = looks[static_cast<std::size_t>(lookIdx[filled]) % looks.size()];
        picture = l.picture;
        size = l.sizeType;
        quadrant = l.quadrant;
        variant = l.variant;
      }
      ++filled;
      PutI16(b, r + 2 * s, ids[s]);
      PutI16(b, r + 16 + 2 * s, picture);
      PutI16(b, r + 32 + 2 * s, size);
      PutI16(b, r + 48 + 2 * s, quadrant);
      PutI16(b, r + 64 + 2 * s, variant);
    }
    PutI16(b, r + 80, kind);
  };
  int k = 0;
  for (const Group& g : kGroups) put(k++, g.ids, g.looks, g.kind, false);
  const int shadowMan[6] = {81, 0, 0, 0, 0, 0};
  const int none[6] = {0, 0, 0, 0, 0, 0};
  put(kDemoFormationFirstBoss, shadowMan, none, 1, true);
  const int dragon[6] = {82, 0, 0, 0, 0, 0};
  const int dragonLook[6] = {9, 0, 0, 0, 0, 0};
  put(kDemoFormationFirstBoss + 1, dragon, dragonLook, 2, false);
  return b;
}

// --- start statistics ------------------------------------------------------

struct Start {
  int level, experience;
  int growth[4];     // power, speed, vitality, magic
  int equipment[5];  // weapon, shield, helmet, armour, accessory
  int evasion, accuracy, resistance, success, critical;
};

// The opening party at level 3 (experience 10): a swordsman who also heals
// (40), a mage (41), an archer who supports (42), an axe fighter (43) and a
// priestess (44). Everyone else starts at level 1 unequipped.
const Start kParty[5] = {
    {3, 10, {14, 12, 28, 20}, {22, 61, 71, 82, 0}, 5, 95, 10, 90, 5},
    {3, 10, {8, 11, 20, 32}, {39, 62, 71, 81, 91}, 5, 90, 20, 95, 2},
    {3, 10, {11, 16, 22, 22}, {42, 0, 72, 82, 91}, 10, 95, 15, 90, 8},
    {3, 10, {18, 9, 34, 12}, {36, 61, 71, 82, 0}, 3, 90, 5, 80, 10},
    {3, 10, {7, 12, 20, 36}, {39, 0, 75, 86, 0}, 8, 90, 25, 99, 2},
};
const Start kOther = {1, 0, {10, 10, 20, 10}, {0, 0, 0, 0, 0}, 5, 90, 10, 90, 3};

std::vector<std::uint8_t> StartStatsFile() {
  std::vector<std::uint8_t> b(48 * 256, 0);
  for (int c = 0; c < 48; ++c) {
    const Start& s = c >= 40 && c <= 44 ? kParty[c - 40] : kOther;
    std::size_t r = 256 * static_cast<std::size_t>(c);
    const int fields[16] = {s.level,        s.experience,   s.growth[0],    s.growth[1],
                            s.growth[2],    s.growth[3],    s.equipment[0], s.equipment[1],
                            s.equipment[2], s.equipment[3], s.equipment[4], s.evasion,
                            s.accuracy,     s.resistance,   s.success,      s.critical};
    for (int f = 0; f < 16; ++f) PutI32(b, r + 4 * f, fields[f]);
  }
  return b;
}

}  // namespace

bool BuildDemoMaps(const std::string& dataDir) {
  const std::string scn = dataDir + "scn/";
  std::error_code ec;
  std::filesystem::create_directories(scn, ec);
  std::filesystem::create_directories(dataDir + "sys/", ec);

  std::vector<std::u16string> list = {u"scn\\m901l.dat"};
  for (int p = 0; p < 8; ++p) list.push_back(u"scn\\m901p" + std::u16string(1, static_cast<char16_t>(u'0' + p)) + u".dat");
  list.push_back(u"scn\\m901f.dat");
  if (!WriteDemoFixedNames(scn + "scn901_0.txt", list)) return false;

  const Map m = BuildMap901();
  if (!WriteBytes(scn + "m901l.dat", LayerFile(m))) return false;
  const std::vector<std::uint8_t> pages = PageFile();
  for (int p = 0; p < 8; ++p)
    if (!WriteBytes(scn + "m901p" + std::to_string(p) + ".dat", pages)) return false;
  if (!WriteBytes(scn + "m901f.dat", FormationFile())) return false;

  std::vector<std::u16string> mapPictures;
  for (int e = 160; e <= 183; ++e) mapPictures.push_back(DemoMapPictureName(e));
  if (!WriteDemoFixedNames(scn + "scn901_1.txt", mapPictures)) return false;
  std::vector<std::u16string> common;
  for (int e = 184; e <= 423; ++e) common.push_back(DemoCommonPictureName(e));
  if (!WriteDemoFixedNames(scn + "scn000_2.txt", common)) return false;

  return WriteBytes(dataDir + "sys/stat0002.dat", StartStatsFile());
}
