// The battle scene's frame: every battle routine in its fixed order. It
// lives beside the drawing because it composes rules and screen; the rules
// themselves draw nothing.
#include "battle/rules/BattleClasses.h"
#include "battle/screen/CObjectIcDXBtl30.h"
#include "engine/CDx_Gr.h"
#include "engine/CObjectIcDX.h"
#include "engine/Game.h"
#include "menus/Menu.h"

int Game::BattleFrame() {
  CObjectIcDXBtl setup_and_turns;
  CObjectIcDXBtl20 resolution;
  CObjectIcDXBtl21 landing;
  CObjectIcDXBtl30 scene;
  CObjectIcDXBtl40 results;
  CMenuIcDXBtl windows;
  CObjectIcDX overlays;

  dx_gr->ClearSprites();
  setup_and_turns.SetupBattle();
  windows.UpdateCommandInput();
  scene.DrawBattleBackground();
  setup_and_turns.UpdateTurn();
  resolution.ResolveActions();
  landing.ApplyActionEffects();
  scene.DrawBattleScene();
  results.UpdateResults();
  windows.DrawBattleWindows();
  results.DrawAilmentIcons();
  scene.DrawImpactFlash();
  StepScreenFade();
  StepBgmFade();
  overlays.DrawFade();
  overlays.DrawBorderMasks();
  overlays.DrawDebugLine();
  return 1;
}
