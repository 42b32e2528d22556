// The field menu's configuration page; built with its settings.
#include "menus/Menu.h"

void CMenuIcDX::ConfigPageInput() {}
bool CMenuIcDX::ConfigPageStep() { return true; }
void CMenuIcDX::ConfigPageDraw() {}
