/*
 * Creates and destroys the engine and scene objects and advances the music and screen fades by one
 * step per call. Both fades run on request flags in shared state, and a finished fade-in clears
 * its own flag.
 */
#include "engine/Game.h"

#include "engine/CDx_Gr.h"
#include "engine/CXa2.h"
#include "engine/CXi.h"
#include "engine/System.h"
#include "world/BattleSceneEntity.h"
#include "world/MapSceneEntity.h"

Game* g_game = nullptr;

namespace {
// StepBgmFade's latch: set on the opening frame of a fade-in.
struct BgmFadeLatch {
  bool opened;
};
BgmFadeLatch g_bgm_fade = {};
}  // namespace

void Game::ResetBgmFadeLatch() { g_bgm_fade = BgmFadeLatch{}; }

Game::Game() {
  // Each pointer is stored as soon as its object exists; no member is given
  // the pointers it needs here (the shell does that once the window exists).
  system = new System();
  map_scene = new MapSceneEntity();
  map_scene->Init();
  battle_scene = new BattleSceneEntity();
  dx_gr = new CDx_Gr();
  xi = new CXi();
  xa2 = new CXa2();
}

int Game::DeleteObjects() {
  // CXa2's destructor releases no voices or samples, so CXa2::Release has to run before this.
  delete xa2;
  xa2 = nullptr;
  delete xi;
  xi = nullptr;
  delete dx_gr;
  dx_gr = nullptr;
  delete battle_scene;
  battle_scene = nullptr;
  delete map_scene;
  map_scene = nullptr;
  delete system;
  system = nullptr;
  return 1;
}

int Game::StepBgmFade() {
  System& s = *system;
  // A hundredth of the volume per call: 10,000 gives step 100, so the calls set 0, 100 and so on
  // up to 9,900, and the 101st sets the full value. Below 100 the division would give 0; 500
  // instead makes the fade end at once.
  const int step = s.BgmVolume < 100 ? 500 : s.BgmVolume / 100;
  const bool voice = s.SoundMode == 2 && s.AudioUnavailable == 0 && xa2;
  if (s.BgmFadeInRequest) {
    if (!g_bgm_fade.opened) {
      s.BgmFadeCounter = 0;
      g_bgm_fade.opened = true;
    }
    if (s.BgmFadeCounter < s.BgmVolume / step) {
      if (voice) xa2->SetBgmVoiceVolume(static_cast<float>(s.BgmFadeCounter * step * 0.0001));
      ++s.BgmFadeCounter;
    } else {
      s.BgmFadeCounter = 0;
      s.BgmFadeInRequest = 0;
      if (voice) xa2->SetBgmVoiceVolume(static_cast<float>(s.BgmVolume * 0.0001));
      g_bgm_fade.opened = false;
    }
  }
  return 1;
}

int Game::StepScreenFade() {
  FieldMapState& f = *map_scene->GetGameState();
  // From 251 the level goes straight to 255; 253 + 5 would wrap to 2 in eight bits.
  if (f.FadeOutRequest && f.FadeLevel < 255) f.FadeLevel = static_cast<std::uint8_t>(f.FadeLevel > 250 ? 255 : f.FadeLevel + 5);
  if (f.FadeInRequest) {
    if (f.FadeLevel > 0) f.FadeLevel = static_cast<std::uint8_t>(f.FadeLevel < 5 ? 0 : f.FadeLevel - 5);
    if (f.FadeLevel == 0) {
      f.FadeOutRequest = 0;
      f.FadeInRequest = 0;
    }
  }
  return 1;
}

int Game::Present() {
  dx_gr->Present();
  return 1;
}
