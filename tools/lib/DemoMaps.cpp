#include "tools/lib/DemoMaps.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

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
  // The caves' and the tower's groups (base formations 16, 32, 48 and 64,
  // three each): the same monsters in larger numbers deeper in.
  for (int base = 16; base <= 64; base += 16)
    for (int i = 0; i < 3; ++i) {
      const Group& g = kGroups[(base / 16 + i + 2) % 10];
      put(base + i, g.ids, g.looks, g.kind, false);
    }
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
    {3, 10, {7, 12, 20, 36}, {39, 0, 72, 88, 0}, 8, 90, 25, 99, 2},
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
  const std::vector<std::uint8_t> formations = FormationFile();
  for (const DemoMap& m : BuildDemoWorld()) {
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
