// The particle effects of spells and items in battle: up to four emitters
// whose trails of up to 96 points turn in a small three-dimensional space
// about a target, the caster or the screen's middle, and the spinning
// sparkle on a target that reflects magic. The points live in the battle
// state (BattleControl ints 0-2356); the colours, blend mode and a few
// counters are latches of this file that outlive battles.
#pragma once
#include <cstdint>

class CObjectIcDXBtl30;

enum class EffectMotion { Orbit, Spiral, Projectile };

// What one frame of an effect is made of, chosen afresh every frame from the
// current action.
struct EffectRecipe {
  int emitters = 4;
  int trail = 96;
  EffectMotion motion = EffectMotion::Spiral;
  int column = 0, row = 0;        // 32 x 32 cell of the particle sheet
  int scale_x = 4, scale_y = 4;   // quarters
  int flip = 0;
  int emit_y = 48, step_x = 0, step_y = 0, start_x = 144;
  bool turn_c = true;
  bool wobble = false, at_target = false;
  int blend = -1;                 // -1 leaves the latched blend mode
  const char* program = "";       // e.g. "B+11 C=20 Y+4 X=212"
};

// The latches kept between frames (not saved, not cleared by any reset).
struct EffectLatches {
  std::uint32_t colour = 0x7EFFFFFF;
  std::int32_t blend = 0;
  std::uint32_t sparkle_colour = 0x7EFFFFFF;
  std::int32_t sparkle_blend = 0;
  std::int32_t scale_counter = 0;
  std::int32_t wobble_counter = 0;
  double projectile_x = 0.0, projectile_y = 0.0;
};
EffectLatches& BattleEffectLatches();
// Back to the initial values, for tests.
void ResetBattleEffectLatches();

// The recipe of magic id (0: the item recipe when item_recipe is set, else
// the default) in the given phase; scale_counter gives the size of the
// recipes that grow with the action; enemy_caster picks their flips.
EffectRecipe EffectRecipeFor(int magic_id, bool item_recipe, int phase, int scale_counter, bool enemy_caster);

// Indices of the particle state in BattleControl.
namespace effect_state {
constexpr int kTurnA = 0, kTurnB = 4, kTurnC = 8, kAngleZ = 12, kAngleY = 16, kAngleX = 20;
constexpr int kOrbitSpin = 24;
constexpr int kPointX = 25, kPointY = 409, kPointZ = 793;  // + 96 e + i
constexpr int kTrailPoints = 96;
constexpr int kEmissionDepth = 1178, kEmissionY = 1179, kEmissionX = 1180;
constexpr int kSparkleAngles = 1181;  // six groups of 4, as kTurnA .. kAngleX
constexpr int kSparkleX = 1205, kSparkleY = 1589, kSparkleZ = 1973;  // + 96 k
constexpr int kOffScreenX = -2048, kOffScreenY = -1536;
}  // namespace effect_state

// The last stage of the battle scene: moves the effect of the current
// action one frame and queues its quads.
class CBattleEffect {
 public:
  explicit CBattleEffect(CObjectIcDXBtl30& scene) : scene_(scene) {}
  void Run();

 private:
  CObjectIcDXBtl30& scene_;
};
