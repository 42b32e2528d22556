// The demo world's geography: every exit and door of every map leads to a
// free tile inside its target map, the player can walk from every arrival
// to every way out, and every map loads with the formations its
// encounters draw from.
#include <gtest/gtest.h>

#include <map>
#include <queue>
#include <set>

#include "battle/rules/BattleClasses.h"
#include "engine/CDx_Gr.h"
#include "engine/Game.h"
#include "engine/System.h"
#include "field/CBGIcDX.h"
#include "platform/Text16.h"
#include "tests/support/TestSupport.h"
#include "tests/world/DataLoadDemoSet.h"
#include "tools/lib/DemoData.h"
#include "tools/lib/DemoPictures.h"
#include "tools/lib/DemoWorld.h"
#include "world/BattleSceneEntity.h"
#include "world/MapSceneEntity.h"

namespace {

// The ways out of each map: objects, where they lead, and whether they are
// doors (pressed against from below) rather than exits (stepped on).
struct Way {
  int map;
  std::vector<int> objects;
  int target, x, y;
  bool door;
};
const Way kWays[] = {
    {900, {38, 39, 40, 41, 42}, 901, 2208, 2928, false}, {900, {32, 33, 34}, 906, 1056, 2160, false},
    {900, {43, 44}, 917, 2112, 960, false},              {901, {40, 41, 42, 43, 44}, 900, 1056, 96, false},
    {901, {37}, 902, 1296, 1536, true},                  {901, {38}, 905, 1632, 1248, true},
    {901, {39}, 904, 912, 1248, true},                   {901, {50}, 907, 528, 1248, true},
    {902, {37}, 901, 1440, 1536, false},                 {902, {38}, 903, 1728, 720, false},
    {903, {46}, 902, 1728, 864, false},                  {904, {34}, 901, 2976, 1872, false},
    {905, {43}, 901, 3408, 1104, false},                 {906, {32, 33, 34}, 900, 3744, 96, false},
    {906, {35, 36, 37}, 910, 1488, 3120, false},         {907, {33}, 901, 960, 2352, false},
    {910, {32, 33, 34}, 906, 1056, 240, false},          {910, {35}, 911, 384, 576, false},
    {911, {32}, 910, 384, 864, false},                   {911, {33}, 912, 2880, 2544, false},
    {912, {32}, 911, 2640, 2160, false},                 {912, {33}, 913, 2880, 2544, false},
    {913, {32}, 912, 912, 1344, false},                  {914, {32}, 917, 1104, 624, false},
    {914, {33}, 915, 2880, 2448, false},                 {915, {32}, 914, 2880, 2592, false},
    {915, {33}, 916, 816, 2448, false},                  {916, {32}, 915, 816, 1104, false},
    {917, {32, 33}, 900, 96, 960, false},                {917, {34}, 914, 96, 384, false},
};

// Objects the story needs on each map besides the ways out: people, keepers,
// chests, the joining pair, the bosses and the ending's objects. (The goods
// on display behind the arms counters, 904's 3 and 4, are seen over the
// counter, not walked to.)
const std::map<int, std::vector<int>> kOthers = {
    {901, {1, 2, 3, 4, 5, 6, 7, 8, 9}}, {902, {32}},          {904, {5, 32, 33, 35, 36}},
    {905, {2, 3, 4, 32}},               {907, {32}},          {910, {36, 37}},
    {911, {1, 2, 34, 35}},              {912, {34, 35}},      {913, {1, 33, 34}},
    {914, {34, 35}},                    {915, {34, 35}},      {916, {1, 2, 3, 34, 35, 36}},
};

class DemoWorld : public ::testing::Test {
 protected:
  void SetUp() override {
    for (DemoMap& m : BuildDemoWorld()) maps.emplace(m.number, std::move(m));
  }
  static const DemoObject* Find(const DemoMap& m, int index) {
    for (const DemoObject& o : m.objects)
      if (o.index == index) return &o;
    return nullptr;
  }
  // The player's footprint (x, x + 1) on row y is free of walls and of
  // objects that block.
  static bool Free(const DemoMap& m, int x, int y) {
    if (x < 0 || y < 0 || x + 1 >= m.width || y >= m.height) return false;
    if (m.at(17, x, y) == 1 || m.at(17, x + 1, y) == 1) return false;
    for (const DemoObject& o : m.objects)
      if (o.trigger == 0 && o.y == y && o.x + 1 >= x && o.x <= x + 1) return false;
    return true;
  }
  // Calls check(way, map, object, row) for every way out, with the row the
  // player stands on to take it.
  template <class Check>
  void EachWayOut(Check check) {
    for (const Way& w : kWays) {
      const DemoMap& m = maps.at(w.map);
      for (int obj : w.objects) {
        const DemoObject* o = Find(m, obj);
        ASSERT_NE(o, nullptr) << "map " << w.map << " object " << obj;
        check(w, m, *o, o->y + (w.door ? 1 : 0));
      }
    }
  }
  // Every tile the player's tile can reach from start by straight steps.
  static std::set<std::pair<int, int>> Reach(const DemoMap& m, int sx, int sy) {
    std::set<std::pair<int, int>> seen;
    std::queue<std::pair<int, int>> q;
    q.push({sx, sy});
    seen.insert({sx, sy});
    while (!q.empty()) {
      auto [x, y] = q.front();
      q.pop();
      const int d[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
      for (auto& s : d) {
        const int nx = x + s[0], ny = y + s[1];
        if (seen.count({nx, ny}) || !Free(m, nx, ny)) continue;
        seen.insert({nx, ny});
        q.push({nx, ny});
      }
    }
    return seen;
  }
  std::map<int, DemoMap> maps;
};

TEST_F(DemoWorld, EveryWayOutLeadsToAFreeTileInsideItsTargetMap) {
  for (const Way& w : kWays) {
    SCOPED_TRACE(testing::Message() << "map " << w.map << " to " << w.target);
    ASSERT_TRUE(maps.count(w.map));
    ASSERT_TRUE(maps.count(w.target));
    const DemoMap& from = maps.at(w.map);
    const DemoMap& to = maps.at(w.target);
    for (int obj : w.objects) {
      const DemoObject* o = Find(from, obj);
      ASSERT_NE(o, nullptr) << "object " << obj;
      EXPECT_EQ(o->trigger, w.door ? 2 : 1) << "object " << obj;
    }
    ASSERT_EQ(w.x % 48, 0);
    ASSERT_EQ(w.y % 48, 0);
    const int tx = w.x / 48, ty = w.y / 48;
    EXPECT_TRUE(Free(to, tx, ty)) << "arrival " << tx << "," << ty;
    // Nothing the player takes by stepping on it lies under either tile of
    // his footprint where he arrives (he would stand half on a way out).
    for (const DemoObject& o : to.objects)
      EXPECT_FALSE(o.trigger >= 1 && (o.x == tx || o.x == tx + 1) && o.y == ty)
          << "object " << o.index << " under the arrival's footprint";
  }
}

TEST_F(DemoWorld, FromEveryArrivalThePlayerReachesEveryWayOutAndEveryone) {
  for (const Way& w : kWays) {
    const DemoMap& m = maps.at(w.target);
    SCOPED_TRACE(testing::Message() << "arriving on " << w.target << " from " << w.map);
    const auto reach = Reach(m, w.x / 48, w.y / 48);
    // Ways out: stepped on, or a door pressed from the tile below.
    for (const Way& out : kWays) {
      if (out.map != w.target) continue;
      const DemoObject* o = Find(m, out.objects[0]);
      ASSERT_NE(o, nullptr);
      EXPECT_TRUE(reach.count({o->x, o->y + (out.door ? 1 : 0)})) << "way out " << o->index;
    }
    // People and chests: a free tile beside or below them.
    auto it = kOthers.find(w.target);
    if (it == kOthers.end()) continue;
    for (int obj : it->second) {
      const DemoObject* o = Find(m, obj);
      ASSERT_NE(o, nullptr) << "object " << obj;
      EXPECT_EQ(m.at(17, o->x, o->y), 0) << "object " << obj << " stands in a wall";
      bool near = false;
      for (auto [dx, dy] : {std::pair{0, 1}, {0, -1}, {2, 0}, {-2, 0}, {-1, 1}, {1, 1}, {-1, -1}, {1, -1}})
        near = near || reach.count({o->x + dx, o->y + dy});
      EXPECT_TRUE(near) << "object " << obj << " cannot be reached";
    }
  }
}

// The game without its renderer on a copy of the demo data set, nobody in
// the party.
class DemoGame {
 public:
  DemoGame() {
    ok_ = demoset::CopyInto(dir_.path());
    delete game_.dx_gr;
    game_.dx_gr = nullptr;
    g_game = &game_;
    text16::Join(game_.system->DataPath, dir_.game_path().c_str(), u"data\\");
    for (auto& a : game_.map_scene->State.PartyOrder.Absent) a = 1;
  }
  ~DemoGame() {
    game_.map_scene->ReleaseLayerBuffer();
    game_.DeleteObjects();
    g_game = nullptr;
  }
  bool ok() const { return ok_; }
  Game& game() { return game_; }

 private:
  testsupport::TempDir dir_;
  Game game_;
  bool ok_ = false;
};

TEST_F(DemoWorld, EveryMapLoadsWithTheFormationsItsEncountersDraw) {
  DemoGame demo;
  ASSERT_TRUE(demo.ok());
  Game& game = demo.game();
  testsupport::MessageCapture boxes;
  const std::map<int, int> base = {{900, 0},   {906, 0},   {917, 0},   {910, 16}, {911, 32},
                                   {912, 48},  {914, 48},  {913, 64},  {915, 64}, {916, 64}};
  for (const auto& [number, m] : maps) {
    SCOPED_TRACE(number);
    ASSERT_TRUE(game.map_scene->LoadMapByNumber(number)) << testing::PrintToString(boxes.texts());
    const FieldMapState& f = game.map_scene->State.FieldMapState;
    EXPECT_EQ(f.MapWidth, m.width);
    EXPECT_GE(m.width, 28);
    EXPECT_GE(m.height, 17);
    const FormationTable& t = game.map_scene->State.FormationTable;
    std::vector<int> used = {80, 81};
    if (base.count(number))
      for (int i = 0; i < 3; ++i) used.push_back(base.at(number) + i);
    for (int k : used) {
      EXPECT_GT(t.EnemyIds[k][0], 0) << "formation " << k;
      for (int s = 0; s < kEnemySlots; ++s) {
        if (t.EnemyIds[k][s] == 0) continue;
        EXPECT_GT(game.map_scene->State.MonsterBaseTable[t.EnemyIds[k][s] - 1][18], 0)
            << "formation " << k << " slot " << s << ": a monster without HP";
      }
    }
  }
}

// What a player reads off the maps and walks: no tree stands in water, the
// keepers of the inn and the shops stand behind their counters (a counter
// on both sides of the opening in front of them), the lamps' light and the
// wall torches lie on layers drawn under the figures, and each map's
// battles are fought before a background of its kind (by the map's own
// settings).
TEST_F(DemoWorld, MapsShowWhatIsThere) {
  for (const auto& [number, m] : maps) {
    SCOPED_TRACE(number);
    for (int y = 0; y < m.height; ++y)
      for (int x = 0; x < m.width; ++x) {
        if (m.at(1, x, y) != 0) {
          EXPECT_NE(m.at(3, x, y), kTileTreeTrunk) << "a tree in the water at " << x << "," << y;
        }
      }
  }
  struct Keeper {
    int map, object;
  };
  for (const Keeper& k : {Keeper{902, 32}, Keeper{907, 32}, Keeper{904, 32}, Keeper{904, 33}, Keeper{904, 35},
                          Keeper{904, 36}}) {
    SCOPED_TRACE(testing::Message() << "map " << k.map << " keeper " << k.object);
    const DemoMap& m = maps.at(k.map);
    const DemoObject* o = Find(m, k.object);
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(m.at(3, o->x - 1, o->y + 1), kTileTable);
    EXPECT_EQ(m.at(3, o->x + 2, o->y + 1), kTileTable);
    EXPECT_TRUE(Free(m, o->x, o->y + 1)) << "the customer's place in the opening";
  }
  // Nobody walks round a counter onto the keepers' side: from no arrival
  // does the player's footprint reach a row behind a counter within its run
  // (its tables and the openings keepers stand behind).
  std::map<int, std::vector<const DemoObject*>> keepers;
  for (const Keeper& k : {Keeper{902, 32}, Keeper{907, 32}, Keeper{904, 32}, Keeper{904, 33}, Keeper{904, 35},
                          Keeper{904, 36}})
    keepers[k.map].push_back(Find(maps.at(k.map), k.object));
  for (const Way& w : kWays) {
    if (!keepers.count(w.target)) continue;
    const DemoMap& m = maps.at(w.target);
    const auto reach = Reach(m, w.x / 48, w.y / 48);
    for (const DemoObject* k : keepers.at(w.target)) {
      const int row = k->y + 1;
      auto inRun = [&](int x) {
        if (m.at(3, x, row) == kTileTable) return true;
        for (const DemoObject* o : keepers.at(w.target))
          if (o->y == k->y && (x == o->x || x == o->x + 1)) return true;
        return false;
      };
      int x0 = k->x, x1 = k->x + 1;
      while (x0 > 0 && inRun(x0 - 1)) --x0;
      while (x1 + 1 < m.width && inRun(x1 + 1)) ++x1;
      std::string behind;
      for (auto [x, y] : reach)
        if (y < row && x + 1 >= x0 && x <= x1) behind += " " + std::to_string(x) + "," + std::to_string(y);
      EXPECT_EQ(behind, "") << "map " << w.target << " from " << w.map << ": behind the counter of " << x0
                            << "-" << x1 << " on row " << row;
    }
  }
  // The caves' ways out at the end of a passage leave the player's footprint
  // only their own two tiles there, so one walk onto them is taken.
  for (const auto& [number, index] : {std::pair{910, 35}, std::pair{911, 32}}) {
    const DemoMap& m = maps.at(number);
    const DemoObject* o = Find(m, index);
    ASSERT_NE(o, nullptr);
    EXPECT_TRUE(Free(m, o->x, o->y)) << number;
    EXPECT_FALSE(Free(m, o->x - 1, o->y)) << number;
    EXPECT_FALSE(Free(m, o->x + 1, o->y)) << number;
  }
  // The chests are objects showing the chest, which opens on its page's
  // opened frame; no chest tile lies under them to stay closed.
  int chests = 0;
  for (const auto& [number, m] : maps)
    for (const DemoObject& o : m.objects)
      if (o.sheet == kDemoChestSheet) {
        ++chests;
        EXPECT_EQ(o.trigger, 0) << number << " chest " << o.index << " blocks";
        EXPECT_EQ(o.animation, 0);
        EXPECT_EQ(m.at(3, o.x, o.y), 0) << number << " chest " << o.index;
      }
  EXPECT_EQ(chests, 15);
  int torches = 0, lights = 0;
  for (const auto& [number, m] : maps)
    for (int y = 0; y < m.height; ++y)
      for (int x = 0; x < m.width; ++x) {
        torches += m.at(5, x, y) == kTileWallTorch;
        lights += m.at(9, x, y) == kTileGroundLight;
      }
  EXPECT_GT(torches, 10);
  EXPECT_GT(lights, 10);
  EXPECT_FALSE(DemoTileDrawn(11, kTileWallTorch));
  EXPECT_FALSE(DemoTileDrawn(12, kTileGroundLight));
  const std::map<int, std::string> scene = {{906, "forest"}, {910, "cave"}, {911, "cave"}, {912, "cave"},
                                            {913, "cave"},   {914, "tower"}, {915, "tower"}, {916, "tower"}};
  for (const auto& [number, what] : scene) {
    MapSettings s{};
    ASSERT_TRUE(CDungeon::SettingsOf(number, &s));
    EXPECT_EQ(DemoBattleBackgroundScene(s.battleBackground), what) << number;
  }
}

// The pieces of every picture on the maps belong together: eaves of the
// roof they hang from, a crown over its own trunk and a lamp over its post,
// doors set in a wall of their own kind, torches burning on a wall, water
// edged where it meets the land; and
// every way out inside a building, a cave or the tower shows where it
// leads (stairs, an opening in the wall, daylight).
TEST_F(DemoWorld, PiecesOfEveryPictureBelongTogether) {
  constexpr int kWater = 1, kThings = 3, kUnderAnimated = 5, kUnderLight = 9, kOver = 10;
  for (const auto& [number, m] : maps) {
    SCOPED_TRACE(number);
    auto get = [&m = m](int layer, int x, int y) -> int {
      return x >= 0 && y >= 0 && x < m.width && y < m.height ? m.at(layer, x, y) : -1;
    };
    for (int y = 0; y < m.height; ++y)
      for (int x = 0; x < m.width; ++x) {
        const int over = get(kOver, x, y), thing = get(kThings, x, y);
        const std::string at = std::to_string(x) + "," + std::to_string(y);
        if (over == kTileRoofEdge) {
          EXPECT_EQ(get(kThings, x, y - 1), kTileRoofRed) << "red eaves at " << at;
        }
        if (over == kTileRoofEdgeBlue) {
          EXPECT_EQ(get(kThings, x, y - 1), kTileRoofBlue) << "blue eaves at " << at;
        }
        if (over == kTileTreeTop) {
          EXPECT_EQ(get(kThings, x, y + 1), kTileTreeTrunk) << "a crown without its trunk at " << at;
        }
        if (over == kTileLampTop) {
          EXPECT_EQ(get(kThings, x, y + 1), kTileLampPost) << "a lamp without its post at " << at;
        }
        if (thing == kTileDoor || thing == kTileWindow) {
          EXPECT_EQ(get(kThings, x - 1, y), kTileHouseWall) << "a door or window out of its wall at " << at;
          EXPECT_EQ(get(kThings, x + 1, y), kTileHouseWall) << "a door or window out of its wall at " << at;
        }
        if (thing == kTileStoneDoor) {
          EXPECT_EQ(get(kThings, x - 1, y), kTileWall) << at;
          EXPECT_EQ(get(kThings, x + 1, y), kTileWall) << at;
        }
        // Still water meets its bank with a shore's edge, and the river its
        // banks above and below.
        if (get(kWater, x, y) == kTileWater) {
          for (const auto& [dx, dy] : {std::pair{1, 0}, std::pair{-1, 0}, std::pair{0, 1}, std::pair{0, -1}})
            EXPECT_GT(get(kWater, x + dx, y + dy), 0) << "open water beside land at " << at;
        }
        if (get(kWater, x, y) == kTileRapids) {
          EXPECT_GT(get(kWater, x, y - 1), 0) << "the river without its bank at " << at;
          EXPECT_GT(get(kWater, x, y + 1), 0) << "the river without its bank at " << at;
        }
        if (get(kUnderAnimated, x, y) == kTileWallTorch) {
          EXPECT_TRUE(thing == kTileWall || thing == kTileHouseWall || thing == kTileCaveWall)
              << "a torch on no wall at " << at;
        }
      }
  }
  // A door drawn in a house front opens: a door object stands on it.
  for (const auto& [number, m] : maps)
    for (int y = 0; y < m.height; ++y)
      for (int x = 0; x < m.width; ++x) {
        if (m.at(kThings, x, y) != kTileDoor) continue;
        bool opens = false;
        for (const DemoObject& o : m.objects) opens = opens || (o.trigger == 2 && o.x == x && o.y == y);
        EXPECT_TRUE(opens) << "map " << number << ": a door at " << x << "," << y << " that does not open";
      }
  EachWayOut([](const Way& w, const DemoMap& m, const DemoObject& o, int) {
    const int above = o.y > 0 ? m.at(kThings, o.x, o.y - 1) : 0;
    if (w.door) {
      EXPECT_EQ(m.at(kThings, o.x, o.y), kTileDoor) << "map " << w.map << " door " << o.index;
      return;
    }
    if (w.target == 910 && w.map == 906) {
      EXPECT_EQ(above, kTileCaveMouth) << "the way into the cave, object " << o.index;
    }
    if (w.target == 914 && w.map == 917) {
      EXPECT_EQ(above, kTileStoneDoor) << "the tower's door";
    }
    if (w.map == 900 || w.map == 901 || w.map == 906 || w.map == 917) return;
    const int below = o.y + 1 < m.height ? m.at(kThings, o.x, o.y + 1) : 0;
    const int here = m.at(kThings, o.x, o.y);
    EXPECT_TRUE(here == kTileStairsUp || here == kTileStairsDown || below == kTileDoorway ||
                m.at(kUnderLight, o.x, o.y) == kTileGroundLight)
        << "map " << w.map << " object " << o.index << " shows no way out";
  });
}

// Everyone the maps and the story show stands on a sheet with a person of
// their own, and nobody on the leader's picture (sheets 0 and 1); the
// builder refuses two people who look alike.
TEST_F(DemoWorld, EverySheetTheWorldShowsIsSomeonesOwn) {
  // The sheets the story writes: 86 and 15 on map 901, 64, 67, 74 and 128
  // on map 904.
  std::map<int, std::string> sheets = {{86, "901 story"}, {15, "901 story"}, {64, "904 story"},
                                       {67, "904 story"}, {74, "904 story"}, {128, "904 story"}};
  for (const auto& [number, m] : maps)
    for (const DemoObject& o : m.objects)
      if (o.sheet != 1 && o.sheet != kDemoChestSheet)
        sheets[o.sheet] = std::to_string(number) + " object " + std::to_string(o.index);
  for (const auto& [sheet, where] : sheets) {
    EXPECT_GE(sheet, 2) << where;
    EXPECT_GE(DemoSheetPerson(sheet), 0) << "sheet " << sheet << " of " << where;
  }
  EXPECT_EQ(DemoSheetPerson(120), 33) << "the shadow man";
  EXPECT_EQ(DemoSheetPerson(18), 0) << "the elder in his house";
  EXPECT_EQ(DemoSheetPerson(15), 0) << "the elder at the ending";
  EXPECT_EQ(DemoSheetPerson(26), 43);
  EXPECT_EQ(DemoSheetPerson(28), 44);
  EXPECT_TRUE(CheckDemoPeople());
}

// Every monster of every formation, set up by the battle's own set-up,
// stands wholly above the battle windows and inside the screen, drawn with
// the one look monsters.txt gives its record.
TEST_F(DemoWorld, EveryEnemyStandsInSightWithItsOwnLook) {
  DemoGame demo;
  ASSERT_TRUE(demo.ok());
  Game& game = demo.game();
  std::vector<DemoMonster> monsters;
  ASSERT_TRUE(ReadDemoMonsters(monsters));
  std::map<int, int> lookOf;
  for (const DemoMonster& m : monsters) lookOf[m.id] = m.look;
  const auto& looks = DemoMonsterLooks();
  ASSERT_TRUE(game.map_scene->LoadMapByNumber(901));
  WorldState& st = game.map_scene->State;
  const FormationTable& t = st.FormationTable;
  int enemies = 0;
  for (int k = 0; k < kFormationCount; ++k) {
    bool any = false;
    for (int s = 0; s < kEnemySlots; ++s) any = any || t.EnemyIds[k][s] != 0;
    if (!any) continue;
    st.FormationIndex = k;
    st.RandomBattleFlag = 0;
    st.BattleSetupDone = 0;
    CObjectIcDXBtl().SetupBattle();
    for (int s = 0; s < kEnemySlots; ++s) {
      const int id = t.EnemyIds[k][s];
      if (id == 0) continue;
      SCOPED_TRACE(testing::Message() << "formation " << k << " slot " << s << " monster " << id);
      ++enemies;
      const EnemyBattler& e = game.battle_scene->Enemies[s];
      const int size = t.SizeTypes[k][s];
      const int w = 3 * (size % 2 ? 128 : 64), h = 3 * (size / 2 ? 160 : 80);
      EXPECT_GE(e[EnemyBattler::ScreenX], 0);
      EXPECT_LE(e[EnemyBattler::ScreenX] + w, 1280);
      EXPECT_GE(e[EnemyBattler::ScreenY], 0);
      EXPECT_LE(e[EnemyBattler::ScreenY] + h, 576) << "under the battle windows";
      ASSERT_TRUE(lookOf.count(id)) << "a monster without a look";
      if (lookOf[id] == kDemoPersonLook) {
        EXPECT_EQ(t.KindFlags[k], 1);
        EXPECT_EQ(t.PictureSlots[k][s], 296 + kDemoHumanoidPicture);
        continue;
      }
      const DemoMonsterLook& l = looks[static_cast<std::size_t>(lookOf[id])];
      EXPECT_EQ(t.PictureSlots[k][s], 296 + l.picture);
      EXPECT_EQ(size, l.sizeType);
      EXPECT_EQ(t.SheetQuadrants[k][s], l.quadrant);
      EXPECT_EQ(t.CellVariants[k][s], l.variant);
    }
  }
  EXPECT_GT(enemies, 30);
}

}  // namespace

// A townsperson walking about must never stand where the player takes a
// way out (the customer of map 904 once stood in its doorway): those tiles
// stop everyone but the player (2), or are wall (1).
TEST_F(DemoWorld, NoOneButThePlayerCanStandWhereAWayOutIsTaken) {
  EachWayOut([](const Way& w, const DemoMap& m, const DemoObject& o, int y) {
    for (int x = o.x; x <= o.x + 1 && x < m.width; ++x)
      EXPECT_NE(m.at(17, x, y), 0) << "map " << w.map << " object " << o.index << " tile " << x << "," << y;
  });
}

// The player stands on two tiles, but a way out is taken only from his own
// (the left) one: wherever his footprint could cover a way out with its
// right tile alone, a way out or a wall stands on its left tile, or the way
// out ends a passage walked into eastward (the walk stops on it); and so
// for the place one tile to its right (a passage's west end). So one walk
// onto an exit, or up against a door, is taken.
TEST_F(DemoWorld, OneWalkOntoAWayOutTakesIt) {
  EachWayOut([](const Way& w, const DemoMap& m, const DemoObject& o, int y) {
    bool beside = false;
    for (const DemoObject& p : m.objects)
      beside = beside || (p.trigger == o.trigger && p.x == o.x - 1 && p.y == o.y);
    const bool eastEnd = !w.door && !Free(m, o.x + 1, y);
    EXPECT_TRUE(beside || eastEnd || !Free(m, o.x - 1, y))
        << "map " << w.map << " object " << o.index << ": the player can stand at " << o.x - 1 << "," << y
        << " half on it";
    // One tile to the right his figure stands half over the door, the
    // stairs or the opening it shows, and the way out is not taken from
    // there: that place is another way out, or it cannot be stood on, or
    // the way out ends a passage walked into westward.
    bool right = false;
    for (const DemoObject& p : m.objects) right = right || (p.trigger == o.trigger && p.x == o.x + 1 && p.y == o.y);
    const bool westEnd = !w.door && !Free(m, o.x - 1, y);
    EXPECT_TRUE(right || westEnd || !Free(m, o.x + 1, y))
        << "map " << w.map << " object " << o.index << ": the player can stand at " << o.x + 1 << "," << y
        << " beside it without taking it";
  });
}

// Wherever the player walks up and down a passage of the caves and the
// tower, his two-tile footprint has three places side by side (as a
// passage three tiles high gives him along it): a corner is turned without
// being lined up to the tile. (The roads outside are built the same way;
// the gaps between trees there are no passages.)
TEST_F(DemoWorld, EveryPassageUpAndDownLeavesThePlayerRoomToTurn) {
  for (const auto& [number, m] : maps) {
    if (number < 910 || number > 916) continue;
    // Walls only: a chest or a person standing in a room makes no passage.
    auto open = [&m = m](int x, int y) {
      return x >= 0 && y >= 0 && x + 1 < m.width && y < m.height && m.at(17, x, y) != 1 && m.at(17, x + 1, y) != 1;
    };
    for (int y = 1; y + 1 < m.height; ++y)
      for (int x = 0; x + 1 < m.width; ++x) {
        if (!open(x, y) || !open(x, y - 1) || !open(x, y + 1)) continue;
        int places = 1;
        for (int l = x - 1; open(l, y) && places < 3; --l) ++places;
        for (int r = x + 1; open(r, y) && places < 3; ++r) ++places;
        EXPECT_GE(places, 3) << "map " << number << " at " << x << "," << y;
      }
  }
}
