// The battle's command input and windows; built with them.
#include "menus/Menu.h"

void CMenuIcDXBtl::UpdateCommandInput() {}
void CMenuIcDXBtl::DrawBattleWindows() {}
