/*
 * Moves the player to a tile by planning a breadth-first route over the map and then holding arrow
 * keys step by step, checking the player's position after each one. The grid is built afresh for
 * each plan, so it reflects where people stand at that moment. Battles, blocked steps and map
 * changes break off the route, and the outer loop then looks at the field again and finishes,
 * fails or plans anew from the player's actual tile. The number of such rounds is capped, so an
 * unreachable goal ends in a failure.
 */
#include "tests/support/FieldWalk.h"

#include <algorithm>
#include <cstddef>
#include <queue>
#include <string>
#include <vector>

#include "field/FieldState.h"
#include "tests/support/PlayScript.h"
#include "world/MapSceneEntity.h"

namespace testsupport {

namespace {

constexpr int kTile = 48;
constexpr int kCollisionLayer = 17;  // the map file's collision grid
constexpr int kBlocksAll = 1;

struct Dir {
  int dx, dy;
  const char* key;
};
constexpr Dir kDirs[4] = {{0, -1, "Up"}, {0, 1, "Down"}, {-1, 0, "Left"}, {1, 0, "Right"}};

// The tiles an object covers: as the field's collision reads them.
struct Area {
  int x0, x1, y0, y1;
};
// Bounds are inclusive. An object between tiles covers one more in that direction: MapX 100 is 2
// tiles and 4 over, so x runs from 2 to 4, while MapY 96 is exactly 2 tiles, so y is 2 alone.
Area Covered(const FieldObject& o) {
  const int mx = o[FieldObject::MapX], my = o[FieldObject::MapY];
  // Division is made to round down below zero: -1 gives (-1 - 48 + 1) / 48 = -1, where plain
  // division would give 0 and place the object a tile off.
  const int bx = mx >= 0 ? mx / kTile : (mx - kTile + 1) / kTile;
  const int by = my >= 0 ? my / kTile : (my - kTile + 1) / kTile;
  return {bx, bx + (mx % kTile != 0 ? 2 : 1), by, by + (my % kTile != 0 ? 1 : 0)};
}

// The player's footprint is two tiles wide: (x, y) and (x + 1, y).
class Grid {
 public:
  explicit Grid(const MapSceneEntity& m) : m_(m) {
    const FieldMapState& map = m.State.FieldMapState;
    w_ = map.MapWidth;
    h_ = map.MapHeight;
    page_ = field::CurrentPage(m);
    // Object 0 is the player, who must not block their own way.
    for (int k = 1; k < kFieldObjectCount; ++k) {
      const FieldObject& o = m.FieldObjects[k];
      const int kind = o.Pages[page_][FieldObjectPage::TriggerKind];
      // Kind 0 blocks with its whole area, while kinds 1 to 5 are kept as a single tile and judged
      // by Free and Presses; other kinds are left out.
      if (kind == 0) blockers_.push_back(Covered(o));
      else if (kind >= 1 && kind <= 5)
        triggers_.push_back({o[FieldObject::MapX] / kTile, o[FieldObject::MapY] / kTile, kind});
    }
  }
  int width() const { return w_; }
  int height() const { return h_; }

  // Can the player stand at (x, y) without a wall, a person or a touch
  // event under the footprint?
  bool Free(int x, int y, bool touch_allowed = false) const {
    if (!Cell(x, y) || !Cell(x + 1, y)) return false;
    for (const Area& a : blockers_)
      if (y >= a.y0 && y <= a.y1 && x + 1 >= a.x0 && x <= a.x1) return false;
    if (touch_allowed) return true;
    for (const Trigger& t : triggers_)
      if (t.kind == 1 && t.x == x && t.y == y) return false;
    return true;
  }
  // Would pressing `d` at (x, y) set off an event pressed against?
  bool Presses(int x, int y, const Dir& d) const {
    // Indexed by kind, with the first two rows as filler. A kind 2 event at (5, 3) is set off from
    // (5, 4) by Up, since its offset (0, -1) equals that direction.
    static constexpr int kOffset[6][2] = {{0, 0}, {0, 0}, {0, -1}, {0, 1}, {-1, 0}, {1, 0}};
    for (const Trigger& t : triggers_)
      if (t.kind >= 2 && t.x == x + kOffset[t.kind][0] && t.y == y + kOffset[t.kind][1] &&
          kOffset[t.kind][0] == d.dx && kOffset[t.kind][1] == d.dy)
        return true;
    return false;
  }

 private:
  struct Trigger {
    int x, y, kind;
  };
  bool Cell(int x, int y) const {
    const FieldMapState& map = m_.State.FieldMapState;
    if (!map.LayerBuffer || x < 0 || y < 0 || x >= w_ || y >= h_) return false;
    // Layers lie one after another, row by row: on a 20 x 15 map, tile (3, 2) is at (17 * 15 + 2)
    // * 20 + 3 = 5143.
    return map.LayerBuffer[(static_cast<std::size_t>(kCollisionLayer) * h_ + y) * w_ + x] != kBlocksAll;
  }
  const MapSceneEntity& m_;
  int w_ = 0, h_ = 0, page_ = 0;
  std::vector<Area> blockers_;
  std::vector<Trigger> triggers_;
};

// The directions of a shortest way from (sx, sy) to (gx, gy); empty when
// there is none (or the player is there).
std::vector<int> Plan(const Grid& g, int sx, int sy, int gx, int gy, bool onto_exit) {
  const int w = g.width(), h = g.height();
  if (w <= 0 || h <= 0 || sx < 0 || sy < 0 || sx >= w || sy >= h) return {};
  // Holds the direction by which a tile was first entered, with -1 for unvisited and 4 for the
  // start; the search spreads in rings, so the first entry lies on a shortest way.
  std::vector<int> from(static_cast<std::size_t>(w) * h, -1);
  auto at = [&](int x, int y) { return static_cast<std::size_t>(y) * w + x; };
  std::queue<std::pair<int, int>> q;
  from[at(sx, sy)] = 4;
  q.push({sx, sy});
  while (!q.empty()) {
    auto [x, y] = q.front();
    q.pop();
    if (x == gx && y == gy) break;
    for (int d = 0; d < 4; ++d) {
      const int nx = x + kDirs[d].dx, ny = y + kDirs[d].dy;
      if (nx < 0 || ny < 0 || nx >= w || ny >= h || from[at(nx, ny)] != -1) continue;
      const bool goal = nx == gx && ny == gy;
      // Only the goal may be a touch event, and only when asked; a step that presses against an
      // event is refused even there.
      if (!g.Free(nx, ny, goal && onto_exit) || g.Presses(x, y, kDirs[d])) continue;
      from[at(nx, ny)] = d;
      q.push({nx, ny});
    }
  }
  std::vector<int> way;
  if (gx < 0 || gy < 0 || gx >= w || gy >= h || from[at(gx, gy)] == -1) return way;
  for (int x = gx, y = gy; x != sx || y != sy;) {
    const int d = from[at(x, y)];
    way.push_back(d);
    x -= kDirs[d].dx;
    y -= kDirs[d].dy;
  }
  std::reverse(way.begin(), way.end());
  return way;
}

}  // namespace

::testing::AssertionResult WalkByKeys(PlayScript& play, int x, int y, const std::function<void()>& fight,
                                      bool onto_exit) {
  MapSceneEntity& w = play.world();
  WorldState& st = w.State;
  FieldObject& p = w.FieldObjects[0];
  const std::int32_t map = st.CurrentMap;
  const char* held = nullptr;
  auto release = [&] {
    if (held) play.Key(held, false);
    play.Key("X", false);
    held = nullptr;
  };
  auto fieldReady = [&] {
    return st.SceneId == kSceneField && st.MapSetupPending == 0 && st.FieldMapState.FadeLevel == 0 &&
           st.PlayerInputEnabled == 1 && field::AtRest(p);
  };
  constexpr int kPlans = 60;
  for (int plans = 0; plans < kPlans; ++plans) {
    if (!play.WaitUntil([&] { return fieldReady() || st.SceneId == kSceneBattle; }, 600))
      return ::testing::AssertionFailure() << "the field never came back (scene " << st.SceneId << ")";
    if (st.SceneId == kSceneBattle) {
      fight();
      continue;
    }
    // Tested before the coordinates, which belong to another map once the map has changed.
    if (st.CurrentMap != map) {
      if (onto_exit) return ::testing::AssertionSuccess();
      return ::testing::AssertionFailure() << "left map " << map << " for " << st.CurrentMap;
    }
    int px = p[FieldObject::MapX] / kTile, py = p[FieldObject::MapY] / kTile;
    if (px == x && py == y) return ::testing::AssertionSuccess();
    const std::vector<int> way = Plan(Grid(w), px, py, x, y, onto_exit);
    if (way.empty()) {
      // Someone may be standing in the only way: give them time to move.
      if (plans + 1 < kPlans) {
        play.Frames(30);
        continue;
      }
      return ::testing::AssertionFailure() << "no way on map " << map << " from (" << px << ", " << py << ") to (" << x
                                           << ", " << y << ")";
    }
    play.Key("X", true);  // running
    bool replan = false;
    for (int d : way) {
      // A key stays down across steps in the same direction and is changed only at a turn.
      if (held != kDirs[d].key) {
        if (held) play.Key(held, false);
        held = kDirs[d].key;
        play.Key(held, true);
      }
      const int tx = px + kDirs[d].dx, ty = py + kDirs[d].dy;
      int frames = 0;
      for (; frames < 60; ++frames) {
        if (!play.Frame()) return ::testing::AssertionFailure() << play.why();
        if (st.SceneId != kSceneField || st.CurrentMap != map) break;
        if (field::AtRest(p) && p[FieldObject::MapX] == tx * kTile && p[FieldObject::MapY] == ty * kTile) break;
      }
      if (st.SceneId == kSceneBattle) {
        release();
        fight();
        replan = true;
        break;
      }
      if (st.CurrentMap != map) {
        release();
        replan = true;  // the next round sees the new map
        break;
      }
      if (frames == 60 || st.SceneId != kSceneField) {
        // Someone stepped into the way (or the step never came): wait a
        // little and plan again.
        release();
        play.Frames(20);
        replan = true;
        break;
      }
      px = tx;
      py = ty;
    }
    release();
    if (!replan) {
      // One frame with the keys up lets a battle set off by the last step show itself before the
      // next round checks for arrival.
      play.Frames(1);
      if (st.SceneId == kSceneBattle) {
        fight();
        continue;
      }
    }
  }
  return ::testing::AssertionFailure() << "did not reach (" << x << ", " << y << ") on map " << map;
}

}  // namespace testsupport
