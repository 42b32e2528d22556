/*
 * Advances and queues the particle trails and reflect sparkles of the battler whose turn it is,
 * one frame for each call of CBattleEffect::Run. A short-lived EffectFrame picks a recipe by magic
 * id, turns the emitter angles, adds points to the trails, shifts them and then draws them at the
 * targets, the caster or a fixed place on the screen. What has to last from frame to frame lives
 * in BattleControl cells and in one file-wide EffectLatches object. The order of the steps
 * matters: the opening frame of an action computes a point first and then wipes it with the
 * starting state.
 */
#include "battle/screen/BattleEffects.h"

#include <cmath>
#include <cstdint>

#include "battle/screen/CObjectIcDXBtl30.h"
#include "engine/CDx_Gr.h"
#include "engine/CObjectIcDX.h"
#include "engine/System.h"
#include "world/BattleSceneEntity.h"
#include "world/MapSceneEntity.h"

using namespace effect_state;

namespace {

EffectLatches g_latches;

constexpr int kSlotParticles = 129;
constexpr int kCommandMagic = 1;
constexpr int kCommandItem = 3;
constexpr int kStone = 4, kSilence = 5;
constexpr int kReleaseSpell = 20;  // MagicEffectType whose trails also show on the other side
constexpr int kGrowShrinking = -1;  // scale (12 - g) quarters
constexpr int kGrowing = -2;        // scale (g + 6) quarters

// One look of a recipe row: the magic id, its cell and scale (quarters, or
// one of the growth codes above) and its flip.
struct Look {
  // Scales count quarters of a 96 pixel quad: 3 draws it at 0.75, or 72 pixels, and 16 at four
  // times its size. Column and row count cells of 32 pixels in the particle image, so column 5,
  // row 2 starts at pixel 160, 64.
  int id, column, row, scale_x, scale_y, flip;
};
// Ids that move alike share a row and differ in cell, scale and flip alone. There is room for nine
// looks, and look_count must match the number filled in: the entries left over are zeroed and
// would read as id 0.
struct Row {
  EffectMotion motion;
  int emitters, trail, emit_y, step_x, step_y, start_x;
  // Angle steps applied each frame, parted by spaces: a letter for the angle group, + to add or =
  // to set, then an unsigned number. "B+11 C=20" adds 11 to the B turn of the active emitters and
  // holds their C turn at 20. There is no minus sign; a backward turn is written as a large step,
  // so +244 acts as -12 once the angle has wrapped.
  const char* program;
  int blend;          // -1 kept
  bool turn_c;
  bool wobble, at_target;
  bool enemy_flip;    // flip 1 for an enemy caster
  Look looks[9];
  int look_count;
};

constexpr EffectMotion O = EffectMotion::Orbit, S = EffectMotion::Spiral, P = EffectMotion::Projectile;
constexpr int G1 = kGrowShrinking, G2 = kGrowing;

// The recipes by magic id. Every row sets blend mode 0 unless it says
// otherwise; the default recipe (ids not listed) keeps it.
const Row kRows[] = {
    {O, 4, 5, 0, 0, 0, 36, "B+11 C=20 Y+4 X=212", 0, true, false, false, false, {{1, 0, 1, 3, 3, 0}, {2, 0, 1, 5, 5, 0}}, 2},
    {O, 4, 5, 0, 0, 0, 72, "B+11 C=20 Y+4 X=212", 0, true, false, false, false,
     {{3, 0, 1, 8, 8, 0}, {77, 3, 6, 8, 8, 0}, {78, 4, 6, 8, 8, 0}, {109, 4, 6, 8, 8, 0}}, 4},
    {O, 4, 96, 0, 0, 0, 36, "B+11 C=0 Z+4 X=20", 0, true, false, false, false,
     {{4, 0, 2, 3, 3, 0}, {5, 0, 2, 5, 5, 0}, {6, 0, 2, 8, 8, 0}}, 3},
    {O, 4, 96, 0, 0, 0, 18, "B+13 C=0 Y+4 X=20", 0, true, false, false, false, {{7, 5, 2, 4, 4, 0}}, 1},
    {S, 4, 96, 48, 0, 0, 144, "", -1, true, false, false, false,
     {{8, 0, 0, 4, 4, 0}, {9, 0, 0, 4, 4, 0}, {10, 0, 0, 4, 4, 0}, {26, 0, 0, 4, 4, 0}, {74, 0, 0, 4, 4, 0},
      {87, 0, 0, 4, 4, 0}, {103, 0, 0, 4, 4, 0}, {119, 0, 0, 4, 4, 0}, {120, 0, 0, 4, 4, 0}}, 9},
    {S, 4, 1, 24, 0, 1, 72, "B+11 C=0 Y+4 X=20", 0, true, false, false, false,
     {{11, 7, 2, 6, 6, 0}, {12, 0, 3, 6, 6, 0}, {13, 1, 3, 6, 6, 0}, {14, 2, 3, 6, 6, 0}, {15, 3, 3, 6, 6, 0},
      {16, 4, 3, 6, 6, 0}, {17, 6, 2, 6, 6, 0}}, 7},
    {S, 4, 10, 6, 0, 1, 18, "B+13 C=0 Y+4 X=20", 0, true, false, false, false, {{18, 5, 2, 6, 6, 0}}, 1},
    {S, 4, 10, 6, 0, 2, 18, "B+13 C=0 Y+4 X=20", 0, true, false, false, false,
     {{19, 5, 3, 4, 4, 0}, {99, 5, 3, 4, 4, 0}}, 2},
    {S, 4, 10, 12, -1, 0, 36, "B+13 C=0 Y+4 X=20", 0, true, false, false, false, {{20, 6, 3, 6, 6, 0}}, 1},
    {S, 4, 10, 6, 0, 1, 18, "B+13 C=0 X=20", 0, true, false, false, false, {{21, 7, 3, 4, 4, 0}}, 1},
    {S, 4, 10, 6, 0, 1, 18, "B+13 C=0 Y+8 X=20", 0, true, false, false, false, {{22, 0, 4, 4, 4, 0}}, 1},
    {S, 4, 10, 6, 0, 0, 18, "B+13 C=0 Z+9 X=20", 0, true, false, false, false, {{23, 1, 4, 6, 6, 0}}, 1},
    {S, 4, 10, 6, 0, 0, 18, "B+13 C=0 X=20", 0, true, false, false, false, {{24, 2, 4, 6, 4, 0}}, 1},
    {S, 4, 10, 18, 0, 0, 18, "B+13 C=0 Z+8 X=20", 0, true, false, false, false, {{25, 3, 4, 6, 6, 0}}, 1},
    {O, 4, 10, 0, 0, 0, 72, "B+11 C=20 Y+4 X=212", 0, true, false, false, false,
     {{27, 3, 9, 2, 2, 0}, {28, 4, 2, 2, 2, 0}, {29, 4, 2, 2, 2, 0}}, 3},
    {S, 4, 3, 24, 0, 1, 72, "B+13 C=0 Y+4 X=20", 0, true, false, false, false, {{30, 4, 5, 4, 6, 0}}, 1},
    {S, 1, 1, 0, 0, 0, 0, "B+13 C=0 Z+16 X=20", 0, true, false, false, false,
     {{31, 1, 5, 4, 4, 0}, {76, 1, 5, 4, 4, 0}}, 2},
    {S, 4, 1, 0, 0, 0, 0, "C=0 Y+16 X=20", 0, true, false, false, false, {{32, 2, 5, 4, 10, 0}, {81, 2, 5, 4, 10, 0}}, 2},
    {S, 4, 10, 0, 0, 1, 0, "B+13 C=0 Y+13 X=20", 0, true, false, false, false,
     {{33, 4, 4, 4, 4, 0}, {34, 5, 4, 4, 4, 0}, {35, 6, 4, 4, 4, 0}, {39, 7, 4, 4, 4, 0}, {40, 0, 5, 4, 4, 0},
      {82, 4, 4, 4, 4, 0}, {83, 6, 4, 4, 4, 0}, {98, 4, 4, 4, 4, 0}}, 8},
    {S, 4, 10, 0, 0, -1, 0, "B+13 C=0 Y+13 X=20", 0, true, false, false, false,
     {{36, 4, 4, 4, 4, 2}, {37, 5, 4, 4, 4, 2}, {38, 6, 4, 4, 4, 2}, {41, 7, 4, 4, 4, 2}, {42, 0, 5, 4, 4, 2}}, 5},
    {O, 4, 96, 0, 0, 0, 54, "B+15 C=20 Y+16 X=20", 0, true, false, false, false, {{43, 0, 0, 2, 2, 0}}, 1},
    {S, 4, 96, 48, 0, 3, 48, "B+15 C=20 Y+16 X=20", 0, true, false, false, false, {{44, 0, 0, 1, 3, 0}}, 1},
    {O, 4, 96, 0, 0, 0, 144, "B+16 C=20 Y+16 X=20", 0, true, false, false, false, {{45, 0, 0, 4, 4, 0}}, 1},
    {S, 4, 96, 48, 0, 4, 144, "B+16 C=20 Y+16 X=20", 0, true, false, false, false, {{46, 0, 0, 4, 4, 0}}, 1},
    {O, 4, 96, 0, 0, 0, 72, "B+16 C=20 Y+16 X=20", 0, true, false, false, false, {{47, 5, 0, 3, 2, 0}}, 1},
    {O, 4, 96, 0, 0, 0, 144, "B+16 C+16 Z+4 Y+16 X=20", 0, true, false, false, false, {{48, 3, 0, 3, 3, 0}}, 1},
    {S, 4, 96, 48, 0, 8, 144, "B+16 C=20 Y+16 X=20", 0, true, false, false, false, {{49, 1, 1, 4, 8, 0}}, 1},
    {S, 4, 96, 24, 0, 8, 288, "B+16 C=20 Z+16 Y+16 X=20", 0, true, false, false, false, {{50, 5, 0, 8, 8, 0}}, 1},
    {S, 4, 96, 6, 0, 96, 12, "B+16 C=20 Y+16 X=20", 1, true, false, false, false, {{51, 3, 1, 2, 16, 0}}, 1},
    {S, 4, 96, 12, 0, 96, 36, "B+16 C=20 Y+16 X=20", 1, true, false, false, false, {{52, 3, 1, 3, 16, 0}}, 1},
    {S, 4, 96, 24, 0, 48, 72, "B+16 C=20 Y+16 X=20", 1, true, false, false, false, {{53, 4, 1, 4, 8, 0}}, 1},
    {S, 4, 96, 48, 0, 32, 144, "B+16 C=20 Y+16 X=20", 1, true, false, false, false, {{54, 4, 1, 8, 8, 0}}, 1},
    {S, 4, 96, 0, 1, 2, 0, "B+16 C=20 Y+16 X=20", 0, true, false, false, false, {{55, 5, 1, 2, 4, 0}}, 1},
    {O, 4, 96, 0, 0, 0, 108, "B+16 C=20 Z+8 Y+16 X=20", 0, true, false, false, false,
     {{56, 6, 1, 2, 2, 0}, {111, 6, 1, 2, 2, 0}}, 2},
    {S, 4, 96, 24, 2, 4, 72, "B+16 C=20 Y+16 X=20", 0, true, false, false, false, {{57, 5, 1, 4, 4, 0}}, 1},
    {S, 4, 96, 48, 1, 4, 144, "B+16 C=212 Z+8 Y+16 X=212", 0, true, false, false, false, {{58, 6, 1, 4, 8, 0}}, 1},
    {O, 4, 96, 0, 0, 0, 18, "B+16 C=20 Z+8 X=20", 1, true, false, false, false,
     {{59, 1, 2, 8, 4, 0}, {61, 1, 2, 16, 10, 0}}, 2},
    {O, 4, 96, 0, 0, 0, 108, "B+16 C=20 Z+8 X=20", 1, true, false, false, false, {{60, 1, 2, 4, 6, 0}}, 1},
    {O, 4, 96, 0, 0, 0, 144, "B+16 C=20 Z+16 X=20", 1, true, false, false, false, {{62, 1, 2, 8, 12, 0}}, 1},
    {S, 4, 96, 6, 1, 1, 18, "B+16 C=212 Z+4 X=20", 0, true, false, false, false, {{63, 3, 2, 2, 2, 0}}, 1},
    {S, 4, 96, 24, 0, 4, 72, "B+16 C=212 Z+4 X=20", 0, false, false, false, false, {{64, 3, 2, 2, 2, 0}}, 1},
    {O, 4, 96, 0, 0, 0, 216, "B+8 C=212 Z+4 X=20", 0, true, false, false, false, {{65, 3, 2, 6, 6, 0}}, 1},
    {S, 4, 96, 48, 2, 4, 288, "B+16 C=212 Z+4 X=20", 0, true, false, false, false, {{66, 3, 2, 8, 8, 0}}, 1},
    {S, 4, 96, 48, 0, 8, 384, "B+16 C=20 Y+16 X=20", 0, true, false, false, false,
     {{67, 1, 1, 16, 8, 0}, {69, 4, 1, 4, 8, 0}}, 2},
    {S, 4, 96, 48, 0, 8, 384, "B+11 C=20 Y+11 X=20", 0, true, false, false, false, {{68, 3, 2, 16, 8, 0}}, 1},
    {S, 4, 96, 48, 8, 16, 48, "B+11 C=20 Y+11 X=20", 0, true, false, false, false, {{70, 0, 0, 8, 8, 0}}, 1},
    {S, 4, 96, 48, 8, 8, 384, "B+11 C=20 Z+16 Y+11 X=20", 0, true, false, false, false, {{71, 5, 5, 12, 8, 0}}, 1},
    {S, 4, 10, 24, 0, 2, 72, "B+11 C=0 Y+4 X=20", 0, true, false, false, false, {{72, 4, 5, 16, 6, 0}}, 1},
    {S, 4, 96, 72, 4, 2, 216, "B+11 C=64 Y+4 X=20", 0, true, false, false, false, {{73, 2, 2, 16, 6, 0}}, 1},
    {S, 4, 96, 24, 0, 16, 72, "C=20 Y+11 X=20", 0, true, false, false, false, {{75, 1, 3, 8, 4, 0}}, 1},
    {O, 4, 5, 0, 0, 0, 144, "B+11 C=20 Y+4 X=20", 0, true, false, false, false, {{79, 7, 5, 8, 8, 0}}, 1},
    {S, 4, 96, 96, -2, 2, 480, "B+11 C=20 Z+16 Y+4 X=20", 0, true, false, false, false, {{80, 1, 4, 12, 8, 0}}, 1},
    {S, 4, 96, 48, -16, 8, 384, "B+11 C=20 Y+11 X=20", 0, true, false, false, false, {{84, 0, 6, 8, 8, 0}}, 1},
    {S, 4, 96, 48, -16, 8, 432, "B+11 C=20 Y+11 X=20", 0, true, false, false, false, {{85, 1, 6, 8, 8, 0}}, 1},
    {S, 4, 96, 48, 1, 8, 432, "B+15 C=20 Y+15 X=20", 0, true, false, false, false, {{86, 2, 6, 8, 8, 0}}, 1},
    {S, 4, 96, 48, 0, 8, 432, "B+11 C=20 Y+11 X=20", 0, true, false, false, false, {{88, 6, 5, 12, 8, 0}}, 1},
    {P, 2, 10, 0, 0, 0, 0, "C=11 Z=0 X+11", 0, true, false, false, true, {{89, 5, 6, 4, 4, 0}}, 1},
    {O, 4, 96, 0, 0, 0, 144, "B+11 C=20 Y+11 X=20", 0, true, false, false, false,
     {{90, 6, 6, 4, 4, 0}, {96, 3, 5, 4, 4, 0}, {97, 2, 0, 4, 4, 0}}, 3},
    {S, 2, 5, 48, -2, 0, 144, "B+11 C=20 Z+16 Y+4 X=20", 0, true, false, false, false, {{91, 1, 4, 8, 8, 0}}, 1},
    {P, 2, 5, 0, 0, 0, 0, "C=11 Z=0 X+11", 0, true, false, false, true, {{92, 7, 1, 4, 8, 0}}, 1},
    {P, 2, 96, 0, 0, 0, 0, "C=20 Z+11 X=20", 0, true, true, false, true, {{93, 1, 7, 4, 4, 0}}, 1},
    {P, 2, 96, 0, 0, 0, 0, "B+11 C=20 Y+11 X=20", 0, true, false, true, true, {{94, 2, 1, 1, 32, 0}}, 1},
    {P, 2, 96, 0, 0, 0, 0, "C=20 Z+11 X=20", 0, true, false, true, false,
     {{95, 2, 7, G1, G1, 0}, {102, 1, 7, G1, G1, 0}, {104, 6, 6, G2, G2, 0}, {105, 5, 3, G2, G2, 0},
      {106, 0, 0, G2, G2, 0}, {107, 4, 0, G2, G2, 0}, {110, 1, 2, G2, G2, 0}}, 7},
    {P, 2, 10, 0, 0, 0, 0, "C=32 X=32", 0, true, false, false, true, {{100, 0, 7, 4, 12, 0}}, 1},
    {P, 2, 10, 0, 0, 0, 0, "Z+11", 0, true, false, false, true, {{101, 1, 4, 8, 8, 0}}, 1},
    {S, 4, 1, 0, 0, 0, 144, "B+11 C=20 Y+4 X=20", 0, true, false, false, false, {{108, 1, 7, 4, 4, 0}}, 1},
    {P, 2, 96, 0, 0, 0, 0, "C=20 Z+5 X=20", 0, true, false, true, false, {{112, 2, 7, G2, G2, 0}}, 1},
    {S, 4, 96, 48, 0, 1, 48, "B+15 C=20 Y+16 X=20", 0, true, false, false, false, {{113, 0, 0, 3, 3, 0}}, 1},
    {O, 4, 96, 0, 0, 0, 72, "B+16 C+16 Z+4 Y+16 X=20", 0, true, false, false, false, {{114, 3, 0, 2, 2, 0}}, 1},
    {S, 1, 96, 0, 1, 96, 0, "B+11 C=20 Y+11 X=20", 0, true, false, false, false, {{115, 3, 1, 2, 16, 0}}, 1},
    {S, 4, 2, 48, -2, 2, 144, "C=20 Z+5 X=20", 0, true, false, false, false, {{116, 1, 4, G2, G2, 0}}, 1},
    {S, 4, 96, 48, 1, 2, 18, "B+16 C=20 Y+16 X=20", 0, true, false, false, false, {{117, 5, 1, 2, 1, 0}}, 1},
    {S, 4, 96, 24, 0, 0, 72, "B+16 C=212 Z+5 X=20", 0, true, false, false, false, {{118, 3, 2, 4, 4, 0}}, 1},
};
const Row kItemRow = {O, 4, 15, 0, 0, 0, 72, "B+11 C=20 Y+4 X=212", 0, true, false, false, false, {{0, 6, 0, 3, 3, 0}}, 1};
// Id 75 circles in its early phases before it spirals.
const Row kEarly75 = {O, 4, 10, 0, 0, 0, 144, "B+11 C=20 Y+4 X=20", 0, true, false, false, false, {{75, 7, 5, 4, 4, 0}}, 1};

// With the counter at 0, G1 gives 12 quarters, three times the size, and G2 gives 6, one and a
// half times. At 4 they give 8 and 10. G1 reaches nothing at 12, so the pace of the counter in Run
// has to fit it. Other values pass through unchanged, which is why the two codes are negative:
// they can't clash with a real scale.
int Scale(int code, int id, int g) {
  if (code == kGrowShrinking) return 12 - g;
  if (code == kGrowing) return g + 6;
  (void)id;
  return code;
}

void ApplyRow(const Row& row, const Look& look, int scale_counter, bool enemy_caster, EffectRecipe& r) {
  r.motion = row.motion;
  r.emitters = row.emitters;
  r.trail = row.trail;
  r.emit_y = row.emit_y;
  r.step_x = row.step_x;
  r.step_y = row.step_y;
  r.start_x = row.start_x;
  r.program = row.program;
  r.blend = row.blend;
  r.turn_c = row.turn_c;
  r.wobble = row.wobble;
  r.at_target = row.at_target;
  r.column = look.column;
  r.row = look.row;
  r.scale_x = Scale(look.scale_x, look.id, scale_counter);
  r.scale_y = Scale(look.scale_y, look.id, scale_counter);
  // A row with enemy_flip overrides the flip of its look when an enemy casts; for a member the
  // look's own flip stands.
  r.flip = row.enemy_flip && enemy_caster ? 1 : look.flip;
}

// Cuts towards zero, so 35.9 becomes 35 and -35.9 becomes -35. The orbit feeds its cut result back
// in on the next frame, so another rounding would change the shape of its path.
int Trunc(double v) { return static_cast<int>(std::trunc(v)); }

int Clamp(int v, int lo, int hi) { return v < lo ? lo : v > hi ? hi : v; }

}  // namespace

EffectLatches& BattleEffectLatches() { return g_latches; }
// Assigns into the existing object, so references handed out by BattleEffectLatches stay valid and
// see the cleared values.
void ResetBattleEffectLatches() { g_latches = EffectLatches{}; }

// Id 0 stands for no magic and never reaches the table: it gives the item row or the default
// recipe. Id 75 has to be tested before the search, because the table lists it too, with its later
// look. The search takes the first row that holds the id, so an id entered twice would use the
// upper row. Ids not listed get the default EffectRecipe.
EffectRecipe EffectRecipeFor(int magic_id, bool item_recipe, int phase, int scale_counter, bool enemy_caster) {
  EffectRecipe r;
  if (magic_id == 0) {
    if (item_recipe) ApplyRow(kItemRow, kItemRow.looks[0], scale_counter, enemy_caster, r);
    return r;
  }
  if (magic_id == 75 && phase <= 4) {
    ApplyRow(kEarly75, kEarly75.looks[0], scale_counter, enemy_caster, r);
    return r;
  }
  for (const Row& row : kRows)
    for (int k = 0; k < row.look_count; ++k)
      if (row.looks[k].id == magic_id) {
        ApplyRow(row, row.looks[k], scale_counter, enemy_caster, r);
        return r;
      }
  return r;
}

namespace {

// One frame of the effect, with the state it works on.
class EffectFrame {
 public:
  // Copies the phase, tick, actor and action as they are at this moment, while bc_, party_ and
  // enemies_ refer to the live battle state. Actor numbers below kPartySlots are members, and
  // those from there up to kBattlerCount - 1 are enemies. For any other number both flags stay
  // false and magic_ and item_ stay 0; code that uses actor_ as an index must test the flags
  // first.
  EffectFrame(CObjectIcDXBtl30& scene)
      : scene_(scene),
        bc_(scene.battle_scene->Control),
        party_(scene.battle_scene->Party),
        enemies_(scene.battle_scene->Enemies),
        world_(*scene.map_scene),
        ws_(scene.map_scene->State),
        trig_(scene.map_scene->Tables.TrigTable),
        L_(g_latches) {
    // The two counts and the formation bound loops and serve as array indexes further down, so
    // values out of range are cut to the array sizes once, here.
    party_size_ = Clamp(ws_.PartyOrder.PartySize, 0, kPartySlots);
    enemy_count_ = Clamp(ws_.PartyOrder.EnemySlotCount, 0, kEnemySlots);
    formation_ = Clamp(ws_.FormationIndex, 0, kFormationCount - 1);
    phase_ = bc_[BattleControl::ActionPhase];
    tick_ = bc_[BattleControl::PhaseTick];
    actor_ = bc_[BattleControl::CurrentActor];
    member_ = actor_ >= 0 && actor_ < kPartySlots;
    enemy_ = actor_ >= kPartySlots && actor_ < kBattlerCount;
    if (member_) {
      slot_ = Clamp(bc_[BattleControl::PartyActionSlot], 0, 7);
      magic_ = party_[actor_][PartyBattler::MagicId + slot_];
      item_ = party_[actor_][PartyBattler::ItemId + slot_];
    } else if (enemy_) {
      slot_ = Clamp(bc_[BattleControl::EnemyActionSlot], 0, 7);
      magic_ = enemies_[actor_ - kPartySlots][EnemyBattler::MagicId + slot_];
      item_ = enemies_[actor_ - kPartySlots][EnemyBattler::ItemId + slot_];
    }
  }

  // The state moves on even in frames where Draw shows nothing, so a trail is where it belongs
  // when it becomes visible. The recipe is chosen first because the steps after it work on its
  // emitter and trail counts.
  void Run() {
    ChooseRecipe();
    const bool start = phase_ == 0 && tick_ == 1;
    if (magic_ == 75 && phase_ == 5 && tick_ == 0) RestartEarly75();
    RunProgram();
    Emit();
    ShiftTrails();
    // Has to follow Emit and ShiftTrails, since it discards the point they have just made from the
    // previous action's angles and emission point. This frame therefore ends with off-screen
    // points, and the next one emits from start_x.
    if (start) StartAction();
    int& spin = bc_[kOrbitSpin];
    // The spin slows down by itself: from 192 it goes 65, 23, 9, 4, 2 and then stays at 2, because
    // (2 + 4) / 3 is 2 again. An orbit thus begins with a wide swing and settles into a slow,
    // steady turn.
    spin = (spin + 4) / 3;
    spin = Wrap(spin);
    // Fades the top byte, the alpha, by 6 a frame from phase 9 on. It starts at 0x7E, which is
    // 126, so it lands exactly on 0 after 21 frames. The comparison then stops the subtraction,
    // which would otherwise run past zero and make the colour opaque again.
    if (phase_ >= 9 && L_.colour > 0x00FFFFFFu) L_.colour -= 0x06000000u;
    UpdateSparkle(start);
    if (start) L_.scale_counter = 0;
    // Counts at two ticks in each of the six phases 6 to 11, so it ends at 12 when each of these
    // ticks is seen once. At that value a G1 look has shrunk to nothing and a G2 look has grown to
    // 18 quarters.
    if (phase_ >= 6 && phase_ <= 11 && (tick_ == 1 || tick_ == 5)) ++L_.scale_counter;
    Draw();
  }

 private:
  // --- state ---
  int& PX(int e, int i) { return bc_[kPointX + kTrailPoints * e + i]; }
  // Each axis is stored as one block of kTrailPoints cells per emitter, so i has to stay below
  // kTrailPoints or it would reach the next emitter's trail. Index 0 is the oldest point and
  // recipe_.trail - 1 the newest.
  int& PY(int e, int i) { return bc_[kPointY + kTrailPoints * e + i]; }
  int& PZ(int e, int i) { return bc_[kPointZ + kTrailPoints * e + i]; }
  // A full circle is 256 steps. One subtraction is enough as long as an angle below 256 grows by
  // less than 256 at a time: 250 + 11 gives 261 and wraps to 5. Negative values don't wrap round
  // but become 0.
  static int Wrap(int a) {
    if (a >= 256) a -= 256;
    if (a < 0) a = 0;
    return a;
  }
  double Cos(int a) const { return trig_.Cos[a & 255]; }
  double Sin(int a) const { return trig_.Sin[a & 255]; }

  void ChooseRecipe() {
    const bool out_of_stock = bc_[BattleControl::ItemOutOfStock] == 1;
    const bool item_recipe = item_ != 0 && magic_ == 0 && !out_of_stock;
    // Growing recipes take their size from the count before this frame's step.
    recipe_ = EffectRecipeFor(magic_, item_recipe, phase_, L_.scale_counter, enemy_);
    // An item that has run out, or a spell marked MgcNoPow, gets no emitters and no trail, so
    // nothing is emitted, shifted or drawn as a trail. The rest of the frame still runs, so the
    // shared angles and latches keep being updated.
    if ((item_ != 0 && magic_ == 0 && out_of_stock) || bc_[BattleControl::MgcNoPow] == 1) {
      recipe_.emitters = 0;
      recipe_.trail = 0;
      recipe_.blend = 0;
    }
    // A blend of -1 leaves the latch alone, so such a recipe draws with the mode left by an
    // earlier one.
    if (recipe_.blend >= 0) L_.blend = recipe_.blend;
    // Each angle group has four cells and each trail kTrailPoints; larger counts would write into
    // the neighbouring group or trail.
    recipe_.emitters = Clamp(recipe_.emitters, 0, 4);
    recipe_.trail = Clamp(recipe_.trail, 0, kTrailPoints);
  }

  // Clears the way for the change of recipe at phase 5. The early orbit uses 10 points for each
  // emitter and the spiral after it 96, and StartAction has wiped just the first 10, so the others
  // may still hold points of an earlier action. For that reason all kTrailPoints are wiped here,
  // before Emit adds the spiral's first point. The emission point is not reset: the spiral carries
  // on from where the orbit left it.
  void RestartEarly75() {
    for (int e = 0; e < 4; ++e) {
      bc_[kTurnA + e] = 0;
      bc_[kTurnB + e] = 64 * e;
      bc_[kTurnC + e] = 20;
      for (int i = 0; i < kTrailPoints; ++i) {
        PX(e, i) = kOffScreenX;
        PY(e, i) = kOffScreenY;
        PZ(e, i) = 0;
      }
    }
    bc_[kOrbitSpin] = 192;
  }

  // Steps 2 and 3: the per-frame program, then the angles wrapped.
  void RunProgram() {
    for (const char* p = recipe_.program; *p;) {
      while (*p == ' ') ++p;
      if (!*p) break;
      const char name = *p++;
      const char op = *p++;
      int value = 0;
      while (*p >= '0' && *p <= '9') value = value * 10 + (*p++ - '0');
      int base = -1;
      switch (name) {
        case 'A': base = kTurnA; break;
        case 'B': base = kTurnB; break;
        case 'C': base = kTurnC; break;
        case 'Z': base = kAngleZ; break;
        case 'Y': base = kAngleY; break;
        case 'X': base = kAngleX; break;
      }
      // An unknown letter is skipped after its number has been read, so the steps after it still
      // apply.
      if (base < 0) continue;
      for (int e = 0; e < recipe_.emitters; ++e) bc_[base + e] = op == '+' ? bc_[base + e] + value : value;
    }
    // Wraps the angles of the active emitters, addressing them directly as cells 0 to 23: six
    // groups of four, with cell 4 * k + e for emitter e. This holds only while the turn and angle
    // groups fill those first cells of BattleControl.
    for (int e = 0; e < recipe_.emitters; ++e)
      for (int k = 0; k < 6; ++k) bc_[4 * k + e] = Wrap(bc_[4 * k + e]);
  }

  // Steps 4, 5 and 11: the newest point of every active emitter.
  void Emit() {
    if (recipe_.trail < 1) return;
    const int newest = recipe_.trail - 1;
    int& X = bc_[kEmissionX];
    int& Y = bc_[kEmissionY];
    if (recipe_.motion == EffectMotion::Projectile) {
      // Before the projectile sets off no point is written, so its trail keeps the off-screen
      // points from StartAction.
      if (!MoveProjectile()) return;
      for (int e = 0; e < recipe_.emitters; ++e) {
        PX(e, newest) = X;
        PY(e, newest) = Y;
        PZ(e, newest) = 0;
      }
      return;
    }
    int nx, ny, nz = 0;
    if (recipe_.motion == EffectMotion::Orbit) {
      // Turns the shared emission point itself, and the result is the start for the next frame.
      // Both old coordinates are copied first because X and Y are references: the second line
      // would otherwise use the X that has just been changed.
      const int s = bc_[kOrbitSpin];
      const int ox = X, oy = Y;
      X = Trunc(Cos(s) * ox - Sin(s) * oy);
      Y = Trunc(Sin(s) * ox + Cos(s) * oy);
      nx = X;
      ny = Y;
      nz = bc_[kEmissionDepth];
    } else {
      // Takes X before this frame's step, while the rise in Y is stepped first and applied after
      // the turns. With start_x 432, step_x 1 and step_y 8, the first visible point uses x 432 and
      // is lifted by 8, and the next uses 433 and 16.
      nx = X;
      ny = recipe_.emit_y;
      X += recipe_.step_x;
      Y += recipe_.step_y;
    }
    // Turns the one emission point separately for each emitter: by A in the x-y plane, by B in the
    // x-z plane and, if the recipe asks for it, by C in the y-z plane. The emitters start with B
    // 64 steps, a quarter circle, apart and receive the same steps, so they stay spread evenly
    // round the centre.
    for (int e = 0; e < recipe_.emitters; ++e) {
      const int a = bc_[kTurnA + e], b = bc_[kTurnB + e], c = bc_[kTurnC + e];
      const int x1 = Trunc(Cos(a) * nx - Sin(a) * ny);
      const int y1 = Trunc(Sin(a) * nx + Cos(a) * ny);
      const int x2 = Trunc(Cos(b) * x1 + Sin(b) * nz);
      const int z1 = Trunc(Cos(b) * nz - Sin(b) * x1);
      int y2 = y1, z2 = z1;
      if (recipe_.turn_c) {
        y2 = Trunc(Cos(c) * y1 - Sin(c) * z1);
        z2 = Trunc(Sin(c) * y1 + Cos(c) * z1);
      }
      // The rise is taken off after the turns, so it goes straight up the screen however the
      // emitter is tilted.
      if (recipe_.motion == EffectMotion::Spiral) y2 -= Y;
      PX(e, newest) = x2;
      PY(e, newest) = y2;
      PZ(e, newest) = z2;
    }
  }

  // The projectile moves 32 pixels a frame; false while it has not set off.
  bool MoveProjectile() {
    // Ids from 104 up fly from the opening frame of the action, lower ones from phase 5. Each kind
    // resets its position once, at its own first frame, and already moves in that frame.
    const bool late = magic_ >= 104;
    if ((!late && phase_ == 5 && tick_ == 0) || (late && phase_ == 0 && tick_ == 1)) {
      L_.projectile_x = 0.0;
      L_.projectile_y = 0.0;
      L_.wobble_counter = 0;
    }
    if (!late && phase_ < 5) return false;
    const int d = ProjectileDirection();
    // The position is kept as a double in the latches, so slanted flights don't lose their
    // fractions every frame. It also survives StartAction, which sets the emission point back in
    // the opening frame of the late ids. Screen y grows downwards, hence the minus.
    L_.projectile_x += Cos(d) * 32;
    L_.projectile_y -= Sin(d) * 32;
    bc_[kEmissionX] = Trunc(L_.projectile_x);
    bc_[kEmissionY] = Trunc(L_.projectile_y);
    if (recipe_.wobble) {
      // Adds a sway of up to 120 pixels to the drawn height alone; the stored straight path stays
      // as it is, so the sways don't add up. The offset is 0 at counter 0 and 119 pixels down at
      // counter 5, and a full swing takes about 19 frames.
      const float w = static_cast<float>(L_.wobble_counter) / 3.0f;
      bc_[kEmissionY] -= static_cast<int>(std::sin(w) * -120.0f);
      ++L_.wobble_counter;
    }
    return true;
  }

  int OwnSide() const {
    return member_ ? party_[actor_][PartyBattler::OwnSide + slot_] : enemies_[actor_ - 5][EnemyBattler::OwnSide + slot_];
  }
  int AllTargets() const {
    return member_ ? party_[actor_][PartyBattler::AllTargets + slot_]
                   : enemies_[actor_ - 5][EnemyBattler::AllTargets + slot_];
  }

  // Gives the heading in steps of 256 to the circle: 0 is right, 64 up and 128 left. It is worked
  // out anew each frame from the current screen positions. OwnSide 0 means the side opposing the
  // caster, so the same flag selects enemies for a member and members for an enemy.
  int ProjectileDirection() const {
    if (!member_ && !enemy_) return 128;
    const int own = OwnSide(), all = AllTargets();
    // A flight that starts at its targets goes right when the action covers the whole party,
    // whoever casts it, and left otherwise.
    if (recipe_.at_target) {
      if (member_ && own == 1 && all == 1) return 0;
      if (enemy_ && own == 0 && all == 1) return 0;
      return 128;
    }
    if (all == 1) return 128;
    int cx, cy, tx, ty;
    bool to_enemy;
    int target;
    if (member_) {
      cx = party_[actor_][PartyBattler::ScreenX];
      cy = party_[actor_][PartyBattler::ScreenY];
      to_enemy = own == 0;
      target = to_enemy ? party_[actor_][PartyBattler::EnemyTarget + slot_] : party_[actor_][PartyBattler::MemberTarget + slot_];
    } else {
      const EnemyBattler& e = enemies_[actor_ - 5];
      cx = e[EnemyBattler::ScreenX];
      cy = e[EnemyBattler::ScreenY];
      to_enemy = own == 1;
      target = to_enemy ? e[EnemyBattler::EnemyTarget + slot_] : e[EnemyBattler::MemberTarget + slot_];
    }
    if (to_enemy) {
      const EnemyBattler& t = enemies_[Clamp(target, 0, kEnemySlots - 1)];
      tx = t[EnemyBattler::ScreenX];
      ty = t[EnemyBattler::ScreenY];
    } else {
      const PartyBattler& t = party_[Clamp(target, 0, kPartySlots - 1)];
      tx = t[PartyBattler::ScreenX];
      ty = t[PartyBattler::ScreenY];
    }
    const double pi = 3.14159265358979323846;
    // Adding 256 keeps the value positive before the remainder is taken. A target straight above
    // gives a quarter circle: 64 + 256 is 320, which becomes 64. One straight to the right gives
    // 256, which becomes 0.
    int d = Trunc(std::atan2(-static_cast<double>(ty - cy), static_cast<double>(tx - cx)) / pi * 128 + 256);
    d %= 256;
    if (d < 0) d += 256;
    return d;
  }

  // Moves each point one place towards the old end, dropping the one at index 0. The index must
  // run upwards; downwards, the newest point would be copied over the whole trail. The newest
  // place keeps its value until the next Emit, and a trail of one point is left as it is.
  void ShiftTrails() {
    for (int e = 0; e < recipe_.emitters; ++e)
      for (int i = 0; i + 1 < recipe_.trail; ++i) {
        PX(e, i) = PX(e, i + 1);
        PY(e, i) = PY(e, i + 1);
        PZ(e, i) = PZ(e, i + 1);
      }
  }

  void StartAction() {
    for (int e = 0; e < 4; ++e) {
      bc_[kTurnA + e] = 0;
      bc_[kTurnB + e] = 64 * e;
      bc_[kTurnC + e] = 20;
      bc_[kAngleZ + e] = 0;
      bc_[kAngleY + e] = 64 * e;
      bc_[kAngleX + e] = 20;
    }
    // Wipes just the part of the trails that the current recipe uses, so a change to a longer
    // recipe in mid-action needs a wipe of its own, as in RestartEarly75.
    for (int e = 0; e < recipe_.emitters; ++e)
      for (int i = 0; i < recipe_.trail; ++i) {
        PX(e, i) = kOffScreenX;
        PY(e, i) = kOffScreenY;
        PZ(e, i) = 0;
      }
    bc_[kEmissionX] = recipe_.start_x;
    bc_[kEmissionY] = 0;
    bc_[kOrbitSpin] = 192;
    L_.colour = 0x7EFFFFFF;
  }

  void UpdateSparkle(bool start) {
    auto A = [&](int group, int k) -> int& { return bc_[kSparkleAngles + 4 * group + k]; };
    // The four sparkle quads share one centre and differ in their y angle, a quarter circle apart.
    // At 16 steps a frame they come round once in 16 frames.
    for (int k = 0; k < 4; ++k) {
      A(2, k) = 0;
      A(4, k) += 16;
      A(5, k) = 20;
      for (int g = 0; g < 6; ++g) A(g, k) = Wrap(A(g, k));
      // The sparkle's point is the origin, which no turn moves.
      bc_[kSparkleX + kTrailPoints * k] = 0;
      bc_[kSparkleY + kTrailPoints * k] = 0;
      bc_[kSparkleZ + kTrailPoints * k] = 0;
    }
    // Has to come after the loop above, which puts the points at the origin. In the opening frame
    // they end up off screen instead, and the next frame brings them back to the anchor.
    if (start) {
      for (int k = 0; k < 4; ++k) {
        A(0, k) = 0;
        A(1, k) = 64 * k;
        A(3, k) = 0;
        A(4, k) = 64 * k;
        A(5, k) = 20;
        bc_[kSparkleX + kTrailPoints * k] = kOffScreenX;
        bc_[kSparkleY + kTrailPoints * k] = kOffScreenY;
        bc_[kSparkleZ + kTrailPoints * k] = 0;
      }
      L_.sparkle_colour = 0x7EFFFFFF;
    }
    if (phase_ >= 9 && L_.sparkle_colour > 0x00FFFFFFu) L_.sparkle_colour -= 0x06000000u;
    L_.sparkle_blend = 0;
  }

  // --- drawing ---
  struct Anchor {
    int x, y;
  };

  bool Queue(const SpriteParams& p) {
    // Quads past the renderer's budget are dropped here rather than left to
    // pile into its overflow entry.
    if (scene_.dx_gr->QuadCount() >= CDx_Gr::kMaxQuads) return false;
    scene_.Queue(p);
    return true;
  }

  // The anchor passed in is ignored for a projectile that starts at its caster, so caster_anchor_
  // must be set before the call. One call can queue up to 384 quads, from 4 emitters with 96
  // points each, and it stops at the first one refused.
  void Trails(Anchor a) {
    if (recipe_.motion == EffectMotion::Projectile && !recipe_.at_target) a = caster_anchor_;
    const int sx = recipe_.scale_x, sy = recipe_.scale_y;
    for (int e = 0; e < recipe_.emitters; ++e)
      for (int i = 0; i < recipe_.trail; ++i) {
        SpriteParams p = CObjectIcDX::Quad(kSlotParticles, a.x + PX(e, i), a.y + PY(e, i), 96, 96, 32 * recipe_.column,
                                           32 * recipe_.row, 32, 32, L_.colour);
        p.scale_x = sx * 0.25f;
        p.scale_y = sy * 0.25f;
        p.flip = recipe_.flip;
        p.pivot_x = 48.0f;
        p.pivot_y = 48.0f;
        // Only positions are remembered along a trail. Its quads all take the emitter's present
        // angles and so turn together, about their centres at 48, 48.
        p.angle_x = bc_[kAngleX + e];
        p.angle_y = bc_[kAngleY + e];
        p.angle_z = bc_[kAngleZ + e];
        p.blend_mode = L_.blend;
        if (!Queue(p)) return;
      }
  }

  void Sparkle(Anchor a) {
    for (int k = 0; k < 4; ++k) {
      SpriteParams p = CObjectIcDX::Quad(kSlotParticles, a.x + bc_[kSparkleX + kTrailPoints * k],
                                         a.y + bc_[kSparkleY + kTrailPoints * k], 96, 96, 64, 160, 32, 32,
                                         L_.sparkle_colour);
      p.scale_x = 1.0f;
      p.scale_y = 2.5f;
      p.pivot_x = 48.0f;
      p.pivot_y = 48.0f;
      // Offsets 20, 16 and 12 are groups 5, 4 and 3 of the sparkle angles, the ones UpdateSparkle
      // sets to 20, spins and leaves at zero.
      p.angle_x = bc_[kSparkleAngles + 20 + k];
      p.angle_y = bc_[kSparkleAngles + 16 + k];
      p.angle_z = bc_[kSparkleAngles + 12 + k];
      p.blend_mode = 0;
      if (!Queue(p)) return;
    }
  }

  // The offset depends on the enemy's size type in the formation. Types 1 and 3 are wide and types
  // 2 and 3 tall: type 3 gives 144 and 216 pixels, and type 0 gives 48 and 96, the same point as
  // PlainEnemyAnchor.
  Anchor EnemyAnchor(int s) const {
    const EnemyBattler& e = enemies_[Clamp(s, 0, kEnemySlots - 1)];
    const int t = ws_.FormationTable.SizeTypes[formation_][Clamp(s, 0, kEnemySlots - 1)];
    const int ox = t == 1 || t == 3 ? 48 : 16;
    const int oy = t == 2 || t == 3 ? 72 : 32;
    return {e[EnemyBattler::ScreenX] + 3 * ox, e[EnemyBattler::ScreenY] + 3 * oy};
  }
  Anchor PlainEnemyAnchor(int s) const {
    const EnemyBattler& e = enemies_[Clamp(s, 0, kEnemySlots - 1)];
    return {e[EnemyBattler::ScreenX] + 48, e[EnemyBattler::ScreenY] + 96};
  }
  Anchor MemberAnchor(int m) const {
    const PartyBattler& p = party_[Clamp(m, 0, kPartySlots - 1)];
    return {3 * p[PartyBattler::RowOffsetX] + p[PartyBattler::ScreenX] + 48, p[PartyBattler::ScreenY] + 96};
  }
  // Leaves out the row offset that MemberAnchor adds, so the two differ whenever RowOffsetX is not
  // 0.
  Anchor PlainMemberAnchor(int m) const {
    const PartyBattler& p = party_[Clamp(m, 0, kPartySlots - 1)];
    return {p[PartyBattler::ScreenX] + 48, p[PartyBattler::ScreenY] + 96};
  }
  bool MemberStanding(int m) const {
    const PartyBattler& p = party_[m];
    return p[PartyBattler::DownFlag] == 0 && p[PartyBattler::Ailments + kStone] == 0 && p[PartyBattler::Escaped] == 0 &&
           p[PartyBattler::Absent] == 0;
  }
  bool EnemyStanding(int s) const {
    const EnemyBattler& e = enemies_[s];
    return e[EnemyBattler::Dead] == 0 && e[EnemyBattler::Ailments + kStone] == 0 && e[EnemyBattler::Fled] == 0 &&
           e[EnemyBattler::Absent] == 0;
  }
  int MagicType() const { return world_.Data.MagicRecords[Clamp(magic_, 0, kMagicRecordSlots - 1)][MagicRecord::Type]; }

  // Whether the caster's action shows an effect, and under which rule for the end of the round.
  bool CasterShows(bool& round_rule_m2) const {
    round_rule_m2 = false;
    if (member_) {
      const PartyBattler& p = party_[actor_];
      if (p[PartyBattler::DownFlag] != 0) return false;
      const int command = ws_.PartyCommandKind[actor_];
      // Silence hides a member's spell unless SilenceLanded is set, in which case the effect stays
      // visible although the ailment is already there.
      const bool spell = command == kCommandMagic &&
                         (p[PartyBattler::Ailments + kSilence] == 0 || bc_[BattleControl::SilenceLanded] == 1);
      return spell || command == kCommandItem;
    }
    if (enemy_) {
      const EnemyBattler& e = enemies_[actor_ - 5];
      if (e[EnemyBattler::Dead] != 0) return false;
      // Silence landing during the action shows the effect of the slot's
      // magic id, whatever the action was.
      const bool spell = e[EnemyBattler::ActMagic + slot_] == 1 && e[EnemyBattler::Ailments + kSilence] == 0;
      return spell || bc_[BattleControl::SilenceLanded] == 1 || e[EnemyBattler::ActItem + slot_] == 1;
    }
    return false;
  }

  // An all-target spell on the party's side or the enemies': trails on
  // every standing target (a sparkle where reflect holds), a release spell's
  // trails on the other side too (on the enemies' plain anchors when
  // `plain_enemies`), and on the caster when reflection flag `reflected` of
  // the four caster/side cases is set.
  void OnAll(bool on_party, bool plain_enemies, int reflected, bool caster_standing) {
    if (on_party) {
      for (int m = 0; m < party_size_; ++m)
        if (MemberStanding(m)) {
          if (party_[m][PartyBattler::Reflect] != 0) Sparkle(MemberAnchor(m));
          else Trails(MemberAnchor(m));
        }
    } else {
      for (int s = 0; s < enemy_count_; ++s)
        if (EnemyStanding(s)) {
          if (enemies_[s][EnemyBattler::Reflect] != 0) Sparkle(EnemyAnchor(s));
          else Trails(EnemyAnchor(s));
        }
    }
    // The other side gets trails whether or not reflect holds there; the sparkle replaces them on
    // the targeted side alone.
    if (MagicType() == kReleaseSpell) {
      if (on_party) {
        for (int s = 0; s < enemy_count_; ++s)
          if (EnemyStanding(s)) Trails(plain_enemies ? PlainEnemyAnchor(s) : EnemyAnchor(s));
      } else {
        for (int m = 0; m < party_size_; ++m)
          if (MemberStanding(m)) Trails(MemberAnchor(m));
      }
    }
    // The flag index follows the four cases in Draw: 0 for a member on all enemies, 1 for a member
    // on the party, 2 for an enemy on the party and 3 for an enemy on its own side.
    if (bc_[BattleControl::ReflectAllFlags + reflected] == 1 && caster_standing) Trails(caster_anchor_);
  }

  void Draw() {
    if (ws_.CommandsEntered != 1 || bc_[BattleControl::BattleOverCounter] != 0 || (phase_ == 0 && tick_ == 0)) return;
    bool m2_rule;
    // Must come before OwnSide and AllTargets, which index the enemy array whenever the actor is
    // not a member. With no valid actor CasterShows returns false and they are never reached.
    if (!CasterShows(m2_rule)) return;
    const int own = OwnSide(), all = AllTargets();
    const bool end_of_round = bc_[BattleControl::EndOfRound] != 0;
    // A member's action on all enemies is cut off by the turn position, once it reaches the number
    // of battlers. The other cases end with the EndOfRound flag.
    if (member_ && own == 0 && all == 1) {
      if (bc_[BattleControl::TurnPosition] >= party_size_ + enemy_count_) return;
    } else if (end_of_round) {
      return;
    }
    const int style = bc_[BattleControl::EffectStyle];
    const bool screen = style == 1 || style == 2;
    // Styles 1 and 2 draw the trails once at a fixed place instead of on each target. In a view of
    // 640 by 480, style 1 uses 256, 192 and style 2 uses 256, 432 at the lower edge.
    const Anchor screen_anchor{scene_.system->ViewWidth / 2 - 64,
                               style == 2 ? scene_.system->ViewHeight - 48 : scene_.system->ViewHeight / 2 - 48};
    const int mark = bc_[BattleControl::ReflectMarks];
    const int reflect_target = bc_[BattleControl::ReflectTarget];
    if (member_) {
      const PartyBattler& p = party_[actor_];
      caster_anchor_ = MemberAnchor(actor_);
      const bool caster_standing = MemberStanding(actor_);
      if (own == 0 && all == 0) {
        if (screen) Trails(screen_anchor);
        else Trails(EnemyAnchor(p[PartyBattler::EnemyTarget + slot_]));
      } else if (own == 0) {
        if (screen) return Trails(screen_anchor);
        OnAll(false, false, 0, caster_standing);
      } else if (all == 0) {
        // Mark 1 puts the sparkle on the side facing the caster and mark 2 on the caster's own
        // side; the enemy branch below swaps the anchors to match. It is drawn before the test for
        // the screen styles, so it stays on the battler even when the trails go to the screen.
        if (mark == 1) Sparkle(EnemyAnchor(reflect_target));
        else if (mark == 2) Sparkle(PlainMemberAnchor(reflect_target));
        if (screen) Trails(screen_anchor);
        else Trails(MemberAnchor(p[PartyBattler::MemberTarget + slot_]));
      } else {
        if (screen) return Trails(screen_anchor);
        OnAll(true, true, 1, caster_standing);
      }
      return;
    }
    const int es = actor_ - 5;
    const EnemyBattler& e = enemies_[es];
    // Set before any call of Trails, which uses it for projectiles, and again in OnAll for trails
    // thrown back at the caster.
    caster_anchor_ = EnemyAnchor(es);
    const bool caster_standing = EnemyStanding(es);
    if (own == 0 && all == 0) {
      if (screen) Trails(screen_anchor);
      else Trails(MemberAnchor(e[EnemyBattler::MemberTarget + slot_]));
    } else if (own == 0) {
      if (screen) return Trails(screen_anchor);
      OnAll(true, false, 2, caster_standing);
    } else if (all == 0) {
      if (mark == 1) Sparkle(MemberAnchor(reflect_target));
      else if (mark == 2) Sparkle(EnemyAnchor(reflect_target));
      if (screen) Trails(screen_anchor);
      else Trails(EnemyAnchor(e[EnemyBattler::EnemyTarget + slot_]));
    } else {
      if (screen) return Trails(screen_anchor);
      OnAll(false, false, 3, caster_standing);
    }
  }

  CObjectIcDXBtl30& scene_;
  BattleControl& bc_;
  PartyBattler* party_;
  EnemyBattler* enemies_;
  MapSceneEntity& world_;
  WorldState& ws_;
  const TrigTable& trig_;
  EffectLatches& L_;
  EffectRecipe recipe_;
  Anchor caster_anchor_{0, 0};
  int party_size_ = 0, enemy_count_ = 0, formation_ = 0;
  int phase_ = 0, tick_ = 0, actor_ = -1, slot_ = 0, magic_ = 0, item_ = 0;
  bool member_ = false, enemy_ = false;
};

}  // namespace

void CBattleEffect::Run() {
  // The frame object is built anew for each call and keeps nothing itself, so changes of actor,
  // phase or slot since the last call are picked up here.
  EffectFrame frame(scene_);
  frame.Run();
}
