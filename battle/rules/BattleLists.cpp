/*
 * Keeps the inventory and the learned spells as packed arrays, in which the entries in use come
 * first and a count says how many there are. The sorts, the clean-up, the search and the adding
 * all clamp that count to the list's capacity before they index anything. An inventory entry and
 * its quantity sit in two parallel arrays, so each move has to be made in both.
 */
#include "battle/rules/BattleLists.h"

#include <algorithm>
#include <utility>

#include "world/Records.h"

namespace {

int Count(std::int32_t n) { return std::clamp<std::int32_t>(n, 0, kListCapacity); }

// For 40 entries the limit is 13 and h runs 1, 4, 13; dividing by 3 then gives the gaps 13, 4 and
// 1. Short lists start at 1, a plain insertion sort.
int FirstGap(int count) {
  int h = 1;
  while (h < count / 3) h = 3 * h + 1;
  return h;
}

}  // namespace

void SortInventoryById(Inventory& inv) {
  const int n = Count(inv.Count);
  // Slot records the position before the sort and travels with its entry.
  for (int i = 0; i < n; ++i) inv.Entries[i].Slot = i;
  for (int h = FirstGap(n); h >= 1; h /= 3) {
    for (int i = h; i < n; ++i)
      for (int j = i - h; j >= 0 && inv.Entries[j].ItemId > inv.Entries[j + h].ItemId; j -= h) {
        std::swap(inv.Entries[j], inv.Entries[j + h]);
        std::swap(inv.Quantities[j], inv.Quantities[j + h]);
      }
  }
}

void SortLearnedSpells(LearnedSkills& skills, int c) {
  if (c < 0 || c >= kCharacterCount) return;
  LearnedSkillEntry* list = skills.Lists[c];
  std::int32_t& count = skills.Counts[c];
  const int n = Count(count);
  for (int i = 0; i < n; ++i) list[i].Slot = i;
  for (int h = FirstGap(n); h >= 1; h /= 3)
    for (int i = h; i < n; ++i)
      for (int j = i - h; j >= 0 && list[j].SpellId > list[j + h].SpellId; j -= h) std::swap(list[j], list[j + h]);
  // A spell learned twice is kept once.
  int kept = 0;
  for (int i = 0; i < n; ++i) {
    // Sorting has put equal ids side by side, so comparing with the last kept entry finds every
    // duplicate.
    if (kept > 0 && list[kept - 1].SpellId == list[i].SpellId) continue;
    list[kept] = LearnedSkillEntry{kept, list[i].SpellId};
    ++kept;
  }
  for (int i = kept; i < n; ++i) list[i] = LearnedSkillEntry{};
  count = kept;
}

void RemoveEmptyInventoryEntries(Inventory& inv) {
  const int n = Count(inv.Count);
  int kept = 0;
  for (int i = 0; i < n; ++i) {
    if (inv.Quantities[i] == 0) continue;
    inv.Entries[kept] = inv.Entries[i];
    inv.Quantities[kept] = inv.Quantities[i];
    ++kept;
  }
  for (int i = kept; i < n; ++i) {
    inv.Entries[i] = InventoryEntry{};
    inv.Quantities[i] = 0;
  }
  inv.Count = kept;
}

int FindInventoryItem(const Inventory& inv, std::int32_t item) {
  const int n = Count(inv.Count);
  for (int i = 0; i < n; ++i)
    if (inv.Entries[i].ItemId == item) return i;
  return -1;
}

void AddInventoryItem(Inventory& inv, std::int32_t item) {
  if (const int i = FindInventoryItem(inv, item); i >= 0) {
    ++inv.Quantities[i];
    return;
  }
  const int n = Count(inv.Count);
  // A full list drops the new item without notice.
  if (n >= kListCapacity) return;
  inv.Entries[n] = InventoryEntry{n, item};
  inv.Quantities[n] = 1;
  inv.Count = n + 1;
}
