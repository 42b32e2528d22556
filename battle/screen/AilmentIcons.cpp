// The ailment icons beside the party's names; built with the settlement.
#include "battle/rules/BattleClasses.h"

void CObjectIcDXBtl40::DrawAilmentIcons() {}
