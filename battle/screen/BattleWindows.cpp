// The battle's windows: enemies, party, commands, lists, help and results.
#include "menus/Menu.h"

void CMenuIcDXBtl::DrawBattleWindows() {}
