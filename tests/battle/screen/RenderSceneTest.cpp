// The battle scene's drawing: which quads a battle state queues, in which
// order, at which cells, and the bookkeeping that keeps the battlers' look in
// step with the rules.
#include <gtest/gtest.h>

#include "engine/CObjectIcDX.h"
#include "tests/battle/screen/RenderFixture.h"
#include "tests/support/GlTest.h"

namespace battlescreen {
namespace {

using testsupport::ChanB;
using testsupport::ChanG;
using testsupport::ChanR;

// Colours carry alpha in the top byte, so this is full white at alpha 255, the colour expected of
// a standing battler's body or picture.
constexpr std::uint32_t kOpaque = 0xFFFFFFFFu;
// Alpha 127 over white. A standing battler's shadow has the same value because it is the body's
// colour shifted right by one bit: 0xFFFFFFFF >> 1 is 0x7FFFFFFF.
constexpr std::uint32_t kMarker = 0x7FFFFFFFu;

class RenderScene : public BattleScreenTest {};

// The whole queue is compared by index, so this pins the drawing order as well as the contents:
// party shadows, bodies with their markers, enemy shadows, then pictures with theirs. Sizes on
// screen are three times the source cell, so a 64 x 80 cell becomes 192 x 240.
TEST_F(RenderScene, CommandInputQueuesEveryBattlerBackToFront) {
  SetUpBattle(2, 2);
  world().MenuStateBlock.MainMenuCounter = 8;
  ws().TargetSelectActive = 1;
  member(1)[PartyBattler::Highlighted] = 1;
  enemy(0)[EnemyBattler::Highlighted] = 1;
  // Half the usual width gives a 96 pixel body, which is centred in the 192 pixel place of a full
  // one: 840 + (192 - 96) / 2 = 888. The pivot stays at (96, 120).
  bc()[BattleControl::PoseWidth + 1] = 32;
  bc()[BattleControl::EntrySlot] = 0;
  // Slot 1 gets a size, quadrant and variant that differ from slot 0, so a mix-up of slots shows.
  // Its cell is 128 x 80, drawn 384 x 240; quadrant 1 moves the cut to x 256 and variant 1 moves
  // it one cell down, to y 80.
  ws().FormationTable.SizeTypes[0][1] = 1;
  ws().FormationTable.SheetQuadrants[0][1] = 1;
  ws().FormationTable.CellVariants[0][1] = 1;
  DrawScene();

  std::vector<SpriteParams> want = {
      Expect(120, 760, 324, 192, 48, 0, 32, 64, 16, 0, 0, 0, 0x7FFFFFFF),  // party shadows
      Expect(120, 840, 424, 192, 48, 0, 32, 64, 16, 0, 0, 0, 0x7FFFFFFF),
      Expect(72, 760, 120, 192, 240, 0, 0, 64, 80, 0, 96, 120, kOpaque),  // bodies
      Expect(73, 888, 220, 96, 240, 0, 0, 32, 80, 0, 96, 120, kOpaque),   // pose width 32: 48 further right
      Expect(120, 912, 220, 48, 48, 64, 0, 16, 16, 0, 96, 120, kMarker),  // its target marker
      Expect(120, 826, 120, 48, 48, 80, 0, 16, 16, 0, 96, 120, kMarker),  // command marker over slot 0
      Expect(120, 100, 264, 192, 48, 0, 32, 64, 16, 0, 0, 0, 0x7FFFFFFF),  // enemy shadows, all six slots
      Expect(120, 260, 280, 384, 96, 0, 80, 128, 32, 0, 0, 0, 0x7FFFFFFF),
  };
  // Slots 2 to 5 hold no enemy but still queue their quads, at alpha 0. The shadow's colour is the
  // empty slot's 0x00FFFFFF shifted right by one, which also halves red and gives 0x007FFFFF.
  for (int s = 2; s < 6; ++s)
    want.push_back(Expect(120, 100 + 160 * s, 264 + 40 * s, 192, 48, 0, 32, 64, 16, 0, 0, 0, 0x007FFFFF));
  want.push_back(Expect(296, 100, 60, 192, 240, 0, 0, 64, 80, 0, 96, 120, kOpaque));  // pictures
  want.push_back(Expect(120, 172, 108, 48, 48, 64, 0, 16, 16, 0, 48, 24, kMarker));
  want.push_back(Expect(296, 260, 100, 384, 240, 256, 80, 128, 80, 0, 96, 120, kOpaque));  // quadrant 1, variant 1
  for (int s = 2; s < 6; ++s)
    want.push_back(Expect(296, 100 + 160 * s, 60 + 40 * s, 192, 240, 0, 0, 64, 80, 0, 96, 120, 0x00FFFFFF));

  // A fatal check, since the loop below indexes the log by the expected list: 19 quads in this
  // state.
  ASSERT_EQ(want.size(), log().size());
  for (std::size_t i = 0; i < want.size(); ++i) EXPECT_TRUE(SameSprite(log()[i], want[i])) << "quad " << i;
  // The renderer's own count must agree with the log, so that no quad reaches the queue without
  // being compared above.
  EXPECT_EQ(want.size(), gr().QuadCount());
}

TEST_F(RenderScene, RenderedFrameShowsBackgroundBattlerAndMonsterAtTheirCells) {
  SetUpBattle(1, 1);
  ws().BattleBackgroundIndex = 2;
  constexpr std::uint16_t kRed = 0x7C00, kGreen = 0x03E0, kBlue = 0x001F, kWhite = 0x7FFF;
  // 432 x 256 source pixels fill 1296 x 768 on screen. Here and in the two sheets below,
  // everything outside the expected cell is red, so a cut that is too large or misplaced turns up
  // as red at a probed pixel.
  MakeSlot(282, [&](int x, int y) { return x < 432 && y < 256 ? kBlue : kRed; });
  // The monster's cell (0, 0, 64, 80) green, the rest of its sheet red.
  MakeSlot(296, [&](int x, int y) { return x < 64 && y < 80 ? kGreen : kRed; });
  MakeSlot(72, [&](int x, int y) { return x < 64 && y < 80 ? kWhite : kRed; });
  // The steps of DrawScene are written out here because the background has to be queued between
  // the clearing and the scene, where the battlers then cover it.
  gr().ClearSprites();
  CObjectIcDXBtl30 scene;
  scene.DrawBattleBackground();
  scene.DrawBattleScene();
  PresentAndRead();
  auto is = [&](int x, int y, int r, int g, int b) {
    const std::uint32_t p = Pixel(x, y);
    // The textures hold five bits a channel, so full intensity may come back as 255 or as 31 * 8 =
    // 248; a tolerance below 8 accepts both.
    return std::abs(ChanR(p) - r) < 8 && std::abs(ChanG(p) - g) < 8 && std::abs(ChanB(p) - b) < 8;
  };
  EXPECT_TRUE(is(5, 5, 0, 0, 255));        // background from (-8, 0), 1296 x 768
  EXPECT_TRUE(is(1275, 715, 0, 0, 255));
  // The probes sit just inside two opposite corners and just outside the right edge. The monster
  // covers x 100 to 291 and y 60 to 299, so x 293 must already show the background.
  EXPECT_TRUE(is(101, 61, 0, 255, 0));     // monster: (100, 60) 192 x 240, the whole cell
  EXPECT_TRUE(is(291, 299, 0, 255, 0));
  EXPECT_TRUE(is(293, 150, 0, 0, 255));
  EXPECT_TRUE(is(761, 121, 255, 255, 255));  // member: (760, 120) 192 x 240
  EXPECT_TRUE(is(951, 359, 255, 255, 255));
  EXPECT_TRUE(is(953, 200, 0, 0, 255));
}

// A spell of no icon class takes its icon from x 4096 of the 512-wide
// interface sheet: the wrapping sampler shows the cell at x 0, the blank one,
// and nothing of the cells beside it.
TEST_F(RenderScene, AnIconPastTheSheetsEdgeShowsTheBlankCellAtItsStart) {
  constexpr std::uint16_t kRed = 0x7C00, kGreen = 0x03E0;
  // Green fills just the cell at (0, 64), so the red around it would betray a neighbour's texels
  // along the edges.
  MakeSlot(120, [&](int x, int y) { return x < 16 && y >= 64 && y < 80 ? kGreen : kRed; });
  gr().ClearSprites();
  // 4096 is 8 * 512, a whole number of sheet widths, so wrapping lands exactly on x 0. The quad is
  // drawn at the size of its cell, one texel to a pixel, which lets the loop below test the full
  // 16 x 16 area.
  const SpriteParams past = CObjectIcDX::Quad(120, 466, 300, 16, 16, 4096, 64, 16, 16, kOpaque);
  gr().SetSprite(&past);
  PresentAndRead();
  for (int y = 300; y < 316; ++y)
    for (int x = 466; x < 482; ++x) {
      const std::uint32_t p = Pixel(x, y);
      EXPECT_TRUE(ChanG(p) > 200 && ChanR(p) < 50) << x << ", " << y;
    }
}

// Each case fixes the expected cut of a 32 x 80 weapon cell. Picture 33 is column 1, row 4; row 4
// is the second row of quadrant 1, so the cut is (256 + 32, 80). Picture 50 is column 2, row 6, at
// (64, 256), and in phase 5 its animation has moved it two columns on, to x 128.
struct WeaponCase {
  const char* name;
  int weapon, picture, phase;
  // True when the weapon is queued before the body and so lies beneath it.
  bool weapon_first;
  // Which tables give the weapon's x and y offset; -1 marks the case in which no weapon is drawn.
  int table_x, table_y;  // PartyPose tables
  int source_x, source_y, angle;
};
void PrintTo(const WeaponCase& c, std::ostream* os) { *os << c.name; }

class RenderWeapons : public BattleScreenTest, public ::testing::WithParamInterface<WeaponCase> {};

// Picture n: column n mod 8, row n / 8, rows 3-5 in quadrant 1 (+256, 0), 6 and
// up in quadrant 2 (0, +256).
INSTANTIATE_TEST_SUITE_P(
    Styles, RenderWeapons,
    ::testing::Values(WeaponCase{"thrust_33", 7, 33, 5, true, 2, 3, 256 + 32, 80, 192},
                      WeaponCase{"thrust_39_phase2", 7, 39, 2, true, 2, 3, 256 + 224, 80, 192},
                      WeaponCase{"swung_35", 7, 35, 5, false, 0, 1, 256 + 96, 80, 208},
                      WeaponCase{"swung_3_phase6", 7, 3, 6, false, 0, 1, 96, 0, 176},
                      WeaponCase{"animated_50_phase5", 7, 50, 5, true, 4, 5, 32 * (2 + 2), 256, 0},
                      WeaponCase{"animated_50_phase1", 7, 50, 1, true, 4, 5, 32 * 2, 256, 0},
                      WeaponCase{"no_weapon", 0, 0, 5, false, -1, -1, 0, 0, 0}),
    [](const auto& i) { return std::string(i.param.name); });

TEST_P(RenderWeapons, ActingMemberSwingsItsWeaponInItsStyle) {
  const WeaponCase& c = GetParam();
  SetUpBattle(1, 1);
  world().Data.ItemRecords[7][ItemRecord::WeaponPicture] = c.picture;
  member(0)[PartyBattler::Weapon] = c.weapon;
  // A pose cell away from (0, 0) shows that the body's cut follows the battle control and not a
  // default.
  bc()[BattleControl::PoseCellX] = 320;
  bc()[BattleControl::PoseCellY] = 80;
  MemberActs(0, kAttack, c.phase, 1);
  DrawScene();
  std::vector<SpriteParams> got;
  // Filtering keeps the queue order, so the position in this list tells which of weapon and body
  // is drawn on top.
  for (const SpriteParams& p : log())
    if (p.texture_slot == 72 || p.texture_slot == 121) got.push_back(p);
  const SpriteParams body = Expect(72, 760, 120, 192, 240, 320, 80, 64, 80, 0, 96, 120, kOpaque);
  // This must return before the table lookup below, where -1 would index outside the tables.
  if (c.table_x < 0) {
    ASSERT_EQ(1u, got.size());
    EXPECT_TRUE(SameSprite(got[0], body));
    return;
  }
  const CharacterCellTables& t = world().CharacterCellTables;
  // Table offsets are in source pixels, hence the factor 3 before the member's place (760, 120) is
  // added.
  const SpriteParams weapon = Expect(121, 3 * t.PartyPose[c.table_x][0][c.phase] + 760,
                                     3 * t.PartyPose[c.table_y][0][c.phase] + 120, 96, 240, c.source_x, c.source_y, 32,
                                     80, 0, 48, 120, kOpaque, c.angle);
  ASSERT_EQ(2u, got.size());
  EXPECT_TRUE(SameSprite(got[c.weapon_first ? 0 : 1], weapon));
  EXPECT_TRUE(SameSprite(got[c.weapon_first ? 1 : 0], body));
}

// The counter lives in the battle control and carries over from one draw to the next, so the
// twelve frames must run in this order. It goes up at tick 3 of phase 4 and again at tick 3 of
// phase 5, and phase 6 sets it back to 0.
TEST_F(RenderScene, SwingFrameCountsTheFourFrameStepsOfTheSwing) {
  SetUpBattle(1, 1);
  std::vector<int> frames;
  for (int phase : {4, 5, 6})
    for (int tick = 0; tick < 4; ++tick) {
      MemberActs(0, kAttack, phase, tick);
      DrawScene();
      frames.push_back(bc()[BattleControl::SwingFrame]);
    }
  EXPECT_EQ((std::vector<int>{0, 0, 0, 1, 1, 1, 1, 2, 0, 0, 0, 0}), frames);
}

// A hit mark reads column 4k + F - 1 of its pair k; before the first step of
// the swing (F = 0) that is the cell left of the pair, left of the sheet's
// edge for pair 0 (the wrapping sampler then takes the last column).
TEST_F(RenderScene, HitMarksReadTheirColumnAndCutAtTheTargetsOwnPoseCell) {
  SetUpBattle(2, 2);
  world().Data.ItemRecords[7][ItemRecord::SubKind] = 3;  // pair 1, row 1, quadrant 0
  member(0)[PartyBattler::Weapon] = 7;
  ws().FormationTable.SizeTypes[0][1] = 2;
  // Per-battler fields hold the five members first and the enemy slots after them, so enemy slot s
  // is at 5 + s.
  bc()[BattleControl::PoseCellX + 6] = 64;  // enemy slot 1
  bc()[BattleControl::PoseCellX + 1] = 128;  // member 1, hit
  bc()[BattleControl::PoseCellY + 1] = 80;
  member(0)[PartyBattler::EnemyTarget] = 1;
  struct Case {
    int frame, own_side, weapon;
    SpriteParams want;
  };
  const Case cases[] = {
      {0, 0, 7, Expect(125, 299, 259, 96, 240, 64 + 32 * 3, 80, 32, 80, 0, 48, 120, kOpaque, 32)},
      {2, 0, 7, Expect(125, 299, 259, 96, 240, 64 + 32 * 5, 80, 32, 80, 0, 48, 120, kOpaque, 32)},
      {0, 0, 0, Expect(125, 299, 259, 96, 240, 64 - 32, 256, 32, 80, 0, 48, 120, kOpaque, 32)},  // no weapon: quadrant 2
      {1, 0, 0, Expect(125, 299, 259, 96, 240, 64, 256, 32, 80, 0, 48, 120, kOpaque, 32)},
      {1, 1, 7, Expect(125, 840 + 39, 220 + 39, 96, 240, 128 + 32 * 4, 80 + 80, 32, 80, 1, 48, 120, kOpaque, 224)},
      {0, 1, 0, Expect(125, 840 + 39, 220 + 39, 96, 240, 128 - 32, 256 + 80, 32, 80, 1, 48, 120, kOpaque, 224)},
  };
  // The cut starts at the target's pose cell and adds 32 * (4k + F - 1). With the weapon, k is 1:
  // at F = 2 on the enemy that is 64 + 32 * 5 = 224. A blow on the own side is mirrored: flip 1,
  // and angle 256 - 32 = 224.
  for (const Case& c : cases) {
    member(0)[PartyBattler::Weapon] = c.weapon;
    member(0)[PartyBattler::OwnSide] = c.own_side;
    member(0)[PartyBattler::MemberTarget] = 1;
    MemberActs(0, kAttack, 8);  // no swing stepping in phase 8
    bc()[BattleControl::SwingFrame] = c.frame;
    DrawScene();
    const auto marks = OfSlot(125);
    ASSERT_EQ(1u, marks.size());
    EXPECT_TRUE(SameSprite(marks[0], c.want)) << "frame " << c.frame << " own side " << c.own_side;
    // The cut must end within the sheet's height; the lowest one here is 336 + 80 = 416.
    EXPECT_LE(marks[0].source_y + marks[0].source_h, 512);
  }
  // Pair 0 on a target whose pose cell is 0: during the wind-up the mark is
  // cut left of the sheet, which the wrapping sampler reads as its last column.
  bc()[BattleControl::PoseCellX + 6] = 0;
  member(0)[PartyBattler::Weapon] = 0;
  member(0)[PartyBattler::OwnSide] = 0;
  MemberActs(0, kAttack, 8);
  bc()[BattleControl::SwingFrame] = 0;
  DrawScene();
  const auto marks = OfSlot(125);
  ASSERT_EQ(1u, marks.size());
  EXPECT_EQ(-32, marks[0].source_x);
}

// Limits apply on any draw shown here, while knocking out and standing up wait for phase 11. The
// same state is therefore drawn at phase 10 and again at 11, and the checks in between show what
// must not have happened yet.
TEST_F(RenderScene, PartyLimitsKnockOutsAndStandingUp) {
  SetUpBattle(5, 1);
  // Member 2 has character id 2. Its battle defence is set to 99 below, so finding 31 afterwards
  // proves that the knock-out restored the character's own value.
  const int character_def = world().Characters[2][CharacterRecord::Defence] = 31;
  world().Characters[2][CharacterRecord::Attributes + 12] = 7;
  member(0)[PartyBattler::Hp] = 25;   // a quarter of 100: low
  member(1)[PartyBattler::Hp] = 26;
  // One value above its maximum and one below zero, to cover both ends of the clamping.
  member(1)[PartyBattler::Mp] = 40;
  member(1)[PartyBattler::MaxMp] = 30;
  member(1)[PartyBattler::En] = -5;
  member(1)[PartyBattler::MaxEn] = 10;
  member(2)[PartyBattler::Hp] = 0;
  member(2)[PartyBattler::Def] = 99;
  for (int a = 0; a < 7; ++a) member(2)[PartyBattler::Ailments + a] = 1;
  // Stone has to be cleared again because it exempts a member with 0 HP from the knock-out, as
  // member 3 shows.
  member(2)[PartyBattler::Ailments + 4] = 0;
  member(3)[PartyBattler::Hp] = 0;
  member(3)[PartyBattler::Ailments + 4] = 1;  // Stone
  member(4)[PartyBattler::DownFlag] = 1;      // revived by a spell
  member(4)[PartyBattler::Hp] = 30;

  bc()[BattleControl::ActionPhase] = 10;
  DrawScene();
  EXPECT_EQ(1, member(0)[PartyBattler::LowHp]);
  EXPECT_EQ(0, member(1)[PartyBattler::LowHp]);
  EXPECT_EQ(30, member(1)[PartyBattler::Mp]);
  EXPECT_EQ(0, member(1)[PartyBattler::En]);
  EXPECT_EQ(0, member(2)[PartyBattler::DownFlag]) << "stays standing until phase 11";
  EXPECT_EQ(1, member(4)[PartyBattler::DownFlag]);

  bc()[BattleControl::ActionPhase] = 11;
  DrawScene();
  EXPECT_EQ(1, member(2)[PartyBattler::DownFlag]);
  for (int a = 0; a < 6; ++a) EXPECT_EQ(0, member(2)[PartyBattler::Ailments + a]) << a;
  EXPECT_EQ(1, member(2)[PartyBattler::Ailments + 6]) << "Down is kept";
  EXPECT_EQ(character_def, member(2)[PartyBattler::Def]);
  EXPECT_EQ(character_def, member(2)[PartyBattler::DefBase]);
  EXPECT_EQ(7, member(2)[PartyBattler::Attributes + 12]);
  EXPECT_EQ(0, member(3)[PartyBattler::DownFlag]) << "Stone is not knocked out";
  EXPECT_EQ(0, member(4)[PartyBattler::DownFlag]) << "stands up again";
  // A down member lies: its shadow and body are 80 source pixels wide.
  const auto shadows = OfSlot(120);
  ASSERT_GE(shadows.size(), 3u);
  // Party shadows are queued first, in member order, so index 2 is the member who is down. 80
  // source pixels times 3 gives 240, against 192 for one who stands.
  EXPECT_EQ(240, shadows[2].w);
  EXPECT_EQ(80, shadows[2].source_w);
}

// Drawing also advances the fade by one step, so the number of DrawScene calls is part of what is
// tested; an extra draw would shift the later expectations.
TEST_F(RenderScene, DyingAndFleeingEnemiesFadeWithTheirShadows) {
  SetUpBattle(1, 2);
  world().Monsters[0][MonsterRecord::Evasion] = 13;
  enemy(0)[EnemyBattler::Hp] = 0;
  enemy(0)[EnemyBattler::Evasion] = 90;
  bc()[BattleControl::ActionPhase] = 9;
  DrawScene();
  EXPECT_EQ(kOpaque, static_cast<std::uint32_t>(enemy(0)[EnemyBattler::Colour])) << "visible before phase 10";
  bc()[BattleControl::ActionPhase] = 10;
  for (int f = 1; f <= 15; ++f) {
    DrawScene();
    // 17 goes into 255 exactly 15 times: the first step leaves alpha 238 and the fifteenth leaves
    // 0.
    const std::uint32_t want = static_cast<std::uint32_t>(255 - 17 * f) << 24 | 0xFFFFFF;
    ASSERT_EQ(want, static_cast<std::uint32_t>(enemy(0)[EnemyBattler::Colour])) << f;
    // Index 0 is the shadow of the only party member, index 1 that of enemy 0.
    EXPECT_EQ(want >> 1, OfSlot(120)[1].colour) << "shadow fades with it";
    EXPECT_EQ(want, OfSlot(296)[0].colour);
    EXPECT_EQ(0, enemy(0)[EnemyBattler::Dead]);
  }
  // The fifteenth draw reached alpha 0 with the enemy not yet marked dead; it takes this sixteenth
  // one to set the flag and bring back the monster record's evasion in place of 90.
  DrawScene();
  EXPECT_EQ(1, enemy(0)[EnemyBattler::Dead]);
  EXPECT_EQ(13, enemy(0)[EnemyBattler::Evasion]);

  // Enemy 1 runs away: it fades whatever the phase, and is fled at phase 11.
  enemy(1)[EnemyBattler::ActEscape] = 1;
  EnemyActs(1, 2);
  for (int f = 1; f <= 15; ++f) DrawScene();
  EXPECT_EQ(kEmptyEnemyColour, static_cast<std::uint32_t>(enemy(1)[EnemyBattler::Colour]));
  EXPECT_EQ(0, enemy(1)[EnemyBattler::Fled]);
  bc()[BattleControl::ActionPhase] = 11;
  DrawScene();
  EXPECT_EQ(1, enemy(1)[EnemyBattler::Fled]);
}

TEST_F(RenderScene, ImpactFlashShowsOnTheOneFrameOfALandedCriticalBlow) {
  SetUpBattle(1, 1);
  member(0)[PartyBattler::CriticalHit] = 1;
  member(0)[PartyBattler::Success] = 1;
  enemy(0)[EnemyBattler::Affected] = 1;
  const SpriteParams flash = Expect(120, 0, 0, 1280, 720, 48, 0, 16, 16, 0, 0, 0, 0xFFFFFFFF);
  // When no flash is due a quad is still queued, with no size and alpha 0, so the log holds one
  // entry either way and only its fields tell the cases apart.
  const SpriteParams blank = Expect(120, 0, 0, 0, 0, 48, 0, 16, 16, 0, 0, 0, 0x00FFFFFF);
  struct Case {
    int phase, tick;
    bool due;
  };
  for (const Case c : {Case{6, 0, true}, Case{6, 1, false}, Case{5, 0, false}}) {
    MemberActs(0, kAttack, c.phase, c.tick);
    ClearLog();
    DrawFlash();
    ASSERT_EQ(1u, log().size());
    EXPECT_TRUE(SameSprite(log()[0], c.due ? flash : blank)) << c.phase << "/" << c.tick;
  }
  MemberActs(0, kAttack, 6, 0);
  // Critical and Success stay set, so the target's Affected flag alone decides that the blow did
  // not land.
  enemy(0)[EnemyBattler::Affected] = 0;
  ClearLog();
  DrawFlash();
  EXPECT_TRUE(SameSprite(log().at(0), blank)) << "a blow that missed";
  // Outside a round not even the blank quad is queued.
  ws().CommandsEntered = 0;
  ClearLog();
  DrawFlash();
  EXPECT_TRUE(log().empty()) << "outside a running round";
}

// An enemy's landed critical blow flashes too, on a member it struck or on
// an enemy (its own side); a blow without its Attack flag or its critical
// does not.
TEST_F(RenderScene, ImpactFlashShowsForAnEnemysLandedCriticalBlow) {
  SetUpBattle(2, 2);
  const SpriteParams flash = Expect(120, 0, 0, 1280, 720, 48, 0, 16, 16, 0, 0, 0, 0xFFFFFFFF);
  const SpriteParams blank = Expect(120, 0, 0, 0, 0, 48, 0, 16, 16, 0, 0, 0, 0x00FFFFFF);
  struct Case {
    const char* what;
    bool attack, critical, member_hit, enemy_hit, due;
  };
  const Case cases[] = {
      {"on a member", true, true, true, false, true},
      {"on an enemy", true, true, false, true, true},
      {"not critical", true, false, true, false, false},
      {"no blow", false, true, true, false, false},
      {"missed", true, true, false, false, false},
  };
  // Both targets are filled in for every case and Success stays 1, so landing is told by the
  // Affected flags alone: member 1's for a blow on the party, enemy 0's for one on its own side.
  for (const Case& c : cases) {
    EnemyActs(1, 6, 0);
    enemy(1)[EnemyBattler::ActAttack] = c.attack;
    enemy(1)[EnemyBattler::Success] = 1;
    enemy(1)[EnemyBattler::CriticalHit] = c.critical;
    enemy(1)[EnemyBattler::MemberTarget] = 1;
    enemy(1)[EnemyBattler::EnemyTarget] = 0;
    member(1)[PartyBattler::Affected] = c.member_hit;
    enemy(0)[EnemyBattler::Affected] = c.enemy_hit;
    ClearLog();
    DrawFlash();
    ASSERT_EQ(1u, log().size()) << c.what;
    EXPECT_TRUE(SameSprite(log()[0], c.due ? flash : blank)) << c.what;
  }
}

TEST_F(RenderScene, HumanoidFormationDrawsFiguresWhileEnemiesActAndPicturesOtherwise) {
  SetUpBattle(1, 3);
  ws().FormationTable.KindFlags[0] = 1;
  world().Data.ItemRecords[21][ItemRecord::WeaponPicture] = 33;  // thrust: column 1, row 1 of quadrant 1
  // All three enemies carry the weapon and are mirrored, yet one weapon quad is expected: that of
  // enemy 1, the attacker. With three figures this makes the four quads counted below.
  for (int s = 0; s < 3; ++s) {
    enemy(s)[EnemyBattler::Weapon] = 21;
    enemy(s)[EnemyBattler::Mirrored] = 1;
  }
  enemy(1)[EnemyBattler::ActAttack] = 1;
  bc()[BattleControl::PoseCellX + 6] = 384;
  EnemyActs(1, 2, 0);
  DrawScene();
  EXPECT_TRUE(OfSlot(296).empty());
  std::vector<SpriteParams> got;
  for (const SpriteParams& p : log())
    if (p.texture_slot == 301 || p.texture_slot == 121) got.push_back(p);
  ASSERT_EQ(4u, got.size());
  const CharacterCellTables& t = world().CharacterCellTables;
  EXPECT_EQ(100, got[0].x);  // enemy 0's figure
  // The thrust style as for a member, with the weapon beneath the figure, but mirrored: flip 1 and
  // angle 256 - 192 = 64. The offsets come from the enemy tables, for slot 1 in phase 2.
  EXPECT_TRUE(SameSprite(got[1], Expect(121, 3 * t.EnemyPose[2][1][2] + 260, 3 * t.EnemyPose[3][1][2] + 100, 96, 240,
                                        256 + 32, 80, 32, 80, 1, 48, 120, kOpaque, 64)));
  EXPECT_TRUE(SameSprite(got[2], Expect(301, 260, 100, 192, 240, 384, 0, 64, 80, 1, 96, 120, kOpaque)));
  EXPECT_EQ(420, got[3].x);  // then enemy 2's

  // Nothing but the acting side changes here, so the switch from figures to pictures depends on
  // that alone. The count is six because empty slots queue their picture too.
  MemberActs(0, kAttack, 2);
  DrawScene();
  EXPECT_TRUE(OfSlot(301).empty());
  EXPECT_EQ(6u, OfSlot(296).size()) << "pictures while the party acts, cut at (0, 0) of the sheet";
  EXPECT_EQ(0, OfSlot(296)[1].source_y);
}

}  // namespace
}  // namespace battlescreen
