/*
 * Keeps the battlers' state current and queues the sprites of the battle screen: background,
 * shadows, figures, weapons, hit marks, markers and flashes. DrawBattleScene is the main path: it
 * settles fades, deaths and limits, works out weapon cells, queues party and enemies, then the hit
 * marks, and last runs the battle effect. The background and the impact flash have entry points of
 * their own. The steps share the battle scene and the world state, and the sprites built here go
 * out through Queue. Fades and the swing counter advance once per call, not by elapsed time, so a
 * second DrawBattleScene in one frame would speed them up.
 */
#include "battle/screen/CObjectIcDXBtl30.h"

#include <cstdint>

#include "battle/screen/BattleEffects.h"
#include "engine/CDx_Gr.h"
#include "engine/CObjectIcDX.h"
#include "engine/Game.h"
#include "engine/System.h"
#include "engine/TextureSlots.h"
#include "world/BattleSceneEntity.h"
#include "world/MapSceneEntity.h"

// Shared by all objects of the class. While it is null nothing is logged; whoever sets it keeps
// ownership and must clear it before the vector dies.
std::vector<SpriteParams>* CObjectIcDXBtl30::sprite_log = nullptr;

namespace {

constexpr int kCommandAttack = 0;
constexpr int kCommandMagic = 1;
// These are first slots, not single ones: the character number is added to this one, and a sheet
// index to the weapon and hit-mark slots.
constexpr int kSlotCharacterBattleSheets = 72;
constexpr int kSlotWeapons = 121;
constexpr int kSlotHitMarks = 125;
constexpr int kSlotHumanoids = 301;
constexpr std::uint32_t kWhite = 0xFFFFFFFFu;
constexpr int kFirstWeaponMagic = 87;  // spells from here on are swung like a weapon
constexpr int kStone = 4;              // Ailment order: Poison, Paralysis, Sleep, Confusion, Stone, ...

struct Cell {
  int x, y;
};

// The texel offset of a sheet quadrant of the weapon, hit-mark and monster sheets.
Cell QuadrantOffset(int code) {
  // A sheet is treated as four quarters of 256 x 256 texels. Code 0 and unknown codes both give
  // the top left quarter.
  switch (code) {
    case 1: return {256, 0};
    case 2: return {0, 256};
    case 3: return {256, 256};
    default: return {0, 0};
  }
}

// Picture number n (or sub-kind / 2) to a row and quadrant: three rows of
// cells per quadrant, quadrants 0, 1, 2 in turn.
void RowAndQuadrant(int row, int& out_row, int& out_quadrant) {
  // Picture 35 sits in row 35 / 8 = 4, which becomes row 1 of quadrant 1. Three rows of 80 texels
  // take 240 of a quadrant's 256. Quadrant 3 is never produced here.
  if (row >= 6) {
    out_row = row - 6;
    out_quadrant = 2;
  } else if (row >= 3) {
    out_row = row - 3;
    out_quadrant = 1;
  } else {
    out_row = row;
    out_quadrant = 0;
  }
}

// The style decides the pose tables used, the angle, and whether the weapon is queued before or
// after the body.
enum class WeaponStyle { Swung, Thrust, Animated };
WeaponStyle StyleOf(int picture) {
  // Picture 35 lies inside the thrust range but is swung like the pictures outside both ranges.
  if (picture >= 32 && picture <= 39 && picture != 35) return WeaponStyle::Thrust;
  if (picture >= 48 && picture <= 68) return WeaponStyle::Animated;
  return WeaponStyle::Swung;
}
// Cell steps for Animated weapons, added to the weapon's column. Such a weapon therefore takes
// four neighbouring cells: 0 up to phase 3, then 1, 2, and 3 for phases 6 and 7.
int SwingCell(int phase) {
  if (phase == 4) return 1;
  if (phase == 5) return 2;
  if (phase == 6 || phase == 7) return 3;
  return 0;
}

// Sizes and offsets are in texels; the drawing code multiplies them by three for the screen. The
// shadow rectangle is a source area on the interface sheet.
struct SizeType {
  int w, h;
  int shadow_x, shadow_y, shadow_w, shadow_h;
  int shadow_offset;
  int marker_offset;
};
SizeType SizeTypeOf(int t) {
  switch (t) {
    // The marker offset is half the picture's width, so 3 * (32 - 8) = 72 centres a 48 pixel
    // marker over a 192 pixel picture.
    case 0: return {64, 80, 0, 32, 64, 16, 64, 32};
    case 1: return {128, 80, 0, 80, 128, 32, 56, 64};
    case 2: return {64, 160, 0, 32, 64, 16, 144, 32};
    case 3: return {128, 160, 0, 80, 128, 32, 136, 64};
    // An unknown size type draws as a 64 x 80 picture with an empty shadow.
    default: return {64, 80, 0, 0, 0, 0, 0, 32};
  }
}
// The offset of a picture inside its quadrant, to be added to QuadrantOffset. Type 0, variant 2 in
// quadrant 1 starts at (256 + 0, 0 + 80). Combinations not listed start at the quadrant's corner.
Cell CellVariantOffset(int t, int variant) {
  if (t == 0) {
    if (variant == 1) return {128, 0};
    if (variant == 2) return {0, 80};
    if (variant == 3) return {128, 160};
  } else if (t == 1) {
    if (variant == 1) return {0, 80};
    if (variant == 2) return {0, 160};
  } else if (t == 2) {
    if (variant == 1) return {128, 0};
  }
  return {0, 0};
}

// The pivot is in screen pixels relative to the sprite: (96, 120) is the middle of a 192 x 240
// figure, (48, 120) that of a 96 x 240 weapon.
SpriteParams Sprite(int slot, int x, int y, int w, int h, int sx, int sy, int sw, int sh, int flip, float pivot_x,
                    float pivot_y, std::uint32_t colour) {
  SpriteParams p = CObjectIcDX::Quad(slot, x, y, w, h, sx, sy, sw, sh, colour);
  p.flip = flip;
  p.pivot_x = pivot_x;
  p.pivot_y = pivot_y;
  return p;
}

int Clamp(int v, int lo, int hi) { return v < lo ? lo : v > hi ? hi : v; }

// Everything a drawing step reads, gathered once per call with every index
// brought into its array's range (a battle state from a bad formation file
// must not read outside the tables).
struct Scene {
  // These references see later changes, while the numbers below are copies taken at construction.
  // A step that changes the phase or the actor must build a new Scene to see it.
  BattleControl& bc;
  PartyBattler* party;
  EnemyBattler* enemies;
  WorldState& ws;
  MapSceneEntity& world;
  int party_size, enemy_count, formation, kind;
  int phase, tick, actor, action_slot_party, action_slot_enemy;

  Scene(BattleSceneEntity& b, MapSceneEntity& w)
      : bc(b.Control), party(b.Party), enemies(b.Enemies), ws(w.State), world(w) {
    party_size = Clamp(ws.PartyOrder.PartySize, 0, kPartySlots);
    enemy_count = Clamp(ws.PartyOrder.EnemySlotCount, 0, kEnemySlots);
    formation = Clamp(ws.FormationIndex, 0, kFormationCount - 1);
    kind = ws.FormationTable.KindFlags[formation];
    phase = bc[BattleControl::ActionPhase];
    tick = bc[BattleControl::PhaseTick];
    // The actor is not clamped, because a value outside both ranges means that nobody acts. Test
    // ActorIsMember or ActorIsEnemy before using it as an index.
    actor = bc[BattleControl::CurrentActor];
    action_slot_party = Clamp(bc[BattleControl::PartyActionSlot], 0, 7);
    action_slot_enemy = Clamp(bc[BattleControl::EnemyActionSlot], 0, 7);
  }
  bool ActorIsMember() const { return actor >= 0 && actor < kPartySlots; }
  bool ActorIsEnemy() const { return actor >= kPartySlots && actor < kBattlerCount; }
  // Battlers are numbered party first, then enemies, so enemy slot s is battler kPartySlots + s.
  // The pose arrays below take that battler number.
  int ActorEnemySlot() const { return actor - kPartySlots; }
  int Character(int slot) const { return Clamp(ws.PartyOrder.PartyIds[slot], 0, kCharacterCount - 1); }
  // A bad item id reads the nearest valid record instead of failing.
  const ItemRecord& Item(int id) const { return world.Data.ItemRecords[Clamp(id, 0, kItemRecordSlots - 1)]; }
  int SizeTypeOfSlot(int s) const { return ws.FormationTable.SizeTypes[formation][s]; }
  int PoseWidth(int b) const { return bc[BattleControl::PoseWidth + b]; }
  int PoseX(int b) const { return bc[BattleControl::PoseCellX + b]; }
  int PoseY(int b) const { return bc[BattleControl::PoseCellY + b]; }
  bool MarkersShown() const { return world.MenuStateBlock.MainMenuCounter >= 8 && ws.TargetSelectActive != 0; }
  std::uint32_t MarkerColour() const { return static_cast<std::uint32_t>(bc[BattleControl::MarkerColour]); }
  // True only while an entered round is being played out, not at its end and not once the battle
  // is over.
  bool Running() const {
    return ws.CommandsEntered == 1 && bc[BattleControl::EndOfRound] == 0 && bc[BattleControl::BattleOverCounter] == 0;
  }
};

}  // namespace

CObjectIcDXBtl30::CObjectIcDXBtl30() {
  // Without a game no pointer is taken here, and the drawing methods use the pointers untested, so
  // build this object after g_game is set up. The pointers are taken once and do not follow later
  // changes in g_game.
  if (!g_game) return;
  system = g_game->system;
  map_scene = g_game->map_scene;
  battle_scene = g_game->battle_scene;
  dx_gr = g_game->dx_gr;
}

void CObjectIcDXBtl30::Queue(const SpriteParams& p) {
  // Slots can come from formation data, so a sprite with a slot out of range is dropped, and it is
  // not logged either.
  if (p.texture_slot < 0 || p.texture_slot >= kTextureSlotCount) return;
  if (sprite_log) sprite_log->push_back(p);
  dx_gr->SetSprite(&p);
}

void CObjectIcDXBtl30::DrawBattleBackground(int n) {
  // An index outside 0 to 15 falls back to the first background.
  const int slot = n >= 0 && n <= 15 ? kSlotBattleBackgroundsFirst + n : kSlotBattleBackgroundsFirst;
  // The 432 x 256 source is drawn at three times its size, starting 8 pixels left of the screen.
  Queue(Sprite(slot, -8, 0, 1296, 768, 0, 0, 432, 256, 0, 0.0f, 0.0f, kWhite));
}

void CObjectIcDXBtl30::DrawBattleBackground() { DrawBattleBackground(map_scene->State.BattleBackgroundIndex); }

// ---------------------------------------------------------------------------
// Bookkeeping

void CObjectIcDXBtl30::UpdateBattlerState() {
  // The order of the parts matters: the knock-out and death checks look at HP before the limits
  // raise negative values to 0, and revival comes last, so it sees the flags set above. Phase 11
  // is the point where an action's results become final.
  Scene sc(*battle_scene, *map_scene);
  BattleControl& bc = sc.bc;
  (void)bc;

  // 1. A fleeing enemy fades out, then counts as fled at the action's end.
  if (sc.ActorIsEnemy()) {
    EnemyBattler& e = sc.enemies[sc.ActorEnemySlot()];
    if (e[EnemyBattler::ActEscape + sc.action_slot_enemy] == 1 && e[EnemyBattler::Absent] == 0) {
      // The top byte is alpha. Steps of 0x11 take 0xFF to 0 in exactly 15 calls and leave the
      // lower bytes alone; the cast keeps the comparison unsigned. The fade has to be finished
      // when phase 11 comes, since part 5 makes an enemy not yet marked Fled opaque again.
      const std::uint32_t c = static_cast<std::uint32_t>(e[EnemyBattler::Colour]);
      if (c > 0x00FFFFFFu)
        e[EnemyBattler::Colour] = static_cast<std::int32_t>(c - 0x11000000u);
      else if (sc.phase == 11)
        e[EnemyBattler::Fled] = 1;
    }
  }

  // 2. Knock-out at the end of the action that took the HP.
  for (int p = 0; p < sc.party_size; ++p) {
    PartyBattler& m = sc.party[p];
    // A member turned to stone is not knocked out here, even at 0 HP.
    if (m[PartyBattler::DownFlag] != 0 || m[PartyBattler::Ailments + kStone] != 0 || m[PartyBattler::Hp] > 0 ||
        sc.phase != 11)
      continue;
    m[PartyBattler::DownFlag] = 1;
    for (int a = 0; a < 6; ++a) m[PartyBattler::Ailments + a] = 0;
    const CharacterRecord& ch = map_scene->Characters[sc.Character(p)];
    // Fields 80 to 105 are reloaded from entries 17 to 38 of the character record, so changes made
    // to them during the battle end with the knock-out. Several entries fill two fields, and both
    // must be kept equal here.
    m[80] = m[82] = ch[17];
    m[81] = m[83] = ch[18];
    m[84] = ch[19];
    m[85] = ch[20];
    m[86] = m[88] = ch[21];
    m[87] = m[89] = ch[22];
    m[90] = ch[23];
    m[91] = ch[24];
    m[92] = ch[25];
    for (int k = 0; k < 13; ++k) m[93 + k] = ch[26 + k];
  }

  // 3. A dying enemy fades from phase 10 and is marked dead once invisible.
  for (int s = 0; s < sc.enemy_count; ++s) {
    EnemyBattler& e = sc.enemies[s];
    // A fled enemy still has HP, so its faded colour does not get it marked dead.
    if (e[EnemyBattler::Dead] != 0 || e[EnemyBattler::Hp] > 0) continue;
    const std::uint32_t c = static_cast<std::uint32_t>(e[EnemyBattler::Colour]);
    if (c > 0x00FFFFFFu) {
      // Before phase 10 a beaten enemy keeps its colour, so it stays visible while the blow is
      // still playing.
      if (sc.phase >= 10) e[EnemyBattler::Colour] = static_cast<std::int32_t>(c - 0x11000000u);
    } else if (c == 0x00FFFFFFu) {
      // Reached one call after the fade's last step, when alpha is already 0.
      e[EnemyBattler::Dead] = 1;
      for (int a = 0; a < 6; ++a) e[EnemyBattler::Ailments + a] = 0;
      const int id = map_scene->State.FormationTable.EnemyIds[sc.formation][s];
      // Enemy ids count from 1, with 0 outside the valid range. An id without a monster record
      // leaves the fields below as they are.
      if (id >= 1 && id <= kMonsterSlots) {
        const MonsterRecord& mr = map_scene->Monsters[id - 1];
        // As with a knocked-out member, the values are reloaded from the base record, so a revived
        // enemy starts without the battle's changes.
        e[38] = mr[22];
        e[37] = mr[21];
        e[40] = mr[18];
        e[41] = mr[17];
        e[42] = mr[23];
        e[27] = e[31] = mr[15];
        e[28] = e[32] = mr[16];
        e[29] = e[33] = mr[19];
        e[30] = e[34] = mr[20];
        e[43] = e[44] = mr[24];
        e[45] = mr[25];
        e[46] = mr[26];
        e[47] = mr[27];
      }
    }
  }

  // 4. Party limits and standing up again.
  for (int p = 0; p < sc.party_size; ++p) {
    PartyBattler& m = sc.party[p];
    if (m[PartyBattler::DownFlag] != 0) continue;
    // Integer division rounds the limit down: with a maximum of 103 the flag is set at 25 HP and
    // cleared at 26.
    m[PartyBattler::LowHp] = m[PartyBattler::MaxHp] / 4 >= m[PartyBattler::Hp] ? 1 : 0;
    // For party members the maximum is stored directly before the current value, so k - 1 is the
    // upper limit.
    for (int k : {PartyBattler::Hp, PartyBattler::Mp, PartyBattler::En}) {
      if (m[k] > m[k - 1]) m[k] = m[k - 1];
      if (m[k] < 0) m[k] = 0;
    }
  }
  for (int p = 0; p < sc.party_size; ++p) {
    PartyBattler& m = sc.party[p];
    // A member who has HP again stands up only at the action's end, so healing does not change the
    // figure in the middle of the action.
    if (m[PartyBattler::Hp] > 0 && m[PartyBattler::Escaped] == 0 && m[PartyBattler::Absent] == 0 && sc.phase == 11)
      m[PartyBattler::DownFlag] = 0;
  }

  // 5. Enemy limits and revival.
  for (int s = 0; s < sc.enemy_count; ++s) {
    EnemyBattler& e = sc.enemies[s];
    if (e[EnemyBattler::Dead] != 0) continue;
    // Enemies store the maximum directly after the current value, the reverse of the party layout.
    for (int k : {EnemyBattler::Hp, EnemyBattler::Mp, EnemyBattler::En}) {
      if (e[k] > e[k + 1]) e[k] = e[k + 1];
      if (e[k] < 0) e[k] = 0;
    }
  }
  for (int s = 0; s < sc.enemy_count; ++s) {
    EnemyBattler& e = sc.enemies[s];
    // The Fled test matters: a fled enemy still has HP and would otherwise become visible again
    // here.
    if (e[EnemyBattler::Hp] > 0 && e[EnemyBattler::Fled] == 0 && e[EnemyBattler::Absent] == 0 && sc.phase == 11) {
      e[EnemyBattler::Dead] = 0;
      // -1 is 0xFFFFFFFF, opaque white, which also undoes a fade that had begun.
      e[EnemyBattler::Colour] = -1;
    }
  }
}

// Turns the equipped weapon's picture number and sub-kind into sheet cells and stores them in the
// battlers. It must run before the figures and hit marks are drawn, as those only read the stored
// cells.
void CObjectIcDXBtl30::DeriveWeaponCells(bool party) {
  Scene sc(*battle_scene, *map_scene);
  const int count = party ? sc.party_size : sc.enemy_count;
  for (int i = 0; i < count; ++i) {
    std::int32_t* f = party ? &sc.party[i][0] : &sc.enemies[i][0];
    const int weapon = party ? f[PartyBattler::Weapon] : f[EnemyBattler::Weapon];
    const ItemRecord& item = sc.Item(weapon);
    const int n = item[ItemRecord::WeaponPicture];
    const int m = item[ItemRecord::SubKind];
    int row, quadrant, hit_row, hit_quadrant;
    // Eight pictures share a row, so picture 35 is column 3, row 1 of quadrant 1. Hit marks have
    // two per row: sub-kind 3 is column 1, row 1 of quadrant 0.
    RowAndQuadrant(n / 8, row, quadrant);
    RowAndQuadrant(m / 2, hit_row, hit_quadrant);
    int hit_column = m % 2;
    // Weapon id 0 does not use its record's sub-kind; its hit mark is the first cell of quadrant
    // 2.
    if (weapon == 0) {
      hit_column = 0;
      hit_row = 0;
      hit_quadrant = 2;
    }
    if (party) {
      // Party and enemies hold the same six values at different places and in a different order,
      // so a change to one branch needs its match in the other.
      f[14] = n % 8;
      f[15] = row;
      f[18] = quadrant;
      f[16] = hit_column;
      f[17] = hit_row;
      f[19] = hit_quadrant;
    } else {
      f[147] = n % 8;
      f[148] = row;
      f[146] = quadrant;
      f[150] = hit_column;
      f[151] = hit_row;
      f[149] = hit_quadrant;
    }
  }
}

// ---------------------------------------------------------------------------
// Party

bool CObjectIcDXBtl30::ActingMemberRule() const {
  // Decides whether the actor is drawn with a weapon. Running and the range test come first
  // because the actor is used as an index right after.
  Scene sc(*battle_scene, *map_scene);
  if (!sc.Running() || !sc.ActorIsMember()) return false;
  const PartyBattler& m = sc.party[sc.actor];
  if (m[PartyBattler::DownFlag] != 0) return false;
  const int command = sc.ws.PartyCommandKind[sc.actor];
  return command == kCommandAttack ||
         (command == kCommandMagic && m[PartyBattler::MagicId + sc.action_slot_party] >= kFirstWeaponMagic);
}

bool CObjectIcDXBtl30::ActingEnemyRule() const {
  Scene sc(*battle_scene, *map_scene);
  if (!sc.Running() || !sc.ActorIsEnemy()) return false;
  const EnemyBattler& e = sc.enemies[sc.ActorEnemySlot()];
  if (e[EnemyBattler::Dead] != 0) return false;
  const int s = sc.action_slot_enemy;
  // Enemies have flags per action slot instead of one command. A weapon-like spell counts only
  // when aimed at the other side, while an attack counts for either side.
  return e[EnemyBattler::ActAttack + s] == 1 ||
         (e[EnemyBattler::ActMagic + s] == 1 && e[EnemyBattler::MagicId + s] >= kFirstWeaponMagic &&
          e[EnemyBattler::OwnSide + s] == 0);
}

void CObjectIcDXBtl30::StepSwing() {
  // Called once per drawn weapon figure. Only one battler acts at a time, so party and enemies can
  // share the counter.
  BattleControl& bc = battle_scene->Control;
  const int phase = bc[BattleControl::ActionPhase];
  if (phase >= 4 && phase <= 7) {
    // The frame goes up on every fourth call, so it is 0 for the first three calls of a swing and
    // 1 from the fourth.
    if (++bc[BattleControl::SwingSubTick] == 4) {
      ++bc[BattleControl::SwingFrame];
      bc[BattleControl::SwingSubTick] = 0;
    }
    // Phases 6 and 7 hold both counters at 0, so the next swing starts from the beginning.
    if (phase >= 6) {
      bc[BattleControl::SwingFrame] = 0;
      bc[BattleControl::SwingSubTick] = 0;
    }
  }
}

void CObjectIcDXBtl30::DrawPartyBody(int slot, bool with_marker) {
  Scene sc(*battle_scene, *map_scene);
  const PartyBattler& m = sc.party[slot];
  // A lying figure is 16 texels wider: 64 + 16 = 80 texels, or 240 pixels.
  const int down = m[PartyBattler::DownFlag] != 0 ? 1 : 0;
  const int width = sc.PoseWidth(slot);
  const int x0 = 3 * m[PartyBattler::RowOffsetX] + m[PartyBattler::ScreenX] + m[PartyBattler::ShakeX];
  // A 32 texel pose is 96 pixels wide; moving it 48 pixels right centres it in the usual 192, so
  // the figure does not jump when the pose changes.
  Queue(Sprite(kSlotCharacterBattleSheets + sc.Character(slot), x0 + (width == 32 ? 48 : 0), m[PartyBattler::ScreenY],
               3 * (width + 16 * down), 240, sc.PoseX(slot), sc.PoseY(slot), width + 16 * down, 80,
               m[PartyBattler::Flip], 96.0f, 120.0f, static_cast<std::uint32_t>(m[PartyBattler::Colour])));
  if (with_marker && sc.MarkersShown() && m[PartyBattler::Highlighted] == 1)
    Queue(Sprite(kSlotInterface, x0 + 72, m[PartyBattler::ScreenY], 48, 48, 64, 0, 16, 16, 0, 96.0f, 120.0f,
                 sc.MarkerColour()));
}

void CObjectIcDXBtl30::DrawActingMember() {
  // Unlike DrawPartyBody this takes a 64 texel cell whatever the pose width says, and shows no
  // marker.
  Scene sc(*battle_scene, *map_scene);
  if (!sc.ActorIsMember()) return;
  const PartyBattler& m = sc.party[sc.actor];
  if (m[PartyBattler::Absent] != 0) return;
  const int down = m[PartyBattler::DownFlag] != 0 ? 1 : 0;
  Queue(Sprite(kSlotCharacterBattleSheets + sc.Character(sc.actor),
               3 * m[PartyBattler::RowOffsetX] + m[PartyBattler::ScreenX] + m[PartyBattler::ShakeX],
               m[PartyBattler::ScreenY], 192 + 48 * down, 240, sc.PoseX(sc.actor), sc.PoseY(sc.actor), 64 + 16 * down,
               80, m[PartyBattler::Flip], 96.0f, 120.0f, static_cast<std::uint32_t>(m[PartyBattler::Colour])));
}

void CObjectIcDXBtl30::DrawActingMemberWithWeapon() {
  // Has to come before the early return and before the hit marks are drawn, which read the swing
  // frame later in the same frame.
  StepSwing();
  Scene sc(*battle_scene, *map_scene);
  const int ph = sc.phase;
  // The first tick of phase 0 still shows the plain figure. Past this test the phase is 0 to 7,
  // which is what the pose tables are indexed with.
  const bool with_weapon = (ph >= 1 && ph <= 7) || (ph == 0 && sc.tick >= 1);
  if (!with_weapon) {
    DrawActingMember();
    return;
  }
  const PartyBattler& m = sc.party[sc.actor];
  const int c = sc.Character(sc.actor);
  const CharacterCellTables& t = map_scene->CharacterCellTables;
  const Cell q = QuadrantOffset(m[18]);
  const int col = m[14], row = m[15];
  const int row_offset = m[PartyBattler::RowOffsetX];
  sc.ws.WeaponSheetIndex = 0;
  const int slot = kSlotWeapons + sc.ws.WeaponSheetIndex;
  // The pose tables hold offsets in texels per character and phase, so they are scaled by three
  // and added to the screen position. The row offset is added before scaling, to keep the weapon
  // with the shifted body.
  auto weapon = [&](int table_x, int table_y, int source_x, int angle) {
    SpriteParams p = Sprite(slot, 3 * (t.PartyPose[table_x][c][ph] + row_offset) + m[PartyBattler::ScreenX],
                            3 * t.PartyPose[table_y][c][ph] + m[PartyBattler::ScreenY], 96, 240, source_x,
                            q.y + 80 * row, 32, 80, 0, 48.0f, 120.0f, kWhite);
    p.angle_z = angle;
    Queue(p);
  };
  switch (StyleOf(sc.Item(m[PartyBattler::Weapon])[ItemRecord::WeaponPicture])) {
    case WeaponStyle::Thrust:
      // Thrust and Animated weapons are queued before the body, swung ones after it.
      weapon(2, 3, q.x + 32 * col, 192);
      DrawActingMember();
      break;
    case WeaponStyle::Animated:
      weapon(4, 5, q.x + 32 * (col + SwingCell(ph)), 0);
      DrawActingMember();
      break;
    case WeaponStyle::Swung:
      DrawActingMember();
      // Weapon id 0 shows the figure alone. Only swung weapons take their angle from the phase.
      if (m[PartyBattler::Weapon] != 0) weapon(0, 1, q.x + 32 * col, t.PartyWeaponAngles[ph]);
      break;
  }
}

void CObjectIcDXBtl30::DrawParty() {
  Scene sc(*battle_scene, *map_scene);
  // The battle-over counter is not tested here but in ActingMemberRule, so after the battle's end
  // the actor is still drawn, as a plain figure.
  const bool acting = sc.ws.CommandsEntered == 1 && sc.ActorIsMember() && sc.bc[BattleControl::EndOfRound] == 0;
  if (!acting) {
    for (int p = 0; p < sc.party_size; ++p)
      if (sc.party[p][PartyBattler::Absent] == 0) DrawPartyBody(p, true);
    return;
  }
  for (int p = 0; p < sc.party_size && p < sc.actor; ++p)
    if (sc.party[p][PartyBattler::Absent] == 0) DrawPartyBody(p, false);
  // If the actor holds no weapon pose, the last loop starts with the actor itself; otherwise it
  // starts one later. Either way the actor is not drawn twice.
  int after = sc.actor;
  if (ActingMemberRule()) {
    DrawActingMemberWithWeapon();
    after = sc.actor + 1;
  }
  for (int p = after; p < sc.party_size; ++p)
    if (sc.party[p][PartyBattler::Absent] == 0) DrawPartyBody(p, false);
}

void CObjectIcDXBtl30::DrawCommandMarker() {
  Scene sc(*battle_scene, *map_scene);
  // Shown only while commands are still being entered, and not before the menu counter has reached
  // 8.
  if (map_scene->MenuStateBlock.MainMenuCounter < 8 || sc.ws.CommandsEntered != 0) return;
  const int slot = sc.bc[BattleControl::EntrySlot];
  if (slot < 0 || slot >= kPartySlots) return;
  const PartyBattler& m = sc.party[slot];
  Queue(Sprite(kSlotInterface,
               3 * m[PartyBattler::RowOffsetX] + m[PartyBattler::ScreenX] + m[PartyBattler::ShakeX] + 66,
               m[PartyBattler::ScreenY], 48, 48, 80, 0, 16, 16, 0, 96.0f, 120.0f, sc.MarkerColour()));
}

// ---------------------------------------------------------------------------
// Enemies

void CObjectIcDXBtl30::DrawEnemyShadows() {
  Scene sc(*battle_scene, *map_scene);
  for (int s = 0; s < sc.enemy_count; ++s) {
    const EnemyBattler& e = sc.enemies[s];
    const SizeType t = SizeTypeOf(sc.SizeTypeOfSlot(s));
    // Shifting the unsigned colour halves alpha, 0xFF to 0x7F and 0x88 to 0x44, so the shadow
    // fades with its enemy. On the signed value -1 the shift would normally leave it fully opaque.
    Queue(Sprite(kSlotInterface, e[EnemyBattler::ScreenX], 3 * t.shadow_offset + e[EnemyBattler::ScreenY] + 12,
                 3 * t.shadow_w, 3 * t.shadow_h, t.shadow_x, t.shadow_y, t.shadow_w, t.shadow_h, 0, 0.0f, 0.0f,
                 static_cast<std::uint32_t>(e[EnemyBattler::Colour]) >> 1));
  }
}

void CObjectIcDXBtl30::DrawHumanoidBody(int s, bool with_marker) {
  Scene sc(*battle_scene, *map_scene);
  const EnemyBattler& e = sc.enemies[s];
  const int b = kPartySlots + s;
  // Dead widens the cell as DownFlag does for the party: 80 texels instead of 64.
  const int dead = e[EnemyBattler::Dead] != 0 ? 1 : 0;
  const int width = sc.PoseWidth(b);
  Queue(Sprite(kSlotHumanoids, 3 * e[EnemyBattler::PoseOffsetX] + e[EnemyBattler::ScreenX] + (width == 32 ? 48 : 0),
               e[EnemyBattler::ScreenY], 3 * (width + 16 * dead), 240, sc.PoseX(b), sc.PoseY(b), width + 16 * dead, 80,
               e[EnemyBattler::Mirrored], 96.0f, 120.0f, static_cast<std::uint32_t>(e[EnemyBattler::Colour])));
  if (with_marker && sc.MarkersShown() && e[EnemyBattler::Highlighted] == 1)
    Queue(Sprite(kSlotInterface, e[EnemyBattler::ScreenX] + e[EnemyBattler::ShakeX] + 72, e[EnemyBattler::ScreenY] + 48,
                 48, 48, 64, 0, 16, 16, 0, 48.0f, 24.0f, sc.MarkerColour()));
}

void CObjectIcDXBtl30::DrawActingEnemy() {
  Scene sc(*battle_scene, *map_scene);
  if (!sc.ActorIsEnemy()) return;
  const EnemyBattler& e = sc.enemies[sc.ActorEnemySlot()];
  if (e[EnemyBattler::Absent] != 0) return;
  const int dead = e[EnemyBattler::Dead] != 0 ? 1 : 0;
  Queue(Sprite(kSlotHumanoids, 3 * e[EnemyBattler::PoseOffsetX] + e[EnemyBattler::ScreenX], e[EnemyBattler::ScreenY],
               192 + 48 * dead, 240, sc.PoseX(sc.actor), sc.PoseY(sc.actor), 64 + 16 * dead, 80,
               e[EnemyBattler::Mirrored], 96.0f, 120.0f, static_cast<std::uint32_t>(e[EnemyBattler::Colour])));
}

void CObjectIcDXBtl30::DrawActingEnemyWithWeapon() {
  // The enemy counterpart of DrawActingMemberWithWeapon, valid only when the actor is an enemy,
  // which ActingEnemyRule has checked.
  StepSwing();
  Scene sc(*battle_scene, *map_scene);
  const int ph = sc.phase;
  const bool with_weapon = (ph >= 1 && ph <= 7) || (ph == 0 && sc.tick >= 1);
  if (!with_weapon) {
    DrawActingEnemy();
    return;
  }
  const int es = sc.ActorEnemySlot();
  const EnemyBattler& e = sc.enemies[es];
  const CharacterCellTables& t = map_scene->CharacterCellTables;
  const Cell q = QuadrantOffset(e[146]);
  const int col = e[147], row = e[148];
  sc.ws.WeaponSheetIndex = 0;
  const int slot = kSlotWeapons + sc.ws.WeaponSheetIndex;
  // The offsets are looked up by enemy slot, not by character, and the weapon is mirrored together
  // with the body.
  auto weapon = [&](int table_x, int table_y, int source_x, int angle) {
    SpriteParams p = Sprite(slot, 3 * (t.EnemyPose[table_x][es][ph] + e[EnemyBattler::PoseOffsetX]) +
                                      e[EnemyBattler::ScreenX],
                            3 * t.EnemyPose[table_y][es][ph] + e[EnemyBattler::ScreenY], 96, 240, source_x,
                            q.y + 80 * row, 32, 80, e[EnemyBattler::Mirrored], 48.0f, 120.0f, kWhite);
    p.angle_z = angle;
    Queue(p);
  };
  switch (StyleOf(sc.Item(e[EnemyBattler::Weapon])[ItemRecord::WeaponPicture])) {
    case WeaponStyle::Thrust:
      weapon(2, 3, q.x + 32 * col, 64);
      DrawActingEnemy();
      break;
    case WeaponStyle::Animated:
      weapon(4, 5, q.x + 32 * (col + SwingCell(ph)), 0);
      DrawActingEnemy();
      break;
    case WeaponStyle::Swung:
      DrawActingEnemy();
      if (e[EnemyBattler::Weapon] != 0) weapon(0, 1, q.x + 32 * col, t.EnemyWeaponAngles[ph]);
      break;
  }
}

// Humanoid figures are drawn by enemy slot, the slots in front of the actor
// first; counted in slots, so a party smaller than five shows all six.
void CObjectIcDXBtl30::DrawHumanoids() {
  Scene sc(*battle_scene, *map_scene);
  if (sc.kind != 1) return;
  const bool acting = sc.ws.CommandsEntered == 1 && sc.ActorIsEnemy() && sc.bc[BattleControl::EndOfRound] == 0;
  if (acting) {
    const int a = sc.ActorEnemySlot();
    for (int s = 0; s < sc.enemy_count && s < a; ++s)
      if (sc.enemies[s][EnemyBattler::Absent] == 0) DrawHumanoidBody(s, false);
    // As in DrawParty, an actor without a weapon pose is left to the last loop as a plain figure.
    int after = a;
    if (ActingEnemyRule()) {
      DrawActingEnemyWithWeapon();
      after = a + 1;
    }
    for (int s = after; s < sc.enemy_count; ++s)
      if (sc.enemies[s][EnemyBattler::Absent] == 0) DrawHumanoidBody(s, false);
    return;
  }
  // With a member as actor the bound already fails at slot 0, so nothing is drawn here and
  // DrawEnemyPictures shows these enemies instead.
  for (int s = 0; s < sc.enemy_count && kPartySlots + s <= sc.actor; ++s)
    if (sc.enemies[s][EnemyBattler::Absent] == 0) DrawHumanoidBody(s, true);
}

void CObjectIcDXBtl30::DrawEnemyPictures() {
  Scene sc(*battle_scene, *map_scene);
  // Kinds 0 and 2 always use pictures. Kind 1 uses them while commands are entered and during a
  // member's turn, and humanoid figures on an enemy's turn.
  const bool shown = (sc.kind == 1 && sc.ws.CommandsEntered == 0) || sc.ActorIsMember() || sc.kind == 0 || sc.kind == 2;
  if (!shown) return;
  const FormationTable& ft = sc.ws.FormationTable;
  for (int s = 0; s < sc.enemy_count; ++s) {
    const EnemyBattler& e = sc.enemies[s];
    const int type = ft.SizeTypes[sc.formation][s];
    const SizeType t = SizeTypeOf(type);
    Cell o{0, 0};
    // For kind 1 the offset stays 0 and the pose cell alone picks the source. Otherwise quadrant,
    // variant and pose cell add up.
    if (sc.kind != 1 && type >= 0 && type <= 3) {
      const Cell q = QuadrantOffset(ft.SheetQuadrants[sc.formation][s]);
      const Cell v = CellVariantOffset(type, ft.CellVariants[sc.formation][s]);
      o = {q.x + v.x, q.y + v.y};
    }
    const int b = kPartySlots + s;
    // The shake is part of x, so the marker below moves with the picture.
    const int x = e[EnemyBattler::ScreenX] + e[EnemyBattler::ShakeX];
    Queue(Sprite(ft.PictureSlots[sc.formation][s], x, e[EnemyBattler::ScreenY], 3 * t.w, 3 * t.h, o.x + sc.PoseX(b),
                 o.y + sc.PoseY(b), t.w, t.h, e[EnemyBattler::Mirrored], 96.0f, 120.0f,
                 static_cast<std::uint32_t>(e[EnemyBattler::Colour])));
    if (sc.MarkersShown() && e[EnemyBattler::Highlighted] == 1)
      Queue(Sprite(kSlotInterface, x + 3 * (t.marker_offset - 8), e[EnemyBattler::ScreenY] + 48, 48, 48, 64, 0, 16, 16,
                   e[EnemyBattler::Mirrored], 48.0f, 24.0f, sc.MarkerColour()));
  }
}

// Hit marks of a party member's blow. The swing frame is 0 until the first
// four-frame step of the swing ends; meanwhile the mark is cut one cell left
// of its column pair (left of the sheet's edge the wrapping sampler takes the
// last column). A mark on a member is cut at that member's own pose cell.
void CObjectIcDXBtl30::DrawHitMarks() {
  Scene sc(*battle_scene, *map_scene);
  if (!sc.Running() || !sc.ActorIsMember()) return;
  const PartyBattler& m = sc.party[sc.actor];
  if (m[PartyBattler::DownFlag] != 0 || sc.ws.PartyCommandKind[sc.actor] != kCommandAttack) return;
  const int s = sc.action_slot_party;
  const Cell q = QuadrantOffset(m[19]);
  const int k = m[16], r = m[17];
  const int frame = sc.bc[BattleControl::SwingFrame];
  // Each mark has four cells. For k = 1 the column is 3 at frame 0 and 4 at frame 1, the first
  // cell of its own group.
  const int column = 4 * k + frame - 1;
  const WeaponStyle style = StyleOf(sc.Item(m[PartyBattler::Weapon])[ItemRecord::WeaponPicture]);
  const bool straight = style != WeaponStyle::Swung;
  sc.ws.HitSheetIndex = 0;
  const int slot = kSlotHitMarks + sc.ws.HitSheetIndex;
  if (m[PartyBattler::OwnSide + s] == 0) {
    // The clamp turns an unset or bad target into a valid slot, so the lookups below stay inside
    // the tables.
    const int t = Clamp(m[PartyBattler::EnemyTarget + s], 0, kEnemySlots - 1);
    const EnemyBattler& e = sc.enemies[t];
    const int type = sc.SizeTypeOfSlot(t);
    // Half the extra size over a 64 x 80 picture, in texels: (128 - 64) / 2 = 32 and (160 - 80) /
    // 2 = 40. This puts the mark equally central on large enemies.
    const Cell o = type == 1 ? Cell{32, 0} : type == 2 ? Cell{0, 40} : type == 3 ? Cell{32, 40} : Cell{0, 0};
    const int b = kPartySlots + t;
    SpriteParams p = Sprite(slot, e[EnemyBattler::ScreenX] + 39 + 3 * o.x, e[EnemyBattler::ScreenY] + 39 + 3 * o.y, 96,
                            240, sc.PoseX(b) + q.x + 32 * column, sc.PoseY(b) + q.y + 80 * r, 32, 80, 0, 48.0f,
                            120.0f, kWhite);
    p.angle_z = straight ? 64 : 32;
    Queue(p);
  } else {
    const int t = Clamp(m[PartyBattler::MemberTarget + s], 0, kPartySlots - 1);
    const PartyBattler& target = sc.party[t];
    SpriteParams p = Sprite(slot, 3 * target[PartyBattler::RowOffsetX] + target[PartyBattler::ScreenX] + 39,
                            target[PartyBattler::ScreenY] + 39, 96, 240, q.x + 32 * column + sc.PoseX(t),
                            q.y + 80 * r + sc.PoseY(t), 32, 80, 1, 48.0f, 120.0f, kWhite);
    p.angle_z = straight ? 192 : 224;
    Queue(p);
  }
}

// ---------------------------------------------------------------------------

void CObjectIcDXBtl30::DrawBattleScene() {
  // First, so that everything drawn below sees this frame's knock-outs, deaths and colours.
  UpdateBattlerState();
  DeriveWeaponCells(true);
  // Party shadows come before all the bodies. The offset 204 is 3 * 64 + 12, as for a small enemy,
  // and the shake is left out, so the shadow stays still while the figure shakes.
  for (int p = 0; p < map_scene->State.PartyOrder.PartySize && p < kPartySlots; ++p)
    if (battle_scene->Party[p][PartyBattler::Absent] == 0) {
      const PartyBattler& m = battle_scene->Party[p];
      const bool down = m[PartyBattler::DownFlag] != 0;
      Queue(Sprite(kSlotInterface, 3 * m[PartyBattler::RowOffsetX] + m[PartyBattler::ScreenX],
                   m[PartyBattler::ScreenY] + 204, down ? 240 : 192, 48, 0, down ? 48 : 32, down ? 80 : 64, 16, 0, 0.0f,
                   0.0f, 0x7FFFFFFFu));
    }
  DrawParty();
  DrawCommandMarker();
  DeriveWeaponCells(false);
  DrawEnemyShadows();
  DrawHumanoids();
  DrawEnemyPictures();
  // Needs the cells from DeriveWeaponCells(true) and the swing frame advanced in DrawParty.
  DrawHitMarks();
  CBattleEffect effect(*this);
  effect.Run();
}

void CObjectIcDXBtl30::DrawFlashQuad() {
  Queue(Sprite(kSlotInterface, 0, 0, system->ScreenWidth, system->ScreenHeight, 48, 0, 16, 16, 0, 0.0f, 0.0f, kWhite));
}

void CObjectIcDXBtl30::DrawBlankQuad() {
  // Zero size and zero alpha: it takes a place in the queue without showing anything.
  Queue(Sprite(kSlotInterface, 0, 0, 0, 0, 48, 0, 16, 16, 0, 0.0f, 0.0f, 0x00FFFFFFu));
}

void CObjectIcDXBtl30::DrawImpactFlash() {
  Scene sc(*battle_scene, *map_scene);
  // Outside a running round nothing is queued; otherwise exactly one quad is, either the flash or
  // the blank one.
  if (!sc.Running()) return;
  bool due = false;
  // The flash is limited to the first tick of phase 6, so a phase lasting several ticks does not
  // repeat it.
  if (sc.phase == 6 && sc.tick == 0) {
    if (sc.ActorIsMember()) {
      const PartyBattler& m = sc.party[sc.actor];
      const int s = sc.action_slot_party;
      // Both possible targets are looked up without asking which side was aimed at; one Affected
      // flag on either is enough.
      const int et = Clamp(m[PartyBattler::EnemyTarget + s], 0, kEnemySlots - 1);
      const int mt = Clamp(m[PartyBattler::MemberTarget + s], 0, kPartySlots - 1);
      due = sc.ws.PartyCommandKind[sc.actor] == kCommandAttack && m[PartyBattler::CriticalHit] == 1 &&
            m[PartyBattler::Success] == 1 &&
            (sc.enemies[et][EnemyBattler::Affected] == 1 || sc.party[mt][PartyBattler::Affected] == 1);
    } else if (sc.ActorIsEnemy()) {
      const EnemyBattler& e = sc.enemies[sc.ActorEnemySlot()];
      const int s = sc.action_slot_enemy;
      const int mt = Clamp(e[EnemyBattler::MemberTarget + s], 0, kPartySlots - 1);
      const int et = Clamp(e[EnemyBattler::EnemyTarget + s], 0, kEnemySlots - 1);
      due = e[EnemyBattler::ActAttack + s] == 1 && e[EnemyBattler::Success] == 1 && e[EnemyBattler::CriticalHit] == 1 &&
            (sc.party[mt][PartyBattler::Affected] == 1 || sc.enemies[et][EnemyBattler::Affected] == 1);
    }
  }
  if (due)
    DrawFlashQuad();
  else
    DrawBlankQuad();
}
