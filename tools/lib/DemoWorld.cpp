#include "tools/lib/DemoWorld.h"

#include <algorithm>
#include <cstdlib>
#include <initializer_list>

#include "tools/lib/DemoPictures.h"

namespace {

constexpr int kLayers = 19;
constexpr int kGround = 0;
constexpr int kWater = 1;
constexpr int kShade = 2;
constexpr int kThings = 3;
constexpr int kUnderAnimated = 5;
constexpr int kUnderLight = 9;
constexpr int kOver = 10;
constexpr int kOverAnimated = 11;
constexpr int kOverBranches = 13;
constexpr int kOverMist = 12;
constexpr int kCollision = 17;
constexpr std::uint16_t kCellPlayerOnly = 2;  // the collision value others cannot cross
constexpr int kStarts = 18;

struct Point {
  int x, y;
};

class Builder {
 public:
  Builder(int number, int w, int h) {
    m.number = number;
    m.width = w;
    m.height = h;
    m.cells.assign(static_cast<std::size_t>(kLayers) * w * h, 0);
  }
  bool In(int x, int y) const { return x >= 0 && y >= 0 && x < m.width && y < m.height; }
  std::uint16_t Get(int layer, int x, int y) const { return In(x, y) ? m.at(layer, x, y) : 0; }
  void Set(int layer, int x, int y, std::uint16_t v) {
    if (In(x, y)) m.at(layer, x, y) = v;
  }
  void Fill(int layer, int x0, int y0, int x1, int y1, std::uint16_t v) {
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) Set(layer, x, y, v);
  }
  void Block(int x0, int y0, int x1, int y1) { Fill(kCollision, x0, y0, x1, y1, 1); }
  bool Blocked(int x, int y) const { return !In(x, y) || m.at(kCollision, x, y) != 0; }
  // Frees the cells: nothing stands there and nothing hangs over them.
  void Clear(int x0, int y0, int x1, int y1) {
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) {
        if (Get(kThings, x, y) == kTileTreeTrunk) {
          Set(kOver, x, y - 1, 0);
          Set(kOverBranches, x, y - 1, 0);
        }
        Set(kThings, x, y, 0);
        Set(kWater, x, y, 0);
        Set(kCollision, x, y, 0);
      }
  }
  // A path along x from a, three tiles high, then along y to b, four tiles
  // wide (b.x - 2 to b.x + 1): the player is one tile high but two wide, so
  // either way he has three places side by side and turns a corner without
  // being lined up to the tile.
  void Path(Point a, Point b, std::uint16_t ground) {
    const int xs = std::min(a.x, b.x), xe = std::max(a.x, b.x);
    const int ys = std::min(a.y, b.y), ye = std::max(a.y, b.y);
    Clear(xs - 1, a.y - 1, xe + 1, a.y + 1);
    Fill(kGround, xs - 1, a.y - 1, xe + 1, a.y + 1, ground);
    const int left = ys == ye ? b.x - 1 : b.x - 2;
    Clear(left, ys - 1, b.x + 1, ye + 1);
    Fill(kGround, left, ys - 1, b.x + 1, ye + 1, ground);
  }
  void Route(const std::vector<Point>& points, std::uint16_t ground) {
    for (std::size_t i = 1; i < points.size(); ++i) Path(points[i - 1], points[i], ground);
  }
  void Room(int x0, int y0, int x1, int y1, std::uint16_t ground) {
    Clear(x0, y0, x1, y1);
    Fill(kGround, x0, y0, x1, y1, ground);
  }
  void Tree(int x, int y) {
    if (!In(x, y) || !In(x, y - 1)) return;
    Set(kThings, x, y, kTileTreeTrunk);
    Set(kOver, x, y - 1, kTileTreeTop);
    Set(kOverBranches, x, y - 1, kTileBranches);
    Block(x, y, x, y);
  }
  void Thing(int x, int y, std::uint16_t tile, bool blocks = true) {
    Set(kThings, x, y, tile);
    if (blocks) Block(x, y, x, y);
  }
  void Pond(int x0, int y0, int x1, int y1) {
    Clear(x0 - 1, y0 - 1, x1 + 1, y1 + 1);  // no tree stands in the water or on its sand
    Fill(kGround, x0 - 1, y0 - 1, x1 + 1, y1 + 1, kTileSand);
    Fill(kWater, x0, y0, x1, y1, kTileWater);
    // Sand all round: edges, then the corners.
    Fill(kWater, x0, y0, x1, y0, kTileShore);
    Fill(kWater, x0, y1, x1, y1, kTileShoreBottom);
    Fill(kWater, x0, y0, x0, y1, kTileShoreLeft);
    Fill(kWater, x1, y0, x1, y1, kTileShoreRight);
    Set(kWater, x0, y0, kTileShoreTopLeft);
    Set(kWater, x1, y0, kTileShoreTopRight);
    Set(kWater, x0, y1, kTileShoreBottomLeft);
    Set(kWater, x1, y1, kTileShoreBottomRight);
    Block(x0, y0, x1, y1);
  }
  // A house: two rows of roof over three of wall, the door in the middle of
  // the front row; the eaves hang over whoever walks behind. A house no one
  // enters shows a window there instead, so that no door is drawn that
  // does not open.
  void House(int x0, int y0, int w, std::uint16_t roof, bool door = true) {
    Fill(kThings, x0, y0, x0 + w - 1, y0 + 1, roof);
    Fill(kThings, x0, y0 + 2, x0 + w - 1, y0 + 4, kTileHouseWall);
    Set(kThings, x0 + 1, y0 + 3, kTileWindow);
    Set(kThings, x0 + w - 2, y0 + 3, kTileWindow);
    Set(kThings, x0 + w / 2, y0 + 4, door ? kTileDoor : kTileWindow);
    Fill(kOver, x0, y0 + 1, x0 + w - 1, y0 + 1, roof == kTileRoofBlue ? kTileRoofEdgeBlue : kTileRoofEdge);
    Block(x0, y0, x0 + w - 1, y0 + 4);
    Fill(kShade, x0, y0 + 5, x0 + w - 1, y0 + 5, kTileShadowEdge);
  }
  // Grass in a fixed scatter, a ring of bushes and trees here and there.
  void Outdoor(std::uint16_t ground, std::uint16_t ground2, int treeEvery) {
    for (int y = 0; y < m.height; ++y)
      for (int x = 0; x < m.width; ++x) {
        const unsigned h = static_cast<unsigned>(x * 73 + y * 151 + x * y * 7 + m.number) % 23;
        Set(kGround, x, y, h == 0 && ground == kTileGrass ? static_cast<std::uint16_t>(kTileFlowers) : h < 4 ? ground2 : ground);
      }
    for (int y = 0; y < m.height; ++y)
      for (int x = 0; x < m.width; ++x)
        if (x < 2 || y < 2 || x >= m.width - 2 || y >= m.height - 2) Thing(x, y, kTileBush);
    for (int y = 3; y < m.height - 3; y += 3)
      for (int x = 3; x < m.width - 3; x += 2) {
        const unsigned h = static_cast<unsigned>(x * 37 + y * 101 + m.number * 13) % 97;
        if (h < static_cast<unsigned>(treeEvery)) Tree(x, y);
        else if (h < static_cast<unsigned>(treeEvery) + 2) Thing(x, y, kTileRock);
      }
  }
  // Solid rock (or tower stone) to carve rooms and passages from.
  void Solid(std::uint16_t floor) {
    Fill(kGround, 0, 0, m.width - 1, m.height - 1, floor);
    Fill(kThings, 0, 0, m.width - 1, m.height - 1, kTileCaveWall);
    Block(0, 0, m.width - 1, m.height - 1);
  }
  // After carving: wall faces where a wall meets the floor below it, a
  // shadow under each face, and torches on some faces.
  void FinishWalls(bool tower) {
    for (int y = 0; y < m.height; ++y)
      for (int x = 0; x < m.width; ++x) {
        if (!Blocked(x, y) || Get(kThings, x, y) != kTileCaveWall) continue;
        const bool face = !Blocked(x, y + 1);
        if (tower) {
          // Stone faces toward the floor, the wall's top along every other
          // edge, darkness beyond.
          bool edge = false;
          for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) edge = edge || !Blocked(x + dx, y + dy);
          Set(kThings, x, y, face ? kTileWall : edge ? kTileWallTop : 0);
          if (!face && !edge) Set(kGround, x, y, 0);
        }
        if (face) {
          Set(kShade, x, y + 1, kTileShadowEdge);
          if ((x * 7 + y * 3) % 11 == 0) Set(kUnderAnimated, x, y, kTileWallTorch);
        }
      }
  }
  // An inside room: walls round it, two rows of wall face at its top.
  void Inside(int x0, int y0, int x1, int y1, std::uint16_t floor) {
    Fill(kThings, 0, 0, m.width - 1, m.height - 1, kTileWallTop);
    Block(0, 0, m.width - 1, m.height - 1);
    Room(x0, y0 + 2, x1, y1, floor);
    Fill(kThings, x0, y0, x1, y0 + 1, kTileHouseWall);
    for (int x = x0 + 2; x < x1 - 1; x += 6) Set(kThings, x, y0 + 1, kTileWindow);
    Fill(kShade, x0, y0 + 2, x1, y0 + 2, kTileShadowEdge);
  }
  // A counter along row y from x0 to x1, open at the given columns: a keeper
  // stands behind each opening, the customer steps into it to talk. An end
  // that does not meet a wall turns up to the wall behind, so that no one
  // walks round it onto the keepers' side.
  void Counter(int x0, int x1, int y, std::initializer_list<int> openings) {
    for (int x = x0; x <= x1; ++x) {
      bool open = false;
      for (int o : openings) open = open || x == o || x == o + 1;
      if (!open) Thing(x, y, kTileTable);
    }
    for (const auto& [end, outside] : {std::pair{x0, x0 - 1}, std::pair{x1, x1 + 1}}) {
      if (Blocked(outside, y)) continue;
      for (int yy = y - 1; !Blocked(end, yy); --yy) Thing(end, yy, kTileTable);
    }
  }
  // A lamp on its post: the post stands (and blocks) at (x, y), the lamp
  // hangs over the tile above it.
  void Lamp(int x, int y) {
    Thing(x, y, kTileLampPost);
    Set(kOver, x, y - 1, kTileLampTop);
  }
  // Stairs drawn under a way out on both tiles of the player's footprint.
  void Stairs(int x, int y, std::uint16_t tile) {
    Set(kThings, x, y, tile);
    Set(kThings, x + 1, y, tile);
  }
  // Daylight on the ground where a way out leads outside.
  void Daylight(int x0, int y, int x1) { Fill(kUnderLight, x0, y, x1, y, kTileGroundLight); }
  // A way out through a room's bottom wall at (x, y) (the room's last row):
  // the wall below is opened to the map's edge, so the player sees where
  // it leads.
  void Doorway(int x, int y) {
    for (int yy = y + 1; yy < m.height; ++yy)
      for (int xx = x; xx <= x + 1; ++xx) {
        Set(kGround, xx, yy, Get(kGround, xx, y));
        Set(kThings, xx, yy, kTileDoorway);
      }
  }
  void Put(const DemoObject& o) {
    m.objects.push_back(o);
    Set(kStarts, o.x, o.y, static_cast<std::uint16_t>(o.index + 1));
  }
  // The player stands on two tiles but takes a way out only from his own,
  // the left one: a thing left of a way out (or left of the place below a
  // door) keeps his footprint from covering it with its right tile alone,
  // so one walk onto it is taken.
  void LeftOf(int x, int y, std::uint16_t tile) {
    Clear(x - 1, y, x - 1, y);
    Thing(x - 1, y, tile);
  }
  // Standing one tile right of a way out taken up or down (x its last
  // tile), his figure would stand half over the door, stairs or opening
  // without taking it: a thing there too leaves him the places that work.
  void RightOf(int x, int y, std::uint16_t tile) {
    Clear(x + 2, y, x + 2, y);
    Thing(x + 2, y, tile);
  }
  void Beside(int x, int y, std::uint16_t tile) {
    LeftOf(x, y, tile);
    RightOf(x, y, tile);
  }
  // Hidden touch objects that lead to another map.
  void Exit(int index, int x, int y) {
    Put({index, x, y, 1, 1, 1, 0, 0, 0, 0, 0, 1});
    KeepPeopleOff(x, y);
  }
  // A door in a house front: pressed against from below.
  void Door(int index, int x, int y) {
    Put({index, x, y, 1, 1, 1, 0, 0, 0, 0, 0, 2});
    KeepPeopleOff(x, y + 1);
  }
  // The two tiles the player stands on at (x, y) let the player through
  // but no one else: a wandering townsperson never blocks a way out.
  void KeepPeopleOff(int x, int y) {
    for (int i = 0; i < 2; ++i)
      if (In(x + i, y) && m.at(kCollision, x + i, y) == 0) m.at(kCollision, x + i, y) = kCellPlayerOnly;
  }
  // A person who turns to whoever talks to them.
  void Person(int index, int x, int y, int sheet, int facing, int motion, int eventSwitch = 1) {
    Put({index, x, y, sheet, 0, facing, motion, 1, eventSwitch, 1, 0, 0});
  }
  // A treasure chest: the object is the chest (open once its page says so)
  // and blocks.
  void Chest(int index, int x, int y) { Put({index, x, y, kDemoChestSheet, 1, 1, 0, 0, 1, 0, 0, 0}); }

  DemoMap m;
};

// --- the town ----------------------------------------------------------------

DemoMap Town901() {
  Builder b(901, 80, 66);
  b.Outdoor(kTileGrass, kTileGrass2, 0);
  // The town wall all round, the gate in the south.
  b.Fill(kThings, 0, 0, 79, 65, 0);
  b.Fill(kCollision, 0, 0, 79, 65, 0);
  b.Fill(kThings, 0, 0, 79, 1, kTileWallTop);
  b.Fill(kThings, 0, 63, 79, 65, kTileWall);
  b.Fill(kThings, 0, 0, 1, 65, kTileWall);
  b.Fill(kThings, 78, 0, 79, 65, kTileWall);
  b.Block(0, 0, 79, 1);
  b.Block(0, 63, 79, 65);
  b.Block(0, 0, 1, 65);
  b.Block(78, 0, 79, 65);
  b.Fill(kOver, 43, 63, 49, 63, kTileArch);
  // Roads: across the south, across the middle, up the centre.
  b.Path({3, 57}, {76, 57}, kTileDirt);
  b.Path({3, 41}, {76, 41}, kTileDirt);
  b.Path({46, 20}, {46, 61}, kTileDirt);
  b.Fill(kGround, 43, 60, 49, 62, kTileDirt);
  // The square with its well and fountain.
  b.Fill(kGround, 36, 24, 56, 34, kTileStoneFloor);
  b.Thing(40, 28, kTileWell);
  b.Thing(52, 28, kTileFountainBasin);
  b.Set(kOverAnimated, 52, 27, kTileFountain);
  b.Thing(37, 24, kTileSign);
  // Lamps at the square's corners (a torch there would burn on no wall).
  b.Lamp(36, 24);
  b.Lamp(56, 24);
  // The inn, the house, the shops and the item shop, each with its door;
  // a path from each door to the road.
  b.House(26, 27, 9, kTileRoofRed);
  b.House(68, 18, 7, kTileRoofBlue);
  b.House(58, 34, 9, kTileRoofRed);
  b.House(17, 44, 7, kTileRoofBlue);
  b.Path({30, 33}, {30, 41}, kTileDirt);
  b.Path({71, 24}, {71, 41}, kTileDirt);
  b.Fill(kGround, 61, 39, 63, 39, kTileDirt);
  b.Path({20, 50}, {20, 57}, kTileDirt);
  // Two more houses, a garden fence and a pond with mist over it.
  b.House(6, 6, 7, kTileRoofRed, false);
  b.House(56, 6, 7, kTileRoofBlue, false);
  b.Fill(kThings, 8, 34, 16, 34, kTileFence);
  b.Block(8, 34, 16, 34);
  b.Pond(8, 15, 15, 20);
  b.Fill(kOverMist, 9, 16, 14, 17, kTileMist);
  for (int x = 4; x < 77; x += 3) b.Tree(x, 4);
  // The north road ends at a lane between the two north houses, where the
  // village gathers at the end.
  b.Route({{46, 21}, {46, 12}}, kTileDirt);
  b.Path({9, 12}, {60, 12}, kTileDirt);
  for (int y = 24; y < 54; y += 5) b.Tree(3, y);
  for (int y = 28; y < 54; y += 5) b.Tree(76, y);
  b.Thing(5, 53, kTileRock);
  b.Thing(74, 53, kTileRock);

  // Two houses along the south road, gardens and the gate's lamps.
  b.House(36, 49, 7, kTileRoofRed, false);
  b.House(51, 49, 7, kTileRoofBlue, false);
  b.Fill(kGround, 36, 55, 42, 55, kTileFlowers);
  b.Fill(kGround, 51, 55, 57, 55, kTileFlowers);
  for (int x : {36, 38, 40, 42, 51, 53, 55, 57}) b.Thing(x, 60, kTileBush);
  b.Thing(42, 61, kTileBarrel);
  b.Thing(50, 61, kTileSign);
  b.Lamp(43, 61);
  b.Lamp(49, 61);
  b.Fill(kUnderLight, 43, 60, 49, 62, kTileGroundLight);

  // People 1-6; 7-9 hidden touch objects the story shows later.
  b.Person(1, 20, 22, 2, 1, 1);
  b.Person(2, 50, 37, 4, 1, 1);
  b.Person(3, 12, 50, 6, 5, 0);
  b.Person(4, 30, 57, 8, 5, 0);
  // The gatekeepers by the gate, one on either side of the way out.
  b.Person(5, 41, 59, 86, 1, 0);
  b.Person(6, 50, 59, 86, 1, 0);
  b.Put({7, 38, 12, 1, 1, 1, 0, 0, 0, 0, 0, 1});
  b.Put({8, 40, 12, 1, 1, 1, 0, 0, 0, 0, 0, 1});
  b.Put({9, 39, 14, 1, 1, 1, 0, 0, 0, 0, 0, 1});
  b.Door(37, 30, 31);
  b.Door(38, 71, 22);
  b.Door(39, 62, 38);
  b.Door(50, 20, 48);
  b.Beside(30, 32, kTileBarrel);
  b.Beside(71, 23, kTileBarrel);
  b.Beside(62, 39, kTileBarrel);
  b.Beside(20, 49, kTileBarrel);
  for (int k = 0; k < 5; ++k) b.Exit(40 + k, 44 + k, 62);
  b.LeftOf(44, 62, kTileFence);
  b.RightOf(48, 62, kTileFence);
  return b.m;
}

DemoMap Inn902() {
  Builder b(902, 40, 36);
  b.Inside(2, 2, 37, 33, kTileWoodFloor);
  b.Fill(kGround, 24, 6, 30, 33, kTileCarpet);
  // The keeper behind the counter, tables for guests.
  b.Counter(16, 24, 9, {20});
  for (int x : {6, 12})
    for (int y : {14, 22}) {
      b.Thing(x, y, kTileTable);
      b.Thing(x + 1, y, kTileTable);
    }
  b.Thing(4, 28, kTileBarrel);
  b.Stairs(36, 17, kTileStairsUp);
  b.Set(kUnderAnimated, 8, 3, kTileWallTorch);
  b.Set(kUnderAnimated, 32, 3, kTileWallTorch);
  b.Fill(kUnderLight, 18, 7, 23, 10, kTileGroundLight);
  b.Person(32, 20, 8, 10, 1, 0);
  b.Exit(37, 27, 33);
  b.Doorway(27, 33);
  b.Exit(38, 36, 17);
  b.Beside(27, 33, kTileBarrel);
  b.LeftOf(36, 17, kTileBarrel);
  return b.m;
}

DemoMap Upstairs903() {
  Builder b(903, 40, 20);
  b.Inside(2, 2, 37, 17, kTileWoodFloor);
  for (int x = 6; x < 30; x += 6) {
    b.Thing(x, 6, kTileTable);
    b.Thing(x, 7, kTileTable);
  }
  b.Stairs(36, 16, kTileStairsDown);
  b.Set(kUnderAnimated, 20, 3, kTileWallTorch);
  b.Exit(46, 36, 16);
  b.LeftOf(36, 16, kTileBarrel);
  return b.m;
}

DemoMap Shops904() {
  Builder b(904, 30, 30);
  b.Inside(2, 2, 27, 27, kTileStoneFloor);
  // Two counters, each open where a keeper stands behind it (the first
  // keepers and those who come once the pair has joined); the goods on
  // display behind them.
  b.Counter(2, 13, 12, {7, 10});
  b.Counter(17, 27, 12, {20, 23});
  b.Fill(kGround, 18, 13, 20, 27, kTileCarpet);
  b.Person(32, 7, 11, 12, 1, 0);
  b.Person(33, 20, 11, 14, 1, 0);
  // Keepers, goods and a customer who come once the pair has joined.
  b.Put({35, 10, 11, 1, 1, 1, 0, 0, 0, 0, 0, 0});
  b.Put({36, 23, 11, 1, 1, 1, 0, 0, 0, 0, 0, 0});
  b.Put({3, 8, 6, 1, 1, 1, 0, 0, 0, 0, 0, 0});
  b.Put({4, 21, 6, 1, 1, 1, 0, 0, 0, 0, 0, 0});
  b.Put({5, 13, 20, 1, 1, 1, 0, 0, 0, 0, 0, 1});
  b.Exit(34, 19, 27);
  b.Doorway(19, 27);
  b.Beside(19, 27, kTileBarrel);
  return b.m;
}

DemoMap House905() {
  Builder b(905, 40, 30);
  b.Inside(2, 2, 37, 27, kTileWoodFloor);
  b.Fill(kGround, 10, 8, 20, 16, kTileCarpet);
  b.Thing(14, 11, kTileTable);
  b.Thing(15, 11, kTileTable);
  b.Thing(4, 5, kTileBarrel);
  b.Set(kUnderAnimated, 14, 3, kTileWallTorch);
  b.Person(2, 12, 14, 16, 0, 0);
  b.Person(3, 26, 10, 18, 1, 1);
  b.Person(4, 30, 20, 20, 2, 0);
  b.Person(32, 17, 12, 22, 2, 0);
  b.Exit(43, 34, 27);
  b.Doorway(34, 27);
  b.Beside(34, 27, kTileBarrel);
  return b.m;
}

DemoMap ItemShop907() {
  Builder b(907, 30, 30);
  b.Inside(2, 2, 27, 27, kTileWoodFloor);
  b.Counter(7, 15, 12, {11});
  b.Thing(4, 6, kTileBarrel);
  b.Thing(5, 6, kTileBarrel);
  b.Person(32, 11, 11, 24, 1, 0);
  b.Exit(33, 11, 27);
  b.Doorway(11, 27);
  b.Beside(11, 27, kTileBarrel);
  return b.m;
}

// --- the fields --------------------------------------------------------------

DemoMap Field900() {
  Builder b(900, 84, 40);
  b.Outdoor(kTileGrass, kTileGrass2, 14);
  b.Pond(40, 26, 50, 33);
  b.Route({{22, 2}, {22, 20}, {78, 20}}, kTileDirt);
  b.Route({{78, 2}, {78, 20}}, kTileDirt);
  b.Route({{2, 20}, {22, 20}}, kTileDirt);
  b.Room(19, 1, 25, 2, kTileDirt);
  b.Room(76, 1, 80, 2, kTileDirt);
  b.Room(1, 19, 3, 22, kTileDirt);
  // A sign at the crossing and a cave-like rock field in the south east.
  b.Thing(25, 23, kTileSign);
  for (int x = 60; x < 78; x += 4) b.Thing(x, 32, kTileRock);
  for (int k = 0; k < 5; ++k) b.Exit(38 + k, 20 + k, 1);
  for (int k = 0; k < 3; ++k) b.Exit(32 + k, 77 + k, 1);
  b.LeftOf(20, 1, kTileBush);
  b.LeftOf(77, 1, kTileBush);
  b.Exit(43, 1, 20);
  b.Exit(44, 1, 21);
  return b.m;
}

DemoMap Forest906() {
  Builder b(906, 40, 50);
  b.Outdoor(kTileDarkGrass, kTileGrass2, 30);
  // A fast river across the middle, crossed by a bridge; no tree stands in it.
  b.Clear(2, 24, 37, 27);  // a crown on the bank's row would hang over the water
  b.Fill(kWater, 2, 24, 37, 26, kTileRapids);
  b.Fill(kWater, 2, 24, 37, 24, kTileRapidsBankTop);
  b.Fill(kWater, 2, 26, 37, 26, kTileRapidsBankBottom);
  b.Block(2, 24, 37, 26);
  b.Route({{22, 5}, {22, 23}}, kTileDirt);
  b.Route({{22, 27}, {22, 45}}, kTileDirt);
  b.Clear(20, 24, 23, 26);
  b.Fill(kGround, 20, 24, 23, 26, kTileBridge);
  b.Room(20, 4, 24, 5, kTileDirt);
  b.Room(20, 45, 24, 46, kTileDirt);
  // The cave mouth in the north.
  b.Clear(17, 2, 27, 4);  // no tree's crown left over the rock
  b.Fill(kThings, 17, 2, 27, 3, kTileCaveWall);
  b.Block(17, 2, 27, 3);
  b.Fill(kThings, 21, 2, 24, 2, kTileCaveMouthTop);
  b.Fill(kThings, 21, 3, 24, 3, kTileCaveMouth);
  b.Fill(kShade, 20, 4, 24, 4, kTileShadow);
  for (int k = 0; k < 3; ++k) b.Exit(32 + k, 21 + k, 46);
  for (int k = 0; k < 3; ++k) b.Exit(35 + k, 21 + k, 4);
  b.LeftOf(21, 46, kTileBush);
  b.RightOf(23, 46, kTileBush);
  b.LeftOf(21, 4, kTileRock);
  b.RightOf(23, 4, kTileRock);
  return b.m;
}

DemoMap Snow917() {
  Builder b(917, 48, 24);
  b.Outdoor(kTileSnow, kTileSnow, 10);
  // The tower's foot in the north, its door at the end of the road.
  b.Clear(18, 2, 28, 12);  // no tree's crown left over the tower
  b.Fill(kThings, 18, 3, 28, 10, kTileWall);
  b.Fill(kThings, 18, 3, 28, 4, kTileWallTop);
  b.Block(18, 3, 28, 11);
  b.Fill(kThings, 18, 11, 28, 11, kTileWall);
  b.Set(kThings, 23, 11, kTileStoneDoor);
  b.Set(kUnderAnimated, 21, 10, kTileWallTorch);
  b.Set(kUnderAnimated, 25, 10, kTileWallTorch);
  b.Route({{44, 20}, {23, 20}, {23, 13}}, kTileDirt);
  b.Room(22, 12, 24, 13, kTileDirt);
  // The way back to the fields at the map's very edge, a tile east of
  // where the player arrives: he does not arrive half on it.
  b.Room(45, 19, 47, 22, kTileDirt);
  b.Exit(32, 46, 20);
  b.Exit(33, 46, 21);
  b.Exit(34, 23, 12);
  b.Beside(23, 12, kTileRock);
  return b.m;
}

// --- caves and tower ---------------------------------------------------------

// The rock left standing at `solid` after carving: beside a way out at the
// end of a passage, so that the two tiles the player's footprint can take
// there are the way out's own, and one walk onto it is taken.
DemoMap Cave(int number, int w, int h, bool tower, const std::vector<std::vector<Point>>& routes,
             const std::vector<std::vector<int>>& rooms, const std::vector<Point>& solid = {}) {
  Builder b(number, w, h);
  const std::uint16_t floor = tower ? kTileStoneFloor : kTileCaveFloor;
  b.Solid(floor);
  for (const auto& r : routes) b.Route(r, floor);
  for (const auto& r : rooms) b.Room(r[0], r[1], r[2], r[3], tower ? static_cast<std::uint16_t>(kTileCarpet) : floor);
  for (const Point& p : solid) {
    b.Set(kThings, p.x, p.y, kTileCaveWall);
    b.Block(p.x, p.y, p.x, p.y);
  }
  b.FinishWalls(tower);
  return b.m;
}

DemoMap Cave910() {
  DemoMap m = Cave(910, 40, 68, false,
                   {{{31, 65}, {31, 55}, {10, 55}, {10, 40}, {28, 40}, {28, 25}, {8, 25}, {8, 18}},
                    {{28, 40}, {34, 40}}, {{10, 55}, {4, 55}}},
                   {{31, 36, 36, 43}, {3, 52, 6, 58}, {30, 66, 32, 66}, {7, 17, 9, 18}},
                   {{7, 17}, {29, 66}});
  Builder b(0, 0, 0);
  b.m = m;
  b.Chest(36, 34, 38);
  b.Chest(37, 4, 53);
  for (int k = 0; k < 3; ++k) b.Exit(32 + k, 30 + k, 66);
  b.Daylight(30, 66, 32);
  b.Exit(35, 8, 17);
  b.Stairs(8, 17, kTileStairsDown);
  return b.m;
}

DemoMap Cave911() {
  Builder b(0, 0, 0);
  b.m = Cave(911, 60, 48, false,
             {{{8, 12}, {8, 24}, {30, 24}, {30, 40}, {55, 40}, {55, 45}}, {{30, 30}, {45, 30}, {45, 34}},
              {{8, 24}, {8, 30}, {12, 30}}},
             {{24, 18, 36, 26}, {42, 32, 48, 37}, {11, 28, 14, 32}, {7, 11, 9, 12}, {54, 45, 56, 46}},
             {{7, 11}, {54, 46}});
  // The pair who may join, in the hall.
  b.Person(1, 28, 20, 26, 1, 0);
  b.Person(2, 32, 20, 28, 1, 0);
  b.Chest(34, 45, 35);
  b.Chest(35, 13, 29);
  b.Exit(32, 8, 11);
  b.Stairs(8, 11, kTileStairsUp);
  b.Exit(33, 55, 46);
  b.Stairs(55, 46, kTileStairsDown);
  return b.m;
}

DemoMap Cave912() {
  Builder b(0, 0, 0);
  b.m = Cave(912, 64, 56, false,
             {{{60, 53}, {60, 40}, {40, 40}, {40, 28}, {19, 28}}, {{60, 46}, {50, 46}}, {{40, 34}, {30, 34}}},
             {{47, 44, 52, 48}, {28, 32, 32, 36}, {18, 27, 20, 29}, {59, 53, 61, 54}}, {{59, 54}});
  b.Chest(34, 50, 45);
  b.Chest(35, 29, 33);
  b.Exit(32, 60, 54);
  b.Stairs(60, 54, kTileStairsUp);
  b.Exit(33, 18, 28);
  b.Stairs(18, 28, kTileStairsDown);
  return b.m;
}

DemoMap Cave913() {
  Builder b(0, 0, 0);
  b.m = Cave(913, 64, 56, false,
             {{{60, 53}, {60, 30}, {20, 30}, {20, 16}}, {{30, 30}, {10, 30}}, {{50, 30}, {50, 20}}},
             {{14, 7, 26, 17}, {8, 28, 12, 32}, {48, 18, 52, 22}, {59, 53, 61, 54}}, {{59, 54}});
  // The shadow man waits in the hall.
  b.Put({1, 20, 10, 120, 0, 1, 0, 0, 1, 0, 0, 0});
  b.Chest(33, 10, 29);
  b.Chest(34, 50, 19);
  b.Exit(32, 60, 54);
  b.Stairs(60, 54, kTileStairsUp);
  return b.m;
}

DemoMap Tower914() {
  Builder b(0, 0, 0);
  b.m = Cave(914, 64, 57, true,
             {{{2, 8}, {30, 8}, {30, 30}, {60, 30}, {60, 54}}, {{30, 12}, {45, 12}}, {{30, 30}, {10, 30}, {10, 40}}},
             {{43, 10, 47, 14}, {8, 38, 12, 42}, {0, 7, 2, 9}, {59, 54, 61, 55}}, {{0, 8}, {59, 55}});
  b.Chest(34, 45, 11);
  b.Chest(35, 10, 41);
  b.Exit(32, 1, 8);
  b.Daylight(1, 8, 2);
  b.Exit(33, 60, 55);
  b.Stairs(60, 55, kTileStairsUp);
  return b.m;
}

DemoMap Tower915() {
  Builder b(0, 0, 0);
  b.m = Cave(915, 64, 54, true,
             {{{60, 51}, {60, 35}, {17, 35}, {17, 23}}, {{40, 35}, {40, 20}}, {{17, 35}, {8, 35}, {8, 45}}},
             {{38, 18, 42, 22}, {6, 43, 10, 47}, {16, 22, 18, 23}, {59, 51, 61, 52}}, {{59, 52}, {16, 22}});
  b.Chest(34, 40, 19);
  b.Chest(35, 8, 46);
  b.Exit(32, 60, 52);
  b.Stairs(60, 52, kTileStairsDown);
  b.Exit(33, 17, 22);
  b.Stairs(17, 22, kTileStairsUp);
  return b.m;
}

DemoMap Tower916() {
  Builder b(0, 0, 0);
  b.m = Cave(916, 30, 54, true, {{{17, 51}, {17, 40}, {15, 40}, {15, 20}}, {{5, 30}, {25, 30}}},
             {{5, 8, 25, 20}, {3, 28, 6, 32}, {24, 28, 27, 32}, {16, 51, 18, 52}}, {{16, 52}});
  b.Fill(kGround, 14, 21, 16, 40, kTileCarpet);
  // The old guardian between two statues.
  b.Put({1, 15, 11, 130, 0, 1, 0, 0, 1, 0, 0, 0});
  b.Put({2, 11, 11, 132, 0, 1, 0, 0, 0, 0, 0, 0});
  b.Put({3, 19, 11, 132, 0, 1, 0, 0, 0, 0, 0, 0});
  b.Chest(34, 4, 30);
  b.Chest(35, 26, 30);
  b.Chest(36, 22, 16);
  b.Exit(32, 17, 52);
  b.Stairs(17, 52, kTileStairsDown);
  return b.m;
}

}  // namespace

std::vector<DemoMap> BuildDemoWorld() {
  return {Field900(),  Town901(),   Inn902(),     Upstairs903(), Shops904(), House905(),
          Forest906(), ItemShop907(), Cave910(),  Cave911(),     Cave912(),  Cave913(),
          Tower914(),  Tower915(),  Tower916(),   Snow917()};
}
