/*
 * Maps an item type, and for types 14 and 15 also its sub, to an icon's source x, with 48 as the
 * fallback.
 */
#include "menus/ItemIcons.h"

std::int32_t ItemIconSourceX(std::int32_t type, std::int32_t sub) {
  if ((type >= 2 && type <= 13) || type == 19 || type == 20) return 64;  // usable items
  switch (type) {
    case 1:
      return 240;
    case 14:  // weapons by kind
      if (sub == 2 || sub == 3 || sub == 5 || sub == 6 || sub == 7) return 80;
      if (sub == 8 || sub == 9) return 96;
      if (sub == 10 || sub == 11) return 112;
      if (sub == 12 || sub == 13) return 128;
      if (sub == 14 || sub == 15) return 144;
      // Sub 4 and anything outside 2 to 15 end here.
      return 48;
    case 15:
      return sub == 1 ? 160 : sub == 2 ? 176 : 48;
    case 16:
      return 192;
    case 17:
      return 208;
    case 18:
      return 224;
    default:
      return 48;
  }
}
