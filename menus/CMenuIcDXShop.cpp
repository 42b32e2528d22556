// The shop; built with the shop.
#include "menus/Menu.h"

void CMenuIcDX::ShopInput() {}
void CMenuIcDX::ShopFrame() {}
