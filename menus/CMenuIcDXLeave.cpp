// Leaving the field (or the picture scene) once the screen is black: back
// to a blank world and on to the title, or to the picture scene.
#include "engine/System.h"
#include "menus/Menu.h"
#include "world/BattleSceneEntity.h"
#include "world/MapSceneEntity.h"

void CMenuIcDX::LeaveFieldAfterFade(int toPictureScene) {
  WorldState& st = map_scene->State;
  FieldMapState& fade = st.FieldMapState;
  if (fade.FadeLevel != 255) return;
  st.ObjectInitPending = 1;
  st.MapSetupPending = 1;
  map_scene->ReleaseLayerBuffer();
  system->BgmTrack = 0;
  system->BgmRestartRequest = 0;
  st.CurrentMap = 0;
  st.CountdownMap = 0;
  battle_scene->Reset();
  map_scene->ResetWorld();
  map_scene->ClearMenuState();
  fade.FadeOutRequest = 0;
  fade.FadeInRequest = 1;
  fade.SceneRequest = 0;
  st.SceneId = toPictureScene ? kScenePicture : kSceneTitle;
  fade.FadeLevel = 255;
}
