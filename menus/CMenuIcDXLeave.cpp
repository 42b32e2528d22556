// Leaving the field for the title or the picture scene; built with the
// title screen.
#include "menus/Menu.h"

void CMenuIcDX::LeaveFieldAfterFade(int) {}
