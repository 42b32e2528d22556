// The battlers' poses: the standing poses of the party every frame, the
// acting member's strike, cast, row change and run, and the enemies'.
#include "battle/rules/BattleTypes.h"
#include "tests/battle/rules/TurnEngineFixture.h"

namespace {

// Fixture for the pose tests: it writes battle state, runs the pose passes and reads back the
// picture cell chosen for a battler. Members and enemies share one numbering, members 0-4 and then
// enemies from 5, so enemy slot 3 is battler 8.
class PosesTest : public TurnEngineTest {
 protected:
  struct Cell {
    int width, x, y;
    // Comparing the three values as one catches a right place with a wrong width, such as a
    // 32-wide walk cell where a 64-wide strike cell belongs.
    bool operator==(const Cell&) const = default;
  };
  Cell PoseOf(int battler) {
    return {at(BattleControl::PoseWidth + battler), at(BattleControl::PoseCellX + battler),
            at(BattleControl::PoseCellY + battler)};
  }
  // The acting section of one frame for actor in phase.
  void Acting(int actor, int phase) {
    state().CommandsEntered = 1;
    at(BattleControl::CurrentActor) = actor;
    at(BattleControl::ActionPhase) = phase;
    CObjectIcDXBtl rules;
    // The standing pose comes first and UpdateActorPoses then writes over it for the acting
    // battler; in the other order the standing pose would replace the strike. Where the second
    // pass leaves the cell alone, as for a member at phase 8, the standing pose shows through.
    rules.UpdatePartyPoses();
    BattleRng rng;
    rules.UpdateActorPoses(rng);
  }
};

TEST_F(PosesTest, StandingPosesLaterRowsWin) {
  struct Case {
    const char* what;
    std::vector<int> ailments;
    int hit, stance, low_hp, dead;
    Cell cell;
  };
  // Some rows set several conditions at once to pin which one wins: sleep beats hit, stone beats
  // sleep, and the last row, with stone, hit, stance and low HP set as well, still gives the dead
  // cell {128, 0}.
  const Case cases[] = {
      {"idle", {}, 0, 0, 0, 0, {64, 0, 0}},
      {"ready to strike", {}, 0, 1, 0, 0, {64, 192, 80}},
      {"casting", {}, 0, 2, 0, 0, {64, 0, 160}},
      {"hit", {}, 1, 1, 0, 0, {64, 128, 80}},
      {"low HP", {}, 0, 1, 1, 0, {64, 64, 80}},
      {"hit, asleep and poisoned", {Ailment::Sleep, Ailment::Poison}, 1, 0, 0, 0, {64, 0, 80}},
      {"stone wins over sleep", {Ailment::Sleep, Ailment::Stone}, 0, 0, 0, 0, {64, 128, 160}},
      {"paralysed", {Ailment::Paralysis}, 0, 0, 0, 0, {64, 64, 80}},
      {"dead", {Ailment::Stone}, 1, 1, 1, 1, {64, 128, 0}},
  };
  for (const auto& c : cases) {
    // A fresh state per row, or the ailments set by the row before would still be there.
    SetUp();
    for (int a : c.ailments) party(3)[PartyBattler::Ailments + a] = 1;
    party(3)[PartyBattler::Hit] = c.hit;
    party(3)[PartyBattler::LowHp] = c.low_hp;
    party(3)[PartyBattler::DownFlag] = c.dead;
    state().BattleStance[3] = c.stance;
    CObjectIcDXBtl().UpdatePartyPoses();
    EXPECT_EQ(PoseOf(3), c.cell) << c.what;
  }
}

TEST_F(PosesTest, VictoryPosesThenALoopOutOfStep) {
  CObjectIcDXBtl rules;
  // Counters 1 to 12 stay in the row at y 256 while x grows; 13 moves on to the row at y 336.
  const std::pair<int, Cell> cheer[] = {{1, {32, 320, 256}},  {6, {32, 416, 256}},  {12, {32, 480, 256}},
                                       {13, {32, 256, 336}}, {24, {32, 352, 336}}};
  for (const auto& [counter, cell] : cheer) {
    at(BattleControl::BattleOverCounter) = counter;
    rules.UpdatePartyPoses();
    EXPECT_EQ(PoseOf(0), cell) << counter;
  }
  // Timers 12 frames apart, with a cell held for 24 frames: the two members show the same cell for
  // 12 of every 24 frames, hence 48 of the 96 below.
  party(0)[PartyBattler::PoseTimer] = 0;
  party(1)[PartyBattler::PoseTimer] = 12;
  at(BattleControl::BattleOverCounter) = 30;
  int changes0 = 0, changes1 = 0, together = 0;
  // Taken while the cheer cell of counter 24 is still set, so entering the loop counts as one
  // change on top of the four.
  Cell last0 = PoseOf(0), last1 = PoseOf(1);
  for (int n = 0; n < 96; ++n) {
    rules.UpdatePartyPoses();
    changes0 += !(PoseOf(0) == last0);
    changes1 += !(PoseOf(1) == last1);
    together += PoseOf(0).x == PoseOf(1).x;
    last0 = PoseOf(0);
    last1 = PoseOf(1);
    EXPECT_TRUE(PoseOf(0).x == 0 || PoseOf(0).x == 448);
  }
  EXPECT_EQ(changes0, 4 + 1) << "every 24 frames, and once into the loop";
  EXPECT_EQ(together, 48) << "half a period apart";
  (void)changes1;
}

struct ActCase {
  const char* what;
  int command;
  int magic_id;
  int weapon_picture;  // -1: no weapon
  std::vector<std::pair<int, std::pair<int, int>>> cells;  // phase -> cell
};

TEST_F(PosesTest, ActingMemberStrikesOrCastsByPhase) {
  // A weapon strike steps x down by 64: 448 up to phase 3, then 384, 320 and 256. The weapon's
  // picture picks the row: 10 and 35 give y 0, 33 gives 80, 60 gives 160. Magic 90 uses the strike
  // cells, magic 5 the casting ones.
  const ActCase cases[] = {
      {"sword", BattleCommand::Attack, 0, 10, {{0, {448, 0}}, {3, {448, 0}}, {4, {384, 0}}, {5, {320, 0}}, {7, {256, 0}}}},
      {"picture 33", BattleCommand::Attack, 0, 33, {{0, {448, 80}}, {5, {320, 80}}}},
      {"picture 35 is any other weapon", BattleCommand::Attack, 0, 35, {{4, {384, 0}}}},
      {"picture 60", BattleCommand::Attack, 0, 60, {{6, {256, 160}}}},
      {"bare hands", BattleCommand::Attack, 0, -1, {{0, {384, 336}}, {4, {448, 336}}, {7, {448, 336}}}},
      {"swung spell", BattleCommand::Magic, 90, 10, {{4, {384, 0}}}},
      {"spell", BattleCommand::Magic, 5, 10, {{0, {0, 160}}, {1, {64, 160}}, {2, {0, 160}}, {4, {448, 416}}, {6, {384, 416}}}},
      {"item", BattleCommand::Item, 0, 10, {{3, {0, 0}}, {4, {448, 416}}, {7, {448, 416}}}},
      {"phases 8 on stand", BattleCommand::Attack, 0, 10, {{8, {192, 80}}}},
  };
  for (const auto& c : cases) {
    for (const auto& [phase, cell] : c.cells) {
      SetUp();
      state().PartyCommandKind[1] = c.command;
      state().BattleStance[1] = 1;
      party(1)[PartyBattler::MagicId] = c.magic_id;
      // A leftover item id, which the pose pass has to clear when the command is a spell.
      party(1)[PartyBattler::ItemId] = 9;
      if (c.weapon_picture >= 0) {
        party(1)[PartyBattler::Weapon] = 100;
        world().Data.ItemRecords[100][ItemRecord::WeaponPicture] = c.weapon_picture;
      }
      Acting(1, phase);
      EXPECT_EQ(PoseOf(1), (Cell{64, cell.first, cell.second})) << c.what << " phase " << phase;
      if (c.command == BattleCommand::Magic) {
        EXPECT_EQ(party(1)[PartyBattler::ItemId], 0) << c.what;
      }
      if (c.command == BattleCommand::Item) {
        EXPECT_EQ(party(1)[PartyBattler::MagicId], 0) << c.what;
      }
    }
  }
}

TEST_F(PosesTest, RowChangeAndRunAwayWalk) {
  state().PartyCommandKind[2] = BattleCommand::Row;
  // Two per step with a stop at 16, min(2k, 16): step 7 gives 14, steps 8 to 10 give 16.
  const int front[] = {0, 2, 4, 6, 8, 10, 12, 14, 16, 16, 16};
  for (int k = 0; k <= 10; ++k) {
    at(BattleControl::RowStepCounter) = k;
    Acting(2, 0);
    EXPECT_EQ(party(2)[PartyBattler::RowOffsetX], front[k]) << k;
    EXPECT_EQ(PoseOf(2).width, 32);
  }
  // From the back row the walk runs the other way: 16 - 2 * 3 = 10.
  party(2)[PartyBattler::BackRow] = 1;
  at(BattleControl::RowStepCounter) = 3;
  Acting(2, 0);
  EXPECT_EQ(party(2)[PartyBattler::RowOffsetX], 10);
  EXPECT_EQ(PoseOf(2), (Cell{32, 288, 256}));

  state().PartyCommandKind[2] = BattleCommand::Escape;
  party(2)[PartyBattler::Escaped] = 1;
  at(BattleControl::EscapeRolled) = 1;
  // The run starts at the back row's 16, as BackRow is still set, and adds 4 per step: 16 + 4 * 43
  // = 188. Without the stop, step 47 would give 204.
  at(BattleControl::RunStepCounter) = 0;
  Acting(2, 0);
  EXPECT_EQ(party(2)[PartyBattler::Flip], 1);
  EXPECT_EQ(party(2)[PartyBattler::RowOffsetX], 16);
  at(BattleControl::RunStepCounter) = 43;
  Acting(2, 0);
  EXPECT_EQ(party(2)[PartyBattler::RowOffsetX], 188);
  EXPECT_EQ(PoseOf(2), (Cell{32, 352, 256}));  // 43 mod 16 = 11
  at(BattleControl::RunStepCounter) = 47;
  Acting(2, 0);
  EXPECT_EQ(party(2)[PartyBattler::RowOffsetX], 188) << "the pose stays from 44 on";
}

TEST_F(PosesTest, EnemiesOfHumanoidFormationsAndTheActingEnemy) {
  state().FormationIndex = 20;
  state().FormationTable.KindFlags[20] = 1;
  state().FormationTable.SizeTypes[20][1] = 1;
  state().BattleStance[5 + 3] = 2;
  enemy(4)[EnemyBattler::Hit] = 1;
  CObjectIcDXBtl().SetEnemyAction(1, 0, EnemyActionKind::Attack, 0, 0);
  enemy(1)[EnemyBattler::Weapon] = 21;
  // Picture 50 selects the row at y 160, and the x values of phases 2 and 4 match a member's
  // strike.
  world().Data.ItemRecords[21][ItemRecord::WeaponPicture] = 50;
  Acting(6, 2);
  EXPECT_EQ(PoseOf(8), (Cell{64, 0, 160})) << "a casting stance";
  EXPECT_EQ(PoseOf(9), (Cell{64, 128, 80})) << "hit";
  EXPECT_EQ(PoseOf(6), (Cell{64, 448, 160})) << "a humanoid strikes with its weapon";
  Acting(6, 4);
  EXPECT_EQ(PoseOf(6), (Cell{64, 384, 160}));

  // A monster formation: only the lunge of phases 0-3, wider for a wide cell.
  state().FormationTable.KindFlags[20] = 0;
  // The passes must keep this width, because the lunge moves x by one cell: 128 at phase 2, 0 at
  // phase 1.
  at(BattleControl::PoseWidth + 6) = 128;
  Acting(6, 2);
  EXPECT_EQ(PoseOf(6), (Cell{128, 128, 0}));
  Acting(6, 1);
  EXPECT_EQ(PoseOf(6), (Cell{128, 0, 0}));
  enemy(1)[EnemyBattler::Ailments + Ailment::Sleep] = 1;
  Acting(6, 0);
  EXPECT_EQ(PoseOf(6), (Cell{128, 0, 0})) << "an asleep enemy does not move";
}

}  // namespace
