// The field menu's save and quit pages and the title's Continue, worked by
// keys through the play-script harness. Each step returns a failure with
// the reason when the game does not get where the keys should take it.
#pragma once

#include <gtest/gtest.h>

namespace testsupport {

class PlayScript;

// From the field at rest with the menu closed: A, down to page `page`, Z.
::testing::AssertionResult OpenFieldMenuPageByKeys(PlayScript& play, int page);

// From the field at rest: the save page opened, the cursor moved to `slot`
// (two to a row) and Z pressed. Returns on the frame the save was written,
// the page still open and the keys up.
::testing::AssertionResult SaveInSlotByKeys(PlayScript& play, int slot);

// From the field at rest: the equipment page opened for party slot
// `member`, equipment slot `slot` (0 weapon, 1 shield, 2 helmet, 3 armour,
// 4 accessory) chosen, and the bag's stack of item `item` taken to it; the
// menu closed again. The frames are drawn meanwhile: the page chooses its
// member and works out the figures as it draws.
::testing::AssertionResult EquipByKeys(PlayScript& play, int member, int slot, int item);

// From an open page of the field menu: back to the main menu, up to the
// quit page, its question answered yes, until the title scene has begun.
::testing::AssertionResult QuitToTitleByKeys(PlayScript& play);

// From the title (its menu up, or on its way): Continue, the cursor moved
// to `slot`, Z held; returns on the first frame of the field scene.
::testing::AssertionResult ContinueFromSlotByKeys(PlayScript& play, int slot);

}  // namespace testsupport
