// The field menu's equipment and configuration pages and the upkeep of the
// party's figures; built with those pages.
#include "menus/Menu.h"

void CMenuIcDX::ConfigPageInput() {}
void CMenuIcDX::EquipPageStep() {}
void CMenuIcDX::EquipPageDraw() {}
bool CMenuIcDX::ConfigPageStep() { return true; }
void CMenuIcDX::ConfigPageDraw() {}
void CMenuIcDX::CharacterUpkeep() {}
