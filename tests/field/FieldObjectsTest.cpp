// Collision, triggers, the scroll-or-move rule and the random walk.
#include <vector>

#include "tests/field/FieldFixture.h"
#include "world/BattleRng.h"

namespace {

struct Thing {
  // A person covers two columns like the player. One at x 11 fills 11-12 and overlaps the player's
  // 10-11 on the row above, while one at x 12 leaves that upward step free.
  int x, y;            // tile
  // In the table, 0 is a body that refuses the step. 1 answers when it shares the player's tile,
  // and 2, 3, 4 and 5 answer to up, down, left and right held. Kinds 1 to 5 are found without
  // refusing the step themselves.
  int trigger;         // page field 8
  // Collision looks at where the object is going: from (10, 8), a dy of 1 claims row 9 and refuses
  // the player's step up into it, while -1 leaves row 9 free.
  int dx = 0, dy = 0;  // its step direction
};
struct GridCell {
  int x, y, v;
};
struct CollisionCase {
  const char* what;
  std::vector<Thing> things;  // objects 1, 2, ..
  std::vector<GridCell> cells;
  int dx, dy;     // the player's step; 0, 0 stands facing `facing`
  int facing;
  int keys;       // direction keys held
  // Separate from `blocked`: a trigger can set PlayerBlocked to 1 while the step still goes ahead.
  bool refused;   // the step is taken back
  int blocked;    // PlayerBlocked
  // 0 means nobody to talk to, which is also the result for a wall and for a person who is only
  // about to step into the destination.
  int partner;    // talk partner after the check
};

// The player stands on tile (10, 10), its footprint (10, 10)-(11, 10).
const CollisionCase kCases[] = {
    {"wall above", {}, {{10, 9, 1}}, 0, -1, 0, kUp, true, 1, 0},
    {"wall above the right half", {}, {{11, 9, 1}}, 0, -1, 0, kUp, true, 1, 0},
    {"wall two columns right of the step", {}, {{12, 9, 1}}, 0, -1, 0, kUp, false, 0, 0},
    {"cell 2 lets the player pass", {}, {{10, 9, 2}}, 0, -1, 0, kUp, false, 0, 0},
    {"wall past the map's top", {}, {}, 0, -1, 0, kUp, true, 1, 0},
    {"person above", {{10, 9, 0}}, {}, 0, -1, 0, kUp, true, 1, 1},
    {"person above and to the right", {{11, 9, 0}}, {}, 0, -1, 0, kUp, true, 1, 1},
    {"person above and to the left", {{9, 9, 0}}, {}, 0, -1, 0, kUp, true, 1, 1},
    {"person two columns right of an upward step", {{12, 9, 0}}, {}, 0, -1, 0, kUp, false, 0, 0},
    {"person two tiles right", {{12, 10, 0}}, {}, 1, 0, 50, kRight, true, 1, 1},
    {"person already overlapping on the right", {{11, 10, 0}}, {}, 1, 0, 50, kRight, false, 0, 0},
    {"person two tiles left", {{8, 10, 0}}, {}, -1, 0, 20, kLeft, true, 1, 1},
    {"up-left past a person at the left", {{8, 10, 0}}, {}, -1, -1, 30, kUp | kLeft, true, 1, 1},
    {"up-left past a wall corner at the side", {}, {{9, 10, 1}}, -1, -1, 30, kUp | kLeft, true, 1, 0},
    {"up-left under a wall at the far column", {}, {{9, 9, 1}}, -1, -1, 30, kUp | kLeft, true, 1, 0},
    {"up-right past a wall at the right", {}, {{12, 10, 1}}, 1, -1, 60, kUp | kRight, true, 1, 0},
    {"down-right past a person below right", {{12, 11, 0}}, {}, 1, 1, 70, kDown | kRight, true, 1, 1},
    {"down-right with a wall behind on the left", {}, {{9, 11, 1}}, 1, 1, 70, kDown | kRight, false, 0, 0},
    {"standing, facing a person above", {{10, 9, 0}}, {}, 0, 0, 0, 0, false, 1, 1},
    {"standing, facing away from a person above", {{10, 9, 0}}, {}, 0, 0, 10, 0, false, 0, 0},
    {"touch object on the player's tile", {{10, 10, 1}}, {}, 0, 0, 10, 0, false, 1, 1},
    {"kind 2 above with up held", {{10, 9, 2}}, {}, 0, -1, 0, kUp, false, 1, 1},
    {"kind 2 above without the key", {{10, 9, 2}}, {}, 0, 0, 0, 0, false, 0, 0},
    {"kind 3 below with down held", {{10, 11, 3}}, {}, 0, 1, 10, kDown, false, 1, 1},
    {"kind 4 at the left with left held", {{9, 10, 4}}, {}, -1, 0, 20, kLeft, false, 1, 1},
    {"kind 5 at the right with right held", {{11, 10, 5}}, {}, 1, 0, 50, kRight, false, 1, 1},
    {"kind 5 at the right with left held", {{11, 10, 5}}, {}, -1, 0, 20, kLeft, false, 0, 0},
    {"last trigger in object order wins", {{10, 10, 1}, {10, 9, 2}}, {}, 0, -1, 0, kUp, false, 1, 2},
    {"a trigger underfoot lets no step through a person", {{10, 10, 1}, {10, 9, 0}}, {}, 0, -1, 0, kUp, true, 1, 1},
    {"person stepping down into the destination", {{10, 8, 0, 0, 1}}, {}, 0, -1, 0, kUp, true, 1, 0},
    {"person stepping away from the destination", {{10, 8, 0, 0, -1}}, {}, 0, -1, 0, kUp, false, 0, 0},
};

class Collision : public FieldTest, public ::testing::WithParamInterface<CollisionCase> {};

TEST_P(Collision, Case) {
  const CollisionCase& c = GetParam();
  // An upward step with neither cells nor things is the map-edge case, so the player starts on row
  // 0 and the step leads off the map. Another upward case with no obstacles would be put on row 0
  // as well.
  PutPlayer(10, c.dy < 0 && c.cells.empty() && c.things.empty() ? 0 : 10);
  for (std::size_t k = 0; k < c.things.size(); ++k) {
    // Object 0 is the player, so thing k becomes object k + 1, the number the `partner` column
    // refers to.
    PutObject(static_cast<int>(k) + 1, c.things[k].x, c.things[k].y, c.things[k].trigger);
    obj(static_cast<int>(k) + 1)[FieldObject::DirectionX] = c.things[k].dx;
    obj(static_cast<int>(k) + 1)[FieldObject::DirectionY] = c.things[k].dy;
  }
  for (const GridCell& g : c.cells) Cell(g.x, g.y, g.v);
  sys().Input.DirectionBits = c.keys;
  FieldObject& p = obj(0);
  p[FieldObject::Facing] = c.facing;
  p[FieldObject::Speed] = 3;
  CObjectIcDX o;
  // The direction comes from the held keys through the real input path, not from the table. Speed
  // is set before this call, but the step itself is never moved here.
  o.ReadPlayerInput();
  // With no key held, the facing is put back after the input is read, so the standing cases test
  // the facing they name.
  if (c.keys == 0) p[FieldObject::Facing] = c.facing;
  // Guards the table itself: if a row's keys and its dx, dy disagree, the collision results below
  // would belong to another step.
  ASSERT_EQ(p[FieldObject::DirectionX], c.dx);
  ASSERT_EQ(p[FieldObject::DirectionY], c.dy);
  // 7 and 9 are results no row expects, so the check must write both fields itself, including the
  // 0 for nothing found.
  st().PlayerBlocked = 7;
  world().Data.TalkTextState.TalkPartner = 9;
  o.CheckCollision(0);
  // Only a step that lost both axes counts as refused. A diagonal cut down to one axis would not,
  // and a standing case can't be refused at all.
  const bool refused = (c.dx != 0 || c.dy != 0) && p[FieldObject::DirectionX] == 0 && p[FieldObject::DirectionY] == 0;
  EXPECT_EQ(refused, c.refused);
  if (refused) {
    // 48 is a whole tile's progress, so a refused step counts as already finished and the player
    // is at rest.
    EXPECT_EQ(p[FieldObject::StepProgress], 48);
  }
  EXPECT_EQ(st().PlayerBlocked, c.blocked);
  EXPECT_EQ(world().Data.TalkTextState.TalkPartner, c.partner);
  EXPECT_EQ(p[FieldObject::Facing], c.facing) << "a refused step keeps its facing";
}

INSTANTIATE_TEST_SUITE_P(Table, Collision, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<CollisionCase>& i) {
                           std::string n = i.param.what;
                           // gtest wants test names unique and without spaces or punctuation, so
                           // "wall above" becomes wall_above. Two descriptions that differ only in
                           // punctuation would clash. The cast matters because isalnum is
                           // undefined for negative char values.
                           for (auto& ch : n)
                             if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return n;
                         });

TEST_F(FieldTest, CollisionCellTwoStopsEveryObjectButThePlayer) {
  // The player stands far off, so only the cell can stop the object. The table has the other half
  // of the rule: the same cell value lets the player through.
  PutPlayer(2, 2);
  PutObject(1, 10, 10);
  Cell(10, 9, 2);
  obj(1)[FieldObject::DirectionY] = -1;
  // Starting from 0 makes the 48 below proof that the check ended the step.
  obj(1)[FieldObject::StepProgress] = 0;
  CObjectIcDX o;
  o.CheckCollision(1);
  EXPECT_EQ(obj(1)[FieldObject::DirectionY], 0);
  EXPECT_EQ(obj(1)[FieldObject::StepProgress], 48);
}

TEST_F(FieldTest, ATalkOpenStopsThePlayerAndKeepsThePartner) {
  // On open floor only the open talk stops the step, and it blocks nothing;
  // a person in the way still refuses it. Neither takes the partner.
  const struct {
    const char* what;
    bool person;
    int blocked;
  } cases[] = {{"open floor", false, 0}, {"a person above", true, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    PutPlayer(10, 10);
    if (c.person) PutObject(1, 10, 9);
    world().Data.TalkTextState.TalkOpen = 1;
    // A partner that matches no object here. Without the open talk, the person above would replace
    // it with 1, and open floor would set it to 0.
    world().Data.TalkTextState.TalkPartner = 5;
    st().PlayerBlocked = 7;
    FieldObject& p = obj(0);
    p[FieldObject::Speed] = 3;
    p[FieldObject::DirectionY] = -1;
    p[FieldObject::StepProgress] = 0;
    // Set to a nonzero value so that the reset to 0 can be seen.
    p[FieldObject::WalkCounter] = 3;
    CObjectIcDX o;
    o.CheckCollision(0);
    EXPECT_EQ(p[FieldObject::DirectionX], 0);
    EXPECT_EQ(p[FieldObject::DirectionY], 0);
    EXPECT_EQ(p[FieldObject::StepX], 0);
    EXPECT_EQ(p[FieldObject::StepY], 0);
    EXPECT_EQ(p[FieldObject::StepProgress], 48);
    EXPECT_EQ(p[FieldObject::WalkCounter], 0);
    EXPECT_EQ(st().PlayerBlocked, c.blocked);
    EXPECT_EQ(world().Data.TalkTextState.TalkPartner, 5);
    // And the step is not taken.
    o.MoveObject(0);
    EXPECT_EQ(p[FieldObject::MapX], 48 * 10);
    EXPECT_EQ(p[FieldObject::MapY], 48 * 10);
    obj(1)[FieldObject::Absent] = 1;
    for (auto& pg : obj(1).Pages) pg[FieldObjectPage::TriggerKind] = 1;
  }
}

TEST_F(FieldTest, KeyTriggersNeedNoKeyWhileTheEventWaitRuns) {
  PutPlayer(10, 10);
  PutObject(1, 10, 9, 2);
  st().EventWaitCounter = 1;
  // Facing down, away from the object above, with no key pressed by the test: neither facing nor
  // key can explain the match. The table's "kind 2 above without the key" finds nothing, so the
  // running wait makes the difference.
  obj(0)[FieldObject::Facing] = 10;
  CObjectIcDX().CheckCollision(0);
  EXPECT_EQ(world().Data.TalkTextState.TalkPartner, 1);
  EXPECT_EQ(st().PlayerBlocked, 1);
}

TEST_F(FieldTest, PlayerSpeedAndForcedFacing) {
  PutPlayer(10, 10);
  obj(0)[FieldObject::BaseSpeed] = 3;
  // X doubles the base speed, 3 to 6. After the release the next read gives 3 again, so the speed
  // is worked out from BaseSpeed at each read and does not build up.
  sys().Input.ButtonBits = kButtonX;
  sys().Input.DirectionBits = kRight;
  CObjectIcDX o;
  o.ReadPlayerInput();
  EXPECT_EQ(obj(0)[FieldObject::Speed], 6);
  sys().Input.ButtonBits = 0;
  o.ReadPlayerInput();
  EXPECT_EQ(obj(0)[FieldObject::Speed], 3);

  // Mode 2 forces the facing once, mode 3 on every idle frame.
  page(0)[FieldObjectPage::ForcedFacing] = 40;
  // Right is still held from above, so the key alone would give facing 50. The forced 40 wins for
  // one read, which also lowers the mode to 1, and the next read shows 50 again.
  page(0)[FieldObjectPage::ForcedFacingMode] = 2;
  o.ReadPlayerInput();
  EXPECT_EQ(obj(0)[FieldObject::Facing], 40);
  EXPECT_EQ(page(0)[FieldObjectPage::ForcedFacingMode], 1);
  o.ReadPlayerInput();
  EXPECT_EQ(obj(0)[FieldObject::Facing], 50);
  page(0)[FieldObjectPage::ForcedFacingMode] = 3;
  o.ReadPlayerInput();
  // The second read tells mode 3 from mode 2: a facing forced only once would be back at 50 by
  // now.
  o.ReadPlayerInput();
  EXPECT_EQ(obj(0)[FieldObject::Facing], 40);

  // No input while it is switched off, nor while a window is open.
  page(0)[FieldObjectPage::ForcedFacingMode] = 0;
  st().PlayerInputEnabled = 0;
  o.ReadPlayerInput();
  EXPECT_EQ(obj(0)[FieldObject::DirectionX], 0);
  // Input is switched on again so that the next refusal can come only from the window states set
  // below. Right is still held in both checks.
  st().PlayerInputEnabled = 1;
  world().MenuStateBlock.TalkState = 5;
  world().MenuStateBlock.MainMenuState = -1;
  world().MenuStateBlock.ShopState = -1;
  o.ReadPlayerInput();
  EXPECT_EQ(obj(0)[FieldObject::DirectionX], 0);
}

// The scroll-or-move rule on a 40 x 30 map in the 1248 x 720 view.
struct ScrollCase {
  int px, py, dx, dy;
  int stepX, scrollX, cameraX;  // cameraX -1: unchanged
  int stepY, scrollY, cameraY;
};
const ScrollCase kScroll[] = {
    {624, 960, 1, 0, 0, 1, 0, 0, 1, 600},         // centre column: a step right scrolls
    {624, 960, -1, 0, 3, 0, 0, 0, 1, 600},        // the left edge position: the sprite moves
    {576, 960, 1, 0, 3, 0, -1, 0, 1, 600},        // left of the centre: the sprite moves
    {1248, 960, 1, 0, 3, 0, -1, 0, 1, 600},       // near the right edge: the sprite moves
    {1200, 960, 1, 0, 3, 0, 576, 0, 1, 600},      // the right edge position: moves, camera set
    {1200, 960, -1, 0, 0, 1, 576, 0, 1, 600},     // back toward the centre: scrolls
    {960, 336, 0, 1, 0, 1, 336, 3, 0, -1},        // top rows: the sprite moves
    {960, 384, 0, -1, 0, 1, 336, 3, 0, 24},       // top edge position moving up
    {960, 384, 0, 1, 0, 1, 336, 0, 1, 24},        // moving down from there scrolls
    {960, 1056, 0, 1, 0, 1, 336, 3, 0, -1},       // bottom rows (>= 48h - 384)
    {960, 1008, 0, 1, 0, 1, 336, 3, 0, 648},      // bottom edge position moving down
};

TEST_F(FieldTest, ScrollOrMoveAtTheMapEdges) {
  world().ReleaseLayerBuffer();
  // 40 x 30 tiles are 1920 x 1440 pixels, larger than the view both ways, so each axis has rows or
  // columns that scroll and others that don't.
  MakeMap(40, 30);
  for (const ScrollCase& c : kScroll) {
    FieldObject& p = obj(0);
    p[FieldObject::MapX] = c.px;
    p[FieldObject::MapY] = c.py;
    p[FieldObject::DirectionX] = c.dx;
    p[FieldObject::DirectionY] = c.dy;
    p[FieldObject::Speed] = 3;
    // No camera position in the table is negative, so a -1 that survives the call means the camera
    // was not written.
    p[FieldObject::CameraX] = -1;
    p[FieldObject::CameraY] = -1;
    // StepX, ScrollX and their Y twins are not cleared between rows, so UpdateScroll has to write
    // the zeros too, or the previous row's values would show.
    CBGIcDX().UpdateScroll();
    SCOPED_TRACE(testing::Message() << "px " << c.px << " py " << c.py << " dx " << c.dx << " dy " << c.dy);
    EXPECT_EQ(p[FieldObject::StepX], c.stepX);
    EXPECT_EQ(p[FieldObject::ScrollX], c.scrollX);
    EXPECT_EQ(p[FieldObject::CameraX], c.cameraX);
    EXPECT_EQ(p[FieldObject::StepY], c.stepY);
    EXPECT_EQ(p[FieldObject::ScrollY], c.scrollY);
    EXPECT_EQ(p[FieldObject::CameraY], c.cameraY);
  }
}

TEST_F(FieldTest, PlacingKeepsTheCameraInsideTheMap) {
  world().ReleaseLayerBuffer();
  MakeMap(40, 30);
  // The corner rows show the clamp. At px 1248 the centred camera would be 1248 - 624 = 624, which
  // is held at 576 and leaves the sprite at 672 on screen. At py 336 it would be -24, which is
  // raised to 24 and gives 312.
  struct {
    int px, py, cx, cy, sx, sy;
  } cases[] = {
      {624, 336, 0, 24, 624, 312},          // top-left corner
      {1248, 1392, 576, 648, 672, 744},     // bottom-right corner: 48w - 1344, 48h - 792
      {960, 960, 336, 576, 624, 360},       // middle: the player in the view's centre
  };
  for (const auto& c : cases) {
    obj(0)[FieldObject::MapX] = c.px;
    obj(0)[FieldObject::MapY] = c.py;
    CBGIcDX().PlaceObject(0);
    EXPECT_EQ(obj(0)[FieldObject::CameraX], c.cx) << c.px;
    EXPECT_EQ(obj(0)[FieldObject::CameraY], c.cy) << c.py;
    EXPECT_EQ(obj(0)[FieldObject::ScreenX], c.sx) << c.px;
    EXPECT_EQ(obj(0)[FieldObject::ScreenY], c.sy) << c.py;
  }
}

TEST_F(FieldTest, RandomWalkerWalksItsDrawnLengthAndALengthOfZeroOnlyTurns) {
  PutPlayer(2, 2);
  PutObject(1, 10, 10);
  CObjectIcDX o;
  // Draws come in pairs, direction then length: 5, 2 is right for two steps and 1, 0 is down for
  // none. The facing is ten times the direction, 50 and 10.
  ScriptedDraws draws({5, 2, 1, 0});
  MotionCommand walk{1, 10, 1, 48, 65};
  o.SetObjectMotion(walk);  // draws right, 2 steps
  EXPECT_EQ(obj(1)[FieldObject::DirectionX], 1);
  EXPECT_EQ(obj(1)[FieldObject::Facing], 50);
  EXPECT_EQ(obj(1)[FieldObject::StepProgress], 0);
  // Nothing moves the object between calls; each call stands for the start of the next step. The
  // length left from the first draw is used up before new draws are made.
  o.SetObjectMotion(walk);  // the second step, no draw
  EXPECT_EQ(obj(1)[FieldObject::DirectionX], 1);
  EXPECT_EQ(draws.Used(), 2u);
  o.SetObjectMotion(walk);  // count 0: draws down, length 0: turns only
  EXPECT_EQ(draws.Used(), 4u);
  EXPECT_EQ(obj(1)[FieldObject::DirectionY], 0);
  EXPECT_EQ(obj(1)[FieldObject::Facing], 10);
  // A turn alone leaves the object at rest, so there is no step time to wait out.
  EXPECT_EQ(obj(1)[FieldObject::StepProgress], 48);
  // Direction 8 stands still, yet with length 1 it still starts a step's progress from 0. That is
  // the wait, unlike the zero length above, which finishes at once.
  draws.Add({8, 1});
  o.SetObjectMotion(walk);  // waits a step's time, facing kept
  EXPECT_EQ(obj(1)[FieldObject::StepProgress], 0);
  // The OR is 0 only when both parts are 0, and a -1 in either would show as well.
  EXPECT_EQ(obj(1)[FieldObject::DirectionX] | obj(1)[FieldObject::DirectionY], 0);
  EXPECT_EQ(obj(1)[FieldObject::Facing], 10);
  EXPECT_EQ(draws.Faults(), 0u);
}

// The real source, one generator for the walker's call, seeded by the
// second; the two draws it answers are recorded.
class RecordedDraws : public BattleRng::Source {
 public:
  // Installs itself as the one source for BattleRng, and the destructor sets it back to null. Two
  // alive at once would not nest: the first to go would remove the other.
  explicit RecordedDraws(std::uint32_t seed) : seed_(seed) { BattleRng::SetSourceForTests(this); }
  ~RecordedDraws() override { BattleRng::SetSourceForTests(nullptr); }
  std::uint32_t Seed() override { return seed_; }
  std::int32_t Answer(std::mt19937& generator, std::int32_t lo, std::int32_t hi) override {
    // The number comes from the real DrawFrom, so the test measures the game's own distribution
    // and only listens in.
    values.push_back(BattleRng::DrawFrom(generator, lo, hi));
    return values.back();
  }
  std::vector<std::int32_t> values;

 private:
  std::uint32_t seed_;
};

// Over many seconds every direction (8 stands still) comes with every
// length, each pair 1 time in 108, and the walkers drift nowhere.
TEST_F(FieldTest, RandomWalkersDrawEveryDirectionWithEveryLength) {
  PutPlayer(2, 2);
  PutObject(1, 10, 10);
  CObjectIcDX o;
  const MotionCommand walk{1, 10, 1, 48, 65};
  constexpr int kSeconds = 21600;
  int pairs[9][12] = {};
  int moving = 0, dx = 0, dy = 0;
  for (std::uint32_t seed = 1; seed <= kSeconds; ++seed) {
    // The steps left to walk outlive a call. Without this reset a walker still under way would
    // make no draws, and the check for exactly two values would fail.
    CObjectIcDX::ResetWalkLatches();
    // Built anew for each seed, so `values` holds this call's draws only. The seeds are fixed, 1
    // to 21600, so the counts are the same on every run.
    RecordedDraws draws(seed);
    o.SetObjectMotion(walk);
    ASSERT_EQ(draws.values.size(), 2u);
    const int d = draws.values[0], t = draws.values[1];
    ASSERT_TRUE(d >= 0 && d <= 8 && t >= 0 && t <= 11) << d << " " << t;
    ++pairs[d][t];
    const int sx = obj(1)[FieldObject::DirectionX], sy = obj(1)[FieldObject::DirectionY];
    // It sets off in the drawn direction only with a length to walk.
    EXPECT_EQ(sx != 0 || sy != 0, d != 8 && t > 0) << d << " " << t;
    // About 8/9 x 11/12 of the seeds set off, some 17600 walkers. Those that stand still are left
    // out, as they would only pull the averages toward 0.
    if (d != 8 && t > 0) {
      ++moving;
      dx += sx;
      dy += sy;
    }
  }
  // 200 each on average; four standard deviations are about 57.
  for (int d = 0; d < 9; ++d)
    for (int t = 0; t < 12; ++t) {
      // 21600 seeds over 9 x 12 = 108 pairs give the 200. The limits lie 70 to either side, a
      // little wider than the four deviations.
      EXPECT_GT(pairs[d][t], 130) << d << " " << t;
      EXPECT_LT(pairs[d][t], 270) << d << " " << t;
    }
  // The cast keeps the division from truncating to 0, which would hide any drift. With about 17600
  // walkers, 0.03 allows an excess of roughly 530 steps to one side.
  EXPECT_NEAR(static_cast<double>(dx) / moving, 0.0, 0.03);
  EXPECT_NEAR(static_cast<double>(dy) / moving, 0.0, 0.03);
}

TEST_F(FieldTest, DiagonalStepFollowsTheStepTable) {
  PutPlayer(10, 10);
  FieldObject& p = obj(0);
  sys().Input.DirectionBits = kDown | kRight;
  int frames = 0;
  // The first frame is run outside the loop because the player begins at rest, and the loop would
  // end before the step had started.
  Frame(kDown | kRight);
  ++frames;
  // The limit of 100 turns a step that never ends into a failed count instead of a hang.
  while (!PlayerAtRest() && frames < 100) {
    Frame(kDown | kRight);
    ++frames;
  }
  EXPECT_EQ(p[FieldObject::MapX], 48 * 11);
  EXPECT_EQ(p[FieldObject::MapY], 48 * 11);
  // 22 frames x 3 = 66 entries for 48 pixels on each axis. A straight step needs only 48 / 3 = 16
  // frames, so a diagonal one takes longer.
  EXPECT_EQ(frames, 22) << "66 table entries at 3 a frame";
}

}  // namespace
