// The field menu's equipment page: the chosen member's five slots, the
// inventory to equip from, and the statistics the equipment gives.
#include <cstdio>

#include "engine/CDx_Gr.h"
#include "engine/CObjectIcDX.h"
#include "engine/TextureSlots.h"
#include "menus/FieldMenuCommon.h"
#include "menus/ItemIcons.h"
#include "menus/Menu.h"
#include "world/MapSceneEntity.h"
#include "world/TextFormats.h"

using namespace fieldmenu;

namespace {

// Must agree with the list shape MenuInput scrolls by, whose bottom row is 18.
constexpr int kEquipVisible = 57;  // 19 rows of 3
constexpr int kFixedWeaponCharacter = 6;
constexpr std::uint32_t kWhite = 0xFFFFFFFF, kGrey = 0xFF9F9F9F;

bool CannotEquip(const MapSceneEntity& m, int id, int c) {
  return ItemOf(m, id)[ItemRecord::CannotEquip + c] == 1;
}

// An id outside the record table becomes 0, so a slot holding a bad number still gives a valid
// lookup.
int ValidItem(int id) { return id >= 0 && id < kItemRecordSlots ? id : 0; }

// An item taken off goes onto its stack, or a new stack of one at the end.
void PutBack(Inventory& inv, int id) {
  // The clamp keeps the search inside the arrays even if Count is larger than the capacity.
  const int n = inv.Count < kListCapacity ? inv.Count : kListCapacity;
  for (int e = 0; e < n; ++e) {
    if (inv.Entries[e].ItemId == id) {
      ++inv.Quantities[e];
      return;
    }
  }
  if (n >= kListCapacity) return;
  inv.Entries[n] = {n, id};
  inv.Quantities[n] = 1;
  inv.Count = n + 1;
}

}  // namespace

// MenuFrame calls this before EquipPageDraw, so a change and the figures it gives show in the same
// frame.
void CMenuIcDX::EquipPageStep() {
  MapSceneEntity& m = *map_scene;
  MenuStateBlock& ms = m.MenuStateBlock;
  if (ms.PageCursor != 2) return;
  // Asked before the window states are tested, so TakeConfirm sees the Z key in every frame of
  // this page, also while a window is still opening.
  const bool fresh = TakeConfirm(*system, ReadKeys(*system).z);
  if (!fresh || ms.TargetWindowState != kWindowActive || ms.PartyColumnState != kWindowActive ||
      ms.PageWindowState != kWindowActive || !Present(m, ms.PartyCursor))
    return;
  const int c = Chosen(m);
  const int s = ms.RowCursor;
  if (s < 0 || s >= CharacterRecord::kEquipmentCount) return;
  if (s == 0 && c == kFixedWeaponCharacter) return;
  std::int32_t& slot = m.Characters[c][CharacterRecord::Equipment + s];
  Inventory& inv = m.Data.Inventory;
  // Cursor row 2, scroll 6 and column 1 give entry 13. EquipPageDraw and DrawHelpText count the
  // same way, so the bar, the list and the description agree.
  const int e = ms.TargetCursor * 3 + m.State.ItemListTop + ms.TargetColumn;
  const int id = ItemIdAt(m, e);
  // Choosing an entry without an item takes off what the slot holds.
  if (ItemTypeAt(m, e) == 0) {
    if (slot != 0) PutBack(inv, ValidItem(slot));
    slot = 0;
    return;
  }
  // Each slot takes one item type: slot 0 takes type 14, slot 4 takes type 18.
  if (ItemOf(m, id)[ItemRecord::Type] != 14 + s || CannotEquip(m, id, c)) return;
  // A spent stack (drawn invisible) has nothing to give: equipping from it
  // would make the item out of nothing.
  if (inv.Quantities[e] < 1) return;
  // PutBack only raises a stack or appends one, so e still names the chosen stack afterwards.
  // Choosing the item already worn from a stack of one goes 1, 2, 1 and the stack stays.
  if (slot != 0) PutBack(inv, ValidItem(slot));
  if (inv.Quantities[e] >= 1) --inv.Quantities[e];
  slot = id;
  // Removal comes last, because e must keep naming the chosen stack until its quantity is settled.
  if (inv.Quantities[e] == 0) RemoveEntry(inv, e);
}

// The status page uses this too. Each format fills exactly the 16 cells drawn, for example 4
// characters and 12 digits for Exp, so the numbers line up on the right.
void CMenuIcDX::DrawLevelAndPools(const CharacterRecord& r, int x, int y) {
  char b[40];
  std::snprintf(b, sizeof b, "Level   %8d", r[CharacterRecord::Level]);
  DrawAsciiRun(b, 16, x, y);
  std::snprintf(b, sizeof b, "Exp %12d", r[CharacterRecord::Experience]);
  DrawAsciiRun(b, 16, x, y + 20);
  std::snprintf(b, sizeof b, "ExpNext %8d", r[CharacterRecord::ExpToNext]);
  DrawAsciiRun(b, 16, x, y + 40);
  std::snprintf(b, sizeof b, "HP   %5d/%5d", r[CharacterRecord::Hp], r[CharacterRecord::MaxHp]);
  DrawAsciiRun(b, 16, x, y + 80);
  std::snprintf(b, sizeof b, "EN   %5d/%5d", r[CharacterRecord::En], r[CharacterRecord::MaxEn]);
  DrawAsciiRun(b, 16, x, y + 100);
  std::snprintf(b, sizeof b, "MP   %5d/%5d", r[CharacterRecord::Mp], r[CharacterRecord::MaxMp]);
  DrawAsciiRun(b, 16, x, y + 120);
}

void CMenuIcDX::DrawFigureColumn(const CharacterRecord& r, int x, int y) {
  const int values[11] = {r[CharacterRecord::PowerGrowth],  r[CharacterRecord::SpeedGrowth],
                          r[CharacterRecord::VitalityGrowth], r[CharacterRecord::MagicGrowth],
                          r[CharacterRecord::Attack],       r[CharacterRecord::Defence],
                          r[CharacterRecord::Accuracy],     r[CharacterRecord::Evasion],
                          r[CharacterRecord::MagicSuccess], r[CharacterRecord::MagicResistance],
                          r[CharacterRecord::Critical]};
  char b[40];
  for (int k = 0; k < 11; ++k) {
    // The first six values are plain numbers, the last five percentages. Both forms are 8
    // characters wide, and the 20 px steps match the labels, messages 45 to 55.
    std::snprintf(b, sizeof b, k < 6 ? "%8d" : "%7d%%", values[k]);
    DrawAsciiRun(b, 8, x, y + 20 * k);
  }
}

void CMenuIcDX::EquipPageDraw() {
  MapSceneEntity& m = *map_scene;
  MenuStateBlock& ms = m.MenuStateBlock;
  if (ms.MainMenuCounter < 8 || ms.PageWindowCounter < 8 || !Present(m, ms.PartyCursor)) return;
  const int c = Chosen(m);
  CharacterRecord& r = m.Characters[c];

  // Attack and defence follow the equipment while the page is shown.
  auto value = [&](int id) { return ItemOf(m, ValidItem(id))[ItemRecord::Value]; };
  // This writes the character's record, not just the screen, and must run before DrawFigureColumn
  // reads it. A weapon value of 30 and a PowerBase of 12 give Attack 42.
  r[CharacterRecord::Attack] = value(r[CharacterRecord::Weapon]) + r[CharacterRecord::PowerBase];
  int def = r[CharacterRecord::Vitality];
  for (int a = 0; a < CharacterRecord::kArmourCount; ++a) def += value(r[CharacterRecord::Armour + a]);
  r[CharacterRecord::Defence] = def;

  for (int k = 45; k <= 55; ++k) DrawMessage(k, 586, 20 * k - 894);
  for (int k = 56; k <= 60; ++k) DrawMessage(k, 850, 40 * k - 2224);
  const ItemNames& names = m.Data.ItemNameTable;
  auto name = [&](int id, int x, int y, std::uint32_t colour) {
    // Id 0 draws no name, so an empty slot shows no text.
    if (id > 0 && id < ItemNames::kSlots)
      DrawGlyphRun(names.Name(id), TextLineLength(names.Lengths, id, ItemNames::kWidth), x, y, colour);
  };
  auto icon = [&](int id, int x, int y, std::uint32_t colour) {
    SpriteParams p = CObjectIcDX::Quad(kSlotInterface, x, y, 16, 16, ItemIconSourceX(ItemOf(m, id)[ItemRecord::Type], ItemOf(m, id)[ItemRecord::SubKind]), 16, 16, 16, colour);
    if (dx_gr) dx_gr->SetSprite(&p);
  };
  for (int i = 0; i < CharacterRecord::kEquipmentCount; ++i) {
    const int id = ValidItem(r[CharacterRecord::Equipment + i]);
    icon(id, 894, 40 * i + 39, kWhite);
    name(id, 914, 40 * i + 36, kWhite);
  }
  const int top = m.State.ItemListTop;
  // The scroll can pass the end of a short inventory: 10 entries with the top at 12 give -2, and
  // both list loops then draw nothing.
  int n = m.Data.Inventory.Count - top;
  if (n > kEquipVisible) n = kEquipVisible;
  for (int p = 0; p < n; ++p) {
    const int row = p / 3, col = p % 3, e = top + p;
    const int id = ItemIdAt(m, e);
    const bool grey = CannotEquip(m, id, c);
    // A spent stack gets zero alpha, and that test comes before the grey one so that it also hides
    // items the member cannot equip.
    const std::uint32_t colour = QuantityAt(m, e) == 0 ? 0x00FFFFFF : grey ? kGrey : kWhite;
    icon(id, 318 + 288 * col, 325 + 20 * row, colour);
    name(id, 338 + 288 * col, 322 + 20 * row, colour);
  }
  DrawHelpText(1, 0, 0);

  DrawLevelAndPools(r, 362, 44);
  DrawFigureColumn(r, 706, 6);
  char b[40];
  // The second pass repeats the layout of the first and adds the quantities, 216 px right of each
  // name; the two must be moved together.
  for (int p = 0; p < n; ++p) {
    const int row = p / 3, col = p % 3, e = top + p;
    const int id = ItemIdAt(m, e);
    if (id > 299) std::snprintf(b, sizeof b, "  ");
    else std::snprintf(b, sizeof b, "%2d", QuantityAt(m, e));
    DrawAsciiRun(b, 2, 554 + 288 * col, 322 + 20 * row, CannotEquip(m, id, c) ? kGrey : kWhite);
  }
  for (int a = 0; a < 6; ++a) {
    if (r[CharacterRecord::Ailments + a] == 0) continue;
    // Each ailment keeps its own place, so absent ones leave gaps: number 2 is drawn at x 414 from
    // source x 128.
    SpriteParams p = CObjectIcDX::Quad(kSlotInterface, 358 + 28 * a, 198, 32, 32, 96 + 16 * a, 0, 16, 16, kWhite);
    if (dx_gr) dx_gr->SetSprite(&p);
  }
}
