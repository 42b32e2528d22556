// The field menu; built with the field menu.
#include "menus/Menu.h"

void CMenuIcDX::MenuInput() {}
int CMenuIcDX::MenuFrame() { return 1; }
void CMenuIcDX::FinishMenuClose() {}
int CMenuIcDX::DrawMenuWindows() { return 1; }
void CMenuIcDX::DrawHelpText(int, int, int) {}
