// The battle set-up: the formation of a random encounter, the party and
// enemy records, the action tables and the places on screen.
#include "tests/battle/rules/TurnEngineFixture.h"

namespace {

// Runs the battle set-up on hand-written records and checks what it leaves in the battle state.
// SetUp fills five characters, one monster and two formations in a fresh game and clears
// BattleSetupDone; the tests edit these and call Setup, which scripts the random draws and runs
// SetupBattle. Source records must be changed before Setup, since the set-up copies them. A test
// that sets up twice calls SetUp in between, because a finished set-up is not repeated.
class SetupTest : public TurnEngineTest {
 protected:
  void SetUp() override {
    TurnEngineTest::SetUp();
    WorldState& st = state();
    for (int s = 0; s < 5; ++s) {
      CharacterRecord& c = world().Characters[40 + s];
      c[CharacterRecord::MaxHp] = 100;
      c[CharacterRecord::Hp] = 100;
      c[CharacterRecord::Speed] = 7 + s;
      c[CharacterRecord::Attack] = 30;
    }
    world().Monsters[4][MonsterRecord::MaxHp] = 50;
    world().Monsters[4][MonsterRecord::Hp] = 50;
    world().Monsters[4][MonsterRecord::SpeedByLevel] = 0;
    world().Monsters[4][MonsterRecord::WeaknessCode] = 9;
    st.EnemyAiTable[4][3] = 77;
    // Formation slots hold the monster's record number plus one, with 0 for an empty slot: the 5
    // means Monsters[4] and EnemyAiTable[4]. Formation 7 leaves slot 1 empty between two monsters.
    st.FormationTable.EnemyIds[7][0] = 5;
    st.FormationTable.EnemyIds[7][2] = 5;
    st.FormationTable.EnemyIds[80][0] = 5;
    st.FormationTable.EnemyIds[80][1] = 5;
    st.FormationIndex = 7;
    st.CurrentMap = 905;
    st.BattleSetupDone = 0;
  }
  // Set-up with the five pose-timer draws and any before them.
  void Setup(std::vector<std::int32_t> before = {}) {
    // The pose timers are drawn last, in party order, so member k gets the value k.
    for (int k = 0; k < 5; ++k) before.push_back(k);
    ScriptedDraws draws(before);
    CObjectIcDXBtl().SetupBattle();
    EXPECT_EQ(draws.Remaining(), 0u);
  }
};

// A first draw below 33 takes the map's third formation; otherwise a second draw below 50 takes
// the middle one, and the rest the first. On map 906 these are 2, 1 and 0. Map 905, or a clear
// RandomBattleFlag, makes no draw and keeps formation 7.
TEST_F(SetupTest, RandomEncounterDrawsOneOfTheMapsThreeFormations) {
  struct Case {
    int map;
    int random;
    std::vector<std::int32_t> draws;
    int formation;
  };
  const Case cases[] = {{906, 1, {32}, 2},         {906, 1, {33, 49}, 1}, {906, 1, {33, 50}, 0},
                        {910, 1, {0}, 18},         {916, 1, {99, 99}, 64}, {905, 1, {}, 7},
                        {910, 0, {}, 7}};
  for (const auto& c : cases) {
    SetUp();
    state().CurrentMap = c.map;
    state().RandomBattleFlag = c.random;
    Setup(c.draws);
    EXPECT_EQ(state().FormationIndex, c.formation) << c.map;
    EXPECT_EQ(state().BattleSetupDone, 1);
  }
}

TEST_F(SetupTest, PartyRecordsComeFromTheCharacters) {
  // The low-HP mark is set from a quarter of the maximum down: 25 of 100 gets it, 26 does not. HP
  // of -3 counts as down.
  world().Characters[41][CharacterRecord::Hp] = 25;
  world().Characters[42][CharacterRecord::Hp] = 25;
  world().Characters[42][CharacterRecord::MaxHp] = 103;
  world().Characters[43][CharacterRecord::Hp] = 26;
  world().Characters[44][CharacterRecord::Hp] = -3;
  world().Characters[40][CharacterRecord::Speed] = 0;
  world().Characters[40][CharacterRecord::BackRow] = 1;
  // Absent is indexed by character id, not by party slot: 43 is the member in slot 3.
  state().PartyOrder.Absent[43] = 1;
  Setup();
  EXPECT_EQ(party(0)[PartyBattler::Spd], 1) << "a speed of 0 becomes 1";
  EXPECT_EQ(party(0)[PartyBattler::RowOffsetX], 16);
  EXPECT_EQ(party(0)[PartyBattler::Pow], 30);
  EXPECT_EQ(party(1)[PartyBattler::LowHp], 1);
  EXPECT_EQ(party(2)[PartyBattler::LowHp], 1) << "103 / 4 = 25";
  EXPECT_EQ(party(3)[PartyBattler::LowHp], 0);
  EXPECT_EQ(party(3)[PartyBattler::Absent], 1);
  EXPECT_EQ(party(4)[PartyBattler::DownFlag], 1);
  // An absent member still takes its draw.
  EXPECT_EQ(party(3)[PartyBattler::PoseTimer], 3);
  EXPECT_EQ(world().MenuStateBlock.MainMenuCounter, 0);
}

TEST_F(SetupTest, EnemyRecordsAndEmptySlots) {
  Setup();
  EXPECT_EQ(enemy(0)[EnemyBattler::Hp], 50);
  EXPECT_EQ(enemy(0)[EnemyBattler::Spd], 0) << "a monster's speed is copied as it is";
  EXPECT_EQ(enemy(0)[EnemyBattler::Attributes + 1], 9);
  EXPECT_EQ(enemy(0)[EnemyBattler::Absent], 0);
  // Each enemy slot has 32 values of its own, so slot 2 starts at 64 and its 77 lies at 67.
  EXPECT_EQ(at(BattleControl::EnemyActionTables + 3), 77);
  EXPECT_EQ(at(BattleControl::EnemyActionTables + 2 * 32 + 3), 77);
  // An empty slot has 1 HP, so Absent tells it apart and not Hp.
  EXPECT_EQ(enemy(1)[EnemyBattler::Absent], 1);
  EXPECT_EQ(enemy(1)[EnemyBattler::Hp], 1);
  EXPECT_EQ(static_cast<std::uint32_t>(enemy(1)[EnemyBattler::Colour]), 0x00FFFFFFu);
  EXPECT_EQ(enemy(1)[EnemyBattler::Spd], 1);
  EXPECT_EQ(enemy(0)[EnemyBattler::ExtraActions], 0);
}

TEST_F(SetupTest, BossFormationAndFormationKinds) {
  state().FormationIndex = 80;
  state().FormationTable.KindFlags[80] = 1;
  Setup();
  // The extra action goes to slot 0 alone, though slot 1 holds the same monster.
  EXPECT_EQ(enemy(0)[EnemyBattler::ExtraActions], 1);
  EXPECT_EQ(enemy(1)[EnemyBattler::ExtraActions], 0);
  EXPECT_EQ(enemy(1)[EnemyBattler::Weapon], 21);
  EXPECT_EQ(enemy(1)[EnemyBattler::Mirrored], 1);
  EXPECT_EQ(enemy(1)[EnemyBattler::DownProof], 1);
  EXPECT_EQ(enemy(2)[EnemyBattler::Weapon], 0) << "an empty slot gets nothing";

  SetUp();
  state().FormationIndex = 80;
  state().FormationTable.KindFlags[80] = 2;
  Setup();
  EXPECT_EQ(enemy(0)[EnemyBattler::Weapon], 0);
  EXPECT_EQ(enemy(0)[EnemyBattler::DownProof], 1);
}

TEST_F(SetupTest, PlacesOnScreen) {
  state().FormationIndex = 17;
  Setup();
  // Even and odd slots form two columns: members 0, 2 and 4 stand at 741, 825 and 909, members 1
  // and 3 at 920 and 1004. The party drifts right by 84 and the enemies left by 96.
  const int party_x[] = {741, 920, 825, 1004, 909};
  const int enemy_x[] = {438, 183, 342, 87, 246};
  for (int k = 0; k < 5; ++k) {
    EXPECT_EQ(party(k)[PartyBattler::ScreenX], party_x[k]);
    EXPECT_EQ(party(k)[PartyBattler::ScreenY], 18 + 81 * k);
    EXPECT_EQ(enemy(k)[EnemyBattler::ScreenX], enemy_x[k]);
    EXPECT_EQ(enemy(k)[EnemyBattler::ScreenY], 81 * k);
  }
  EXPECT_EQ(enemy(5)[EnemyBattler::ScreenX], 0);
  EXPECT_EQ(enemy(5)[EnemyBattler::ScreenY], 0);
}

// A formation the layout table does not list still puts every battler at a
// place of its own on the screen.
TEST_F(SetupTest, UnlistedFormationGetsADefaultLayout) {
  state().FormationIndex = 7;
  Setup();
  std::vector<std::pair<int, int>> places;
  for (int k = 0; k < 5; ++k) places.push_back({party(k)[PartyBattler::ScreenX], party(k)[PartyBattler::ScreenY]});
  for (int k = 0; k < 6; ++k) places.push_back({enemy(k)[EnemyBattler::ScreenX], enemy(k)[EnemyBattler::ScreenY]});
  for (std::size_t i = 0; i < places.size(); ++i) {
    EXPECT_GE(places[i].first, 0) << i;
    // The limits are 1152 and 560, which leaves 128 by 160 pixels free towards the far edges.
    EXPECT_LE(places[i].first, 1280 - 128) << i;
    EXPECT_GE(places[i].second, 0) << i;
    EXPECT_LE(places[i].second, 720 - 160) << i;
    for (std::size_t j = 0; j < i; ++j) EXPECT_NE(places[i], places[j]) << i << " and " << j;
  }
}

TEST_F(SetupTest, LaterFramesLeaveTheBattleAsItIs) {
  Setup();
  enemy(0)[EnemyBattler::Hp] = 3;
  // An empty script turns any draw of the second call into a fault.
  CountedScript none({});
  CObjectIcDXBtl().SetupBattle();
  EXPECT_EQ(enemy(0)[EnemyBattler::Hp], 3);
  EXPECT_TRUE(none.faults.empty());
}

}  // namespace
