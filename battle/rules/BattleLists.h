// The party's lists as the battle keeps them: the inventory and the learned
// spells sorted by id, empty inventory entries taken out, and a dropped item
// added. Shared by the settlement and the battle windows.
#pragma once
#include <cstdint>

struct Inventory;
struct LearnedSkills;

// Entry slot numbers := their index, then a Shell sort by item id (gaps
// 3h + 1 below count / 3, down by / 3), equal ids never swapped; the
// quantities move with their entries.
void SortInventoryById(Inventory& inv);
// The same sort of character c's learned spells; of two entries with the
// same spell id the earlier is removed.
void SortLearnedSpells(LearnedSkills& skills, int c);
// Takes out every entry whose quantity is 0, keeping the order of the rest;
// the entries behind the new count are cleared.
void RemoveEmptyInventoryEntries(Inventory& inv);
// The first entry within the count that holds item; -1 when none does.
int FindInventoryItem(const Inventory& inv, std::int32_t item);
// Quantity + 1 of the entry holding item, else a new entry of quantity 1.
void AddInventoryItem(Inventory& inv, std::int32_t item);
