/*
 * Construction and later resets share one path, and the colours are written last because the zero
 * fill covers the fields that hold them.
 */
#include "world/BattleSceneEntity.h"

#include "world/Tables.h"

BattleSceneEntity::BattleSceneEntity() { Reset(); }

void BattleSceneEntity::Reset() {
  ZeroFill(Control);
  ZeroFill(Party);
  ZeroFill(Enemies);
  ZeroFill(PartyAttributes);
  ZeroFill(EnemyAttributes);
  Control[BattleControl::MarkerColour] = kMarkerColourAfterReset;
  for (PartyBattler& p : Party) p[PartyBattler::Colour] = kBattlerColourAfterReset;
  for (EnemyBattler& e : Enemies) e[EnemyBattler::Colour] = kBattlerColourAfterReset;
}
