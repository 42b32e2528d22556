// Whole field frames on an in-memory map: the encounter countdown, the
// hand-over to battle, the draw order and the per-map settings.
#include "engine/CDx_Gr.h"
#include "field/CBGIcDX.h"
#include "tests/field/FieldFixture.h"
#include "world/BattleRng.h"

namespace {

class FieldFrameTest : public FieldTest {
 protected:
  // Enters map `map` (its settings on the first idle frame) with the player
  // in the middle of an open map.
  void Enter(int map) {
    st().CurrentMap = map;
    st().CountdownMap = map;
    st().MapSetupPending = 1;
    PutPlayer(10, 10);
  }
  // One whole step left or right (alternating), frames until at rest.
  int Step(int dir) {
    int frames = 0;
    do {
      Frame(dir);
      ++frames;
    } while (!PlayerAtRest() && frames < 200);
    return frames;
  }
};

TEST_F(FieldFrameTest, TheCountdownEndsOnTheDrawnStepAndHandsOverToBattle) {
  Enter(900);
  ScriptedDraws draws({5, 0});  // 45 steps, then the next countdown
  Frame();                   // the map-entry frame arms the countdown, counts nothing
  EXPECT_EQ(st().EncountersEnabled, 1);
  EXPECT_EQ(st().CountdownArmed, 1);
  EXPECT_EQ(st().EncounterStepsLeft, 45);
  Frame();  // standing still counts nothing
  Step(kRight);
  EXPECT_EQ(st().EncounterStepsLeft, 45);
  Step(kLeft);
  EXPECT_EQ(st().EncounterStepsLeft, 44) << "a step is counted by the idle frame after it";
  int steps = 2;
  while (st().BattleRequest == 0 && steps < 60) {
    Step(steps % 2 ? kLeft : kRight);
    ++steps;
  }
  // The idle frame that started the 46th step counted the 45th; the
  // player finishes that step before the screen fades.
  EXPECT_EQ(steps, 46);
  EXPECT_EQ(st().EncounterReady, 1);
  EXPECT_EQ(st().CountdownArmed, 0);
  EXPECT_EQ(draws.Used(), 1u);
  EXPECT_EQ(st().PlayerInputEnabled, 0);
  EXPECT_EQ(st().FieldMapState.FadeOutRequest, 1);

  sys().BgmTrack = 5;
  int frames = 0;
  while (st().SceneId != kSceneBattle && frames < 100) {
    Frame();
    ++frames;
  }
  ASSERT_EQ(st().SceneId, kSceneBattle);
  EXPECT_EQ(frames, 26) << "10 levels a frame to black";
  EXPECT_EQ(st().RandomBattleFlag, 1);
  EXPECT_EQ(st().FormationIndex, 0);
  EXPECT_EQ(st().BattleRequest, 0);
  EXPECT_EQ(st().BattleSetupDone, 0);
  EXPECT_EQ(st().EncounterReady, 0);
  EXPECT_EQ(st().PlayerInputEnabled, 1);
  // Black at the hand-over; the frame's closing fade step then starts the
  // battle's fade-in.
  EXPECT_EQ(st().FieldMapState.FadeLevel, 250);
  EXPECT_EQ(st().FieldMapState.FadeInRequest, 1);
  EXPECT_EQ(st().FieldMapState.FadeOutRequest, 0);
  EXPECT_EQ(sys().BgmTrack, 4);
  EXPECT_EQ(sys().BgmTrackBeforeBattle, 5);
}

TEST_F(FieldFrameTest, StepsIntoAWallAndOpeningTheMenuCountNothing) {
  Enter(900);
  ScriptedDraws draws({0});  // 40 steps
  Frame();
  Cell(10, 9, 1);
  Cell(11, 9, 1);
  for (int i = 0; i < 30; ++i) Frame(kUp);
  world().MenuStateBlock.MainMenuState = 5;
  for (int i = 0; i < 5; ++i) Frame();
  world().MenuStateBlock.MainMenuState = 0;
  EXPECT_EQ(st().EncounterStepsLeft, 40);
}

TEST_F(FieldFrameTest, AScriptedBattleStartsAtRestWithItsOwnTrackAndKeepsTheRandomFlag) {
  Enter(901);
  Frame();
  st().BattleKind = 3;
  st().RandomBattleFlag = 0;
  st().FormationIndex = 80;
  for (int i = 0; i < 27; ++i) Frame();
  EXPECT_EQ(st().SceneId, kSceneBattle);
  EXPECT_EQ(sys().BgmTrack, 3);
  EXPECT_EQ(st().RandomBattleFlag, 0);
  EXPECT_EQ(st().FormationIndex, 80);
  EXPECT_EQ(st().BattleKind, 0);
}

TEST_F(FieldFrameTest, ACountdownEndingForAnotherMapAsksNoBattleAndReArms) {
  Enter(900);
  ScriptedDraws draws({0, 3});
  Frame();
  Step(kRight);
  // An exit leaves CountdownMap behind until the player moves.
  st().EncounterStepsLeft = 1;
  st().CountdownMap = 906;
  Frame();
  EXPECT_EQ(st().BattleRequest, 0);
  EXPECT_EQ(st().EncounterReady, 1) << "the countdown has ended all the same";
  EXPECT_EQ(st().CountdownArmed, 0);
  Step(kLeft);
  Frame();  // the idle frame after the step counts it
  EXPECT_EQ(st().CountdownArmed, 1) << "armed again on the next counted step";
  EXPECT_EQ(st().EncounterStepsLeft, 42);
  EXPECT_EQ(st().BattleRequest, 0);
}

TEST_F(FieldFrameTest, AMapWithoutSettingsNeverCountsDown) {
  Enter(900);
  ScriptedDraws draws({0, 0});
  Frame();
  Enter(908);
  for (int i = 0; i < 60; ++i) Step(i % 2 ? kLeft : kRight);
  EXPECT_EQ(st().MapSetupPending, 1);
  EXPECT_EQ(st().EncountersEnabled, 1);
  EXPECT_EQ(st().EncounterStepsLeft, 40);
  EXPECT_EQ(st().BattleRequest, 0);
}

TEST_F(FieldFrameTest, ObjectsAreDrawnByMapRowWithEqualRowsInPlace) {
  PutPlayer(10, 10);
  // Everything else lies on row 0; these three on rows 5, 12 and 5.
  PutObject(3, 2, 5);
  PutObject(7, 6, 12);
  PutObject(9, 14, 5);
  Frame();
  std::vector<int> order;
  for (int s = 0; s < kFieldObjectCount; ++s) order.push_back(obj(s)[FieldObject::DrawSlotObject]);
  for (int s = 1; s < kFieldObjectCount; ++s)
    EXPECT_LE(obj(s - 1)[FieldObject::DrawSlotKey], obj(s)[FieldObject::DrawSlotKey]);
  EXPECT_EQ(order[kFieldObjectCount - 1], 7);
  EXPECT_EQ(order[kFieldObjectCount - 2], 0);
  EXPECT_EQ(order[kFieldObjectCount - 4], 3);
  EXPECT_EQ(order[kFieldObjectCount - 3], 9);
}

TEST_F(FieldFrameTest, PerMapSettings) {
  struct {
    int map, encounters, background, track;
    bool pending;
  } rows[] = {
      {900, 1, 1, 5, false}, {906, 1, 1, 5, false}, {917, 1, 1, 5, false}, {901, 0, 0, 6, false},
      {902, 0, 0, 6, false}, {903, 0, 0, 6, false}, {904, 0, 0, 6, false}, {905, 0, 0, 6, false},
      {907, 0, 0, 6, false}, {910, 1, 2, 11, false}, {913, 1, 2, 11, false}, {914, 1, 3, 11, false},
      {916, 1, 3, 11, false}, {908, 7, 7, 77, true}, {909, 7, 7, 77, true}, {899, 7, 7, 77, true},
      {918, 7, 7, 77, true},
  };
  for (const auto& r : rows) {
    st().EncountersEnabled = 7;
    st().BattleBackgroundIndex = 7;
    sys().BgmTrack = 77;
    st().MapSetupPending = 1;
    st().PlayerInputEnabled = 0;
    st().FieldMapState.FadeInRequest = 0;
    CDungeon().EnterMap(r.map);
    SCOPED_TRACE(r.map);
    EXPECT_EQ(st().EncountersEnabled, r.encounters);
    EXPECT_EQ(st().BattleBackgroundIndex, r.background);
    EXPECT_EQ(sys().BgmTrack, r.track);
    EXPECT_EQ(st().MapSetupPending, r.pending ? 1 : 0);
    EXPECT_EQ(st().PlayerInputEnabled, r.pending ? 0 : 1);
    EXPECT_EQ(st().FieldMapState.FadeInRequest, r.pending ? 0 : 1);
  }
  // Entering 911 from 910: the same track plays on.
  sys().BgmTrack = 11;
  CDungeon().EnterMap(911);
  EXPECT_EQ(sys().BgmPreviousTrack, 11);
}

TEST_F(FieldFrameTest, AFrameWalksThePlayerAndScrollsTheOthers) {
  world().ReleaseLayerBuffer();
  MakeMap(60, 40);
  PutPlayer(30, 20);
  PutObject(1, 33, 20);
  const int sx = obj(1)[FieldObject::ScreenX];
  const int px = obj(0)[FieldObject::ScreenX];
  Step(kLeft);
  EXPECT_EQ(obj(0)[FieldObject::MapX], 48 * 29);
  EXPECT_EQ(obj(0)[FieldObject::ScreenX], px) << "the player stays in the centre";
  EXPECT_EQ(obj(1)[FieldObject::ScreenX], sx + 48) << "the map scrolls under the others";
  EXPECT_EQ(obj(1)[FieldObject::MapX], 48 * 33);
  // Running: 8 frames for a step instead of 16.
  EXPECT_EQ(Step(kLeft), 16);
  sys().Input.ButtonBits = kButtonX;
  int frames = 0;
  do {
    Frame(kLeft, kButtonX);
    ++frames;
  } while (!PlayerAtRest());
  EXPECT_EQ(frames, 8);
}

TEST_F(FieldFrameTest, AnimatedCellsStepThroughTheirFourFrames) {
  // One slow cell on layer 1 and one fast cell on layer 11, at the camera's
  // top-left cell; nothing else on the map.
  FieldMapState& m = st().FieldMapState;
  for (int i = 0; i < m.MapWidth * m.MapHeight; ++i) m.LayerBuffer[i] = 0;
  PutPlayer(10, 10);
  const int cell = obj(0)[FieldObject::CameraY] / 48 * m.MapWidth + obj(0)[FieldObject::CameraX] / 48;
  m.LayerBuffer[1 * m.MapWidth * m.MapHeight + cell] = 0x0105;
  m.LayerBuffer[11 * m.MapWidth * m.MapHeight + cell] = 0x0805;
  CDx_Gr& gr = *game->dx_gr;
  // The source column of the only quad, from its texture coordinate.
  auto column = [&] { return static_cast<int>(gr.Vertices()[0].u * 512.0f); };
  std::vector<int> slow, fast;
  for (int draw = 0; draw < 48; ++draw) {
    gr.ClearSprites();
    CBGIcDX bg;
    bg.DrawMap(0);
    ASSERT_EQ(gr.QuadCount(), 1u);
    slow.push_back(column());
    EXPECT_EQ(static_cast<int>(gr.Vertices()[1].v * 512.0f), 16) << "row 1";
    gr.ClearSprites();
    bg.DrawMap(1);
    ASSERT_EQ(gr.QuadCount(), 1u);
    fast.push_back(column());
  }
  for (int draw = 0; draw < 48; ++draw) {
    EXPECT_EQ(slow[draw], 80 + 16 * (draw / 12)) << "draw " << draw;
    // Pass 1 follows the pass-0 draw that advanced the fast counter.
    EXPECT_EQ(fast[draw], 80 + 16 * (((draw + 1) % 12) / 3)) << "draw " << draw;
  }
}

TEST_F(FieldFrameTest, AnObjectIsDrawnFromItsSheetCellWithItsShadow) {
  PutPlayer(10, 10);
  PutObject(1, 12, 10);
  FieldObject& o = obj(1);
  page(1)[FieldObjectPage::Sheet] = 5;  // right half of the picture in slot 186
  o[FieldObject::Facing] = 50;
  o[FieldObject::WalkCounter] = 3;  // bob frame 6
  o[FieldObject::DrawSlotObject] = 1;
  CDx_Gr& gr = *game->dx_gr;
  CObjectIcDX draw;
  auto texel = [&](int quad, int corner, bool v) {
    const SpriteVertex& x = gr.Vertices()[4 * quad + corner];
    return static_cast<int>((v ? x.v : x.u) * 512.0f);
  };
  gr.ClearSprites();
  draw.DrawObject(1);
  ASSERT_EQ(gr.QuadCount(), 2u) << "shadow and body";
  EXPECT_EQ(texel(0, 1, false), 0);      // the shadow cell of the interface sheet
  EXPECT_EQ(texel(1, 1, false), 256 + 16 * 8);  // n = 56: column 8 of row 3
  EXPECT_EQ(texel(1, 1, true), 80 * 3);

  // No shadow: the body alone; off the screen: nothing.
  page(1)[FieldObjectPage::NoShadow] = 1;
  page(1)[FieldObjectPage::AnimationKind] = 4;  // frame 8 whatever the walk
  gr.ClearSprites();
  draw.DrawObject(1);
  ASSERT_EQ(gr.QuadCount(), 1u);
  EXPECT_EQ(texel(0, 1, false), 256 + 16 * ((50 + 8) % 16));
  o[FieldObject::ScreenX] = 1248 + 49;
  gr.ClearSprites();
  draw.DrawObject(1);
  EXPECT_EQ(gr.QuadCount(), 0u);
}

TEST_F(FieldFrameTest, FarObjectsAndEveryoneUnderAnOpenMenuStandStill) {
  world().ReleaseLayerBuffer();
  MakeMap(80, 40);
  PutPlayer(10, 10);
  PutObject(1, 14, 10);  // on the screen
  PutObject(2, 60, 10);  // 2880 - 0 = far past 1248 + 96
  for (int j : {1, 2}) page(j)[FieldObjectPage::MotionMode] = 1;
  ScriptedDraws draws({5, 3});  // object 1 walks right three steps
  for (int i = 0; i < 24; ++i) Frame();
  EXPECT_EQ(obj(1)[FieldObject::MapX], 14 * 48 + 24);
  EXPECT_EQ(obj(2)[FieldObject::MapX], 60 * 48) << "no motion off the screen";
  EXPECT_EQ(draws.Used(), 2u) << "and no motion command";

  // The field menu opening: object 1 stops between its tiles.
  world().MenuStateBlock.MainMenuState = 3;
  for (int i = 0; i < 30; ++i) Frame();
  EXPECT_EQ(obj(1)[FieldObject::MapX], 14 * 48 + 24);
  world().MenuStateBlock.MainMenuState = 0;
  for (int i = 0; i < 24; ++i) Frame();
  EXPECT_EQ(obj(1)[FieldObject::MapX], 15 * 48);
  EXPECT_EQ(draws.Faults(), 0u);
}

}  // namespace
