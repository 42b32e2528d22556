// The field menu's items page: the inventory list, the use bar (Use,
// Discard one, Discard all) with its yes/no box, and the field effects of
// the items on one member or the whole party.
#include <cstdio>

#include "engine/CDx_Gr.h"
#include "engine/CObjectIcDX.h"
#include "engine/CXa2.h"
#include "engine/System.h"
#include "engine/TextureSlots.h"
#include "menus/FieldMenuCommon.h"
#include "menus/ItemIcons.h"
#include "menus/Menu.h"
#include "world/BattleRng.h"
#include "world/MapSceneEntity.h"
#include "world/TextFormats.h"

using namespace fieldmenu;

namespace {

// Runs the items page as a set of steps that share the menu state block: its window states, their
// counters and the cursors. ItemBarWindows and ItemBarLabels draw the bar and the yes/no box, and
// ItemDiscardStep answers that box. ItemUseStep applies an item through UseOnMember or UseOnParty,
// which report whether anything changed, and only lowers the count. An entry used down to zero
// stays in the list until ItemEmptiedStep removes it, so that step has to run as well.
// ItemListDraw reads the inventory and changes nothing in it.
constexpr std::uint32_t kWhite = 0xFFFFFFFF;

// The use bar is over an item its open windows can still work on: any item
// for the bar and its yes/no box, a usable one for the target window. An
// item moved in under the cursor (the one before it used up or thrown away)
// takes the bar over; one the target window cannot use closes them.
bool BarOnItem(const MapSceneEntity& m) {
  const int type = ItemTypeAt(m, SelectedEntry(m));
  if (type == 0) return false;
  return !Open(m.MenuStateBlock.TargetWindowState) || ItemUsable(type);
}

// Looks at the first six ailments only; callers that care about Down test it as well.
bool AnyOfSix(const CharacterRecord& c) {
  for (int a = 0; a < 6; ++a)
    if (c[CharacterRecord::Ailments + a] != 0) return true;
  return false;
}
// The cure-all passes false and leaves Down alone; reviving and full restoring pass true.
void ClearAilments(CharacterRecord& c, bool down) {
  for (int a = 0; a < 6; ++a) c[CharacterRecord::Ailments + a] = 0;
  if (down) c[CharacterRecord::Ailments + Ailment::Down] = 0;
}
bool Has(const CharacterRecord& c, int a) { return c[CharacterRecord::Ailments + a] != 0; }
bool Full(const CharacterRecord& c) {
  return c[CharacterRecord::Hp] >= c[CharacterRecord::MaxHp] && c[CharacterRecord::Mp] >= c[CharacterRecord::MaxMp] &&
         c[CharacterRecord::En] >= c[CharacterRecord::MaxEn];
}
// Has no test for life or stone, so it also brings back a member with 0 HP.
void Restore(CharacterRecord& c) {
  ClearAilments(c, true);
  c[CharacterRecord::Hp] = c[CharacterRecord::MaxHp];
  c[CharacterRecord::Mp] = c[CharacterRecord::MaxMp];
  c[CharacterRecord::En] = c[CharacterRecord::MaxEn];
}

// One member: whether the item of this type and value did anything.
bool UseOnMember(BattleRng& rng, CharacterRecord& c, int type, int value) {
  // Both flags are read before the switch, so each case judges the member as it was before the
  // item changed anything.
  const bool alive = c[CharacterRecord::Hp] > 0;
  const bool stone = Has(c, Ailment::Stone);
  // Shared by the single cures: a dead or petrified member, or one without the ailment, gives
  // false, and the caller then keeps the item.
  auto cure = [&](int a) {
    if (!alive || !Has(c, a) || stone) return false;
    c[CharacterRecord::Ailments + a] = 0;
    return true;
  };
  switch (type) {
    case 2:
      // With 40 of 100 HP and a value of 50 the member goes to 90; at exactly 100 the item is
      // refused and not used up.
      if (!alive || c[CharacterRecord::Hp] == c[CharacterRecord::MaxHp] || stone) return false;
      c[CharacterRecord::Hp] += value;
      return true;
    case 4:
      if (!alive || c[CharacterRecord::Mp] == c[CharacterRecord::MaxMp] || stone) return false;
      c[CharacterRecord::Mp] += value;
      return true;
    case 5: return cure(Ailment::Poison);
    case 6: return cure(Ailment::Sleep);
    case 7: return cure(Ailment::Paralysis);
    case 8:
      // Stone cannot go through cure, which refuses a petrified member; here stone is the very
      // condition needed.
      if (!alive || !stone) return false;
      c[CharacterRecord::Ailments + Ailment::Stone] = 0;
      return true;
    case 9: return cure(Ailment::Confusion);
    case 10: return cure(Ailment::Silence);
    case 11:
      if (!alive || !AnyOfSix(c) || stone) return false;
      ClearAilments(c, false);
      return true;
    case 12:
      if (c[CharacterRecord::Hp] != 0) return false;
      ClearAilments(c, true);
      // The added 1 turns a draw of 0 into 1 HP, so the revived member counts as alive in the
      // later tests.
      c[CharacterRecord::Hp] = rng.Draw(0, 8) + 1;
      return true;
    case 13:
      // Refused only when there is nothing to mend: no ailment, not down, and HP, MP and EN all
      // full.
      if (!AnyOfSix(c) && !Has(c, Ailment::Down) && Full(c)) return false;
      Restore(c);
      return true;
    default: return false;
  }
}

// Works in two passes: the first asks whether the item would help at least one present member, the
// second applies it. If nobody needs it, no record is touched and false keeps the item.
bool UseOnParty(MapSceneEntity& m, int type, int value) {
  bool applies = false;
  for (int s = 0; s < kPartySlots; ++s) {
    if (!Present(m, s)) continue;
    const CharacterRecord& c = m.Characters[CharacterAt(m, s)];
    if (type == 19 && (AnyOfSix(c) || Has(c, Ailment::Down) || !Full(c))) applies = true;
    if (type == 20 && c[CharacterRecord::Hp] > 0 && !Has(c, Ailment::Stone) &&
        c[CharacterRecord::Hp] != c[CharacterRecord::MaxHp])
      applies = true;
  }
  if (!applies) return false;
  for (int s = 0; s < kPartySlots; ++s) {
    if (!Present(m, s)) continue;
    CharacterRecord& c = m.Characters[CharacterAt(m, s)];
    if (type == 19) Restore(c);
    // Life and stone are tested again because the first pass proved only that some member
    // qualifies, not this one.
    if (type == 20 && c[CharacterRecord::Hp] > 0 && !Has(c, Ailment::Stone)) c[CharacterRecord::Hp] += value;
  }
  return true;
}

}  // namespace

void CMenuIcDX::ItemDiscardStep() {
  MapSceneEntity& m = *map_scene;
  MenuStateBlock& ms = m.MenuStateBlock;
  // The box is answered only with the bar fully open (4) and the target window shut (0), the same
  // states in which ItemBarWindows draws it.
  if (ms.PageCursor != 0 || ms.PageWindowState != 4 || ms.UseBarState != 4 || ms.TargetWindowState != 0 ||
      !Open(ms.ConfirmBoxState))
    return;
  if (!BarOnItem(m)) return;  // the input closes the bar
  const int e = SelectedEntry(m);
  const ItemRecord& item = ItemOf(m, ItemIdAt(m, e));
  // Set on each call before the press is read, so for such an item the cursor cannot rest on yes
  // and a press counts as no.
  if (item[ItemRecord::NoDiscard] == 2) ms.ConfirmCursor = 0;
  const bool z = TakeConfirm(*system, (system->Input.ButtonBits & 1) != 0);
  if (!z) return;
  // Kept in a variable because the state is overwritten at the end, while the sound still depends
  // on what it was.
  const bool wasActive = ms.ConfirmBoxState == kWindowActive;
  // A yes while the box still opens counts; a box shutting has answered, and
  // a second press then would throw away what moved in under the cursor.
  const bool answers = ms.ConfirmCursor == 1 ? ms.ConfirmBoxState == kWindowOpening ||
                                                   ms.ConfirmBoxState == kWindowOpenWaiting || wasActive
                                             : wasActive;
  if (!answers) return;
  if (ms.ConfirmCursor == 1) {
    Inventory& inv = m.Data.Inventory;
    std::int32_t& q = inv.Quantities[e];
    // UseCursor 1 discards one, the other choice the whole stack. From a count of 3, one leaves 2
    // and the entry stays; from a count of 1 it leaves 0 and the entry is removed below.
    if (ms.UseCursor == 1) {
      if (q >= 1) --q;
    } else {
      q = 0;
    }
    if (q <= 0) {
      q = 0;
      if (inv.Entries[e].ItemId != 0) RemoveEntry(inv, e);
    }
  }
  // A yes given while the box was still opening is carried out without this sound. Yes and no both
  // close the box.
  if (xa2 && wasActive) xa2->PlaySe(0);
  ms.ConfirmBoxState = kWindowClosing;
}

void CMenuIcDX::ItemBarWindows() {
  MapSceneEntity& m = *map_scene;
  MenuStateBlock& ms = m.MenuStateBlock;
  if (ms.PageCursor != 0 || ms.PageWindowState != 4 || !BarOnItem(m)) return;
  if (Open(ms.UseBarState)) {
    DrawWindowScaled(304, 680, 527, 40, &ms.UseBarCounter);
    // The bar moves 150 to the right per choice: UseCursor 2 puts it at 647, just left of the
    // label that ItemBarLabels draws at 657.
    DrawCursorBar(347 + 150 * ms.UseCursor, 690, 120, 20, &ms.UseBarCounter);
  }
  if (ms.UseBarState == 4 && ms.TargetWindowState == 0 && Open(ms.ConfirmBoxState)) {
    DrawWindowScaled(831, 680, 351, 40, &ms.ConfirmBoxCounter);
    DrawCursorBar(881 + 150 * ms.ConfirmCursor, 690, 80, 20, &ms.ConfirmBoxCounter);
  }
}

// Repeats the tests of ItemBarWindows, so labels never appear without their window, and also holds
// the text back until the window's counter reaches 8.
void CMenuIcDX::ItemBarLabels() {
  MapSceneEntity& m = *map_scene;
  MenuStateBlock& ms = m.MenuStateBlock;
  if (ms.PageCursor != 0 || ms.PageWindowState != 4 || !BarOnItem(m)) return;
  if (Open(ms.UseBarState) && ms.UseBarCounter >= 8) {
    DrawMessage(21, 387, 688);
    DrawMessage(22, 507, 688);
    DrawMessage(23, 657, 688);
  }
  if (ms.UseBarState == 4 && ms.TargetWindowState == 0 && Open(ms.ConfirmBoxState) && ms.ConfirmBoxCounter >= 8) {
    DrawMessage(15, 891, 688);
    DrawMessage(16, 1051, 688);
  }
}

namespace {
void DrawTargetMarkers(CMenuIcDX& menu, MapSceneEntity& m, bool all) {
  MenuStateBlock& ms = m.MenuStateBlock;
  if (!all) {
    // Party slots lie 96 apart, so slot 2 is framed at y 410.
    menu.DrawBandFrame(28, 96 * ms.TargetCursor + 218, 158, 88, &ms.TargetWindowCounter);
    return;
  }
  for (int s = 0; s < kPartySlots; ++s)
    if (Present(m, s)) menu.DrawBandFrame(28, 96 * s + 218, 158, 88, &ms.TargetWindowCounter);
}
}  // namespace

void CMenuIcDX::ItemUseStep(BattleRng& rng) {
  MapSceneEntity& m = *map_scene;
  MenuStateBlock& ms = m.MenuStateBlock;
  FieldMenuLatches& L = FieldMenuLatch();
  if (ms.PageCursor != 0 || ms.PageWindowState != 4 || ms.UseBarState != 4 || ms.UseCursor != 0 ||
      !Open(ms.TargetWindowState))
    return;
  const int e = SelectedEntry(m);
  const int type = ItemTypeAt(m, e);
  if (!ItemUsable(type) || !BarOnItem(m)) return;
  const bool all = type == 19 || type == 20;
  // Remembered for ItemEmptiedStep, which draws the markers when the item under the cursor can no
  // longer tell whether it was for one or all.
  L.ItemTargetAll = all ? 1 : 0;
  // Drawn before the count, the slot and the press are tested, so the markers show while the
  // player is still choosing.
  DrawTargetMarkers(*this, m, all);

  Inventory& inv = m.Data.Inventory;
  if (inv.Quantities[e] <= 0) return;
  if (!all && !Present(m, ms.TargetCursor)) return;
  const bool z = TakeConfirm(*system, (system->Input.ButtonBits & 1) != 0);
  // TakeConfirm has already been called here, so a press made while the window is still moving
  // goes through it but uses nothing.
  if (!z || ms.TargetWindowState != 4) return;
  const ItemRecord& item = ItemOf(m, inv.Entries[e].ItemId);
  const int value = item[ItemRecord::Value];
  const bool applied =
      all ? UseOnParty(m, type, value) : UseOnMember(rng, m.Characters[CharacterAt(m, ms.TargetCursor)], type, value);
  // Items whose UsedUp is not 1 keep their count, and play no sound here, even when they worked.
  if (applied && item[ItemRecord::UsedUp] == 1 && inv.Quantities[e] >= 1) {
    --inv.Quantities[e];
    if (xa2) xa2->PlaySe(15);
  }
}

void CMenuIcDX::ItemEmptiedStep() {
  MapSceneEntity& m = *map_scene;
  MenuStateBlock& ms = m.MenuStateBlock;
  // Once BarOnItem fails, ItemBarWindows and ItemUseStep return without drawing. This branch draws
  // the bar and the markers in their place, so they do not vanish at once while their windows are
  // still open.
  if (ms.PageCursor == 0 && ms.PageWindowState == 4 && ms.ConfirmBoxState == 0 && Open(ms.TargetWindowState) &&
      Open(ms.UseBarState) && !BarOnItem(m)) {
    DrawTargetMarkers(*this, m, FieldMenuLatch().ItemTargetAll != 0);
    DrawWindowScaled(304, 680, 527, 40, &ms.UseBarCounter);
    DrawCursorBar(347 + 150 * ms.UseCursor, 690, 120, 20, &ms.UseBarCounter);
  }
  const int e = SelectedEntry(m);
  Inventory& inv = m.Data.Inventory;
  // Runs whatever page or window is open; the ItemId test keeps an already empty entry from being
  // removed again.
  if (EntryHeld(m, e) && inv.Quantities[e] <= 0 && inv.Entries[e].ItemId != 0) {
    inv.Quantities[e] = 0;
    RemoveEntry(inv, e);
  }
}

void CMenuIcDX::ItemListDraw() {
  MapSceneEntity& m = *map_scene;
  const int top = m.State.ItemListTop;
  // If the list top is at or past the count, this is zero or less and the loop draws nothing.
  int n = m.Data.Inventory.Count - top;
  if (n > kListVisible) n = kListVisible;
  const ItemNames& names = m.Data.ItemNameTable;
  for (int p = 0; p < n; ++p) {
    // Three columns, filled row by row: with top 3, p = 4 is row 1, column 1 and entry 7, its icon
    // at x 606, y 107.
    const int r = p / 3, c = p % 3, e = top + p;
    const int id = ItemIdAt(m, e);
    const int q = QuantityAt(m, e);
    // The second colour is white with a zero alpha byte, for entries whose count is 0.
    const std::uint32_t colour = q != 0 ? kWhite : 0x00FFFFFF;
    SpriteParams icon = CObjectIcDX::Quad(kSlotInterface, 318 + 288 * c, 87 + 20 * r, 16, 16,
                                          ItemIconSourceX(ItemOf(m, id)[ItemRecord::Type], ItemOf(m, id)[ItemRecord::SubKind]), 16, 16, 16, colour);
    if (dx_gr) dx_gr->SetSprite(&icon);
    if (id > 0 && id < ItemNames::kSlots)
      DrawGlyphRun(names.Name(id), TextLineLength(names.Lengths, id, ItemNames::kWidth), 338 + 288 * c, 84 + 20 * r,
                   colour);
    char b[8];
    if (q == 0 || id > 299) std::snprintf(b, sizeof b, "  ");
    else std::snprintf(b, sizeof b, "%2d", q);
    DrawAsciiRun(b, 2, 554 + 288 * c, 83 + 20 * r);
  }
  DrawHelpText(0, 0, 0);
}
