// The two scenes the engine runs itself: the title, whose frame also steps
// the staged start-up loading, and the timed picture scene that leads back
// to the title.
#include "engine/GameScenes.h"

#include "engine/CDx_Gr.h"
#include "engine/CObjectIcDX.h"
#include "engine/CReSur.h"
#include "engine/Game.h"
#include "engine/Shell.h"
#include "engine/System.h"
#include "platform/MessageBox.h"
#include "world/BattleSceneEntity.h"
#include "world/MapSceneEntity.h"

namespace {

// Once the screen is black: back to a blank world and on to the title (or
// the picture scene), fading in. These are the steps of the menu's leave
// after the fade, which the field shares; the picture scene runs them here
// until the menu code that owns them exists.
void LeaveAfterFade(Game& game, bool to_picture_scene) {
  WorldState& st = game.map_scene->State;
  if (st.FieldMapState.FadeLevel != 255) return;
  st.ObjectInitPending = 1;
  st.MapSetupPending = 1;
  game.map_scene->ReleaseLayerBuffer();
  game.system->BgmTrack = 0;
  game.system->BgmRestartRequest = 0;
  st.CurrentMap = 0;
  st.CountdownMap = 0;
  game.battle_scene->Reset();
  game.map_scene->ResetWorld();
  game.map_scene->ClearMenuState();
  st.FieldMapState.FadeOutRequest = 0;
  st.FieldMapState.FadeInRequest = 1;
  st.FieldMapState.SceneRequest = 0;
  st.SceneId = to_picture_scene ? kScenePicture : kSceneTitle;
  st.FieldMapState.FadeLevel = 255;
}

void DrawOverlays() {
  CObjectIcDX objects;
  objects.DrawFade();
  objects.DrawBorderMasks();
  objects.DrawDebugLine();
}

}  // namespace

PictureSceneLatches& PictureSceneLatch() {
  static PictureSceneLatches latches;
  return latches;
}

void ResetPictureSceneLatches() { PictureSceneLatch() = PictureSceneLatches{}; }

int Game::TitleFrame() {
  CReSur resur;
  if (FatalEndRequested()) return 1;  // reported once; the loop is ending
  if (!resur.ReloadTextures(0)) {
    // Nothing is cleared. The picture will not come by trying again, so the
    // failure is shown once and the game ends in order.
    platform::ShowMessageBox(u"失敗しました。4", u"Error");
    RequestFatalEnd();
    return 1;
  }
  dx_gr->ClearSprites();
  // The title picture and, once the loading is over (PictureReloadPending
  // 0), the title menu are drawn and run here by the title screen's code.
  StepScreenFade();
  StepBgmFade();
  DrawOverlays();
  return 1;
}

int Game::PictureFrame() {
  dx_gr->ClearSprites();
  // The picture, magnified three times; what lies beyond the screen is cut.
  SpriteParams p = CObjectIcDX::Quad(kSlotPictureScene, 16, 0, 1536, 768, 0, 0, 512, 256, 0xFFFFFFFF);
  dx_gr->SetSprite(&p);
  StepScreenFade();
  StepBgmFade();
  DrawOverlays();
  std::int32_t& counter = PictureSceneLatch().FrameCounter;
  if (counter <= kPictureSceneFrames) {
    ++counter;
  } else {
    FieldMapState& fade = map_scene->State.FieldMapState;
    fade.FadeOutRequest = 1;
    fade.FadeInRequest = 0;
    map_scene->MenuStateBlock.TalkState = 0;
    counter = 0;
  }
  LeaveAfterFade(*this, false);
  // The counter ran on through the fade-out; a later visit starts afresh so
  // it shows its picture for the full time too.
  if (map_scene->State.SceneId != kScenePicture) counter = 0;
  return 1;
}
