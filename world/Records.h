// The records many parts of the game share: characters, monsters, items,
// spells, field objects with their pages, start statistics, and the party
// lists (inventory, learned spells, line-up, event switches).
//
// A record is a plain array of int32 addressed by field number. Every field
// number has one name here; code says c[CharacterRecord::Level], never c[0].
// The names of a run of fields give the first field of the run (add the
// index: c[CharacterRecord::LearnLevel + k]).
//
// All of these are trivially copyable and hold no pointers, so the world
// resets clear them with one memset each.
#pragma once
#include <cassert>
#include <cstdint>
#include <type_traits>

constexpr int kCharacterCount = 48;  // ids 0-47
constexpr int kPartySlots = 5;       // party battlers 0-4
constexpr int kEnemySlots = 6;       // enemy battlers 5-10
constexpr int kBattlerCount = kPartySlots + kEnemySlots;
constexpr int kActionSlots = 8;      // planned actions per battler per round
constexpr int kAilmentCount = 7;
constexpr int kFieldObjectCount = 255;  // object 0 is the player
constexpr int kFieldObjectPageCount = 8;
constexpr int kMonsterSlots = 352;
constexpr int kDefinedMonsters = 85;  // monster ids 0-84
constexpr int kListCapacity = 5000;   // inventory and learned-spell entries
constexpr int kLearningListLength = 120;

// Poison .. Down, the order of every ailment flag array, bit set and label.
// Scoped so the short names stay out of the global namespace; the values are
// plain ints for field arithmetic (c[CharacterRecord::Ailments + Ailment::Stone]).
struct Ailment {
  enum : int { Poison = 0, Paralysis, Sleep, Confusion, Stone, Silence, Down };
};

// N int32 fields addressed by number; bounds-checked in debug builds. Each
// record derives from it and adds only the names of its fields.
template <int N>
struct FieldArray {
  static constexpr int kFieldCount = N;
  std::int32_t f[N];
  std::int32_t& operator[](int i) { assert(i >= 0 && i < N); return f[i]; }
  const std::int32_t& operator[](int i) const { assert(i >= 0 && i < N); return f[i]; }
};

// One of the 48 characters, indexed by id.
struct CharacterRecord : FieldArray<296> {
  static constexpr int Level = 0;
  static constexpr int Experience = 1;       // capped at 999,999,999 by the menu upkeep
  static constexpr int ExpToNext = 2;        // experience still needed for the next level
  static constexpr int MaxHp = 3;            // 4 x Vitality
  static constexpr int Hp = 4;
  static constexpr int MaxEn = 5;            // Vitality / 4
  static constexpr int En = 6;
  static constexpr int MaxMp = 7;            // Magic / 4
  static constexpr int Mp = 8;
  static constexpr int PowerGrowth = 9;
  static constexpr int SpeedGrowth = 10;
  static constexpr int VitalityGrowth = 11;  // feeds HP, EN and defence
  static constexpr int MagicGrowth = 12;     // feeds MP, magic power and magic defence
  static constexpr int PowerBase = 13;       // PowerGrowth x level
  static constexpr int Speed = 14;           // SpeedGrowth x level
  static constexpr int Vitality = 15;        // VitalityGrowth x level
  static constexpr int Magic = 16;           // MagicGrowth x level
  static constexpr int Attack = 17;          // PowerBase + weapon value
  static constexpr int Defence = 18;         // Vitality + the four armour values
  static constexpr int Evasion = 19;         // percent
  static constexpr int Accuracy = 20;        // percent
  static constexpr int MagicPower = 21;      // = Magic
  static constexpr int MagicDefence = 22;    // = Magic
  static constexpr int MagicResistance = 23; // percent
  static constexpr int MagicSuccess = 24;    // percent
  static constexpr int Critical = 25;        // percent
  static constexpr int Attributes = 26;      // 13 attribute codes, 26-38; nothing writes them
  static constexpr int kAttributeCount = 13;
  static constexpr int Ailments = 39;        // 7 flags in Ailment order, 39-45
  static constexpr int Weapon = 46;          // item id, 0 none
  static constexpr int Armour = 47;          // four item ids, 47-50, 0 none
  static constexpr int kArmourCount = 4;
  static constexpr int Equipment = 46;       // weapon then armour: 46-50 (item types 14-18)
  static constexpr int kEquipmentCount = 5;
  static constexpr int BackRow = 51;         // 1 back row
  static constexpr int LearnLevel = 52;      // entry k (0-119) learned on reaching this level
  static constexpr int LearnSpell = 172;     // spell id of entry k; 0 ends the list
  static constexpr int NextLearnIndex = 292; // the entry k to test next
  static constexpr int LearnedListOffset = 293;  // where the list starts in LearnedSkills
};

// Battle statistics of one monster kind (the live table derived from
// MonsterBaseTable at start-up).
struct MonsterRecord : FieldArray<32> {
  static constexpr int Level = 0;
  static constexpr int MaxHp = 1;
  static constexpr int Hp = 2;
  static constexpr int MaxEn = 3;
  static constexpr int En = 4;
  static constexpr int MaxMp = 5;
  static constexpr int Mp = 6;
  static constexpr int PowerGrowth = 7;
  static constexpr int SpeedGrowth = 8;
  static constexpr int VitalityGrowth = 9;
  static constexpr int MagicGrowth = 10;
  static constexpr int PowerByLevel = 11;
  static constexpr int SpeedByLevel = 12;    // the enemy's speed in battle
  static constexpr int VitalityByLevel = 13;
  static constexpr int MagicByLevel = 14;
  static constexpr int Attack = 15;
  static constexpr int Defence = 16;
  static constexpr int Evasion = 17;
  static constexpr int Accuracy = 18;
  static constexpr int MagicPower = 19;
  static constexpr int MagicDefence = 20;
  static constexpr int MagicResistance = 21;
  static constexpr int MagicSuccess = 22;
  static constexpr int Critical = 23;
  static constexpr int AttackCode = 24;
  static constexpr int WeaknessCode = 25;
  static constexpr int ResistedCode = 26;
  static constexpr int ImmuneCode = 27;
  static constexpr int ExperienceGiven = 28;
  static constexpr int GoldGiven = 29;
  static constexpr int DropItem = 30;
  static constexpr int DropPercent = 31;
};

// One item definition, ids 0-303.
struct ItemRecord : FieldArray<62> {
  static constexpr int Index = 0;
  static constexpr int BattleTarget = 1;   // 1 one member, 2 all members
  static constexpr int Type = 2;           // ItemEffectType; 14-18 equipment for character fields 46-50
  static constexpr int WeaponPicture = 3;
  static constexpr int SubKind = 4;        // icon and the second battle cell
  static constexpr int AttackCode = 5;     // weapons
  static constexpr int WeaknessCode = 6;   // armour
  static constexpr int ResistedCode = 7;   // armour
  static constexpr int ImmuneCode = 8;     // armour
  static constexpr int NoDiscard = 9;      // 2 = cannot be discarded
  static constexpr int SaleFlag = 10;      // 2 cannot be sold, 1 the sale price is shown
  static constexpr int UsedUp = 11;        // 1 = used up on use
  static constexpr int Value = 12;         // amount restored, attack or defence bonus
  static constexpr int Price = 13;
  static constexpr int CannotEquip = 14;   // one flag per character id, 14-61
};

// One spell definition, ids 0-120.
struct MagicRecord : FieldArray<7> {
  static constexpr int Index = 0;
  static constexpr int TargetScope = 1;    // TargetScope kind
  static constexpr int Type = 2;           // MagicEffectType
  static constexpr int ElementCode = 3;    // element or ailment code 1-20
  static constexpr int Power = 4;
  static constexpr int MpCost = 5;
  static constexpr int EnCost = 6;
};

// New-game statistics of one character: the 16 leading int32 of its record
// in sys\stat0002.dat, kept in a slot of 32.
struct StartStatsRecord : FieldArray<32> {
  static constexpr int Level = 0;           // -> CharacterRecord::Level
  static constexpr int Experience = 1;      // -> Experience
  static constexpr int Growth = 2;          // S2-S5 -> PowerGrowth .. MagicGrowth
  static constexpr int Equipment = 6;       // S6-S10 -> Weapon and the four armour ids
  static constexpr int Evasion = 11;
  static constexpr int Accuracy = 12;
  static constexpr int MagicResistance = 13;
  static constexpr int MagicSuccess = 14;
  static constexpr int Critical = 15;
  static constexpr int kUsedFields = 16;
};

// One of the eight event pages of a field object.
struct FieldObjectPage : FieldArray<11> {
  static constexpr int Sheet = 0;           // picture sheet number
  static constexpr int NoShadow = 1;
  static constexpr int Facing = 2;          // a facing, 0-70 in steps of 10
  static constexpr int MotionMode = 3;
  static constexpr int FaceBack = 4;
  static constexpr int EventSwitch = 5;
  static constexpr int TurnToTalker = 6;
  static constexpr int AnimationKind = 7;
  static constexpr int TriggerKind = 8;
  static constexpr int ForcedFacing = 9;
  static constexpr int ForcedFacingMode = 10;
};

// One object of the current field map (object 0 is the player). Fields 0-25
// by number through operator[]; page p (fields 26 + 11p) as Pages[p].
struct FieldObject {
  static constexpr int ScreenX = 0;
  static constexpr int ScreenY = 1;
  static constexpr int MapX = 2;            // map pixels, 48 per tile
  static constexpr int MapY = 3;
  static constexpr int CameraX = 4;         // set by CBGIcDX::PlaceObject
  static constexpr int CameraY = 5;
  static constexpr int StepX = 6;           // screen step per tick
  static constexpr int StepY = 7;
  static constexpr int ScrollX = 8;         // default 1
  static constexpr int ScrollY = 9;         // default 1
  static constexpr int DirectionX = 10;     // -1, 0, 1
  static constexpr int DirectionY = 11;
  static constexpr int MoveWork = 12;
  static constexpr int MoveWork2 = 13;      // default -1
  static constexpr int StepProgress = 14;   // 0-48; 48 = step done
  static constexpr int Facing = 15;         // 0 up, 10 down, 20 left, 30 up-left, 40 down-left,
                                            // 50 right, 60 up-right, 70 down-right (default 10)
  static constexpr int WalkCounter = 16;    // indexes the field bob table
  static constexpr int Speed = 17;          // WalkStepTable entries per tick (default 1)
  static constexpr int BaseSpeed = 18;      // 3 for the player, 1 for others (default 1)
  static constexpr int FrameInterval = 19;  // default 1
  static constexpr int FrameAccumulator = 20;  // default 48
  static constexpr int StepTableIndex = 21;    // 0-65 walking, 65 at the end (default 67)
  static constexpr int StepTableMode = 22;     // 1 diagonal (follows WalkStepTable), 0 straight
  static constexpr int DrawSlotObject = 23;    // object drawn in this draw slot (default: own index)
  static constexpr int DrawSlotKey = 24;       // its sort key, the map y
  static constexpr int Absent = 25;
  static constexpr int kPageField = 26;        // page p at fields 26 + 11p
  static constexpr int kOwnFieldCount = 26;
  static constexpr int kFieldCount = 114;

  std::int32_t f[kOwnFieldCount];
  FieldObjectPage Pages[kFieldObjectPageCount];

  std::int32_t& operator[](int i) { assert(i >= 0 && i < kOwnFieldCount); return f[i]; }
  const std::int32_t& operator[](int i) const { assert(i >= 0 && i < kOwnFieldCount); return f[i]; }
};

// The party's items. Only the leading Count entries mean anything; their
// order is the order the item lists show.
struct InventoryEntry {
  std::int32_t Slot;
  std::int32_t ItemId;
};
struct Inventory {
  InventoryEntry Entries[kListCapacity];
  std::int32_t Count;
  std::int32_t Quantities[kListCapacity];  // 1..99, indexed like Entries
};

// The spells each character has learned: a list per character id, then the
// 48 counts.
struct LearnedSkillEntry {
  std::int32_t Slot;
  std::int32_t SpellId;
};
struct LearnedSkills {
  LearnedSkillEntry Lists[kCharacterCount][kListCapacity];
  std::int32_t Counts[kCharacterCount];
};

// The party line-up: size (always 5), enemy slot count (always 6), the five
// character ids by slot, and an absent flag per character id.
struct PartyOrder {
  std::int32_t PartySize;
  std::int32_t EnemySlotCount;
  std::int32_t PartyIds[kPartySlots];
  std::int32_t Absent[kCharacterCount];  // 1 = not with the party
};

// The 2,048 saved switches and variables of the event script.
constexpr int kEventFlagCount = 2048;
struct EventFlags {
  static constexpr int kCount = kEventFlagCount;
  std::int32_t Flags[kCount];
  std::int32_t& operator[](int i) { assert(i >= 0 && i < kCount); return Flags[i]; }
  const std::int32_t& operator[](int i) const { assert(i >= 0 && i < kCount); return Flags[i]; }
};

static_assert(sizeof(CharacterRecord) == 296 * 4);
static_assert(sizeof(MonsterRecord) == 32 * 4);
static_assert(sizeof(ItemRecord) == 62 * 4);
static_assert(sizeof(MagicRecord) == 7 * 4);
static_assert(sizeof(StartStatsRecord) == 32 * 4);
static_assert(sizeof(FieldObjectPage) == 11 * 4);
static_assert(sizeof(FieldObject) == FieldObject::kFieldCount * 4);
static_assert(sizeof(PartyOrder) == 55 * 4);
static_assert(std::is_trivially_copyable_v<CharacterRecord> && std::is_trivially_copyable_v<FieldObject> &&
              std::is_trivially_copyable_v<Inventory> && std::is_trivially_copyable_v<LearnedSkills>);
