/*
 * Fights a battle by tapping Z until the scene changes, the frame limit is reached or the harness
 * stops, tallying frames, turns and felled enemies from the world state on the way.
 */
#include "tests/support/BattleByKeys.h"

#include "tests/support/PlayScript.h"
#include "world/BattleSceneEntity.h"
#include "world/MapSceneEntity.h"

namespace testsupport {

BattleOutcome FightByKeys(PlayScript& play, int max_frames) {
  BattleOutcome out;
  WorldState& st = play.world().State;
  bool entered = false;
  for (int n = 0; n < max_frames; ++n) {
    if (st.SceneId != kSceneBattle) {
      out.left = true;
      break;
    }
    play.Key("Z", n % 2 == 0);
    if (!play.Frame()) break;
    ++out.frames;
    // Read while the battle lasts: its state is cleared when it ends.
    if (st.SceneId == kSceneBattle) {
      int felled = 0;
      for (const EnemyBattler& e : play.battle().Enemies)
        if (e[EnemyBattler::Absent] == 0 && e[EnemyBattler::Fled] == 0 && e[EnemyBattler::Dead] == 1) ++felled;
      // Replaced, not added to, so the last battle frame's count stands.
      out.felled = felled;
    }
    const bool now = st.CommandsEntered == 1;
    // Counts the change to 1, not the frames spent there.
    if (now && !entered) ++out.turns;
    entered = now;
  }
  play.Key("Z", false);
  if (!out.left && st.SceneId != kSceneBattle) out.left = true;
  return out;
}

}  // namespace testsupport
