// The player walked across the field by keys through the play-script
// harness: a shortest way on the map's collision grid round the walls, the
// people standing in the way and anything that would set off an event, then
// the arrow keys held one step at a time (running, X held).
#pragma once

#include <gtest/gtest.h>

#include <functional>

namespace testsupport {

class PlayScript;

// From the field with the player free to move: walks to tile (x, y) of
// this map and stops there at rest, keys up. A battle met on the way is
// handed to `fight` (which returns once the battle scene has ended); when
// the field is back, the way is planned again from where the player stands.
// Someone who steps into the way makes the walker wait and plan again.
// With `onto_exit` the goal is a way out touched by stepping on it: the walk
// ends once the next map is up.
::testing::AssertionResult WalkByKeys(PlayScript& play, int x, int y, const std::function<void()>& fight,
                                      bool onto_exit = false);

}  // namespace testsupport
