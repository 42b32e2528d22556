/*
 * Builds a new Game for every test, fills its battle state by hand and captures each sprite the
 * scene logs. SetUp points the scene's static sprite_log at the fixture's vector, and TearDown
 * detaches it before the game is deleted. A test calls SetUpBattle first, because that resets the
 * battle and the entered commands, then changes single fields or calls MemberActs or EnemyActs,
 * then draws. Records are read from the log straight after drawing, while pixels need
 * PresentAndRead before Pixel.
 */
#include "tests/battle/screen/RenderFixture.h"

#include "platform/GpuDib.h"
#include "tests/support/GlTest.h"
#include "world/Tables.h"

namespace battlescreen {

void BattleScreenTest::SetUp() {
  std::string why;
  ASSERT_NE(testsupport::GlWindow(&why), nullptr) << "no GL 3.3 core context: " << why;
  game_ = new Game();
  g_game = game_;
  gr().system = game_->system;
  gr().map_scene = game_->map_scene;
  ASSERT_EQ(gr().Init(), kGrInitOk);
  gr().ClearSprites();
  // The start-up load fills the turn table; the tests skip the load.
  FillTrigTable(world().Tables.TrigTable);
  ResetBattleEffectLatches();
  CObjectIcDXBtl30::sprite_log = &log_;
}

void BattleScreenTest::TearDown() {
  // The pointer is static and outlives the fixture, so leaving it set would have a later scene
  // write into a destroyed vector.
  CObjectIcDXBtl30::sprite_log = nullptr;
  // A failed assertion early in SetUp leaves game_ null, and TearDown still runs then.
  if (game_) {
    // gr() reaches the renderer through game_, so its resources must be released while the game's
    // objects still exist.
    gr().ReleaseAll();
    game_->DeleteObjects();
    delete game_;
  }
  game_ = nullptr;
  g_game = nullptr;
}

void BattleScreenTest::SetUpBattle(int size, int enemies) {
  battle().Reset();
  ws().PartyOrder.PartySize = size;
  ws().PartyOrder.EnemySlotCount = 6;
  ws().FormationIndex = 0;
  ws().FormationTable.KindFlags[0] = 0;
  for (int p = 0; p < kPartySlots; ++p) {
    ws().PartyOrder.PartyIds[p] = p;
    PartyBattler& m = member(p);
    m[PartyBattler::Absent] = p < size ? 0 : 1;
    m[PartyBattler::ScreenX] = 760 + 80 * p;
    m[PartyBattler::ScreenY] = 120 + 100 * p;
    m[PartyBattler::MaxHp] = m[PartyBattler::Hp] = 100;
    // One array serves both sides: members use index p and enemies 5 + s. PoseCellX and PoseCellY
    // are indexed the same way by the tests.
    bc()[BattleControl::PoseWidth + p] = 64;
  }
  for (int s = 0; s < kEnemySlots; ++s) {
    EnemyBattler& e = enemy(s);
    const bool here = s < enemies;
    ws().FormationTable.EnemyIds[0][s] = here ? 1 : 0;
    ws().FormationTable.PictureSlots[0][s] = 296;
    ws().FormationTable.SizeTypes[0][s] = 0;
    e[EnemyBattler::Absent] = here ? 0 : 1;
    // -1 sets all 32 bits, which is opaque white. Slots without an enemy keep a position and
    // picture slot but get the empty colour and 0 HP.
    e[EnemyBattler::Colour] = here ? -1 : static_cast<std::int32_t>(kEmptyEnemyColour);
    e[EnemyBattler::Hp] = e[EnemyBattler::MaxHp] = here ? 50 : 0;
    e[EnemyBattler::ScreenX] = 100 + 160 * s;
    e[EnemyBattler::ScreenY] = 60 + 40 * s;
    bc()[BattleControl::PoseWidth + 5 + s] = 64;
  }
  ws().CommandsEntered = 0;
  bc()[BattleControl::CurrentActor] = 10;
}

void BattleScreenTest::DrawScene() {
  gr().ClearSprites();
  log_.clear();
  // The scene object lives for one call, so whatever advances from frame to frame, such as a
  // fading enemy's colour, is carried by the game state and not by the scene.
  CObjectIcDXBtl30 scene;
  scene.DrawBattleScene();
}

// Unlike DrawScene this clears neither queue nor log, so a test that counts quads calls ClearLog
// first.
void BattleScreenTest::DrawFlash() {
  CObjectIcDXBtl30 scene;
  scene.DrawImpactFlash();
}

std::vector<SpriteParams> BattleScreenTest::OfSlot(int slot) const {
  std::vector<SpriteParams> out;
  for (const SpriteParams& p : log_)
    if (p.texture_slot == slot) out.push_back(p);
  return out;
}

// Marks the round as running and makes p the actor. Targets, weapon and spell are not touched;
// they stay as the test wrote them into the battler.
void BattleScreenTest::MemberActs(int p, int command, int phase, int tick) {
  ws().CommandsEntered = 1;
  ws().PartyCommandKind[p] = command;
  bc()[BattleControl::CurrentActor] = p;
  bc()[BattleControl::ActionPhase] = phase;
  bc()[BattleControl::PhaseTick] = tick;
}

void BattleScreenTest::EnemyActs(int s, int phase, int tick) {
  ws().CommandsEntered = 1;
  // The actor number and the enemy slot name the same enemy and must agree: slot 1 is actor 6.
  // What the enemy does is chosen by its own Act flags, set by the test.
  bc()[BattleControl::CurrentActor] = 5 + s;
  bc()[BattleControl::ActingEnemySlot] = s;
  bc()[BattleControl::ActionPhase] = phase;
  bc()[BattleControl::PhaseTick] = tick;
}

void BattleScreenTest::MakeSlot(int slot, const std::function<std::uint16_t(int, int)>& px) {
  platform::DibSection dib;
  ASSERT_TRUE(dib.Create(512, 512, 16));
  for (int y = 0; y < 512; ++y)
    for (int x = 0; x < 512; ++x) {
      const std::uint16_t v = px(x, y);
      // Low byte first: 0x7C00 is stored as 00, 7C.
      dib.Row(y)[2 * x] = static_cast<std::uint8_t>(v & 0xFF);
      dib.Row(y)[2 * x + 1] = static_cast<std::uint8_t>(v >> 8);
    }
  ASSERT_NE(0, gr().CreateTextureFromDib16(slot, &dib, 512, 512));
}

void BattleScreenTest::PresentAndRead() {
  gr().Present();
  // A failed assertion leaves only this function; the calling test goes on with whatever frame_
  // holds.
  ASSERT_TRUE(gr().ReadFrame(frame_, &width_, &height_));
  ASSERT_EQ(1280, width_);
  ASSERT_EQ(720, height_);
}

// Rows are stored one after another, so (5, 5) at width 1280 is element 6405. The index is
// unchecked, and frame_ is empty until a frame was read.
std::uint32_t BattleScreenTest::Pixel(int x, int y) const { return frame_[static_cast<std::size_t>(y) * width_ + x]; }

::testing::AssertionResult SameSprite(const SpriteParams& g, const SpriteParams& w) {
  auto describe = [](const SpriteParams& p) {
    char s[512];
    std::snprintf(s, sizeof s,
                  "slot %d dest (%d,%d,%d,%d) src (%d,%d,%d,%d) scale (%g,%g) flip %d pivot (%g,%g) angles "
                  "(%d,%d,%d) blend %d colour %08X",
                  p.texture_slot, p.x, p.y, p.w, p.h, p.source_x, p.source_y, p.source_w, p.source_h, p.scale_x,
                  p.scale_y, p.flip, p.pivot_x, p.pivot_y, p.angle_x, p.angle_y, p.angle_z, p.blend_mode, p.colour);
    return std::string(s);
  };
  // Scales and pivots are compared exactly, without a tolerance, so expected values must be
  // computed to the same float.
  const bool same = g.texture_slot == w.texture_slot && g.x == w.x && g.y == w.y && g.w == w.w && g.h == w.h &&
                    g.source_x == w.source_x && g.source_y == w.source_y && g.source_w == w.source_w &&
                    g.source_h == w.source_h && g.scale_x == w.scale_x && g.scale_y == w.scale_y && g.flip == w.flip &&
                    g.pivot_x == w.pivot_x && g.pivot_y == w.pivot_y && g.angle_x == w.angle_x &&
                    g.angle_y == w.angle_y && g.angle_z == w.angle_z && g.blend_mode == w.blend_mode &&
                    g.colour == w.colour;
  if (same) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "\n  got  " << describe(g) << "\n  want " << describe(w);
}

SpriteParams Expect(int slot, int x, int y, int w, int h, int sx, int sy, int sw, int sh, int flip, float px,
                    float py, std::uint32_t colour, int angle_z) {
  // Zeroing leaves blend mode and the X and Y angles at 0, and SameSprite compares those too; a
  // test that wants others sets them on the result.
  SpriteParams p{};
  p.texture_slot = slot;
  p.x = x;
  p.y = y;
  p.w = w;
  p.h = h;
  p.source_x = sx;
  p.source_y = sy;
  p.source_w = sw;
  p.source_h = sh;
  p.scale_x = p.scale_y = 1.0f;
  p.flip = flip;
  p.pivot_x = px;
  p.pivot_y = py;
  p.angle_z = angle_z;
  p.colour = colour;
  return p;
}

}  // namespace battlescreen
