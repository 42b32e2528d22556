// The particle effects of spells and items: the trails' motion against
// positions worked out from the turn formulas, where they are anchored, how
// they fade, and what the stage leaves out.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/battle/screen/RenderFixture.h"
#include "tests/support/GlTest.h"

namespace battlescreen {
namespace {

using namespace effect_state;
constexpr double kPi = 3.14159265358979323846;
constexpr int kEffectSlot = 129;

int T(double v) { return static_cast<int>(std::trunc(v)); }
double C(int a) { return std::cos(a * kPi / 128); }
double S(int a) { return std::sin(a * kPi / 128); }

class Particles : public BattleScreenTest {
 protected:
  // Member 0 casts `magic` at enemy 0 (own side 0, one target).
  void Cast(int magic, int enemies = 1, int party = 1) {
    SetUpBattle(party, enemies);
    member(0)[PartyBattler::MagicId] = magic;
    member(0)[PartyBattler::EnemyTarget] = 0;
  }
  std::vector<SpriteParams> Frame(int phase, int tick) {
    bc()[BattleControl::ActionPhase] = phase;
    bc()[BattleControl::PhaseTick] = tick;
    ws().CommandsEntered = 1;
    bc()[BattleControl::CurrentActor] = actor_;
    DrawScene();
    return OfSlot(kEffectSlot);
  }
  int actor_ = 0;
};

TEST_F(Particles, ActionStartPutsEveryPointOffScreenAndItsFirstTickDrawsNothing) {
  Cast(4);
  MemberActs(0, kMagic, 0, 0);
  EXPECT_TRUE(Frame(0, 0).empty());
  const auto quads = Frame(0, 1);
  ASSERT_EQ(4u * 96u, quads.size());
  for (const SpriteParams& p : quads) {
    EXPECT_EQ(148 - 2048, p.x);  // enemy anchor (screen x + 48, screen y + 96)
    EXPECT_EQ(156 - 1536, p.y);
  }
}

TEST_F(Particles, OrbitSpinDeceleratesAndCirclesAtItsStartRadius) {
  Cast(1);
  MemberActs(0, kMagic, 0, 1);
  Frame(0, 1);
  EXPECT_EQ(36, bc()[kEmissionX]);
  EXPECT_EQ(65, bc()[kOrbitSpin]);
  // Each frame the emission point turns by the spin of the frame before,
  // truncated at every step, so the radius shrinks a little.
  int x = 36, y = 0, spin = 65;
  std::vector<int> spins;
  for (int tick = 2; tick <= 7; ++tick) {
    Frame(0, tick);
    const int ox = x, oy = y;
    x = T(C(spin) * ox - S(spin) * oy);
    y = T(S(spin) * ox + C(spin) * oy);
    spin = (spin + 4) / 3;
    EXPECT_EQ(x, bc()[kEmissionX]) << tick;
    EXPECT_EQ(y, bc()[kEmissionY]) << tick;
    EXPECT_LE(std::hypot(x, y), 36.0);
    EXPECT_GE(std::hypot(x, y), 30.0);
    spins.push_back(bc()[kOrbitSpin]);
  }
  EXPECT_EQ((std::vector<int>{23, 9, 4, 2, 2, 2}), spins);
  EXPECT_EQ(4u * 5u, Frame(0, 8).size()) << "trail of 5";
}

// Recipe 11: four emitters, trail 1, spiral from (72, 24) with the y step 1,
// per frame B+11 C=0 Y+4 X=20; the one quad of each emitter is the newest
// point turned by the emitter's angles.
TEST_F(Particles, TrailOfOneIsTheNewestPointTurnedByItsEmitter) {
  Cast(11);
  MemberActs(0, kMagic, 0, 1);
  Frame(0, 1);
  for (int f = 1; f <= 3; ++f) {
    const auto quads = Frame(1, f);
    ASSERT_EQ(4u, quads.size());
    for (int e = 0; e < 4; ++e) {
      const int b = 64 * e + 11 * f;
      const int x = T(C(b) * 72);
      const int y = 24 - f;  // turn C is 0; the emission y loses the y accumulator
      SpriteParams want = Expect(kEffectSlot, 148 + x, 156 + y, 96, 96, 7 * 32, 2 * 32, 32, 32, 0, 48, 48, 0x7EFFFFFF);
      want.scale_x = want.scale_y = 1.5f;
      want.angle_x = 20;
      want.angle_y = (64 * e + 4 * f) % 256;
      EXPECT_TRUE(SameSprite(quads[e], want)) << "frame " << f << " emitter " << e;
    }
  }
}

TEST_F(Particles, EffectFadesOverTwentyOneFramesFromPhaseNine) {
  Cast(8);
  MemberActs(0, kMagic, 0, 1);
  Frame(0, 1);
  EXPECT_EQ(0x7EFFFFFFu, Frame(8, 0).at(0).colour);
  for (int f = 1; f <= 21; ++f) {
    const auto quads = Frame(9, f);
    ASSERT_FALSE(quads.empty());
    EXPECT_EQ(static_cast<std::uint32_t>(126 - 6 * f) << 24 | 0xFFFFFF, quads[0].colour) << f;
  }
  EXPECT_EQ(0x00FFFFFFu, Frame(10, 0).at(0).colour) << "stays at alpha 0";
  Frame(0, 1);
  EXPECT_EQ(0x7EFFFFFFu, BattleEffectLatches().colour) << "back at the next action's start";
}

TEST_F(Particles, AllTargetSpellSparklesOnAReflectorAndTrailsOnTheOthers) {
  Cast(8, 3);
  member(0)[PartyBattler::AllTargets] = 1;
  enemy(1)[EnemyBattler::Reflect] = 1;
  MemberActs(0, kMagic, 0, 1);
  Frame(0, 1);
  auto quads = Frame(2, 0);
  ASSERT_EQ(384u + 4u + 384u, quads.size());
  EXPECT_EQ(148 + bc()[kPointX], quads[0].x);  // enemy 0 first
  for (int k = 0; k < 4; ++k) {
    const SpriteParams& s = quads[384 + k];
    SpriteParams want = Expect(kEffectSlot, 308, 196, 96, 96, 64, 160, 32, 32, 0, 48, 48, 0x7EFFFFFF);
    want.scale_y = 2.5f;
    want.angle_x = 20;
    want.angle_y = (64 * k + 16) % 256;
    EXPECT_TRUE(SameSprite(s, want)) << "sparkle quad " << k;
  }
  EXPECT_EQ(468 + bc()[kPointX], quads[388].x);  // enemy 2

  // A release spell also shows its trails on every standing member.
  world().Data.MagicRecords[8][MagicRecord::Type] = 20;
  EXPECT_EQ(384u * 3u + 4u, Frame(2, 1).size());

  // Effect style 1 draws the trails once, in the screen's middle.
  bc()[BattleControl::EffectStyle] = 1;
  quads = Frame(2, 2);
  ASSERT_EQ(384u, quads.size());
  EXPECT_EQ(560 + bc()[kPointX], quads[0].x);
  EXPECT_EQ(312 + bc()[kPointY], quads[0].y);
}

// Silence landing during an enemy's action shows the effect of its action
// slot's magic id whatever the action was: a blow that silenced shows the
// default recipe (its magic id is 0). Without it the blow shows nothing.
TEST_F(Particles, SilenceLandingShowsTheSlotsEffectWhateverTheEnemysAction) {
  Cast(0);
  actor_ = 5;
  EnemyActs(0, 0, 1);
  enemy(0)[EnemyBattler::ActAttack] = 1;
  enemy(0)[EnemyBattler::MemberTarget] = 0;
  Frame(0, 1);
  EXPECT_TRUE(Frame(6, 0).empty());
  bc()[BattleControl::SilenceLanded] = 1;
  const auto blow = Frame(6, 0);
  ASSERT_EQ(4u * 96u, blow.size()) << "the default recipe: four trails of 96";
  EXPECT_EQ(0, blow[0].source_x);
  EXPECT_EQ(0, blow[0].source_y);

  enemy(0)[EnemyBattler::ActAttack] = 0;
  enemy(0)[EnemyBattler::ActMagic] = 1;
  enemy(0)[EnemyBattler::MagicId] = 8;
  enemy(0)[EnemyBattler::Ailments + 5] = 1;  // silenced, but Silence landed in this action
  EXPECT_EQ(384u, Frame(6, 1).size());
  bc()[BattleControl::SilenceLanded] = 0;
  EXPECT_TRUE(Frame(6, 2).empty());
}

TEST_F(Particles, ItemsOutOfStockAndUnpaidSpellsShowNothing) {
  Cast(0);
  member(0)[PartyBattler::ItemId] = 5;
  MemberActs(0, kItem, 0, 1);
  Frame(0, 1);
  const auto quads = Frame(3, 0);
  ASSERT_EQ(4u * 15u, quads.size()) << "the item recipe";
  EXPECT_EQ(6 * 32, quads[0].source_x);
  EXPECT_EQ(0.75f, quads[0].scale_x);
  bc()[BattleControl::ItemOutOfStock] = 1;
  EXPECT_TRUE(Frame(3, 1).empty());

  bc()[BattleControl::ItemOutOfStock] = 0;
  member(0)[PartyBattler::ItemId] = 0;
  member(0)[PartyBattler::MagicId] = 8;
  ws().PartyCommandKind[0] = kMagic;
  bc()[BattleControl::MgcNoPow] = 1;
  EXPECT_TRUE(Frame(3, 2).empty());
}

TEST_F(Particles, ProjectileLeavesTheCasterTowardItsTarget) {
  Cast(89);
  MemberActs(0, kMagic, 0, 1);
  Frame(0, 1);
  for (const SpriteParams& p : Frame(3, 0)) EXPECT_EQ(808 - 2048, p.x) << "no emission before phase 5";
  // From (760, 120) toward (100, 60): atan2(60, -660) is 124.3 steps.
  const int d = 124;
  double x = 0, y = 0;
  for (int f = 0; f < 4; ++f) {
    const auto quads = Frame(5, f);
    ASSERT_EQ(2u * 10u, quads.size());
    x += C(d) * 32;
    y -= S(d) * 32;
    for (int e = 0; e < 2; ++e) {
      const SpriteParams& newest = quads[10 * e + 9];
      EXPECT_EQ(808 + T(x), newest.x) << f;  // at the caster's member anchor
      EXPECT_EQ(216 + T(y), newest.y) << f;
      EXPECT_EQ(0, newest.flip);
    }
  }
}

struct AnchorCase {
  const char* name;
  bool enemy_caster;
  int own_side, all;
  int reflect_mark, reflect_target;
  int magic;
  int sparkle_x, sparkle_y;  // -1: no sparkle
  int trail_x, trail_y;      // anchor of the first trail
  unsigned quads;
  int flip;
};
void PrintTo(const AnchorCase& c, std::ostream* os) { *os << c.name; }

class ParticleAnchors : public Particles, public ::testing::WithParamInterface<AnchorCase> {};

// Two members at (760, 120) and (840, 220); three enemies of size type 0 at
// (100, 60), (260, 100), (420, 140). The caster is member 0 or enemy 0; its
// targets are member 1 or enemy 1 (own-side spells of an enemy: enemy 2).
INSTANTIATE_TEST_SUITE_P(
    Cases, ParticleAnchors,
    ::testing::Values(
        AnchorCase{"party_on_enemy", false, 0, 0, 0, 0, 8, -1, -1, 308, 196, 384, 0},
        AnchorCase{"party_on_member_reflected_off_enemy", false, 1, 0, 1, 2, 8, 468, 236, 888, 316, 388, 0},
        AnchorCase{"party_on_member_reflected_off_member", false, 1, 0, 2, 1, 8, 888, 316, 888, 316, 388, 0},
        AnchorCase{"party_on_all_members", false, 1, 1, 0, 0, 8, -1, -1, 808, 216, 768, 0},
        AnchorCase{"enemy_on_member", true, 0, 0, 0, 0, 8, -1, -1, 888, 316, 384, 0},
        AnchorCase{"enemy_on_all_members", true, 0, 1, 0, 0, 8, -1, -1, 808, 216, 768, 0},
        AnchorCase{"enemy_on_enemy_reflected_off_enemy", true, 1, 0, 2, 0, 8, 148, 156, 468, 236, 388, 0},
        AnchorCase{"enemy_on_all_enemies_with_own_reflect", true, 1, 1, 0, 0, 8, -1, -1, 148, 156, 4 * 384, 0},
        AnchorCase{"enemy_projectile_leaves_the_caster", true, 0, 0, 0, 0, 89, -1, -1, 148, 156, 20, 1}),
    [](const auto& i) { return std::string(i.param.name); });

TEST_P(ParticleAnchors, EachCasterAndTargetKindAnchorsItsTrails) {
  const AnchorCase& c = GetParam();
  Cast(0, 3, 2);
  bc()[BattleControl::ReflectMarks] = c.reflect_mark;
  bc()[BattleControl::ReflectTarget] = c.reflect_target;
  bc()[BattleControl::ReflectAllFlags + 3] = 1;  // an enemy's own-side spell on all came back
  if (c.enemy_caster) {
    actor_ = 5;
    EnemyActs(0, 0, 1);
    EnemyBattler& e = enemy(0);
    e[EnemyBattler::ActMagic] = 1;
    e[EnemyBattler::MagicId] = c.magic;
    e[EnemyBattler::OwnSide] = c.own_side;
    e[EnemyBattler::AllTargets] = c.all;
    e[EnemyBattler::MemberTarget] = 1;
    e[EnemyBattler::EnemyTarget] = 2;
  } else {
    MemberActs(0, kMagic, 0, 1);
    PartyBattler& m = member(0);
    m[PartyBattler::MagicId] = c.magic;
    m[PartyBattler::OwnSide] = c.own_side;
    m[PartyBattler::AllTargets] = c.all;
    m[PartyBattler::MemberTarget] = 1;
    m[PartyBattler::EnemyTarget] = 1;
  }
  Frame(0, 1);
  const auto quads = Frame(2, 0);
  ASSERT_EQ(c.quads, quads.size());
  std::size_t first_trail = 0;
  if (c.sparkle_x >= 0) {
    EXPECT_EQ(64, quads[0].source_x);
    EXPECT_EQ(c.sparkle_x, quads[0].x);
    EXPECT_EQ(c.sparkle_y, quads[0].y);
    first_trail = 4;
  }
  EXPECT_EQ(c.trail_x + bc()[kPointX], quads[first_trail].x);
  EXPECT_EQ(c.trail_y + bc()[kPointY], quads[first_trail].y);
  EXPECT_EQ(c.flip, quads[first_trail].flip);
}

// The most a frame can hold: five members and six enemies standing, a
// release spell of 96-point trails on all enemies with the caster's reflect.
TEST_F(Particles, WorstFrameStaysInTheQuadBudgetAndDropsWhatDoesNotFit) {
  Cast(8, 6, 5);
  member(0)[PartyBattler::AllTargets] = 1;
  world().Data.MagicRecords[8][MagicRecord::Type] = 20;
  bc()[BattleControl::ReflectAllFlags] = 1;
  MemberActs(0, kMagic, 0, 1);
  Frame(0, 1);
  const auto quads = Frame(2, 0);
  EXPECT_EQ(384u * 12u, quads.size());
  EXPECT_LE(gr().QuadCount(), CDx_Gr::kMaxQuads);

  // With the queue nearly full the effect is cut short, and the renderer's
  // overflow entry is never written.
  gr().ClearSprites();
  ClearLog();
  SpriteParams filler = Expect(0, 0, 0, 1, 1, 0, 0, 1, 1, 0, 0, 0, 0xFFFFFFFF);
  const std::uint32_t prefill = CDx_Gr::kMaxQuads - 200;
  for (std::uint32_t i = 0; i < prefill; ++i) gr().SetSprite(&filler);
  {
    CObjectIcDXBtl30 scene;
    bc()[BattleControl::PhaseTick] = 1;
    scene.DrawBattleScene();
  }
  EXPECT_EQ(CDx_Gr::kMaxQuads, gr().QuadCount());
  const SpriteVertex* overflow = gr().Vertices() + 4 * CDx_Gr::kMaxQuads;
  for (int v = 0; v < 4; ++v) {
    EXPECT_EQ(0.0f, overflow[v].x);
    EXPECT_EQ(0.0f, overflow[v].a);
  }
  EXPECT_EQ(200u, log().size());
}

TEST_F(Particles, RenderedEffectShowsItsQuadsWhereTheTurnsPutThem) {
  Cast(11);
  MakeSlot(kEffectSlot, [](int, int) -> std::uint16_t { return 0x7FFF; });
  MemberActs(0, kMagic, 0, 1);
  Frame(0, 1);
  for (int f = 1; f <= 2; ++f) {
    Frame(1, f);
    PresentAndRead();
    // Emitter 0's quad: 96 x 96 at 1.5 about its centre, turned a little
    // about X and Y, centred on the anchor plus its point.
    const int cx = 148 + T(C(11 * f) * 72) + 48, cy = 156 + 24 - f + 48;
    const std::uint32_t centre = Pixel(cx, cy);
    EXPECT_GT(testsupport::ChanR(centre), 80) << "frame " << f;
    EXPECT_LT(testsupport::ChanR(centre), 180) << "half-transparent white over black";
    EXPECT_EQ(0u, Pixel(1200, 700) & 0xFFFFFF);
  }
  for (int f = 1; f <= 21; ++f) Frame(9, f);
  PresentAndRead();
  EXPECT_EQ(0u, Pixel(148 + T(C(11 * 23) * 72) + 48, 156 + 48) & 0xFFFFFF) << "faded out";
}

}  // namespace
}  // namespace battlescreen
