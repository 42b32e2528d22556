// What the field menu's input, frame and pages share: the keys of a frame,
// the chosen member, the selected inventory entry and spell, and the
// inventory's one way of losing an entry.
#pragma once
#include <cstdint>

#include "engine/System.h"
#include "world/MapSceneEntity.h"

namespace fieldmenu {

constexpr int kInventoryLength = 303;  // entries the lists can show
constexpr int kSpellListLength = 120;
constexpr int kListVisible = 87;       // 29 rows of 3 on the items and magic pages

struct Keys {
  bool z, x, a, s, up, down, left, right;
};
inline Keys ReadKeys(const System& sys) {
  const std::int32_t b = sys.Input.ButtonBits, d = sys.Input.DirectionBits;
  return {(b & 1) != 0, (b & 2) != 0, (b & 4) != 0, (b & 8) != 0,
          (d & 1) != 0, (d & 2) != 0, (d & 4) != 0, (d & 8) != 0};
}

inline bool Open(std::int32_t state) { return state >= 1 && state <= 16; }

inline int CharacterAt(const MapSceneEntity& m, int slot) {
  if (slot < 0 || slot >= kPartySlots) return -1;
  const int c = m.State.PartyOrder.PartyIds[slot];
  return c >= 0 && c < kCharacterCount ? c : -1;
}
inline bool Present(const MapSceneEntity& m, int slot) {
  const int c = CharacterAt(m, slot);
  return c >= 0 && m.State.PartyOrder.Absent[c] == 0;
}
inline int LowestPresent(const MapSceneEntity& m) {
  for (int s = 0; s < kPartySlots; ++s)
    if (Present(m, s)) return s;
  return -1;
}
// The chosen member's character id (the party cursor's slot), -1 none.
inline int Chosen(const MapSceneEntity& m) { return CharacterAt(m, m.MenuStateBlock.PartyCursor); }

// Inventory entries: an index outside the leading Count entries is empty.
inline int SelectedEntry(const MapSceneEntity& m) {
  const MenuStateBlock& ms = m.MenuStateBlock;
  return ms.RowCursor * 3 + m.State.ItemListTop + ms.ColumnCursor;
}
inline bool EntryHeld(const MapSceneEntity& m, int e) {
  const Inventory& inv = m.Data.Inventory;
  return e >= 0 && e < inv.Count && e < kListCapacity;
}
inline int ItemIdAt(const MapSceneEntity& m, int e) {
  if (!EntryHeld(m, e)) return 0;
  const int id = m.Data.Inventory.Entries[e].ItemId;
  return id >= 0 && id < kItemRecordSlots ? id : 0;
}
inline int QuantityAt(const MapSceneEntity& m, int e) {
  return EntryHeld(m, e) ? m.Data.Inventory.Quantities[e] : 0;
}
inline const ItemRecord& ItemOf(const MapSceneEntity& m, int id) { return m.Data.ItemRecords[id]; }
inline int ItemTypeAt(const MapSceneEntity& m, int e) { return ItemOf(m, ItemIdAt(m, e))[ItemRecord::Type]; }
inline bool ItemUsable(int type) { return (type >= 2 && type <= 13) || type == 19 || type == 20; }

// Removes entry e: the later entries move down one place, the entry left
// free at the end is zeroed and the count drops by one.
inline void RemoveEntry(Inventory& inv, int e) {
  if (e < 0 || e >= inv.Count || inv.Count > kListCapacity) return;
  for (int k = e; k + 1 < inv.Count; ++k) {
    inv.Entries[k] = inv.Entries[k + 1];
    inv.Quantities[k] = inv.Quantities[k + 1];
  }
  --inv.Count;
  inv.Entries[inv.Count] = {0, 0};
  inv.Quantities[inv.Count] = 0;
}

// Spells: the caster's list entry under the cursor, 0 when empty.
inline int SpellIdAt(const MapSceneEntity& m, int c, int e) {
  if (c < 0) return 0;
  const LearnedSkills& ls = m.Data.LearnedSkills;
  const int n = ls.Counts[c] < kListCapacity ? ls.Counts[c] : kListCapacity;
  if (e < 0 || e >= n) return 0;
  const int id = ls.Lists[c][e].SpellId;
  return id > 0 && id < kMagicRecordSlots ? id : 0;
}
inline int SelectedSpell(const MapSceneEntity& m) {
  const int c = Chosen(m);
  if (c < 0) return 0;
  const MenuStateBlock& ms = m.MenuStateBlock;
  return SpellIdAt(m, c, ms.RowCursor * 3 + m.State.MagicListTop[c] + ms.ColumnCursor);
}
inline bool SpellUsable(int type) { return (type >= 1 && type <= 12) || type == 26 || type == 27; }
inline bool SpellAffordable(const MapSceneEntity& m, int c, int spell) {
  if (c < 0) return false;
  const MagicRecord& r = m.Data.MagicRecords[spell];
  const CharacterRecord& ch = m.Characters[c];
  return ch[CharacterRecord::Mp] >= r[MagicRecord::MpCost] && ch[CharacterRecord::En] >= r[MagicRecord::EnCost];
}

// Confirm is edge-triggered through bit 1 of the button latch: a press
// counts once; the latch clears on a frame where Z is up.
inline bool TakeConfirm(System& sys, bool z) {
  if (!z) {
    sys.Input.ButtonLatch &= ~1;
    return false;
  }
  if (sys.Input.ButtonLatch & 1) return false;
  sys.Input.ButtonLatch |= 1;
  return true;
}

inline void ResetDescription(MapSceneEntity& m) {
  TalkTextState& t = m.Data.TalkTextState;
  t.DescriptionNumber = 1;
  t.PreviousDescriptionNumber = 0;
  t.RevealCount = 0;
  t.CompletionFlag = 0;
}

}  // namespace fieldmenu
