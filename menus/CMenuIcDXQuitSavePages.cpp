// The field menu's quit page (a yes/no question in the party column, then a
// fade to the title) and its save page (the sixteen slots; Z writes one).
#include "engine/CDx_Gr.h"
#include "engine/CXa2.h"
#include "engine/System.h"
#include "menus/FieldMenuCommon.h"
#include "menus/Menu.h"
#include "platform/MessageBox.h"
#include "platform/Text16.h"
#include "world/CLoadFile.h"
#include "world/MapSceneEntity.h"

using namespace fieldmenu;

namespace {

QuitSaveLatches g_quitSave;

}  // namespace

QuitSaveLatches& QuitSaveLatch() { return g_quitSave; }
void ResetQuitSaveLatches() { g_quitSave = QuitSaveLatches(); }

void CMenuIcDX::QuitPageStep() {
  MapSceneEntity& m = *map_scene;
  MenuStateBlock& ms = m.MenuStateBlock;
  QuitSaveLatches& Q = g_quitSave;
  const int vh = system->ViewHeight;
  // The Z that answers yes also closes the column (in the input); a Z while
  // the column shrinks after an X answers nothing.
  const bool answered = Q.QuitAnswerZ != 0;
  Q.QuitAnswerZ = 0;
  if (Open(ms.PartyColumnState)) {
    DrawWindowFromCentre(851, vh - 224, 200, 50, &ms.PartyColumnCounter);
    DrawCursorBar(855, vh - 220 + 20 * ms.PartyCursor, 190, 20, &ms.PartyColumnCounter);
  }
  if (ms.MainMenuCounter < 8) return;
  WorldState& st = m.State;
  if (ms.PartyColumnState == kWindowActive) st.QuestionAnswer = ms.PartyCursor;
  if (ReadKeys(*system).z && answered && ms.PartyCursor == 1 && Open(ms.PartyColumnState)) {
    st.QuestionAnswer = 1;
    Q.QuitPending = 1;
    st.FieldMapState.FadeOutRequest = 1;
    st.FieldMapState.FadeInRequest = 0;
  }
  if (ms.PartyColumnState == kWindowOpenWaiting || ms.PartyColumnState == kWindowActive) {
    DrawMessage(15, 855, vh - 220);
    DrawMessage(16, 855, vh - 200);
  }
  if (st.FieldMapState.FadeLevel == 255 && Q.QuitPending == 1) {
    Q.QuitPending = 0;
    LeaveFieldAfterFade(0);
  }
}

bool CMenuIcDX::SavePageStep() {
  MenuStateBlock& ms = map_scene->MenuStateBlock;
  std::int32_t* pc = &ms.PageWindowCounter;
  for (int k = 0; k < 8; ++k) {
    DrawWindowScaled(304, 90 * k, 440, 90, pc);
    DrawWindowScaled(744, 90 * k, 440, 90, pc);
  }
  DrawCursorBar(308 + 440 * ms.ColumnCursor, 5 + 90 * ms.RowCursor, 430, 80, pc);

  const std::int32_t state = ms.PageWindowState;
  // One write per press, failed or not: a failure is reported once and the
  // old file and its slot image stay as they were.
  if (!TakeConfirm(*system, ReadKeys(*system).z) || state != kWindowActive) return true;
  if (xa2) xa2->PlaySe(0);
  const int slot = 2 * ms.RowCursor + ms.ColumnCursor;
  if (slot < 0 || slot >= kSaveSlotCount) return true;
  char16_t path[520];
  SaveSlotPath(*system, slot, path);
  CLoadFile files;
  if (!files.WriteSave(path, slot)) {
    platform::ShowMessageBox(u"書き込みに失敗しました。", u"Error");
    return false;
  }
  return true;
}
