/*
 * Sets up, clears and resets the world state, and owns the map's layer buffer. Init sets every
 * region; ResetWorld and ResetForNewGame share ClearForReset, which keeps the loaded tables. All
 * three go through ClearWorldState, which frees the layer buffer and zeroes State, and end with
 * BuildMonsterTables, since that zeroing wipes the monster tables held in State. The buffer
 * pointer and the map size change together, so a null pointer goes with a 0 x 0 size.
 */
#include "world/MapSceneEntity.h"

#include <cstdlib>
#include <new>

namespace {

// Spell learning lists of the five starting characters: the level at which
// entry k is learned, and the spell.
struct LearningList {
  int character;
  int count;
  std::int32_t levels[24];
  std::int32_t spells[24];
};

// levels[k] and spells[k] pair up: character 40 learns spell 11 at level 2. The count must equal
// the filled entries, as the rest are zero.
const LearningList kStartLearning[] = {
    {40, 7, {1, 2, 4, 7, 9, 10, 11}, {1, 11, 2, 7, 3, 17, 9}},
    {41, 24,
     {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24},
     {47, 43, 59, 11, 35, 12, 48, 44, 60, 13, 34, 14, 33, 15, 16, 24, 17, 31, 49, 61, 45, 39, 32, 40}},
    {42, 15,
     {3, 4, 5, 8, 9, 10, 11, 12, 13, 16, 17, 18, 19, 20, 21},
     {19, 27, 20, 21, 28, 22, 36, 37, 38, 29, 23, 41, 42, 25, 18}},
    {43, 11, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, {1, 51, 89, 2, 35, 52, 34, 33, 3, 80, 53}},
    {44, 2, {1, 1}, {17, 30}},
};

// In slot order, not id order: 44 stands before 43.
constexpr std::int32_t kNewGameParty[kPartySlots] = {40, 41, 42, 44, 43};
constexpr int kNewGamePresent[] = {40, 41, 42};
constexpr int kNewGameAbsent[] = {43, 44};
constexpr std::int32_t kNewGameMoney = 1000;

}  // namespace

void* MapSceneEntity::operator new(std::size_t bytes) {
  void* p = std::calloc(1, bytes);
  // A throwing operator new must not return null, or the constructor would run on a null pointer.
  if (!p) throw std::bad_alloc();
  return p;
}

void MapSceneEntity::operator delete(void* p) { std::free(p); }

MapSceneEntity::MapSceneEntity() {
  // Init gives every default; until then the object is all zero, so a stray
  // read or a ReleaseLayerBuffer before Init is harmless.
  ZeroFill(SaveSlots);
  ZeroFill(FieldObjects);
  ZeroFill(Characters);
  ZeroFill(Monsters);
  ZeroFill(MenuStateBlock);
  ZeroFill(Data);
  ZeroFill(Tables);
  ZeroFill(CharacterCellTables);
  ZeroFill(State);
}

void MapSceneEntity::SetFieldObjectDefaults(FieldObject& object, int index) {
  ZeroFill(object);
  object[FieldObject::ScrollX] = 1;
  object[FieldObject::ScrollY] = 1;
  object[FieldObject::MoveWork2] = -1;
  object[FieldObject::Facing] = 10;
  object[FieldObject::Speed] = 1;
  object[FieldObject::BaseSpeed] = 1;
  object[FieldObject::FrameInterval] = 1;
  object[FieldObject::FrameAccumulator] = 48;
  object[FieldObject::StepTableIndex] = 67;
  object[FieldObject::DrawSlotObject] = index;
}

void MapSceneEntity::ClearSlotsAndObjects() {
  ZeroFill(SaveSlots);
  for (int i = 0; i < kFieldObjectCount; ++i) SetFieldObjectDefaults(FieldObjects[i], i);
}

// Everything from FieldMapState to the end, then the game-state defaults.
// The layer buffer goes with it, so it is freed here rather than dropped.
void MapSceneEntity::ClearWorldState() {
  ReleaseLayerBuffer();
  ZeroFill(State);
  State.SceneId = kSceneTitle;
  FillWalkStepTable(State.WalkStepTable);
  State.PictureReloadPending = 1;
  State.PartyOrder.PartySize = kPartySlots;
  State.PartyOrder.EnemySlotCount = kEnemySlots;
  State.ShortEventWait = 30;
  State.LongEventWait = 51;
  State.PlayerInputEnabled = 1;
}

// Clears Data and Tables too, so it must run before LoadGameData; a later call would lose
// everything loaded.
void MapSceneEntity::Init() {
  ClearSlotsAndObjects();

  ZeroFill(Characters);
  ZeroFill(Monsters);
  for (const LearningList& list : kStartLearning) {
    CharacterRecord& c = Characters[list.character];
    for (int k = 0; k < list.count; ++k) {
      c[CharacterRecord::LearnLevel + k] = list.levels[k];
      c[CharacterRecord::LearnSpell + k] = list.spells[k];
    }
  }

  ZeroFill(MenuStateBlock);
  ZeroFill(Data);
  Data.TalkTextState.DescriptionNumber = 1;
  // ClearForReset leaves the cell sizes alone, so the values set here outlast every reset.
  Data.TalkTextState.GlyphCellWidth = 25;
  Data.TalkTextState.GlyphCellHeight = 25;

  ZeroFill(Tables);
  FillCharacterCellTables(CharacterCellTables);
  ClearWorldState();
  BuildMonsterTables();
}

// Steps 1-5 of ResetWorld; both resets end with the monster tables.
void MapSceneEntity::ClearForReset() {
  ClearSlotsAndObjects();
  for (CharacterRecord& c : Characters) {
    // Learning starts over, in step with LearnedSkills being emptied below; the learn levels and
    // spells that Init wrote stay.
    c[CharacterRecord::NextLearnIndex] = 0;
    c[CharacterRecord::LearnedListOffset] = 0;
  }
  ZeroFill(MenuStateBlock);
  ZeroFill(Data.Inventory);
  ZeroFill(Data.LearnedSkills);
  Data.TalkTextState.TalkPartner = 0;
  Data.TalkTextState.DescriptionNumber = 1;
  ClearWorldState();
}

void MapSceneEntity::ResetWorld() {
  ClearForReset();
  BuildMonsterTables();
}

void MapSceneEntity::ResetForNewGame() {
  ClearForReset();
  // Party and money live in State, so they can be set only after the clear.
  for (int s = 0; s < kPartySlots; ++s) State.PartyOrder.PartyIds[s] = kNewGameParty[s];
  // Absent is indexed by character id, not by party slot.
  for (int c : kNewGamePresent) State.PartyOrder.Absent[c] = 0;
  for (int c : kNewGameAbsent) State.PartyOrder.Absent[c] = 1;
  State.Money = kNewGameMoney;
  BuildMonsterTables();
}

void MapSceneEntity::ClearMenuState() { ZeroFill(MenuStateBlock); }

bool MapSceneEntity::MakeLayerBuffer(std::int32_t width, std::int32_t height) {
  ReleaseLayerBuffer();
  FieldMapState& map = State.FieldMapState;
  map.MapWidth = 0;
  map.MapHeight = 0;
  // The 64-bit product keeps a huge size from overflowing: 1024 x 1024 is just accepted, 1025 x
  // 1024 is refused. The old buffer is already gone, so a refused size leaves no map.
  if (width <= 0 || height <= 0 || static_cast<std::int64_t>(width) * height > kMaxMapTiles) return false;
  const std::size_t cells = static_cast<std::size_t>(kMapLayerCount) * width * height;
  map.LayerBuffer = new (std::nothrow) std::uint16_t[cells]();
  if (map.LayerBuffer == nullptr) return false;
  map.MapWidth = width;
  map.MapHeight = height;
  return true;
}

void MapSceneEntity::ReleaseLayerBuffer() {
  // delete[] on null does nothing, so this may be called repeatedly.
  delete[] State.FieldMapState.LayerBuffer;
  State.FieldMapState.LayerBuffer = nullptr;
  State.FieldMapState.MapWidth = 0;
  State.FieldMapState.MapHeight = 0;
}

// Takes ownership of cells, which must not be the buffer already held, as that one is freed first.
// Null cells give a 0 x 0 size.
void MapSceneEntity::AdoptLayerBuffer(std::uint16_t* cells, std::int32_t width, std::int32_t height) {
  ReleaseLayerBuffer();
  FieldMapState& map = State.FieldMapState;
  map.LayerBuffer = cells;
  map.MapWidth = cells ? width : 0;
  map.MapHeight = cells ? height : 0;
}
