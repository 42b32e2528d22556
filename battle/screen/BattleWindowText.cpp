// The battle's forms of the typewriter, the help text, the blinking marks
// and the glyph cells.
#include <algorithm>

#include "engine/CDx_Gr.h"
#include "engine/CFontDX.h"
#include "engine/CObjectIcDX.h"
#include "engine/System.h"
#include "engine/TextureSlots.h"
#include "menus/Menu.h"
#include "world/BattleSceneEntity.h"
#include "world/MapSceneEntity.h"

namespace {

constexpr int kBlinkMessage = 12;
// The limit follows from the slot range, so a unit index below it always has a texture slot of its
// own.
constexpr int kRevealLimit = kSingleGlyphSlotEnd - kSingleGlyphSlotFirst;  // 800 glyph textures

}  // namespace

// Zeroing RevealCount makes the next DrawTypewriterText call begin again at the first visible
// unit, and clearing CompletionFlag lets it reveal further units. Glyph textures already made stay
// in their slots until they are remade one by one.
void CMenuIcDXBtl::ResetTypewriter() {
  if (!map_scene) return;
  TalkTextState& t = map_scene->Data.TalkTextState;
  t.RevealCount = 0;
  t.ClearedA = 0;
  t.ClearedB = 0;
  t.CompletionFlag = 0;
}

// The wanted character travels inside the cell itself, which the field menu's lookup then fills
// in. A null cell returns 1 without a lookup.
int CMenuIcDXBtl::GetGlyphCell(CMenuIcDX::GlyphCell* cell) {
  if (!cell) return 1;
  CMenuIcDX glyphs;
  return glyphs.GetGlyphCell(cell->Character, cell);
}

// While the text is incomplete, a call makes the glyph at RevealCount, draws those before it and
// then raises the count, so a glyph first appears one call after it was made. Cost per frame is
// thus one new texture.
void CMenuIcDXBtl::DrawTypewriterText(int x, int y, int which) {
  if (!map_scene || !system) return;
  DataTables& d = map_scene->Data;
  TalkTextState& t = d.TalkTextState;
  const char16_t* text = which == 1
                             ? d.MagicTextTable[std::clamp(t.DescriptionNumber, 0, kMagicTextCount - 1)]
                             : d.ItemTextTable[std::clamp(t.DescriptionNumber, 0, kItemTextCount - 1)];
  int height = 20, width = 10;
  if (system->FontChoice == 0) height = 34, width = 22;
  else if (system->FontChoice == 1) height = 28, width = 11;
  // An odd width selects face 1: width 11 does, widths 10 and 22 give face 0.
  const int face = width % 2 == 1 ? 1 : 0;

  // Keeps 6 + k inside the text slot and the texture index inside the glyph range, whatever count
  // was left over.
  t.RevealCount = std::clamp(t.RevealCount, 0, std::min(kRevealLimit, kTextUnits - 6) - 1);
  if (t.CompletionFlag == 0) {
    const int k = t.RevealCount;
    d.MessageBuffer[k] = text[6 + k];
    if (dx_gr) dx_gr->ReleaseTexture(kSingleGlyphSlotFirst + k);
    CFontDX font;
    font.MakeGlyphTexture(kSingleGlyphSlotFirst + k, &d.MessageBuffer[k], height, width, face);
  }
  const int cw = t.GlyphCellWidth > 0 ? t.GlyphCellWidth : 25;
  const int ch = t.GlyphCellHeight > 0 ? t.GlyphCellHeight : 25;
  int column = 0, line = 0;
  for (int j = 0; j < t.RevealCount; ++j) {
    if (dx_gr) {
      const SpriteParams p = CObjectIcDX::Quad(kSingleGlyphSlotFirst + j, x + 36 + 25 * column, y + 6 + 25 * line,
                                               cw, ch, 0, 0, 25, 25, 0xFFFFFFFF);
      dx_gr->SetSprite(&p);
    }
    ++column;
    // A line ends at the pair 13, 10. Both units still take a column, and the reset after the 10
    // puts the next glyph at the left edge. The fifth such pair raises line to 5 and completes the
    // text.
    if (j >= 1 && d.MessageBuffer[j - 1] == 13 && d.MessageBuffer[j] == 10) {
      ++line;
      column = 0;
      if (line > 4) t.CompletionFlag = 1;
    }
  }
  if (t.CompletionFlag == 0) {
    // A description without five line ends stops at the end of its slot.
    if (t.RevealCount + 1 < std::min(kRevealLimit, kTextUnits - 6)) ++t.RevealCount;
  } else {
    t.RedrawAll = 0;
  }
}

void CMenuIcDXBtl::DrawHelpText(int which) {
  if (!map_scene || !battle_scene) return;
  TalkTextState& t = map_scene->Data.TalkTextState;
  // The number is refreshed further down, so this compares the values of the previous call, and a
  // newly highlighted entry restarts the typewriter one call later.
  if (t.DescriptionNumber != t.PreviousDescriptionNumber) {
    ResetTypewriter();
    t.PreviousDescriptionNumber = t.DescriptionNumber;
  }
  const int e = std::clamp(battle_scene->Control[BattleControl::EntrySlot], 0, kPartySlots - 1);
  const PartyBattler& m = battle_scene->Party[e];
  // The text tables run one ahead of the ids: id 5 reads text 6.
  t.DescriptionNumber = (which == 1 ? m[PartyBattler::MagicId] : m[PartyBattler::ItemId]) + 1;
  if (t.RedrawAll == 1) ResetTypewriter();
  DrawTypewriterText(420, 480, which);
  if (t.CompletionFlag == 1) DrawBlinkMark(1);
}

void CMenuIcDXBtl::DrawBlinkMark(int where) {
  if (!map_scene || !system || !dx_gr) return;
  int bob = 0;
  if (!StepBlinkMark(map_scene->Data.TalkTextState, bob)) return;
  int x = 0, y = 0;
  switch (where) {
    case 1: x = 862, y = 546 + bob; break;
    case 2: x = 751, y = 586 + bob; break;
    case 3: x = 862, y = 290 + bob; break;
    default: {
      x = system->ViewWidth / 2 + 16;
      // The mark sits at the bottom unless field object 0 stands in the lowest 144 pixels, where
      // the mark goes to y 130. In a view 720 high the border is ScreenY 576.
      const bool low = map_scene->FieldObjects[0][FieldObject::ScreenY] <= system->ViewHeight - 144;
      y = low ? system->ViewHeight - 14 + bob : 130 + bob;
      break;
    }
  }
  QueueBlinkGlyphs(x, y);
}

void CMenuIcDXBtl::DrawNextMark() {
  if (!map_scene || !system || !dx_gr) return;
  int bob = 0;
  if (!StepBlinkMark(map_scene->Data.TalkTextState, bob)) return;
  QueueBlinkGlyphs(system->ViewWidth / 2 + 240, system->ViewHeight - 14 + bob);
}

// The blink message's glyphs at (x, y).
void CMenuIcDXBtl::QueueBlinkGlyphs(int x, int y) {
  const auto& names = map_scene->Data.SystemMessageTable;
  const int n = std::clamp(names.Lengths[kBlinkMessage], 0, names.kWidth);
  for (int i = 0; i < n; ++i) {
    CMenuIcDX::GlyphCell cell;
    cell.Character = names.Name(kBlinkMessage)[i];
    GetGlyphCell(&cell);
    // The 25-pixel cell is squashed to a height of 12.
    const SpriteParams p = CObjectIcDX::Quad(cell.Slot, x, y, 25, 12, cell.SourceX, cell.SourceY, 25, 25, 0xFFFFFFFF);
    dx_gr->SetSprite(&p);
  }
}
