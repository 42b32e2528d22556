// The world state's defaults and its three resets (what each clears and what
// survives), and the battle state's reset. Both objects are several
// megabytes: always on the heap.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "world/BattleSceneEntity.h"
#include "world/MapSceneEntity.h"
#include "world/MonsterTables.h"

namespace {

// The tests put a used game state through the resets and then check both sides: what has to be
// gone and what has to be left. Play dirties the state that SetUp made with Init. After the reset,
// ExpectCleared and ExpectKept look at the same fields Play wrote, so a field added to Play needs
// its check in one of them. A later test drops the hand-picked fields, fills whole groups with a
// byte pattern and compares raw memory with a fresh state. The last tests cover the size rules of
// the map's layer buffer and the battle state's separate reset.
class WorldStateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ms = std::make_unique<MapSceneEntity>();
    ms->Init();
  }
  // The buffer is released by name before the state goes. Tests that never made one, or that
  // released it themselves, come through here too, which is why a second release has to do
  // nothing.
  void TearDown() override { ms->ReleaseLayerBuffer(); }

  // A game in progress: every region holds something nonzero.
  void Play() {
    for (SaveSlotImage& slot : ms->SaveSlots) slot.Money = 77;
    // Only some fields of each object are marked here. The check afterwards reads every own field,
    // so a stray write elsewhere in the object shows up as well.
    for (FieldObject& o : ms->FieldObjects) {
      o[FieldObject::MapX] = 480;
      o[FieldObject::Facing] = 50;
      o.Pages[7][FieldObjectPage::EventSwitch] = 12;
    }
    for (CharacterRecord& c : ms->Characters) {
      c[CharacterRecord::Level] = 12;
      c[CharacterRecord::Hp] = 345;
      c[CharacterRecord::BackRow] = 1;
      // The fourth learning level is set to 9, which Init writes for none of the characters at
      // this place (7, 4, 8, 4 and 0 for 40 to 44). Finding 9 after a reset therefore proves that
      // the reset did not write the lists again.
      c[CharacterRecord::LearnLevel + 3] = 9;
      // These two belong to the progress of the current game and are cleared, while the level, HP,
      // row and learning list in the same record stay. A reset cannot zero a character record as a
      // whole.
      c[CharacterRecord::NextLearnIndex] = 4;
      c[CharacterRecord::LearnedListOffset] = 2;
    }
    ms->Monsters[5][MonsterRecord::Hp] = 99;
    ms->MenuStateBlock.MainMenuState = 4;
    ms->MenuStateBlock.ShopListState = 8;
    DataTables& d = ms->Data;
    d.MessageBuffer[0] = u'あ';
    d.GlyphTable[0] = u' ';
    d.ItemNameTable.Units[12] = u'剣';
    d.ItemNameTable.Lengths[1] = 1;
    d.Inventory.Entries[0] = {0, 17};
    d.Inventory.Quantities[0] = 3;
    d.Inventory.Count = 1;
    d.ItemRecords[17][ItemRecord::Price] = 50;
    d.LearnedSkills.Lists[40][0] = {0, 1};
    d.LearnedSkills.Counts[40] = 1;
    d.MagicRecords[1][MagicRecord::MpCost] = 4;
    FillLevelTable(d.LevelTable);
    d.TalkTextTable[5][6] = u'話';
    // This block is split by a reset: the partner goes back to 0 and the description number to 1,
    // but the message number and the blink counter keep their values.
    d.TalkTextState.TalkPartner = 9;
    d.TalkTextState.DescriptionNumber = 30;
    d.TalkTextState.MessageNumber = 5;
    d.TalkTextState.BlinkCounter = 20;
    // Init leaves the trigonometric table at zero, so it has to be filled here before the kept
    // check can expect a cosine of 1 at index 0.
    FillTrigTable(ms->Tables.TrigTable);
    ms->Tables.SoundNameTable.Names[0][0] = u'b';
    ms->Tables.PictureNameTable.Loaded[3][0] = u'p';
    ms->Tables.PictureNameTable.Wanted[3][0] = u'p';
    WorldState& w = ms->State;
    // The resets have a real allocation to release. An ASSERT that fails in a helper ends only the
    // helper, so the test would go on with the lines below not run.
    ASSERT_TRUE(ms->MakeLayerBuffer(20, 15));
    w.FieldMapState.FadeLevel = 255;
    w.FieldMapState.SceneRequest = 2;
    w.EventFlags[100] = 1;
    w.SceneId = kSceneField;
    w.CurrentMap = 901;
    w.Money = 5000;
    w.PartyOrder.PartyIds[0] = 40;
    w.PartyOrder.Absent[43] = 1;
    w.FormationTable.EnemyIds[3][0] = 2;
    w.FormationIndex = 3;
    w.WindowSkin = 4;
    w.StartStats[40][StartStatsRecord::Level] = 1;
    // These writes damage the monster tables on purpose, one in a row whose right value is known
    // and one far down at row 200. A reset has to rebuild the tables, since neither keeping nor
    // merely zeroing them gives the values expected later.
    w.MonsterBaseTable[0][MonsterBase::Hp] = 1;
    w.MonsterBaseTable[200][0] = 5;
    w.EnemyAiTable[0][EnemyAi::Weight] = 100;
    w.LevelUpNotices.NoticeFlag[40] = 1;
    w.BattleSetupDone = 1;
    w.EncounterStepsLeft = 30;
    w.PartyHudLines[1][0] = u'H';
  }

  // What the resets clear.
  void ExpectCleared() {
    for (const SaveSlotImage& slot : ms->SaveSlots) EXPECT_EQ(slot.Money, 0);
    ExpectObjectDefaults();
    for (const CharacterRecord& c : ms->Characters) {
      EXPECT_EQ(c[CharacterRecord::NextLearnIndex], 0);
      EXPECT_EQ(c[CharacterRecord::LearnedListOffset], 0);
    }
    EXPECT_EQ(ms->MenuStateBlock.MainMenuState, 0);
    EXPECT_EQ(ms->MenuStateBlock.ShopListState, 0);
    const DataTables& d = ms->Data;
    EXPECT_EQ(d.Inventory.Count, 0);
    EXPECT_EQ(d.Inventory.Entries[0].ItemId, 0);
    EXPECT_EQ(d.Inventory.Quantities[0], 0);
    EXPECT_EQ(d.LearnedSkills.Lists[40][0].SpellId, 0);
    EXPECT_EQ(d.LearnedSkills.Counts[40], 0);
    EXPECT_EQ(d.TalkTextState.TalkPartner, 0);
    EXPECT_EQ(d.TalkTextState.DescriptionNumber, 1);
    // Money, the party's ids and the absent flags are not checked here, because the two resets
    // disagree on them: ResetWorld leaves zeros and ResetForNewGame sets its own values. Each test
    // checks them itself.
    const WorldState& w = ms->State;
    // The pointer and the map's width have to go together; a width left behind would describe
    // cells that no longer exist.
    EXPECT_EQ(w.FieldMapState.LayerBuffer, nullptr);
    EXPECT_EQ(w.FieldMapState.MapWidth, 0);
    EXPECT_EQ(w.FieldMapState.FadeLevel, 0);
    EXPECT_EQ(w.FieldMapState.SceneRequest, 0);
    EXPECT_EQ(w.EventFlags[100], 0);
    EXPECT_EQ(w.CurrentMap, 0);
    EXPECT_EQ(w.FormationTable.EnemyIds[3][0], 0);
    EXPECT_EQ(w.FormationIndex, 0);
    EXPECT_EQ(w.WindowSkin, 0);
    EXPECT_EQ(w.StartStats[40][StartStatsRecord::Level], 0);
    EXPECT_EQ(w.LevelUpNotices.NoticeFlag[40], 0);
    EXPECT_EQ(w.BattleSetupDone, 0);
    EXPECT_EQ(w.EncounterStepsLeft, 0);
    EXPECT_EQ(w.PartyHudLines[1][0], 0);
    ExpectGameStateDefaults();
    ExpectMonsterTablesBuilt();
  }

  // What ResetWorld and ResetForNewGame keep.
  void ExpectKept() {
    for (const CharacterRecord& c : ms->Characters) {
      EXPECT_EQ(c[CharacterRecord::Level], 12);
      EXPECT_EQ(c[CharacterRecord::Hp], 345);
      EXPECT_EQ(c[CharacterRecord::BackRow], 1);
      EXPECT_EQ(c[CharacterRecord::LearnLevel + 3], 9);
    }
    EXPECT_EQ(ms->Monsters[5][MonsterRecord::Hp], 99);
    const DataTables& d = ms->Data;
    EXPECT_EQ(d.MessageBuffer[0], u'あ');
    EXPECT_EQ(d.GlyphTable[0], u' ');
    EXPECT_EQ(d.ItemNameTable.Units[12], u'剣');
    EXPECT_EQ(d.ItemNameTable.Lengths[1], 1);
    EXPECT_EQ(d.ItemRecords[17][ItemRecord::Price], 50);
    EXPECT_EQ(d.MagicRecords[1][MagicRecord::MpCost], 4);
    // FillLevelTable puts 10 here: the experience total that reaches level 3.
    EXPECT_EQ(d.LevelTable.B[3], 10);
    EXPECT_EQ(d.TalkTextTable[5][6], u'話');
    EXPECT_EQ(d.TalkTextState.MessageNumber, 5);
    EXPECT_EQ(d.TalkTextState.BlinkCounter, 20);
    // Play never writes the glyph width, so this line checks that a default, not a loaded value,
    // holds after the reset. The same goes for the bob table at the end of this method.
    EXPECT_EQ(d.TalkTextState.GlyphCellWidth, 25);
    EXPECT_DOUBLE_EQ(ms->Tables.TrigTable.Cos[0], 1.0);
    EXPECT_EQ(ms->Tables.SoundNameTable.Names[0][0], u'b');
    EXPECT_EQ(ms->Tables.PictureNameTable.Loaded[3][0], u'p');
    EXPECT_EQ(ms->Tables.PictureNameTable.Wanted[3][0], u'p');
    EXPECT_EQ(ms->CharacterCellTables.FieldBob[6], 8);
  }

  // Walks every own field by number and expects 0 unless the switch names it. A new field with
  // another default needs a case here, or the first object fails at that field. The trace gives
  // the object and the message the field.
  void ExpectObjectDefaults() {
    for (int i = 0; i < kFieldObjectCount; ++i) {
      const FieldObject& o = ms->FieldObjects[i];
      SCOPED_TRACE(i);
      for (int f = 0; f < FieldObject::kOwnFieldCount; ++f) {
        std::int32_t want = 0;
        switch (f) {
          case FieldObject::ScrollX: case FieldObject::ScrollY: case FieldObject::Speed:
          case FieldObject::BaseSpeed: case FieldObject::FrameInterval:
            want = 1; break;
          case FieldObject::MoveWork2: want = -1; break;
          case FieldObject::Facing: want = 10; break;
          case FieldObject::FrameAccumulator: want = 48; break;
          case FieldObject::StepTableIndex: want = 67; break;
          // The one default that differs from object to object: each starts out pointing at
          // itself, so object 5 holds 5.
          case FieldObject::DrawSlotObject: want = i; break;
        }
        ASSERT_EQ(o[f], want) << "field " << f;
      }
      for (const FieldObjectPage& page : o.Pages)
        for (int f = 0; f < FieldObjectPage::kFieldCount; ++f) ASSERT_EQ(page[f], 0);
    }
  }

  void ExpectGameStateDefaults() {
    const WorldState& w = ms->State;
    EXPECT_EQ(w.SceneId, kSceneTitle);
    int sum = 0;
    for (int i = 0; i < kWalkStepCount; ++i) {
      // The steps repeat with a period of 11, so entry 11 equals entry 0 and entry 12 equals entry
      // 1.
      EXPECT_EQ(w.WalkStepTable[i], kWalkStepPattern[i % 11]);
      sum += w.WalkStepTable[i];
    }
    // The loop compares with the pattern constant itself and would agree with a changed one. The
    // fixed total is a figure of its own that such a change has to match.
    EXPECT_EQ(sum, 48);
    EXPECT_EQ(w.PictureReloadPending, 1);
    EXPECT_EQ(w.PartyOrder.PartySize, 5);
    EXPECT_EQ(w.PartyOrder.EnemySlotCount, 6);
    EXPECT_EQ(w.ShortEventWait, 30);
    EXPECT_EQ(w.LongEventWait, 51);
    EXPECT_EQ(w.PlayerInputEnabled, 1);
  }

  // Builds the tables a second time in a state of its own and compares every entry, so rows that
  // Play marked cannot hide. The extra state is zeroed first: entries the builder leaves alone
  // then compare as 0.
  void ExpectMonsterTablesBuilt() {
    auto fresh = std::make_unique<WorldState>();
    ZeroFill(*fresh);
    BuildMonsterTables(fresh->MonsterBaseTable, fresh->EnemyAiTable);
    for (int m = 0; m < kMonsterSlots; ++m) {
      for (int i = 0; i < kMonsterBaseInts; ++i)
        ASSERT_EQ(ms->State.MonsterBaseTable[m][i], fresh->MonsterBaseTable[m][i]) << m << "/" << i;
      for (int i = 0; i < kEnemyAiInts; ++i)
        ASSERT_EQ(ms->State.EnemyAiTable[m][i], fresh->EnemyAiTable[m][i]) << m << "/" << i;
    }
    // Two empty tables would also be equal. This known value shows that the builder wrote
    // something.
    EXPECT_EQ(ms->State.MonsterBaseTable[0][MonsterBase::Hp], 15);
  }

  std::unique_ptr<MapSceneEntity> ms;
};

// SetUp has already called Init, so the test only reads.
TEST_F(WorldStateTest, InitGivesEveryDefault) {
  ExpectObjectDefaults();
  ExpectGameStateDefaults();
  ExpectMonsterTablesBuilt();
  const TalkTextState& t = ms->Data.TalkTextState;
  EXPECT_EQ(t.DescriptionNumber, 1);
  EXPECT_EQ(t.GlyphCellWidth, 25);
  EXPECT_EQ(t.GlyphCellHeight, 25);
  EXPECT_EQ(t.TalkPartner, 0);
  const WorldState& w = ms->State;
  EXPECT_EQ(w.FieldMapState.LayerBuffer, nullptr);
  EXPECT_EQ(w.Money, 0);
  for (int s = 0; s < kPartySlots; ++s) EXPECT_EQ(w.PartyOrder.PartyIds[s], 0);
  for (int c = 0; c < kCharacterCount; ++c) EXPECT_EQ(w.PartyOrder.Absent[c], 0);
  EXPECT_EQ(ms->Data.Inventory.Count, 0);
  EXPECT_EQ(ms->Tables.TrigTable.Cos[0], 0.0);  // filled by the start-up load, not here
}

TEST_F(WorldStateTest, InitWritesTheStartingLearningLists) {
  struct Case {
    int character;
    std::vector<std::int32_t> levels, spells;
  };
  // Levels and spells are paired by position: character 40 learns spell 2 at level 4, the third
  // entry of each list. Levels never fall within a list, but may repeat, as 44's two spells at
  // level 1 do.
  const Case cases[] = {
      {40, {1, 2, 4, 7, 9, 10, 11}, {1, 11, 2, 7, 3, 17, 9}},
      {41, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24},
       {47, 43, 59, 11, 35, 12, 48, 44, 60, 13, 34, 14, 33, 15, 16, 24, 17, 31, 49, 61, 45, 39, 32, 40}},
      {42, {3, 4, 5, 8, 9, 10, 11, 12, 13, 16, 17, 18, 19, 20, 21},
       {19, 27, 20, 21, 28, 22, 36, 37, 38, 29, 23, 41, 42, 25, 18}},
      {43, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, {1, 51, 89, 2, 35, 52, 34, 33, 3, 80, 53}},
      {44, {1, 1}, {17, 30}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.character);
    const CharacterRecord& r = ms->Characters[c.character];
    for (int k = 0; k < kLearningListLength; ++k) {
      // The loop runs over the full list length, not just the entries given. For character 44,
      // places 0 and 1 hold values and everything from place 2 on has to be 0, since a spell of 0
      // ends the list for the learning pass.
      const bool listed = k < static_cast<int>(c.levels.size());
      EXPECT_EQ(r[CharacterRecord::LearnLevel + k], listed ? c.levels[k] : 0) << k;
      EXPECT_EQ(r[CharacterRecord::LearnSpell + k], listed ? c.spells[k] : 0) << k;
    }
    EXPECT_EQ(r[CharacterRecord::Level], 0);
  }
  // The record just before the first listed character has to be wholly zero, which catches a list
  // written one record too early.
  for (int f = 0; f < CharacterRecord::kFieldCount; ++f) EXPECT_EQ(ms->Characters[39][f], 0);
}

TEST_F(WorldStateTest, ResetWorldClearsTheGameAndKeepsTheLoadedTables) {
  Play();
  ms->ResetWorld();
  ExpectCleared();
  ExpectKept();
  const WorldState& w = ms->State;
  EXPECT_EQ(w.Money, 0);
  for (int s = 0; s < kPartySlots; ++s) EXPECT_EQ(w.PartyOrder.PartyIds[s], 0);
  EXPECT_EQ(w.PartyOrder.Absent[43], 0);
}

TEST_F(WorldStateTest, ResetForNewGameAlsoSetsTheNewParty) {
  Play();
  ms->ResetForNewGame();
  ExpectCleared();
  ExpectKept();
  const PartyOrder& p = ms->State.PartyOrder;
  // The slots are not in numerical order: 44 stands in the fourth and 43 in the fifth. Both are
  // also marked absent, so holding a slot does not mean being present.
  const std::int32_t party[] = {40, 41, 42, 44, 43};
  for (int s = 0; s < kPartySlots; ++s) EXPECT_EQ(p.PartyIds[s], party[s]);
  for (int c = 0; c < kCharacterCount; ++c) EXPECT_EQ(p.Absent[c], (c == 43 || c == 44) ? 1 : 0) << c;
  EXPECT_EQ(ms->State.Money, 1000);
}

TEST_F(WorldStateTest, ClearMenuStateTouchesNothingElse) {
  Play();
  ms->ClearMenuState();
  EXPECT_EQ(ms->MenuStateBlock.MainMenuState, 0);
  EXPECT_EQ(ms->MenuStateBlock.ShopListState, 0);
  EXPECT_EQ(ms->Data.TalkTextState.TalkPartner, 9);
  EXPECT_EQ(ms->State.Money, 5000);
  EXPECT_EQ(ms->State.EventFlags[100], 1);
  EXPECT_NE(ms->State.FieldMapState.LayerBuffer, nullptr);
}

// The clears leave pages that hold only zeros unwritten, so a reset of a used
// state must still clear every byte: each group a reset clears is filled
// whole, and the reset gives, byte for byte, what it gives a state fresh
// from Init.
TEST_F(WorldStateTest, ResetsClearEveryByteOfAUsedState) {
  // The inventory and the learned skills are parts of the data group. They stand alone as well
  // because two of the resets clear them whole while keeping most of the rest of that group.
  enum Group { kSlots, kObjects, kCharacters, kMonsters, kMenu, kData, kInventory, kLearned, kTables, kCells, kState };
  auto fill = [](MapSceneEntity& m, Group g) {
    // 0xA5 leaves no byte at zero, so any byte a reset skips can be seen. The group comes in by
    // reference, which makes sizeof give the size of a whole array and not of a pointer.
    auto all = [](auto& group) { std::memset(static_cast<void*>(&group), 0xA5, sizeof group); };
    switch (g) {
      case kSlots: all(m.SaveSlots); break;
      case kObjects: all(m.FieldObjects); break;
      case kCharacters: all(m.Characters); break;
      case kMonsters: all(m.Monsters); break;
      case kMenu: all(m.MenuStateBlock); break;
      case kData: all(m.Data); break;
      case kInventory: all(m.Data.Inventory); break;
      case kLearned: all(m.Data.LearnedSkills); break;
      case kTables: all(m.Tables); break;
      case kCells: all(m.CharacterCellTables); break;
      case kState:
        all(m.State);
        // The fill has just turned this pointer into 0xA5 bytes, and a reset that releases the
        // buffer would otherwise free that address.
        m.State.FieldMapState.LayerBuffer = nullptr;  // no buffer to release
        break;
    }
  };
  struct Case {
    const char* name;
    void (MapSceneEntity::*reset)();
    // Lists only groups the reset clears whole. ResetWorld clears just two fields of a character
    // record, so listing the characters there would leave the pattern in the kept fields and fail
    // the comparison.
    std::vector<Group> cleared;
  };
  const Case cases[] = {
      {"Init", &MapSceneEntity::Init,
       {kSlots, kObjects, kCharacters, kMonsters, kMenu, kData, kTables, kCells, kState}},
      {"ResetWorld", &MapSceneEntity::ResetWorld, {kSlots, kObjects, kMenu, kInventory, kLearned, kState}},
      {"ResetForNewGame", &MapSceneEntity::ResetForNewGame, {kSlots, kObjects, kMenu, kInventory, kLearned, kState}},
      {"ClearMenuState", &MapSceneEntity::ClearMenuState, {kMenu}},
  };
  auto fresh = std::make_unique<MapSceneEntity>();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The reference object is used for every case, so Init first wipes what the case before left
    // in it.
    fresh->Init();
    (fresh.get()->*c.reset)();
    auto used = std::make_unique<MapSceneEntity>();
    used->Init();
    for (Group g : c.cleared) fill(*used, g);
    (used.get()->*c.reset)();
    const auto* a = reinterpret_cast<const unsigned char*>(&used->SaveSlots);
    const auto* b = reinterpret_cast<const unsigned char*>(&fresh->SaveSlots);
    // The range runs from the first save slot to one past the end of State, and so rests on the
    // order of the members: a group moved outside these two would no longer be compared. Padding
    // bytes count too, as the fill has written them.
    const std::size_t n = reinterpret_cast<const unsigned char*>(&used->State + 1) - a;
    std::size_t differ = 0;
    while (differ < n && a[differ] == b[differ]) ++differ;
    EXPECT_EQ(differ, n) << "first byte that differs, from the save slots";
  }
}

TEST_F(WorldStateTest, LayerBufferIsMadeZeroedAndReplaced) {
  ASSERT_TRUE(ms->MakeLayerBuffer(3, 2));
  // The reference stays good when the buffer is replaced, since only the pointer and sizes inside
  // the struct change.
  FieldMapState& map = ms->State.FieldMapState;
  EXPECT_EQ(map.MapWidth, 3);
  EXPECT_EQ(map.MapHeight, 2);
  for (int i = 0; i < kMapLayerCount * 3 * 2; ++i) ASSERT_EQ(map.LayerBuffer[i], 0);
  map.LayerBuffer[kMapLayerCount * 6 - 1] = 7;  // the last cell exists
  // A second map replaces the first without leaking it (the leak checker
  // of the sanitizer build watches).
  ASSERT_TRUE(ms->MakeLayerBuffer(4, 4));
  // The new buffer is zeroed as well: 16 cells in each layer, read at the very last one.
  EXPECT_EQ(map.LayerBuffer[kMapLayerCount * 16 - 1], 0);
  ms->ReleaseLayerBuffer();
  EXPECT_EQ(map.LayerBuffer, nullptr);
  EXPECT_EQ(map.MapWidth, 0) << "no size is left without its buffer";
  EXPECT_EQ(map.MapHeight, 0);
  ms->ReleaseLayerBuffer();  // twice is harmless
}

TEST_F(WorldStateTest, LayerBufferRefusesImpossibleSizes) {
  // The first four have a side that is zero or negative. 1 << 20 by 2 is twice the largest
  // accepted area of 1024 x 1024. The last pair is there for the arithmetic: its product cut to 32
  // bits is 1, which would look like a tiny map.
  const std::int32_t sizes[][2] = {{0, 5}, {5, 0}, {-1, 5}, {5, -3}, {1 << 20, 2}, {0x7FFFFFFF, 0x7FFFFFFF}};
  for (const auto& s : sizes) {
    // A good buffer is made first in each round, so the checks below also show that a refused size
    // drops the old map and does not leave it in place.
    ASSERT_TRUE(ms->MakeLayerBuffer(2, 2));
    EXPECT_FALSE(ms->MakeLayerBuffer(s[0], s[1])) << s[0] << " x " << s[1];
    EXPECT_EQ(ms->State.FieldMapState.LayerBuffer, nullptr);
    EXPECT_EQ(ms->State.FieldMapState.MapWidth, 0);
    EXPECT_EQ(ms->State.FieldMapState.MapHeight, 0);
  }
  EXPECT_TRUE(ms->MakeLayerBuffer(1024, 1024));  // the largest accepted
}

TEST(BattleStateTest, ResetZeroesAllButTheColours) {
  auto bs = std::make_unique<BattleSceneEntity>();
  // Used twice, before and after the reset, so the constructor and Reset are held to the same
  // values. Colours are the exceptions to zero: the marker's is 0x7FFFFFFF and each battler's is
  // -1, all 32 bits set.
  auto check = [&] {
    for (int i = 0; i < BattleControl::kFieldCount; ++i)
      ASSERT_EQ(bs->Control[i], i == BattleControl::MarkerColour ? 0x7FFFFFFF : 0) << i;
    for (const PartyBattler& p : bs->Party)
      for (int i = 0; i < PartyBattler::kFieldCount; ++i)
        ASSERT_EQ(p[i], i == PartyBattler::Colour ? -1 : 0) << i;
    for (const EnemyBattler& e : bs->Enemies)
      for (int i = 0; i < EnemyBattler::kFieldCount; ++i)
        ASSERT_EQ(e[i], i == EnemyBattler::Colour ? -1 : 0) << i;
    for (const BattleAttributes& a : bs->PartyAttributes)
      for (int i = 0; i < BattleAttributes::kFieldCount; ++i) ASSERT_EQ(a[i], 0);
    for (const BattleAttributes& a : bs->EnemyAttributes)
      for (int i = 0; i < BattleAttributes::kFieldCount; ++i) ASSERT_EQ(a[i], 0);
  };
  check();  // the constructor gives the same values
  // The fill values 3, 4 and 5 are no field's default, so a field that Reset passes over keeps a
  // value that check refuses.
  for (auto& v : bs->Control.f) v = 3;
  for (PartyBattler& p : bs->Party)
    for (auto& v : p.f) v = 4;
  for (EnemyBattler& e : bs->Enemies)
    for (auto& v : e.f) v = 5;
  for (BattleAttributes& a : bs->PartyAttributes) a[BattleAttributes::ImmuneSet] = 1 << 23;
  for (BattleAttributes& a : bs->EnemyAttributes) a[BattleAttributes::AttackSet] = 1;
  // One enemy gets the colour of an empty place over the 5 just written; Reset has to bring it
  // back to -1 like the others.
  bs->Enemies[5][EnemyBattler::Colour] = kEmptyEnemyColour;
  bs->Reset();
  check();
}

}  // namespace
