// The state of the battle under way: the control block that drives the
// round, a record per party member and per enemy, and an attribute record per
// battler. Made once on the heap beside MapSceneEntity and never copied;
// reset and filled by the battle set-up; nothing in it is saved.
//
// Every record is an int32 array addressed by field number through the
// names below (runs per action slot s: Field + s, s = 0..7).
#pragma once
#include <cstdint>
#include <type_traits>

#include "world/Records.h"

struct BattleControl : FieldArray<2700> {
  static constexpr int Particles = 0;          // 0-2356: particle state of the battle effects
  static constexpr int kParticleInts = 2357;
  static constexpr int ActionPhase = 2362;     // 0-12; also the row 0-7 of the pose tables
  static constexpr int PhaseTick = 2363;
  static constexpr int EnemyBlowCounter = 2364;
  static constexpr int PartyBlowCounter = 2365;
  static constexpr int EnemyBlowIndex = 2366;  // 0-7
  static constexpr int PartyBlowIndex = 2367;  // 0-7
  static constexpr int RowStepCounter = 2368;
  static constexpr int RunStepCounter = 2369;
  static constexpr int EndOfRoundStep = 2370;
  static constexpr int EndOfRoundTick = 2371;
  static constexpr int BattleOverCounter = 2373;  // 0 while running; then +1 per frame up to 501
  static constexpr int SwingFrame = 2374;
  static constexpr int SwingSubTick = 2375;    // 0-3
  static constexpr int TurnPositionTwin = 2376;
  static constexpr int EscapeRolled = 2377;
  static constexpr int ActionInitialised = 2378;
  static constexpr int BlowDone = 2379;
  static constexpr int RepickedTarget = 2380;
  static constexpr int HitClearOwnSingle = 2381;
  static constexpr int HitClearOwnAll = 2382;
  static constexpr int HitClearEnemyOnPartySingle = 2383;
  static constexpr int HitClearEnemyOnPartyAll = 2384;
  static constexpr int ReflectPartyOnEnemies = 2385;  // 2385-2388: the four caster/side pairs
  static constexpr int ReflectAllFlags = 2385;
  static constexpr int kReflectAllFlagCount = 4;
  static constexpr int PopUpRise = 2389;       // 1 after the set-up
  static constexpr int RoundStarted = 2390;
  static constexpr int TurnPosition = 2391;    // 0-10 into the turn order
  static constexpr int ActorTwin = 2392;
  static constexpr int EnemySlotTwin = 2393;
  static constexpr int CurrentActor = 2394;    // battler number
  static constexpr int ActingEnemySlot = 2395;
  // Placed by us in ints the layout leaves free: the command input's twelve
  // target-list flags (two per target kind) and the result box's frame count.
  static constexpr int TargetListFlags = 2396;  // 2396-2407
  static constexpr int kTargetListFlagCount = 12;
  static constexpr int ResultBoxFrame = 2408;
  static constexpr int EntrySlot = 2409;       // party slot whose commands are being entered
  static constexpr int HpDrain = 2410;
  static constexpr int MpDrain = 2411;
  static constexpr int EnDrain = 2412;
  static constexpr int EffectStyle = 2413;     // 0, 1 or 2 by magic id
  static constexpr int ItemOutOfStock = 2414;
  static constexpr int MgcNoPow = 2421;        // the caster could not pay the spell
  static constexpr int SilenceLanded = 2422;
  static constexpr int ReflectTarget = 2423;
  static constexpr int ReflectMarks = 2434;    // 11 ints by battler number
  static constexpr int MarkerColour = 2445;    // 0xAARRGGBB command-marker colour
  static constexpr int TurnOrder = 2446;       // 11 pairs {battler number, sort key}
  static constexpr int PoseWidth = 2468;       // 11 by battler number
  static constexpr int PoseCellX = 2479;       // 11 by battler number
  static constexpr int PoseCellY = 2490;       // 11 by battler number
  static constexpr int EndOfRound = 2501;
  static constexpr int PartyDefeated = 2503;
  static constexpr int EnemyActionTables = 2505;  // 6 x 32: enemy slot k at 2505 + 32k
  static constexpr int kEnemyActionInts = 32;
  static constexpr int PartyActionSlot = 2697;
  static constexpr int EnemyActionSlot = 2698;
};

struct PartyBattler : FieldArray<136> {
  static constexpr int Hit = 0;
  static constexpr int DownFlag = 1;          // HP 0 or less at set-up
  static constexpr int Escaped = 2;
  static constexpr int LowHp = 3;             // HP at most maximum HP / 4
  static constexpr int BackRow = 4;
  static constexpr int RowOffsetX = 5;        // 16 in the back row
  static constexpr int Flip = 6;
  static constexpr int PoseTimer = 7;
  static constexpr int Affected = 8;
  static constexpr int Success = 9;
  static constexpr int CriticalHit = 10;
  static constexpr int PoisonAmount = 11;
  static constexpr int PoisonApplied = 12;
  static constexpr int ShakeX = 13;
  static constexpr int WeaponCells = 14;      // 14-19, derived by the renderer
  static constexpr int Highlighted = 20;
  static constexpr int EnteringCommands = 21;
  static constexpr int EnemyTarget = 22;      // + s
  static constexpr int MemberTarget = 31;     // + s
  static constexpr int ScreenX = 39;
  static constexpr int ScreenY = 40;
  static constexpr int OwnSide = 41;          // + s
  static constexpr int AllTargets = 49;       // + s
  static constexpr int PopUp = 57;            // positive damage, negative gain
  static constexpr int Barrier = 58;
  static constexpr int Reflect = 59;
  static constexpr int Absent = 61;
  static constexpr int MaxHp = 62;
  static constexpr int Hp = 63;
  static constexpr int MaxEn = 64;
  static constexpr int En = 65;
  static constexpr int MaxMp = 66;
  static constexpr int Mp = 67;
  static constexpr int Spd = 68;
  static constexpr int SpdBase = 69;
  static constexpr int UpFlags = 70;          // Pow, Def, Spd, MgcPow, MgcDef
  static constexpr int DownFlags = 75;        // the same five
  static constexpr int Pow = 80;
  static constexpr int Def = 81;
  static constexpr int PowBase = 82;
  static constexpr int DefBase = 83;
  static constexpr int Evasion = 84;
  static constexpr int Accuracy = 85;
  static constexpr int MgcPow = 86;
  static constexpr int MgcDef = 87;
  static constexpr int MgcPowBase = 88;
  static constexpr int MgcDefBase = 89;
  static constexpr int MagicResistance = 90;
  static constexpr int MagicSuccess = 91;
  static constexpr int Critical = 92;
  static constexpr int Attributes = 93;       // 13 codes, 93-105
  static constexpr int Ailments = 106;        // 7 flags in Ailment order, 106-112
  static constexpr int Weapon = 113;
  static constexpr int Armour = 114;          // 114-117
  static constexpr int MagicId = 118;         // + s
  static constexpr int ItemId = 126;          // + s
  static constexpr int InventoryEntry = 134;  // inventory entry of action slot 0's item
  static constexpr int Colour = 135;          // body colour 0xAARRGGBB
};

struct EnemyBattler : FieldArray<176> {
  static constexpr int Hp = 0;
  static constexpr int MaxHp = 1;
  static constexpr int Mp = 2;
  static constexpr int MaxMp = 3;
  static constexpr int En = 4;
  static constexpr int MaxEn = 5;
  static constexpr int Hit = 6;
  static constexpr int Dead = 7;
  static constexpr int Fled = 8;
  static constexpr int Spd = 10;
  static constexpr int SpdBase = 11;
  static constexpr int ExtraActions = 12;     // plans action slots 0 up to this number
  static constexpr int TurnWork = 13;
  static constexpr int UpFlags = 14;          // Pow, Def, Spd, MgcPow, MgcDef
  static constexpr int DownFlags = 19;
  static constexpr int PoseOffsetX = 25;
  static constexpr int Mirrored = 26;
  static constexpr int Pow = 27;
  static constexpr int Def = 28;
  static constexpr int MgcPow = 29;
  static constexpr int MgcDef = 30;
  static constexpr int PowBase = 31;
  static constexpr int DefBase = 32;
  static constexpr int MgcPowBase = 33;
  static constexpr int MgcDefBase = 34;
  static constexpr int Affected = 35;
  static constexpr int Success = 36;
  static constexpr int MagicResistance = 37;
  static constexpr int MagicSuccess = 38;
  static constexpr int CriticalHit = 39;
  static constexpr int Accuracy = 40;
  static constexpr int Evasion = 41;
  static constexpr int Critical = 42;
  static constexpr int AttackCode = 43;
  static constexpr int Attributes = 44;       // attack, weakness, resisted, immune
  static constexpr int PoisonAmount = 48;
  static constexpr int PoisonApplied = 49;
  static constexpr int ActAttack = 50;        // + s
  static constexpr int ActGuard = 58;         // + s
  static constexpr int ActMagic = 66;         // + s
  static constexpr int ActItem = 74;          // + s
  static constexpr int ActEscape = 82;        // + s
  static constexpr int ActNone = 90;          // + s
  static constexpr int Ailments = 98;         // 7 flags, 98-104
  static constexpr int ShakeX = 105;
  static constexpr int Highlighted = 106;
  static constexpr int MemberTarget = 107;    // + s
  static constexpr int EnemyTarget = 115;     // + s
  static constexpr int ScreenX = 123;
  static constexpr int ScreenY = 124;
  static constexpr int OwnSide = 125;         // + s
  static constexpr int AllTargets = 133;      // + s
  static constexpr int PopUp = 141;
  static constexpr int Barrier = 142;
  static constexpr int Reflect = 143;
  static constexpr int Absent = 145;          // no monster in this slot
  static constexpr int WeaponCells = 146;     // 146-151
  static constexpr int Weapon = 152;          // 21 in formation kind 1
  static constexpr int DownProof = 158;
  static constexpr int MagicId = 159;         // + s
  static constexpr int ItemId = 167;          // + s
  static constexpr int Colour = 175;          // its alpha is the enemy's visibility
};

// The four attribute sets of one battler. Bits 0-7 the elements, 16-21 the
// ailments Poison to Silence, 23 Down.
struct BattleAttributes : FieldArray<4> {
  static constexpr int AttackSet = 0;
  static constexpr int WeaknessSet = 1;
  static constexpr int ResistedSet = 2;
  static constexpr int ImmuneSet = 3;
};

static_assert(sizeof(BattleControl) == 2700 * 4 && sizeof(PartyBattler) == 136 * 4 &&
              sizeof(EnemyBattler) == 176 * 4 && sizeof(BattleAttributes) == 4 * 4);

constexpr std::int32_t kMarkerColourAfterReset = 0x7FFFFFFF;
constexpr std::int32_t kBattlerColourAfterReset = -1;  // opaque white
constexpr std::int32_t kEmptyEnemyColour = 0x00FFFFFF;  // transparent

class BattleSceneEntity {
 public:
  BattleSceneEntity();  // the same values as Reset
  virtual ~BattleSceneEntity() = default;  // releases nothing
  BattleSceneEntity(const BattleSceneEntity&) = delete;
  BattleSceneEntity& operator=(const BattleSceneEntity&) = delete;

  BattleControl Control;
  PartyBattler Party[kPartySlots];
  EnemyBattler Enemies[kEnemySlots];
  BattleAttributes PartyAttributes[kPartySlots];
  BattleAttributes EnemyAttributes[kEnemySlots];

  // Zeroes everything, then the command marker := 0x7FFFFFFF and every
  // battler's colour := -1.
  void Reset();

  BattleControl* GetControl() { return &Control; }
  PartyBattler* GetPartyBattlers() { return Party; }
  EnemyBattler* GetEnemyBattlers() { return Enemies; }
  BattleAttributes* GetPartyAttributes() { return PartyAttributes; }
  BattleAttributes* GetEnemyAttributes() { return EnemyAttributes; }
};
