// The field menu's configuration page: eleven settings, each changed at
// once with left and right and kept in effect after the page closes (the
// shell writes Game.ini at exit).
#include <cstdio>

#include "engine/CXa2.h"
#include "engine/CXi.h"
#include "engine/System.h"
#include "menus/FieldMenuCommon.h"
#include "menus/Menu.h"
#include "world/MapSceneEntity.h"

using namespace fieldmenu;

namespace {

// MenuInput holds its own literal copies of this layout (11 rows, pad rows 6 to 9), so moving a
// row means changing both files.
constexpr int kVolumeRow = 4, kEffectRow = 5, kFirstPadRow = 6, kLastPadRow = 9, kSkinRow = 10;
constexpr int kTopVolume = 20;
constexpr int kValueCounts[11] = {2, 2, 4, 2, 21, 21, 10, 10, 10, 10, 10};

bool IsVolumeRow(int r) { return r == kVolumeRow || r == kEffectRow; }

// Pad-map byte k and its row take choice v. Two functions may share a
// button, as they may have none (choices 4-9).
void AssignPadButton(System& s, int k, int v) {
  s.Input.PadMap[k] = static_cast<std::uint8_t>(v);
  // Both copies are written together: the bar is drawn from PadMap, but left and right step on
  // from ConfigValues, which would otherwise still hold the old choice after a pad press.
  s.ConfigValues[kFirstPadRow + k] = v;
}

}  // namespace

// Changes ConfigValues only; ConfigPageStep carries the value into the settings. MenuInput calls
// it after moving RowCursor, so a step goes to the row just reached.
void CMenuIcDX::ConfigPageInput() {
  MenuStateBlock& ms = map_scene->MenuStateBlock;
  const Keys k = ReadKeys(*system);
  const int r = ms.RowCursor;
  const int step =
      StepKeyRepeat(ms.ColumnRepeat, FieldMenuLatch().RepeatA, kKeyRepeatMenus, k.left, k.right, !k.z, !k.z);
  // The row test also keeps the index into kValueCounts in range.
  if (step == 0 || r < 0 || r > kSkinRow) return;
  std::int32_t& v = system->ConfigValues[r];
  const int top = kValueCounts[r] - 1;
  if (step < 0) {
    v = v - 1;
    // Volume rows stop at their ends, the others wrap: left from 0 gives 3 on row 2 but stays 0 on
    // a volume row.
    if (v < 0) v = IsVolumeRow(r) ? 0 : top;
  } else {
    v = IsVolumeRow(r) ? (v < kTopVolume ? v + 1 : kTopVolume) : (v + 1) % kValueCounts[r];
  }
}

bool CMenuIcDX::ConfigPageStep() {
  MapSceneEntity& m = *map_scene;
  MenuStateBlock& ms = m.MenuStateBlock;
  System& s = *system;
  std::int32_t* pc = &ms.PageWindowCounter;
  std::int32_t* cv = s.ConfigValues;
  const int r = ms.RowCursor;
  const Keys k = ReadKeys(s);
  // These are the held keys, not the repeat step: the value is copied in every frame a key is
  // down, and merely moving onto a volume or skin row changes nothing.
  const bool leftRight = k.left || k.right;

  // Apply.
  if (r == 0 && cv[0] != s.FullScreen) s.FullScreenToggleRequest = 1;
  if (r == 1 || (cv[1] != 0) != (s.VSync != 0)) s.VSync = cv[1] == 1 ? 1 : 0;
  if (cv[2] == 0) {
    // Mode 0 is applied only with the cursor on this row, modes 1 to 3 from any row.
    if (r == 2 && s.TimerMode != 0) s.TimerMode = 0;
  } else if (cv[2] == 1 || cv[2] == 2) {
    s.TimerMode = cv[2];
  } else if (cv[2] == 3) {
    // No Wait needs vertical sync; the row shows it on, so the next frame
    // does not turn it off again.
    if (s.TimerMode != 3) {
      s.VSync = 1;
      cv[1] = 1;
    }
    s.TimerMode = 3;
  }
  if (r == 3 || (cv[3] != 0) != (s.FrameSkip != 0)) s.FrameSkip = cv[3] == 1 ? 1 : 0;
  if (r == kVolumeRow) {
    // One notch is 500: notch 13 gives 6500, notch 20 gives 10000. ConfigPageDraw divides by 500
    // to get the notches back.
    if (leftRight && s.BgmVolume <= 10000) s.BgmVolume = cv[kVolumeRow] * 500;
    if (xa2) xa2->ApplyBgmVolume();
  }
  if (r == kEffectRow) {
    // Effect 0 keeps sounding so that the level can be heard.
    if (xa2) xa2->RestartSe0();
    if (leftRight && s.SeVolume <= 10000) s.SeVolume = cv[kEffectRow] * 500;
    if (xa2) xa2->ApplySeVolume();
  }
  if (r >= kFirstPadRow && r <= kLastPadRow) {
    const int pad = r - kFirstPadRow;
    if (leftRight) AssignPadButton(s, pad, cv[r]);
    if (s.Input.InputModeInUse == 1 && xi) {
      xi->PollPads();
      const std::uint16_t b = xi->pads[0].state.pad.buttons;
      int chosen = -1;
      // With several buttons down the last test wins: A with Y gives 3. No button leaves the row
      // as it is.
      if (b & platform::kPadA) chosen = 0;
      if (b & platform::kPadB) chosen = 1;
      if (b & platform::kPadX) chosen = 2;
      if (b & platform::kPadY) chosen = 3;
      if (chosen >= 0) AssignPadButton(s, pad, chosen);
    }
  }
  if (r == kSkinRow && leftRight) m.State.WindowSkin = cv[kSkinRow];

  // Windows and bars: the bars show the settings in effect.
  DrawWindowScaled(304, 0, 879, 720, pc);
  // The pad rows' bar sits 24 px lower, since message 67 takes an extra line above them: row 5
  // gives 314, row 6 gives 390.
  DrawCursorBar(356, r >= kFirstPadRow && r <= kLastPadRow ? 52 * r + 78 : 52 * r + 54, 188, 20, pc);
  const int onOff[4] = {s.FullScreen != 0 ? 1 : 0, s.VSync != 0 ? 1 : 0, s.TimerMode, s.FrameSkip != 0 ? 1 : 0};
  for (int row = 0; row < 4; ++row) DrawCursorBar(394 + 188 * onOff[row], 52 * row + 78, 188, 20, pc);
  for (int row = kFirstPadRow; row <= kLastPadRow; ++row)
    DrawCursorBar(576 + 30 * s.Input.PadMap[row - kFirstPadRow], 52 * row + 78, 30, 20, pc);
  DrawCursorBar(576 + 30 * m.State.WindowSkin, 598, 30, 20, pc);
  return true;
}

void CMenuIcDX::ConfigPageDraw() {
  MapSceneEntity& m = *map_scene;
  const System& s = *system;
  for (int k = 61; k <= 67; ++k) DrawMessage(k, 358, 52 * k - 3118);
  for (int k = 70; k <= 73; ++k) DrawMessage(k, 398, 52 * k - 3252);
  DrawMessage(74, 358, 574);
  const int volumes[2] = {s.BgmVolume / 500, s.SeVolume / 500};
  for (int i = 0; i < 2; ++i)
    for (int b = 0; b < 20; ++b) DrawMessage(b < volumes[i] ? 68 : 69, 398 + 20 * b, 284 + 52 * i);

  DrawAsciiRun("      Window                 ", 29, 398, 76);
  DrawAsciiRun("    FullScreen               ", 29, 586, 76);
  for (int row : {1, 3}) {
    DrawAsciiRun("       OFF                   ", 29, 398, 52 * row + 76);
    DrawAsciiRun("       ON                    ", 29, 586, 52 * row + 76);
  }
  const char* timers[4] = {"    timeGetTime              ", "PerformanceCounter           ",
                           "      Sleep                  ", "     No Wait                 "};
  for (int i = 0; i < 4; ++i) DrawAsciiRun(timers[i], 29, 398 + 188 * i, 180);
  // Each digit takes three 10 px cells, which matches the 30 px steps of the bars drawn by
  // ConfigPageStep.
  for (int row = kFirstPadRow; row <= kSkinRow; ++row)
    DrawAsciiRun("0  1  2  3  4  5  6  7  8  9 ", 29, 586, 52 * row + 76);
  (void)m;
}
