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
#include "menus/Menu.h"
#include "platform/MessageBox.h"
#include "world/BattleSceneEntity.h"
#include "world/MapSceneEntity.h"

namespace {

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
  CTitleIcDX title;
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
  title.Draw();
  // While the loading runs the menu takes no input. A game that could not
  // start has been reported and the title menu opens again.
  if (map_scene->State.PictureReloadPending == 0) title.Update();
  StepScreenFade();
  StepBgmFade();
  DrawOverlays();
  return 1;
}

int Game::PictureFrame() {
  CTitleIcDX title;
  CMenuIcDX menu;
  dx_gr->ClearSprites();
  // The picture, magnified three times; what lies beyond the screen is cut.
  title.DrawBackdrop();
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
  menu.LeaveFieldAfterFade(0);
  return 1;
}
