// The field menu's configuration page and the upkeep of the party's
// figures; built with them.
#include "menus/Menu.h"

void CMenuIcDX::ConfigPageInput() {}
bool CMenuIcDX::ConfigPageStep() { return true; }
void CMenuIcDX::ConfigPageDraw() {}
void CMenuIcDX::CharacterUpkeep() {}
