// Where a character's glyph lies on the glyph pages made at start-up.
#include "engine/TextureSlots.h"
#include "menus/Menu.h"

namespace {

struct GlyphRange {
  char16_t first, last;
  int base;
};
// The glyph table's seven ranges, in its order; anything else is glyph 0.
constexpr GlyphRange kRanges[] = {
    {0x0020, 0x007F, 0},   {0x2160, 0x217F, 96},  {0x25A0, 0x25FF, 128},  {0x3000, 0x30FF, 224},
    {0x31F0, 0x31FF, 480}, {0x4E00, 0x9FFF, 496}, {0xFF00, 0xFFEF, 21488},
};
constexpr int kGlyphsPerPage = 400;
constexpr int kGlyphColumns = 20;
constexpr int kGlyphSize = 25;

}  // namespace

int CMenuIcDX::GetGlyphCell(char16_t character, GlyphCell* cell) {
  int n = 0;
  for (const GlyphRange& r : kRanges)
    if (character >= r.first && character <= r.last) {
      n = r.base + (character - r.first);
      break;
    }
  const int page = n / kGlyphsPerPage, k = n % kGlyphsPerPage;
  cell->Character = character;
  cell->SourceX = kGlyphSize * (k % kGlyphColumns);
  cell->SourceY = kGlyphSize * (k / kGlyphColumns);
  cell->Slot = kGlyphPageSlotFirst + page;
  return 1;
}
