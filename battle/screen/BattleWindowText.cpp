// The battle's forms of the typewriter, the help text, the blinking marks
// and the glyph cells.
#include "menus/Menu.h"
#include "world/MapSceneEntity.h"

void CMenuIcDXBtl::ResetTypewriter() {
  if (!map_scene) return;
  TalkTextState& t = map_scene->Data.TalkTextState;
  t.RevealCount = 0;
  t.ClearedA = 0;
  t.ClearedB = 0;
  t.CompletionFlag = 0;
}

int CMenuIcDXBtl::GetGlyphCell(CMenuIcDX::GlyphCell* cell) {
  if (!cell) return 1;
  CMenuIcDX glyphs;
  return glyphs.GetGlyphCell(cell->Character, cell);
}

void CMenuIcDXBtl::DrawTypewriterText(int, int, int) {}
void CMenuIcDXBtl::DrawHelpText(int) {}
void CMenuIcDXBtl::DrawBlinkMark(int) {}
void CMenuIcDXBtl::DrawNextMark() {}
