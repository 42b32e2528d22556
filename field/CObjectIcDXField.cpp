// The field objects: the player's keys, collision and triggers, one frame
// of a step, the other objects' motion and the drawing of every object.
#include <cstdlib>

#include "engine/CDx_Gr.h"
#include "engine/CObjectIcDX.h"
#include "engine/System.h"
#include "engine/TextureSlots.h"
#include "field/FieldState.h"
#include "world/BattleRng.h"
#include "world/MapSceneEntity.h"

namespace {

// Moves the field objects across a grid of 48-pixel tiles, one step spread over several frames.
// ReadPlayerInput or SetObjectMotion picks a direction and resets StepProgress, CheckCollision may
// cancel that choice, then MoveObject adds pixels and AnimateObject advances the walk from the
// progress reached. The order matters, because later stages read FieldObject entries the earlier
// ones wrote. Object 0 is the player; ScrollObject shifts the others on screen against the
// player's movement, and DrawObject turns the result into sprites. The random-walk latches are
// kept here, outside the map scene.
constexpr int kTile = 48;
constexpr int kCollisionLayer = 17;
constexpr int kCellBlocksAll = 1;
constexpr int kCellBlocksOthers = 2;

// The random-walk latches: per object, the direction 0-8 and the steps left.
struct WalkLatches {
  std::int32_t WalkDirection[kFieldObjectCount];
  std::int32_t WalkTilesLeft[kFieldObjectCount];
};
// Not a member, so a walk under way outlives the CObjectIcDX that FieldFrame builds anew each
// frame.
WalkLatches g_walk = {};

// Walk directions 0-7 (8 waits): step and facing.
struct Direction {
  int dx, dy, facing;
};
constexpr Direction kWalkDirections[8] = {{0, -1, 0},  {0, 1, 10},  {-1, 0, 20}, {-1, -1, 30},
                                          {-1, 1, 40}, {1, 0, 50},  {1, -1, 60}, {1, 1, 70}};

// The step a facing points to (a standing object is tested as stepping so).
void FacingStep(int facing, int& dx, int& dy) {
  for (const Direction& d : kWalkDirections)
    if (d.facing == facing) {
      dx = d.dx;
      dy = d.dy;
      return;
    }
  dx = 0;
  dy = 1;
}

bool OpenWindowState(std::int32_t s) { return s >= 1 && s <= 16; }
bool QuietWindow(std::int32_t s) { return s == 0 || s == 16; }

// WalkStepTable entry i, nothing past its end.
std::int32_t StepEntry(const WorldState& st, int i) {
  return i >= 0 && i < kWalkStepCount ? st.WalkStepTable[i] : 0;
}

// Columns and rows an object occupies: one tile's row, or both while it is
// between two rows; two columns, or three between two columns.
struct Occupied {
  int x0, x1, y0, y1;
};
// Rounds down for negative positions too, so -1 lies in tile -1 and not 0. MapX 48 gives columns 1
// to 2; MapX 72 lies between columns and gives 1 to 3.
Occupied OccupiedBy(const FieldObject& o) {
  const int mx = o[FieldObject::MapX];
  const int my = o[FieldObject::MapY];
  const int bx = mx >= 0 ? mx / kTile : (mx - kTile + 1) / kTile;
  const int by = my >= 0 ? my / kTile : (my - kTile + 1) / kTile;
  return {bx, bx + (mx % kTile != 0 ? 2 : 1), by, by + (my % kTile != 0 ? 1 : 0)};
}

// Does the footprint (x, x + 1) on row y meet the occupied area?
bool Meets(const Occupied& a, int x, int y) { return y >= a.y0 && y <= a.y1 && x + 1 >= a.x0 && x <= a.x1; }

// Where a moving object's footprint lies after one step in its direction.
bool NextFootprint(const FieldObject& o, int& x, int& y) {
  const int dx = o[FieldObject::DirectionX];
  const int dy = o[FieldObject::DirectionY];
  if (dx == 0 && dy == 0) return false;
  const int mx = o[FieldObject::MapX];
  const int my = o[FieldObject::MapY];
  // Between tiles the target is the tile ahead: MapX 60 gives 2 when moving right and 1 when
  // moving left.
  x = mx % kTile == 0 ? mx / kTile + dx : mx / kTile + (dx > 0 ? 1 : 0);
  y = my % kTile == 0 ? my / kTile + dy : my / kTile + (dy > 0 ? 1 : 0);
  return true;
}

}  // namespace

void CObjectIcDX::ResetWalkLatches() { g_walk = WalkLatches{}; }

void CObjectIcDX::ReadPlayerInput() {
  if (!system || !map_scene) return;
  FieldObject& p = map_scene->FieldObjects[0];
  WorldState& st = map_scene->State;
  const MenuStateBlock& m = map_scene->MenuStateBlock;
  p[FieldObject::DirectionX] = 0;
  p[FieldObject::DirectionY] = 0;
  p[FieldObject::Speed] = (system->Input.ButtonBits & 2) ? p[FieldObject::BaseSpeed] * 2 : p[FieldObject::BaseSpeed];
  if (m.TalkState != 0 && m.MainMenuState != 0 && m.ShopState != 0 && m.TalkState != 16 &&
      m.MainMenuState != 16 && m.ShopState != 16)
    return;
  if (st.PlayerInputEnabled != 1) return;

  const std::int32_t d = system->Input.DirectionBits;
  const bool up = d & 1, down = d & 2, left = d & 4, right = d & 8;
  int dx = 0, dy = 0, facing = -1;
  // Diagonals are tested first, or one of two held keys would win alone. With opposite keys held,
  // up beats down and left beats right.
  if (up && left) dx = -1, dy = -1, facing = 30;
  else if (up && right) dx = 1, dy = -1, facing = 60;
  else if (down && left) dx = -1, dy = 1, facing = 40;
  else if (down && right) dx = 1, dy = 1, facing = 70;
  else if (up) dy = -1, facing = 0;
  else if (down) dy = 1, facing = 10;
  else if (left) dx = -1, facing = 20;
  else if (right) dx = 1, facing = 50;
  if (facing >= 0) {
    p[FieldObject::DirectionX] = dx;
    p[FieldObject::DirectionY] = dy;
    p[FieldObject::Facing] = facing;
    if (dx != 0 && dy != 0) {
      p[FieldObject::StepTableIndex] = 0;
      p[FieldObject::StepTableMode] = 1;
    } else {
      p[FieldObject::StepTableMode] = 0;
    }
    // Leaves the at-rest state, so FieldFrame reads no further keys until this step is over.
    p[FieldObject::StepProgress] = 0;
  }

  FieldObjectPage& page = p.Pages[field::CurrentPage(*map_scene)];
  const std::int32_t forced = page[FieldObjectPage::ForcedFacing];
  // Applied after the keys, so it overrides the facing but not the direction walked. Mode 2 works
  // once and drops to 1; a higher mode stays in force.
  if (page[FieldObjectPage::ForcedFacingMode] >= 2 && forced >= 0 && forced <= 70 && forced % 10 == 0) {
    p[FieldObject::Facing] = forced;
    if (page[FieldObjectPage::ForcedFacingMode] == 2) page[FieldObjectPage::ForcedFacingMode] = 1;
  }
}

// The result r is 0 for a free step, 1 for a refused one, 2 for a trigger and -1 while a talk is
// open. Objects, triggers and the grid are checked in that order; a later check can turn a 2 into
// 1 but never undo a 1. The direction must already be set. Returns the object touched, where 0
// stands for none and, when another object is tested, also for the player.
int CObjectIcDX::CheckCollision(int obj) {
  if (!system || !map_scene || obj < 0 || obj >= kFieldObjectCount) return 0;
  MapSceneEntity& ms = *map_scene;
  WorldState& st = ms.State;
  FieldObject& o = ms.FieldObjects[obj];
  TalkTextState& talk = ms.Data.TalkTextState;
  const int page = field::CurrentPage(ms);
  const int tx = o[FieldObject::MapX] / kTile;
  const int ty = o[FieldObject::MapY] / kTile;
  const int dx = o[FieldObject::DirectionX];
  const int dy = o[FieldObject::DirectionY];
  const bool standing = dx == 0 && dy == 0;

  o[FieldObject::StepX] = o[FieldObject::Speed];
  o[FieldObject::StepY] = o[FieldObject::Speed];
  int r = talk.TalkOpen == 1 ? -1 : 0;
  int touched = 0;

  // Objects in the way. A standing object is tested toward its facing.
  int sdx = dx, sdy = dy;
  if (standing) FacingStep(o[FieldObject::Facing], sdx, sdy);
  // The footprints the step passes: each straight part and the destination.
  int parts[3][2];
  // A diagonal must not cut past an object at its corner: from tile (5,5) going down-right it
  // tests (6,5), (5,6) and then (6,6).
  int partCount = 0;
  if (sdx != 0 && sdy != 0) {
    parts[partCount][0] = sdx, parts[partCount++][1] = 0;
    parts[partCount][0] = 0, parts[partCount++][1] = sdy;
  }
  parts[partCount][0] = sdx, parts[partCount++][1] = sdy;
  const int destX = tx + sdx;
  const int destY = ty + sdy;
  for (int k = 0; k < kFieldObjectCount; ++k) {
    if (k == obj) continue;
    const FieldObject& other = ms.FieldObjects[k];
    if (other.Pages[page][FieldObjectPage::TriggerKind] != 0) continue;
    const Occupied at = OccupiedBy(other);
    const bool overlapsNow = Meets(at, tx, ty);
    // An object already sharing tiles is not tested against the step, otherwise two overlapping
    // objects could not move apart.
    if (!overlapsNow) {
      for (int q = 0; q < partCount; ++q)
        if (Meets(at, tx + parts[q][0], ty + parts[q][1])) {
          r = 1;
          touched = k;
          break;
        }
    }
    // One about to step into the destination refuses the step too.
    int nx, ny;
    // Both footprints are two tiles wide, so with destX 5 an nx of 4, 5 or 6 collides, while 3 or
    // 7 passes.
    if (NextFootprint(other, nx, ny) && ny == destY && nx + 1 >= destX && nx <= destX + 1) r = 1;
  }

  // Triggers, the last match in object order winning.
  const MenuStateBlock& menus = ms.MenuStateBlock;
  if (QuietWindow(menus.MainMenuState) && QuietWindow(menus.TalkState)) {
    const std::int32_t keys = system->Input.DirectionBits;
    for (int k = 0; k < kFieldObjectCount; ++k) {
      if (k == obj) continue;
      const FieldObject& other = ms.FieldObjects[k];
      const int kind = other.Pages[page][FieldObjectPage::TriggerKind];
      if (kind < 1 || kind > 5) continue;
      const int ox = other[FieldObject::MapX] / kTile;
      const int oy = other[FieldObject::MapY] / kTile;
      // Indexed by trigger kind: the tile offset, then the direction key bit. Kind 1 fires on the
      // tested object's own tile without a key; kinds 2 to 5 lie above, below, left and right of
      // it.
      static constexpr int kOffset[6][3] = {{0, 0, 0}, {0, 0, 0}, {0, -1, 1}, {0, 1, 2}, {-1, 0, 4}, {1, 0, 8}};
      if (ox != tx + kOffset[kind][0] || oy != ty + kOffset[kind][1]) continue;
      if (kind >= 2 && st.EventWaitCounter < 1 && (keys & kOffset[kind][2]) == 0) continue;
      // A trigger never lets a step through what already refused it.
      if (r != 1) r = 2;
      touched = k;
    }
  }

  // The collision grid under the footprint after the step.
  const FieldMapState& map = st.FieldMapState;
  const int w = map.MapWidth, h = map.MapHeight;
  auto cell = [&](int x, int y) -> int {
    // Outside the map counts as a wall.
    if (!map.LayerBuffer || x < 0 || y < 0 || x >= w || y >= h) return kCellBlocksAll;
    // The layers lie one after another, each h rows of w cells. On a 20 by 15 map, cell (3,2) is
    // (17*15+2)*20+3 = 5143.
    return map.LayerBuffer[(static_cast<std::size_t>(kCollisionLayer) * h + y) * w + x];
  };
  int cells[4][2];
  int n = 0;
  if (standing) {
    cells[n][0] = tx, cells[n++][1] = ty;
    cells[n][0] = tx + 1, cells[n++][1] = ty;
  } else if (dx == 0 || dy == 0) {
    cells[n][0] = tx + dx, cells[n++][1] = ty + dy;
    cells[n][0] = tx + dx + 1, cells[n++][1] = ty + dy;
  } else {
    // The row entered under the whole moved footprint, and the side cell.
    const int x0 = dx < 0 ? tx - 1 : tx;
    // Going down-right from (5,5) this takes columns 5 to 7 of row 6 plus the side cell (7,5);
    // going down-left, columns 4 to 6 plus (4,5).
    for (int i = 0; i < 3; ++i) cells[n][0] = x0 + i, cells[n++][1] = ty + dy;
    cells[n][0] = dx < 0 ? tx - 1 : tx + 2, cells[n++][1] = ty;
  }
  for (int i = 0; i < n; ++i) {
    const int c = cell(cells[i][0], cells[i][1]);
    if (c == kCellBlocksAll || (obj != 0 && c == kCellBlocksOthers)) r = 1;
  }

  if (obj == 0) {
    if (r == 1 || r == -1) {
      o[FieldObject::DirectionX] = 0;
      o[FieldObject::DirectionY] = 0;
      o[FieldObject::StepX] = 0;
      o[FieldObject::StepY] = 0;
      o[FieldObject::StepProgress] = 48;
      o[FieldObject::WalkCounter] = 0;
    }
    st.PlayerBlocked = r == 1 || r == 2 ? 1 : 0;
    // Frozen while a talk is open, so the partner does not change under it; otherwise 0 when
    // nothing was touched.
    if (talk.TalkOpen != 1) talk.TalkPartner = touched;
    if (o[FieldObject::DirectionX] == 0 && o[FieldObject::DirectionY] == 0) o[FieldObject::WalkCounter] = 0;
  } else {
    if (r == 1) {
      o[FieldObject::DirectionX] = 0;
      o[FieldObject::DirectionY] = 0;
      o[FieldObject::StepX] = 0;
      o[FieldObject::StepY] = 0;
      o[FieldObject::StepProgress] = 48;
    }
    if (o[FieldObject::DirectionX] == 0 && o[FieldObject::DirectionY] == 0) o[FieldObject::WalkCounter] = 0;
  }
  return touched;
}

// The map position takes the full movement, while StepX and StepY limit only the screen position:
// as pixels in a straight step, as a count of table entries in a diagonal one. With StepX 0 the
// map position therefore changes while the object keeps its place on screen. StepTableIndex is not
// advanced here; CountStep does that afterwards.
void CObjectIcDX::MoveObject(int obj) {
  if (!map_scene || obj < 0 || obj >= kFieldObjectCount) return;
  FieldObject& o = map_scene->FieldObjects[obj];
  const int v = o[FieldObject::Speed];
  const int dx = o[FieldObject::DirectionX];
  const int dy = o[FieldObject::DirectionY];
  if (o[FieldObject::StepTableMode] == 1) {
    const int index = o[FieldObject::StepTableIndex];
    for (int k = 0; k < v; ++k) {
      const std::int32_t t = StepEntry(map_scene->State, index + k);
      if (k < o[FieldObject::StepX]) o[FieldObject::ScreenX] += dx * t;
      if (k < o[FieldObject::StepY]) o[FieldObject::ScreenY] += dy * t;
      o[FieldObject::MapX] += dx * t;
      o[FieldObject::MapY] += dy * t;
      o[FieldObject::StepProgress] += t;
    }
  } else {
    o[FieldObject::ScreenX] += dx * o[FieldObject::StepX];
    o[FieldObject::ScreenY] += dy * o[FieldObject::StepY];
    o[FieldObject::MapX] += v * dx;
    o[FieldObject::MapY] += v * dy;
    // Grows even with no direction, which is how a waiting object's pause runs out.
    o[FieldObject::StepProgress] += v;
  }
}

void CObjectIcDX::AnimateObject(int obj) {
  if (!map_scene || obj < 0 || obj >= kFieldObjectCount) return;
  FieldObject& o = map_scene->FieldObjects[obj];
  if (o[FieldObject::DirectionX] != 0 || o[FieldObject::DirectionY] != 0) {
    const int p = o[FieldObject::StepProgress];
    const bool diagonal = o[FieldObject::StepTableMode] == 1;
    bool tick = false;
    // Uses the progress MoveObject just reached. At speed 3 a straight step passes 9, 18, 27, 36
    // and 45, five ticks a tile; at speed 6 each of its eight frames ticks. A speed not listed
    // does not animate.
    switch (o[FieldObject::Speed]) {
      case 1: tick = p % 6 == 0; break;
      case 2: tick = diagonal ? p % 4 == 0 : p % 6 == 0; break;
      case 3: tick = diagonal ? p % 3 == 0 : p % 9 == 0; break;
      case 4: tick = diagonal ? p % 2 == 0 : p % 3 == 0; break;
      case 6: case 8: case 12: case 24: tick = true; break;
      default: break;
    }
    if (tick) ++o[FieldObject::WalkCounter];
  }
  if (o[FieldObject::WalkCounter] >= 48) o[FieldObject::WalkCounter] = 0;
}

void CObjectIcDX::ScrollObject(int obj) {
  if (!map_scene || obj < 1 || obj >= kFieldObjectCount) return;
  const FieldObject& p = map_scene->FieldObjects[0];
  FieldObject& o = map_scene->FieldObjects[obj];
  // Must match the distance MoveObject gave the player this frame, so a diagonal sums the same
  // table entries; otherwise objects would drift away from their map positions.
  int step = p[FieldObject::Speed];
  if (p[FieldObject::StepTableMode] == 1) {
    step = 0;
    for (int k = 0; k < p[FieldObject::Speed]; ++k)
      step += StepEntry(map_scene->State, p[FieldObject::StepTableIndex] + k);
  }
  if (p[FieldObject::ScrollX] == 1) o[FieldObject::ScreenX] -= p[FieldObject::DirectionX] * step;
  if (p[FieldObject::ScrollY] == 1) o[FieldObject::ScreenY] -= p[FieldObject::DirectionY] * step;
}

// Mode 0 stands, 1 walks at random, 2 uses up the latched walk without drawing a new one, and any
// other mode only sets the facing and ends the step.
void CObjectIcDX::SetObjectMotion(const MotionCommand& cmd) {
  if (!map_scene || cmd.object < 0 || cmd.object >= kFieldObjectCount) return;
  const int i = cmd.object;
  FieldObject& o = map_scene->FieldObjects[i];
  const FieldObjectPage& page = o.Pages[field::CurrentPage(*map_scene)];
  if (cmd.mode == 0) {
    o[FieldObject::DirectionX] = 0;
    o[FieldObject::DirectionY] = 0;
    // During a talk the facing is left alone, so someone turned toward the player does not turn
    // back yet.
    if (page[FieldObjectPage::FaceBack] == 1 && !OpenWindowState(map_scene->MenuStateBlock.TalkState))
      o[FieldObject::Facing] = cmd.facing;
    o[FieldObject::StepProgress] = 48;
    return;
  }
  if (cmd.mode >= 3 || cmd.mode < 0) {
    o[FieldObject::Facing] = cmd.facing;
    o[FieldObject::StepProgress] = 48;
    return;
  }
  o[FieldObject::DirectionX] = 0;
  o[FieldObject::DirectionY] = 0;
  // A drawn count of 3 gives three steps the same way before the next draw. A count of 0 only
  // turns the object, and the next call draws again.
  if (cmd.mode == 1 && g_walk.WalkTilesLeft[i] == 0) {
    BattleRng rng;
    g_walk.WalkDirection[i] = rng.Draw(0, 8);
    g_walk.WalkTilesLeft[i] = rng.Draw(0, 11);
  }
  const int T = g_walk.WalkTilesLeft[i];
  const int d = g_walk.WalkDirection[i];
  if (d >= 0 && d <= 7) {
    const Direction& dir = kWalkDirections[d];
    const bool diagonal = dir.dx != 0 && dir.dy != 0;
    o[FieldObject::Facing] = dir.facing;
    if (T > 0) {
      o[FieldObject::DirectionX] = dir.dx;
      o[FieldObject::DirectionY] = dir.dy;
      o[FieldObject::StepProgress] = 0;
      o[FieldObject::StepTableMode] = diagonal ? 1 : 0;
      if (diagonal) o[FieldObject::StepTableIndex] = 0;
    } else {
      o[FieldObject::StepProgress] = cmd.restProgress;
      if (diagonal) {
        o[FieldObject::StepTableIndex] = cmd.restStepIndex;
        o[FieldObject::StepTableMode] = 1;
      }
    }
  } else {
    // Waiting is a straight step without a direction: at speed 1 it lasts 48 frames.
    o[FieldObject::StepProgress] = 0;
    o[FieldObject::StepTableMode] = 0;
  }
  // Counts attempts, so a step that CheckCollision refuses afterwards is used up too.
  if (T > 0) g_walk.WalkTilesLeft[i] = T - 1;
}

void CObjectIcDX::DrawObject(int slot) {
  if (!system || !map_scene || !dx_gr || slot < 0 || slot >= kFieldObjectCount) return;
  // Slots are in the order SortDrawOrder left, so the sort must come before the drawing.
  const int o = map_scene->FieldObjects[slot][FieldObject::DrawSlotObject];
  if (o < 0 || o >= kFieldObjectCount) return;
  const FieldObject& ob = map_scene->FieldObjects[o];
  const FieldObjectPage& page = ob.Pages[field::CurrentPage(*map_scene)];
  const std::int32_t* bob = map_scene->CharacterCellTables.FieldBob;
  const int counter = ob[FieldObject::WalkCounter];
  int a;
  switch (page[FieldObjectPage::AnimationKind]) {
    case 1: a = 0; break;
    case 2: a = 2; break;
    case 3: a = 6; break;
    case 4: a = 8; break;
    case 5: a = bob[field::Latches().FieldBobPhase % 48]; break;
    default: a = bob[counter >= 0 && counter < 48 ? counter : 0]; break;
  }
  const int W = system->ViewWidth;
  const int H = system->ViewHeight;
  const int sx = ob[FieldObject::ScreenX];
  const int sy = ob[FieldObject::ScreenY];
  // With an odd number of whole tile rows the sprites sit half a tile lower: height 720 gives 15
  // rows and shifts them 24 pixels.
  const bool odd = (H / kTile) % 2 != 0;
  const bool noShadow = page[FieldObjectPage::NoShadow] != 0;
  if (!noShadow && sx >= -48 && sx <= W + 48 && sy >= -24 && sy <= H + 24) {
    SpriteParams s = Quad(kSlotInterface, sx - 32, odd ? sy - 21 : sy - 45, 96, 48, 0, 0, 32, 16, 0x7FFFFFFF);
    s.pivot_x = 16.0f;
    s.pivot_y = 28.0f;
    dx_gr->SetSprite(&s);
  }
  if (sx >= -48 && sx <= W + 48 && sy >= -288 && sy <= H + 288) {
    const int sheet = page[FieldObjectPage::Sheet];
    const int n = ob[FieldObject::Facing] + a;
    if (sheet < 0 || n < 0) return;
    const int slotNo = kSlotLeader + sheet / 2;
    if (slotNo >= kTextureSlotCount) return;
    // Only the value 1 also lowers the body by 15 pixels; another nonzero value just drops the
    // shadow.
    const int e = page[FieldObjectPage::NoShadow] == 1 ? 15 : 0;
    // Two sheets share a texture slot, with 16 cells to a row. Sheet 3 with cell 53 uses slot
    // kSlotLeader + 1, x 256 + 16*5 = 336 and y 80*3 = 240.
    SpriteParams s = Quad(slotNo, sx - 32, odd ? sy + e - 231 : sy + e - 255, 96, 240,
                          256 * (sheet % 2) + 16 * (n % 16), 80 * (n / 16), 32, 80, 0xFFFFFFFF);
    s.pivot_x = 48.0f;
    s.pivot_y = 52.0f;
    dx_gr->SetSprite(&s);
  }
}
