// The field scene's frame: menus, the player's keys, collision, map entry,
// the encounter countdown, the event script, the other objects' motion, the
// fades, the draw order, the hand-over to battle and the drawing.
#include "engine/CDx_Gr.h"
#include "engine/COggVStm.h"
#include "engine/CObjectIcDX.h"
#include "engine/CReSur.h"
#include "engine/Game.h"
#include "engine/System.h"
#include "field/CBGIcDX.h"
#include "field/CEvent001.h"
#include "field/FieldState.h"
#include "field/MapChange.h"
#include "menus/Menu.h"
#include "world/BattleRng.h"
#include "world/MapSceneEntity.h"

namespace field {
namespace {
// Runs one field frame and keeps the animation phase that must outlive it. While the player is
// between steps, FieldFrame takes menu input and keys, checks the step and counts toward a random
// encounter; then the event script runs, the player moves, and the others scroll, choose their
// motion and move. Only after all motion are the objects sorted for drawing and a pending battle
// handed over. Drawing, windows and the fade come last. Flags in WorldState, such as
// BattleRequest, carry requests from one frame to the next.
FrameLatches g_frame = {};
}  // namespace
FrameLatches& Latches() { return g_frame; }
void ResetLatches() { g_frame = FrameLatches{}; }
}  // namespace field

namespace {

constexpr int kBgmTracks = 64;

bool InWindow(std::int32_t s) { return s >= 1 && s <= 8; }

// The field's fade step: 5 levels toward black or clear per call.
void StepFieldFade(FieldMapState& f) {
  // The cap matters because FadeLevel is one byte: 253 + 5 would wrap to 2. Set only one request
  // at a time; with both, each +5 is undone by the -5 and no fade finishes.
  if (f.FadeOutRequest) f.FadeLevel = static_cast<std::uint8_t>(f.FadeLevel > 250 ? 255 : f.FadeLevel + 5);
  if (f.FadeInRequest) {
    if (f.FadeLevel > 0) {
      f.FadeLevel = static_cast<std::uint8_t>(f.FadeLevel < 5 ? 0 : f.FadeLevel - 5);
    } else {
      f.FadeOutRequest = 0;
      f.FadeInRequest = 0;
    }
  }
}

// The step bookkeeping after a frame of motion.
void CountStep(const WorldState& st, FieldObject& o) {
  const std::int32_t v = o[FieldObject::Speed];
  std::int32_t& acc = o[FieldObject::FrameAccumulator];
  if (o[FieldObject::StepTableMode] == 1) {
    const std::int32_t i = o[FieldObject::StepTableIndex];
    acc += v * (i >= 0 && i < kWalkStepCount ? st.WalkStepTable[i] : 0);
    // 65 is the table's end for AtRest. At speed 3 a diagonal starting at 0 gets there on the 22nd
    // call.
    o[FieldObject::StepTableIndex] = i + v > 65 ? 65 : i + v;
  } else {
    acc += v;
  }
  acc %= 48;
}

// The level and learning check: a level never goes down here.
void CheckLevels(Game& game) {
  MapSceneEntity& m = *game.map_scene;
  const PartyOrder& party = m.State.PartyOrder;
  const LevelTable& levels = m.Data.LevelTable;
  for (int s = 0; s < party.PartySize && s < kPartySlots; ++s) {
    const int c = party.PartyIds[s];
    if (c < 0 || c >= kCharacterCount) continue;
    CharacterRecord& ch = m.Characters[c];
    std::int32_t level = ch[CharacterRecord::Level] > 1 ? ch[CharacterRecord::Level] : 1;
    // Every level is tested, so a big gain can skip some: level 5 with enough experience for 7
    // becomes 7 at once.
    for (int L = 1; L <= 99; ++L)
      if (ch[CharacterRecord::Experience] >= levels.B[L] && L > level) level = L;
    ch[CharacterRecord::Level] = level;
    game.LearnSpells(c);
  }
}

// The random-encounter countdown of an idle frame.
void CountEncounter(WorldState& st, bool mapEntry) {
  // StepCounted lets only the first idle frame after a step count. FieldFrame clears it in frames
  // that are not idle, so standing about does not use up steps.
  if (st.EncountersEnabled != 1 || st.StepCounted != 0) return;
  if (st.CountdownArmed == 0) {
    BattleRng rng;
    st.EncounterStepsLeft = rng.Draw(0, 9) + 40;
    st.CountdownArmed = 1;
  }
  // The frame that enters a map uses up no step, and the check below requests no battle in it.
  if (!mapEntry) --st.EncounterStepsLeft;
  if (st.EncounterStepsLeft <= 0) {
    st.EncounterReady = 1;
    st.CountdownArmed = 0;
    if (st.CountdownMap == st.CurrentMap && !mapEntry) st.BattleRequest = 1;
  }
  st.StepCounted = 1;
}

// The draw order: pairs (object, map y) sorted by map y with the gaps
// 121, 40, 13, 4, 1.
void SortDrawOrder(MapSceneEntity& m) {
  FieldObject* o = m.FieldObjects;
  for (int k = 0; k < kFieldObjectCount; ++k) {
    // These two fields belong to draw slot k, not to object k; after the sort, slot 0 names an
    // object with the smallest map y and is drawn first.
    o[k][FieldObject::DrawSlotObject] = k;
    o[k][FieldObject::DrawSlotKey] = o[k][FieldObject::MapY];
  }
  int h = 1;
  while (h < kFieldObjectCount / 3) h = 3 * h + 1;
  for (; h > 0; h /= 3) {
    for (int j = h; j < kFieldObjectCount; ++j) {
      const std::int32_t obj = o[j][FieldObject::DrawSlotObject];
      const std::int32_t key = o[j][FieldObject::DrawSlotKey];
      int i = j;
      // With gap 1 and keys 96, 48 the 48 is held aside, 96 moves to slot 1 and 48 lands in slot
      // 0.
      while (i >= h && o[i - h][FieldObject::DrawSlotKey] > key) {
        o[i][FieldObject::DrawSlotObject] = o[i - h][FieldObject::DrawSlotObject];
        o[i][FieldObject::DrawSlotKey] = o[i - h][FieldObject::DrawSlotKey];
        i -= h;
      }
      o[i][FieldObject::DrawSlotObject] = obj;
      o[i][FieldObject::DrawSlotKey] = key;
    }
  }
}

// Once the screen is black: the battle music, the cleared menus and the
// battle scene.
void HandOverToBattle(System& sys, MapSceneEntity& m) {
  WorldState& st = m.State;
  FieldMapState& f = st.FieldMapState;
  st.PlayerInputEnabled = 0;
  // Called again each frame until the screen is black: level 0 starts the fade, levels between
  // only wait, and 255 makes the switch. A fade-in under way therefore runs down to 0 first.
  if (f.FadeLevel == 0) {
    f.FadeOutRequest = 1;
    f.FadeInRequest = 0;
    return;
  }
  if (f.FadeLevel < 255) return;
  sys.BgmTrackBeforeBattle = sys.BgmTrack;
  const std::int32_t t = st.BattleKind == 2 ? 2 : st.BattleKind == 3 ? 3 : 4;
  sys.BgmTrack = t;
  sys.BgmRestartRequest = 1;
  if (sys.SoundMode == 2 && sys.AudioUnavailable == 0 && t < kBgmTracks) COggVStm(&sys).RewindStream(t);
  sys.BgmRestartRequest = 0;
  m.ClearMenuState();
  if (st.BattleKind == 0) {
    st.RandomBattleFlag = 1;
    st.FormationIndex = 0;
  }
  st.BattleRequest = 0;
  f.FadeLevel = 255;
  f.FadeOutRequest = 0;
  f.FadeInRequest = 1;
  // Cleared along with BattleRequest, since either one would start the hand-over again back on the
  // field. The music and formation choices above need the old value.
  st.BattleKind = 0;
  st.PlayerInputEnabled = 1;
  st.EncounterReady = 0;
  st.SceneId = kSceneBattle;
}

}  // namespace

int Game::FieldFrame() {
  CDungeon dungeon;
  CEvent001 events;
  CBGIcDX bg;
  CObjectIcDX objects;
  CMenuIcDX menu;
  CReSur resur;
  if (dx_gr) dx_gr->ClearSprites();
  if (!resur.ReloadLeaderSprite()) return 0;

  MapSceneEntity& m = *map_scene;
  WorldState& st = m.State;
  FieldMapState& fade = st.FieldMapState;
  MenuStateBlock& menus = m.MenuStateBlock;
  FieldObject* obj = m.FieldObjects;
  // Read once, so a page the script changes picks the objects' motion only from the next frame.
  const int page = field::CurrentPage(m);

  CheckLevels(*this);

  if (field::AtRest(obj[0]) && st.EventWaitCounter == 0) {
    menu.MenuInput();
    objects.ReadPlayerInput();
    objects.CheckCollision(0);
    // Needs the TalkPartner CheckCollision has just written, to tell whether the player has left
    // the exit.
    field::ReleaseHeldExit(m);
    bg.UpdateScroll();
    bool mapEntry = false;
    if (st.MapSetupPending == 1) {
      dungeon.EnterMap(st.CurrentMap);
      mapEntry = true;
    }
    CountEncounter(st, mapEntry);
  } else {
    st.StepCounted = 0;
    st.CountdownMap = st.CurrentMap;
  }

  events.Run();

  obj[0][FieldObject::BaseSpeed] = 3;
  obj[0][FieldObject::FrameInterval] = 1;
  objects.MoveObject(0);
  objects.AnimateObject(0);
  for (int i = 1; i < kFieldObjectCount; ++i) objects.ScrollObject(i);
  // Comes after ScrollObject, which must read the same table index as MoveObject; advancing it
  // earlier would shift the others by the wrong entries.
  CountStep(st, obj[0]);

  for (int i = 1; i < kFieldObjectCount; ++i) {
    obj[i][FieldObject::BaseSpeed] = 1;
    obj[i][FieldObject::FrameInterval] = 1;
  }
  if (st.ObjectInitPending == 1) {
    for (int i = 1; i < kFieldObjectCount; ++i) {
      obj[i][FieldObject::Speed] = 1;
      obj[i][FieldObject::FrameAccumulator] = 48;
      // With StepTableIndex 65 this counts as at rest in both step modes, so the objects are ready
      // for a new motion below.
      obj[i][FieldObject::StepProgress] = 48;
      obj[i][FieldObject::StepTableIndex] = 65;
    }
    st.ObjectInitPending = 0;
  }

  const std::int32_t W = system->ViewWidth;
  const std::int32_t H = system->ViewHeight;
  const TalkTextState& talk = m.Data.TalkTextState;
  for (int i = 1; i < kFieldObjectCount; ++i) {
    FieldObject& o = obj[i];
    const FieldObjectPage& pg = o.Pages[page];
    const bool onScreen = o[FieldObject::ScreenX] >= -96 && o[FieldObject::ScreenX] < W + 96 &&
                          o[FieldObject::ScreenY] >= -240 && o[FieldObject::ScreenY] < H + 240;
    if (field::AtRest(o)) {
      MotionCommand cmd{i, pg[FieldObjectPage::Facing], 0, 0, 0};
      if (o[FieldObject::Absent] == 1 || InWindow(menus.MainMenuState)) {
        objects.SetObjectMotion(cmd);
      } else if (InWindow(menus.ShopState)) {
        menu.FaceTalker();
        objects.SetObjectMotion(cmd);
      } else if (onScreen) {
        cmd.restProgress = 48;
        cmd.restStepIndex = 65;
        if (InWindow(menus.TalkState) && talk.TalkPartner == i && talk.TalkOpen == 1) {
          menu.FaceTalker();
        } else {
          cmd.mode = pg[FieldObjectPage::MotionMode];
        }
        objects.SetObjectMotion(cmd);
        // Runs after the direction is set and object by object, so of two heading for one tile the
        // later one finds it taken and stays.
        objects.CheckCollision(i);
      }
    }
    // An object outside the range freezes mid-step and resumes there once it is back.
    if (onScreen && !InWindow(menus.MainMenuState)) {
      objects.MoveObject(i);
      objects.AnimateObject(i);
      CountStep(st, o);
    }
  }

  StepFieldFade(fade);
  StepBgmFade();

  SortDrawOrder(m);
  field::Latches().FieldBobPhase = (field::Latches().FieldBobPhase + 1) % 48;

  if (field::AtRest(obj[0]) && (st.BattleRequest == 1 || st.BattleKind >= 1)) HandOverToBattle(*system, m);

  bg.DrawMap(0);
  for (int slot = 0; slot < kFieldObjectCount; ++slot) objects.DrawObject(slot);
  bg.DrawMap(1);

  if (st.QuestionPending != 0 && talk.CompletionFlag != 0 && talk.PagesLeft == 1) menu.ChoiceBox();
  if (fade.SceneRequest == 1 || fade.SceneRequest == 2) menu.LeaveFieldAfterFade(fade.SceneRequest == 1 ? 1 : 0);
  // State 16 lasts until both buttons are released, so it cannot return to 0 during a press.
  if ((system->Input.ButtonBits & 3) == 0 && menus.TalkState == 16) {
    menus.TalkState = 0;
    menu.ReleaseGlyphTextures();
  }
  if (menus.TalkState >= 1 && menus.TalkState <= 16) menu.DrawMessageWindow();
  if (menus.MainMenuState >= 1 && menus.MainMenuState <= 16) {
    menu.MenuFrame();
    if (menus.MainMenuState == 16) {
      menus.MainMenuState = 0;
      menu.FinishMenuClose();
    }
  }
  if (st.ShopOpen != 0) {
    menu.ShopInput();
    menu.ShopFrame();
  }

  // The second fade step of the frame, so a fade moves 10 levels a frame and takes about 26 frames
  // from clear to black.
  StepFieldFade(fade);
  StepBgmFade();

  objects.DrawFade();
  objects.DrawBorderMasks();
  objects.DrawDebugLine();
  return 1;
}
