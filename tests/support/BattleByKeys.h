// A battle fought through the play-script harness by the player's keys
// alone. FightByKeys presses Z afresh every other frame, which in the
// command window picks Attack and its first target for each member in turn,
// and turns the result pages once the battle is over. FightLikeAPlayer plays
// as a careful player does: a member who knows how brings a fallen member
// back, a member whose side has somebody under 60% of their HP heals them
// (with the best healing spell the member knows and can pay for, on all
// when several are low, else a healing item), and everybody else attacks.
#pragma once

namespace testsupport {

class PlayScript;

struct BattleOutcome {
  bool left = false;   // the battle scene handed over within the frames given
  int frames = 0;      // frames it took
  int turns = 0;       // turns whose commands were all entered
  int felled = 0;      // monsters brought down (not run away) by the end
  int heals = 0;       // healing and reviving commands entered (FightLikeAPlayer)
};

// From the first battle frame until the scene is no longer the battle (or
// max_frames have run). Keys are left up.
BattleOutcome FightByKeys(PlayScript& play, int max_frames);
BattleOutcome FightLikeAPlayer(PlayScript& play, int max_frames);

}  // namespace testsupport
