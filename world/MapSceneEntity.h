// The whole world state of a running game: save-slot images, field objects,
// characters, monsters, menu state, every table loaded from the data folder,
// the party lists, the name and text tables, the file-name lists, the sprite
// cell tables, the event switches and the game-state integers.
//
// One object of fixed-size arrays (about 8 MB), made once on the heap by
// Game and never copied or resized; nothing in it is allocated separately
// but the map layer buffer. The regions are grouped by what the resets clear
// together, so each reset clears whole groups:
//   SaveSlots, FieldObjects        cleared by Init and ResetWorld
//   Characters, Monsters           cleared by Init only
//   MenuStateBlock                 cleared by Init, the resets, ClearMenuState
//   Data       (DataTables)        cleared by Init; ResetWorld clears only the
//                                  Inventory and LearnedSkills inside it
//   Tables     (LookupTables)      cleared by Init only
//   CharacterCellTables            filled by Init only
//   State      (WorldState)        cleared by Init and ResetWorld
// Layout is ours: saves and Game.ini are packed byte by byte elsewhere.
#pragma once
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "world/Records.h"
#include "world/Tables.h"

// ---------------------------------------------------------------------------
// Save-slot images (save0001.dat .. save0016.dat in memory). Byte fields
// hold the low byte of the live value.

struct SaveCharacterBlock {
  std::uint8_t Level;
  std::int32_t Experience;
  std::int32_t ExpToNext;
  std::int32_t Hp;
  std::int32_t En;
  std::int32_t Mp;
  std::uint8_t Growth[4];  // power, speed, vitality, magic
  std::uint8_t Accuracy;
  std::uint8_t Evasion;
  std::uint8_t MagicSuccess;
  std::uint8_t MagicResistance;
  std::uint8_t Critical;
  std::uint8_t Ailments[kAilmentCount];
  std::int32_t Equipment[CharacterRecord::kEquipmentCount];  // weapon, four armour
  std::uint8_t BackRow;
  std::int32_t NextLearnIndex;
  std::int32_t LearnedListOffset;
  std::int32_t LearnedSpells[kLearningListLength];  // spell ids of LearnedSkills entries 0..119
  std::int32_t LearnedCount;
};

struct SaveSlotImage {
  static constexpr int kInventoryItems = 303;
  SaveCharacterBlock Characters[kCharacterCount];
  std::int32_t InventoryItemIds[kInventoryItems];
  std::uint8_t InventoryQuantities[kInventoryItems];
  std::int32_t InventoryCount;
  std::int32_t MapNumber;
  std::int32_t PlayerTileX;
  std::int32_t PlayerTileY;
  std::uint8_t PartyIds[kPartySlots];
  std::uint8_t AbsentFlags[kCharacterCount];
  std::int32_t Money;
  std::uint32_t PlayFrames;
  std::uint32_t PlayWraps;  // only the three low bytes survive the file
  std::int32_t EventFlags[kEventFlagCount];
};
constexpr int kSaveSlotCount = 16;

// ---------------------------------------------------------------------------
// Menu state: window states (WindowState values), opening counters 0..8,
// cursors and KeyRepeat counters. The same field serves different windows in
// different scenes.

struct MenuStateBlock {
  std::int32_t TalkState;
  std::int32_t MainMenuState;
  std::int32_t PartyColumnState;
  std::int32_t PageWindowState;
  std::int32_t TargetWindowState;
  std::int32_t UseBarState;
  std::int32_t ConfirmBoxState;
  std::int32_t MainMenuCounter;
  std::int32_t PartyColumnCounter;
  std::int32_t PageWindowCounter;
  std::int32_t TargetWindowCounter;
  std::int32_t UseBarCounter;
  std::int32_t ConfirmBoxCounter;
  std::int32_t PageCursor;
  std::int32_t PartyCursor;
  std::int32_t RowCursor;
  std::int32_t TargetCursor;
  std::int32_t BuySellCursor;
  std::int32_t QuantityCursor;
  std::int32_t ColumnCursor;
  std::int32_t TargetColumn;
  std::int32_t UseCursor;
  std::int32_t ConfirmCursor;
  std::int32_t PageRepeat;
  std::int32_t PartyRepeat;
  std::int32_t RowRepeat;
  std::int32_t TargetRepeat;
  std::int32_t BuySellRepeat;
  std::int32_t QuantityRepeat;
  std::int32_t ColumnRepeat;
  std::int32_t TargetColumnRepeat;
  std::int32_t UseRepeat;
  std::int32_t ConfirmRepeat;
  std::int32_t ShopState;
  std::int32_t QuantityWindowState;
  std::int32_t ShopConfirmState;
  std::int32_t ShopListState;
  std::int32_t Unused[7];
};
static_assert(sizeof(MenuStateBlock) == 44 * 4);

// ---------------------------------------------------------------------------
// Name and text tables.

// A name table of W-unit slots: name k at Units[W k .. W k + W - 1], a plain
// run of units without terminator; Lengths[k] is the units before its line
// end. The units are one contiguous array: a line longer than its slot runs
// on into the next slot, as the text loader reads it.
template <int W, int LengthCount>
struct NameTable {
  static constexpr int kWidth = W;
  static constexpr int kUnits = 5000;
  static constexpr int kLengths = LengthCount;
  static constexpr int kSlots = kUnits / W;  // whole slots in the array
  char16_t Units[kUnits];
  std::int32_t Lengths[kLengths];
  const char16_t* Name(int k) const { return Units + W * k; }
  char16_t* Name(int k) { return Units + W * k; }
};
using SystemMessageNames = NameTable<18, 5000>;  // lines 1..119
using CharacterNames = NameTable<10, 500>;       // ids 0..47
using ItemNames = NameTable<12, 5000>;           // items 1..303
using MagicNames = NameTable<12, 5000>;          // spells 1..120
using MonsterNames = NameTable<12, 5000>;        // monsters 1..351
// The last name each list file fills (its first is 1, or 0 for characters).
constexpr int kSystemMessageLast = 119;
constexpr int kItemNameLast = 303;
constexpr int kMagicNameLast = 120;
constexpr int kMonsterNameLast = 351;

// Six-line texts of 800 units; a page's character k is unit 6 + k.
constexpr int kTextUnits = 800;
constexpr int kTalkTextCount = 2048;
constexpr int kItemTextCount = 305;
constexpr int kMagicTextCount = 122;

// The typewriter and message-window state.
struct TalkTextState {
  std::int32_t CompletionFlag;   // 1 once the page's 5th line end is revealed
  std::int32_t BlinkCounter;     // 0..47, the blinking end marks
  std::int32_t ClearedA;         // written 0 with the reveal count, never read
  std::int32_t RevealCount;      // characters revealed = glyph textures in use from slot 528
  std::int32_t TalkPartner;      // FieldObject being talked to
  std::int32_t TalkOpen;         // 1 while a talk window is open
  std::int32_t MessageNumber;    // TalkTextTable entry being typed
  std::int32_t DescriptionNumber;          // ItemTextTable / MagicTextTable entry shown
  std::int32_t PreviousDescriptionNumber;  // a change restarts the description typewriter
  std::int32_t ClearedB;         // written 0 with the reveal count, never read
  std::int32_t RedrawAll;        // 1 asks for the whole page in one frame
  std::int32_t PagesLeft;        // counting the current one
  std::int32_t GlyphCellWidth;   // 25
  std::int32_t GlyphCellHeight;  // 25
  std::int32_t Unused;
};
static_assert(sizeof(TalkTextState) == 15 * 4);

constexpr int kGlyphTableUnits = 50000;
constexpr int kGlyphTableUsed = 21728;
constexpr int kMessageBufferUnits = 800;
constexpr int kItemRecordSlots = 5000;   // 304 loaded
constexpr int kMagicRecordSlots = 5000;  // 121 loaded
// The packed item and magic files: 256-byte records, this many read.
constexpr int kPackedRecordBytes = 256;
constexpr int kItemRecordsLoaded = 304;
constexpr int kMagicRecordsLoaded = 121;

// The message buffer, glyph, name and text tables, item and magic records,
// level table and typewriter state (what the start-up load fills), with the
// party lists between them.
struct DataTables {
  char16_t MessageBuffer[kMessageBufferUnits];  // the message window's revealed text
  char16_t GlyphTable[kGlyphTableUnits];
  SystemMessageNames SystemMessageTable;
  CharacterNames CharacterNameTable;
  ItemNames ItemNameTable;
  ::Inventory Inventory;
  ItemRecord ItemRecords[kItemRecordSlots];
  MagicNames MagicNameTable;
  ::LearnedSkills LearnedSkills;
  MagicRecord MagicRecords[kMagicRecordSlots];
  MonsterNames MonsterNameTable;
  ::LevelTable LevelTable;
  char16_t TalkTextTable[kTalkTextCount][kTextUnits];
  char16_t ItemTextTable[kItemTextCount][kTextUnits];
  char16_t MagicTextTable[kMagicTextCount][kTextUnits];
  ::TalkTextState TalkTextState;
};

// ---------------------------------------------------------------------------
// Trigonometry and the file-name lists. A name is a zero-terminated file
// name of at most 16 units in a 36-unit slot.

constexpr int kFileNameCount = 960;
constexpr int kFileNameUnits = 36;
struct FileNameTable {
  char16_t Names[kFileNameCount][kFileNameUnits];
};
// Sound names: 0..63 music tracks, 64..95 sound effects.
constexpr int kSoundNameMusic = 0;
constexpr int kSoundNameEffects = 64;
// Map file names: 0 layer file, 1-8 object pages 0-7, 9 formation file.
constexpr int kMapFileLayers = 0;
constexpr int kMapFilePages = 1;
constexpr int kMapFileFormations = 9;

// The picture file each texture slot holds now (Loaded) and should hold
// (Wanted); the staged loading makes Loaded follow Wanted.
struct PictureNameTable {
  char16_t Loaded[kFileNameCount][kFileNameUnits];
  char16_t Wanted[kFileNameCount][kFileNameUnits];
};

struct LookupTables {
  ::TrigTable TrigTable;
  FileNameTable SoundNameTable;
  FileNameTable MapFileTable;
  ::PictureNameTable PictureNameTable;
};

// ---------------------------------------------------------------------------
// From the map state to the end: the map, event switches, game-state
// integers, formations, start statistics, compiled-in monster tables,
// level-up notices, working integers and status lines.

struct FieldMapState {
  std::int32_t MapWidth;   // tiles
  std::int32_t MapHeight;  // tiles
  // 19 layers of MapWidth x MapHeight cells, made by the map loader through
  // MapSceneEntity::MakeLayerBuffer and released only through
  // MapSceneEntity::ReleaseLayerBuffer (or CLoadFile::FreeMapLayers, which
  // calls it); null when none.
  std::uint16_t* LayerBuffer;
  std::uint8_t FadeLevel;  // 0 clear, 255 black; stepped by 5 per frame
  std::int32_t HighlightAlpha;  // 0..128, the pulsing highlight
  std::int32_t FadeOutRequest;  // 1 while a fade to black is wanted
  std::int32_t FadeInRequest;   // 1 while a fade from black is wanted
  std::int32_t SceneRequest;    // 1 picture scene, 2 title, once the screen is black
};
constexpr int kMapLayerCount = 19;  // 0-16 drawn, 17 collision, 18 object starts

// SceneId values.
constexpr std::int32_t kSceneTitle = 1;
constexpr std::int32_t kSceneBattle = 3;
constexpr std::int32_t kSceneField = 4;
constexpr std::int32_t kScenePicture = 5;

constexpr int kFormationCount = 200;
// Per formation: six 1-based monster ids (0 = empty slot; id n uses monster
// record n - 1) and the layout of each slot's picture.
struct FormationTable {
  std::int32_t EnemyIds[kFormationCount][kEnemySlots];
  std::int32_t PictureSlots[kFormationCount][kEnemySlots];  // picture number + 296
  std::int32_t SizeTypes[kFormationCount][kEnemySlots];     // cell 64x80, 128x80, 64x160, 128x160
  std::int32_t SheetQuadrants[kFormationCount][kEnemySlots];
  std::int32_t CellVariants[kFormationCount][kEnemySlots];
  std::int32_t KindFlags[kFormationCount];  // 0 normal, 1 humanoid Down-proof, 2 Down-proof
};

// Level-up and new-spell notices, one entry per character id.
struct LevelUpNotices {
  static constexpr int kSpellIds = 121;
  std::int32_t NoticeFlag[kCharacterCount];
  std::int32_t NewSpellCount[kCharacterCount];
  std::int32_t DisplayCursor;  // the character id the result box shows
  std::int32_t LeadingIndex[kCharacterCount];
  std::int32_t NewSpellIds[kCharacterCount][kSpellIds];
};

constexpr int kMonsterBaseInts = 32;
constexpr int kEnemyAiInts = 64;
constexpr int kHudLineCount = 145;
constexpr int kHudLineUnits = 128;

struct WorldState {
  ::FieldMapState FieldMapState;
  ::EventFlags EventFlags;

  // --- game-state integers, block A ---
  std::int32_t SceneId;           // kSceneTitle, kSceneBattle, kSceneField, kScenePicture
  std::int32_t RandomBattleFlag;  // 1 for a random encounter
  std::int32_t WalkStepTable[kWalkStepCount];
  std::int32_t ShopGoods[15];     // item ids of the open shop
  std::int32_t ShopGoodsCount;
  std::int32_t ItemListTop;       // top-left entry shown, a multiple of 3
  std::int32_t BattleItemListTop;
  std::int32_t MagicListTop[kCharacterCount];
  std::int32_t BattleMagicListTop[kCharacterCount];
  std::int32_t TargetSelectActive;
  std::int32_t BattleStance[kBattlerCount];  // 0 idle, 1 ready to strike, 2 casting
  std::int32_t PlayerBlocked;
  std::int32_t CommandsEntered;
  std::int32_t CurrentMap;        // saved
  std::int32_t CountdownMap;
  std::int32_t Money;             // saved
  std::int32_t PictureReloadPending;
  std::int32_t ObjectInitPending;
  std::int32_t EncountersEnabled;
  std::int32_t ActivePartyCount;
  std::int32_t StandingPartyCount;
  std::int32_t ActiveEnemyCount;
  std::int32_t StandingEnemyCount;
  std::int32_t WeaponSheetIndex;  // weapon cells from texture slot 121 + this
  std::int32_t HitSheetIndex;     // hit marks from texture slot 125 + this
  std::int32_t PartyCommandKind[kPartySlots];  // BattleCommand per party slot
  std::int32_t MagicListOpen;
  std::int32_t ItemListOpen;
  ::PartyOrder PartyOrder;
  std::int32_t MapSetupPending;
  std::int32_t CurrentObjectPage;  // FieldObjectPage 0-7 in force on this map
  std::int32_t ShopOpen;
  std::int32_t ShopMode;           // 0 Buy/Sell, 1 quantity, 3 list, 2 yes/no box
  std::int32_t QuestionPending;

  ::FormationTable FormationTable;

  // --- game-state integers, block B ---
  std::int32_t FormationIndex;
  std::int32_t EventWaitCounter;   // the player cannot move while nonzero
  std::int32_t QuestionAnswer;     // the question box's row, 0 or 1
  std::int32_t TitlePhase;         // 0 New game, 1 Continue
  std::int32_t ShortEventWait;     // 30
  std::int32_t LongEventWait;      // 51
  std::int32_t PlayerInputEnabled;
  std::int32_t WindowSkin;         // 0-9; not saved
  std::int32_t FledFlag;           // one of the BattleOutcomeFlags
  std::int32_t ResultBoxFlags[kBattlerCount];  // 5 level-up flags by party slot, 6 drop flags
  // The result box's list of levelled-up character ids (a count and five ids).
  std::int32_t ResultBoxScratchCount;
  std::int32_t ResultBoxScratchIds[kPartySlots];

  StartStatsRecord StartStats[kCharacterCount];
  std::int32_t MonsterBaseTable[kMonsterSlots][kMonsterBaseInts];
  std::int32_t EnemyAiTable[kMonsterSlots][kEnemyAiInts];
  ::LevelUpNotices LevelUpNotices;

  // --- field and battle working integers ---
  std::int32_t ResultBoxState;
  std::int32_t LoadGameFlag;
  std::int32_t BattleSetupDone;

  // --- encounter and battle-request integers ---
  std::int32_t CountdownArmed;
  std::int32_t StepCounted;
  std::int32_t BattleRequest;
  std::int32_t EventBattleLatch;
  std::int32_t BattleBackgroundIndex;
  std::int32_t BattleKind;
  std::int32_t HelpWork[6];        // help-window work fields
  std::int32_t EncounterStepsLeft;
  std::int32_t DefeatFlag;         // the other BattleOutcomeFlag
  std::int32_t EncounterReady;     // set when the countdown ends

  // Status text lines: battle lines 3s+1..3s+3 per party slot, field menu
  // lines 3c+1..3c+3 per character id; line 0 unused.
  char16_t PartyHudLines[kHudLineCount][kHudLineUnits];
};

static_assert(std::is_trivially_copyable_v<DataTables> && std::is_trivially_copyable_v<LookupTables> &&
              std::is_trivially_copyable_v<WorldState> && std::is_trivially_copyable_v<SaveSlotImage>);

// ---------------------------------------------------------------------------

class MapSceneEntity {
 public:
  MapSceneEntity();
  virtual ~MapSceneEntity() = default;  // releases nothing; see ReleaseLayerBuffer
  MapSceneEntity(const MapSceneEntity&) = delete;
  MapSceneEntity& operator=(const MapSceneEntity&) = delete;
  // The object is taken zeroed from the system (calloc), so the room its
  // tables leave unfilled is never written and never becomes resident: the
  // clears (ZeroFill) do not write pages that are already zero.
  static void* operator new(std::size_t bytes);
  static void operator delete(void* p);

  SaveSlotImage SaveSlots[kSaveSlotCount];
  FieldObject FieldObjects[kFieldObjectCount];
  CharacterRecord Characters[kCharacterCount];
  MonsterRecord Monsters[kMonsterSlots];  // 0-84 defined; formation id n uses record n - 1
  ::MenuStateBlock MenuStateBlock;
  DataTables Data;
  LookupTables Tables;
  ::CharacterCellTables CharacterCellTables;
  WorldState State;

  // Every default; called once by Game after the object is made.
  void Init();
  // Back to a blank world (title, game over). Keeps the character records
  // but for their two learn fields, the monster records, the loaded tables
  // and texts, the name lists and the cell tables.
  void ResetWorld();
  // ResetWorld plus the new-game party (40, 41, 42, 44, 43; 43 and 44
  // absent) and 1000 gold. The caller then loads the start statistics and
  // map 901.
  void ResetForNewGame();
  // Zeroes MenuStateBlock only.
  void ClearMenuState();
  // Writes the compiled-in MonsterBaseTable and EnemyAiTable (their only
  // writer); the last step of Init and both resets. In world/MonsterTables.cpp.
  void BuildMonsterTables();
  // Loads map number map: "scn\scn" + three digits + "_0.txt", its "_1.txt"
  // picture list and "scn\scn000_2.txt", through Game::LoadMap; returns its
  // result. Implemented with the map loader in world/GameMap.cpp.
  bool LoadMapByNumber(std::int32_t map);

  // The map layer buffer: MakeLayerBuffer releases any old buffer, then
  // makes a zeroed one of 19 x width x height cells and stores it with the
  // size in FieldMapState. False (no buffer, size 0 x 0) for a size that is
  // not positive or too large, or when memory runs out.
  bool MakeLayerBuffer(std::int32_t width, std::int32_t height);
  // Frees the layer buffer (if any), nulls the pointer and zeroes the size,
  // so that no buffer and size of different maps are ever paired.
  void ReleaseLayerBuffer();
  // Releases the old buffer and takes cells (19 x width x height, from
  // new[]) as the layer buffer with its size.
  void AdoptLayerBuffer(std::uint16_t* cells, std::int32_t width, std::int32_t height);
  // Largest map accepted, in tiles (width x height).
  static constexpr std::int64_t kMaxMapTiles = 1 << 20;

  // Region accessors, each only the address of its region.
  FieldObject* GetFieldObjects() { return FieldObjects; }
  CharacterRecord* GetCharacters() { return Characters; }
  MonsterRecord* GetMonsters() { return Monsters; }
  ::MenuStateBlock* GetMenuState() { return &MenuStateBlock; }
  DataTables* GetDataTables() { return &Data; }
  ::TrigTable* GetTrigTables() { return &Tables.TrigTable; }
  ::FieldMapState* GetGameState() { return &State.FieldMapState; }
  WorldState* GetWorldState() { return &State; }

  // The defaults of one field object: scroll flags 1, field 13 -1, facing
  // 10, speeds and frame interval 1, accumulator 48, step index 67, draw
  // slot = its own index, everything else 0.
  static void SetFieldObjectDefaults(FieldObject& object, int index);

 private:
  void ClearSlotsAndObjects();
  void ClearForReset();
  void ClearWorldState();
};
