#include "tools/lib/DemoMaps.h"

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <vector>

#include "battle/rules/BattleClasses.h"
#include "tools/lib/DemoData.h"
#include "tools/lib/DemoPictures.h"
#include "tools/lib/DemoWorld.h"
#include "world/PackedBytes.h"

namespace {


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

// One map's layer file: the 20-byte header with the size, then the cells.
std::vector<std::uint8_t> LayerFile(const DemoMap& m) {
  std::vector<std::uint8_t> b(20 + 2 * m.cells.size(), 0);
  PutI32(b, 8, m.width);
  PutI32(b, 12, m.height);
  for (std::size_t i = 0; i < m.cells.size(); ++i) PutI16(b, 20 + 2 * i, m.cells[i]);
  return b;
}

// One page file: records of 256 bytes for objects 0-254, bytes 0-8 used.
// Every page of the demo holds the same page.
std::vector<std::uint8_t> PageFile(const DemoMap& m) {
  std::vector<std::uint8_t> b(255 * 256, 0);
  for (const DemoObject& p : m.objects) {
    std::uint8_t* r = b.data() + 256 * p.index;
    const int fields[9] = {p.sheet,       p.noShadow,     p.facing,    p.motion, p.faceBack,
                           p.eventSwitch, p.turnToTalker, p.animation, p.trigger};
    for (int f = 0; f < 9; ++f) r[f] = static_cast<std::uint8_t>(fields[f]);
  }
  return b;
}

// The formations of the demo: the monsters of the compiled-in tables by
// formation id (id n is monster record n - 1; 0 = empty slot), each drawn
// with its look of monsters.txt. 0-2 are the fields' encounters, 16-18,
// 32-34, 48-50 and 64-66 those of the caves and the tower, deeper in with
// more of the same monsters; 3-9 are spare groups no encounter draws. The
// two scripted battles face one of the two strong monsters alone in slot 0,
// the slot that acts twice: 80 the shadow man (id 81, humanoid, kind 1), 81
// the old guardian (id 82, kind 2).
struct Formation {
  int number;
  std::array<int, 6> ids;
  int kind;
};
constexpr Formation kFormations[] = {
    {0, {1, 1}, 0},       {1, {2, 1}, 0},       {2, {3, 3}, 0},    {3, {4, 2}, 0},
    {4, {17, 1, 1}, 0},   {5, {18, 2}, 0},      {6, {19}, 0},      {7, {17, 17, 3}, 0},
    {8, {20, 4, 4}, 0},   {9, {1, 2, 3, 4}, 0}, {16, {4, 2, 1}, 0}, {17, {17, 1, 1}, 0},
    {18, {18, 2}, 0},     {32, {17, 1, 1}, 0},  {33, {18, 2}, 0},  {34, {19}, 0},
    {48, {18, 2}, 0},     {49, {19}, 0},        {50, {17, 3}, 0},  {64, {19}, 0},
    {65, {17, 3}, 0},     {66, {20, 4, 4}, 0},  {kDemoFormationFirstBoss, {81}, 1},
    {kDemoFormationFirstBoss + 1, {82}, 2},
};

constexpr int kScreenWidth = 1280;
constexpr int kWindowsTop = 576;  // the battle windows cover the screen below

bool Refuse(int formation, int slot, const std::string& why) {
  std::fprintf(stderr, "make_demo_data: formation %d slot %d: %s\n", formation, slot, why.c_str());
  return false;
}

// Writes one formation: every monster with its look, each in a slot where
// the layout shows its picture (three times its cell) wholly above the
// battle windows.
bool PutFormation(std::vector<std::uint8_t>& b, const Formation& f, const std::map<int, int>& lookOf) {
  const int k = f.number;
  const std::size_t r = 256 * static_cast<std::size_t>(k);
  const auto& looks = DemoMonsterLooks();
  for (int s = 0; s < 6; ++s) {
    if (f.ids[s] == 0) continue;
    auto look = lookOf.find(f.ids[s]);
    if (look == lookOf.end()) return Refuse(k, s, "monster " + std::to_string(f.ids[s]) + " has no look");
    const bool person = look->second == kDemoPersonLook;
    if (person != (f.kind == 1)) return Refuse(k, s, "a person only in a humanoid formation, and only a person there");
    int picture = kDemoHumanoidPicture, size = 0, quadrant = 0, variant = 0;
    if (!person) {
      const DemoMonsterLook& l = looks[static_cast<std::size_t>(look->second)];
      picture = l.picture;
      size = l.sizeType;
      quadrant = l.quadrant;
      variant = l.variant;
    }
    std::int32_t x = 0, y = 0;
    CObjectIcDXBtl::EnemyScreenPosition(k, s, x, y);
    const int w = 3 * (size % 2 ? 128 : 64), h = 3 * (size / 2 ? 160 : 80);
    if (x < 0 || x + w > kScreenWidth || y + h > kWindowsTop)
      return Refuse(k, s, "the monster at (" + std::to_string(x) + ", " + std::to_string(y) + ") is not wholly in sight");
    PutI16(b, r + 2 * s, f.ids[s]);
    PutI16(b, r + 16 + 2 * s, picture);
    PutI16(b, r + 32 + 2 * s, size);
    PutI16(b, r + 48 + 2 * s, quadrant);
    PutI16(b, r + 64 + 2 * s, variant);
  }
  PutI16(b, r + 80, f.kind);
  return true;
}

bool FormationFile(std::vector<std::uint8_t>& b) {
  b.assign(200 * 256, 0);
  std::vector<DemoMonster> monsters;
  if (!ReadDemoMonsters(monsters)) return false;
  std::map<int, int> lookOf;
  for (const DemoMonster& m : monsters) lookOf[m.id] = m.look;
  for (const Formation& f : kFormations)
    if (!PutFormation(b, f, lookOf)) return false;
  return true;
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
    {3, 10, {8, 11, 20, 32}, {40, 62, 71, 81, 91}, 5, 90, 20, 95, 2},
    {3, 10, {11, 16, 22, 22}, {42, 0, 72, 82, 91}, 10, 95, 15, 90, 8},
    {3, 10, {18, 9, 34, 12}, {36, 61, 71, 82, 0}, 3, 90, 5, 80, 10},
    {3, 10, {7, 12, 20, 36}, {40, 0, 72, 88, 0}, 8, 90, 25, 99, 2},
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

  std::vector<std::u16string> mapPictures;
  for (int e = 160; e <= 183; ++e) mapPictures.push_back(DemoMapPictureName(e));
  std::vector<std::uint8_t> formations;
  if (!FormationFile(formations)) return false;
  for (const DemoMap& m : BuildDemoWorld()) {
    // Every drawn cell names a tile of its layer's sheet: a torch or a lamp's
    // light put on a layer drawn over the figures would show another tile there.
    for (int layer = 0; layer <= 16; ++layer)
      for (int y = 0; y < m.height; ++y)
        for (int x = 0; x < m.width; ++x)
          if (const std::uint16_t v = m.at(layer, x, y); v != 0 && !DemoTileDrawn(layer, v)) {
            std::fprintf(stderr, "make_demo_data: map %d layer %d (%d, %d): tile %04X is not on that layer's sheet\n",
                         m.number, layer, x, y, static_cast<unsigned>(v));
            return false;
          }
    const std::string n = std::to_string(m.number);
    const std::u16string n16(n.begin(), n.end());
    std::vector<std::u16string> list = {u"scn\\m" + n16 + u"l.dat"};
    for (int p = 0; p < 8; ++p) list.push_back(u"scn\\m" + n16 + u"p" + std::u16string(1, static_cast<char16_t>(u'0' + p)) + u".dat");
    list.push_back(u"scn\\m" + n16 + u"f.dat");
    if (!WriteDemoFixedNames(scn + "scn" + n + "_0.txt", list)) return false;
    if (!WriteDemoFixedNames(scn + "scn" + n + "_1.txt", mapPictures)) return false;
    if (!WriteBytes(scn + "m" + n + "l.dat", LayerFile(m))) return false;
    const std::vector<std::uint8_t> pages = PageFile(m);
    for (int p = 0; p < 8; ++p)
      if (!WriteBytes(scn + "m" + n + "p" + std::to_string(p) + ".dat", pages)) return false;
    if (!WriteBytes(scn + "m" + n + "f.dat", formations)) return false;
  }
  std::vector<std::u16string> common;
  for (int e = 184; e <= 423; ++e) common.push_back(DemoCommonPictureName(e));
  if (!WriteDemoFixedNames(scn + "scn000_2.txt", common)) return false;

  return WriteBytes(dataDir + "sys/stat0002.dat", StartStatsFile());
}
