/*
 * Drives the field menu and the title's Continue by sending key scripts to the play-script
 * harness. After the moves that matter, the live menu state is compared with where the cursor or
 * window ought to be, and the first mismatch ends the routine with a message giving the values
 * found. Most keys go through a helper that also waits for the windows to settle; steps where the
 * caller or a poll needs the very next frames send the bare key instead. Saving builds on the page
 * opener, while quitting expects a page to be open already and continuing expects the title scene.
 */
#include "tests/support/FieldMenuByKeys.h"

#include <string>

#include "menus/Menu.h"
#include "tests/support/PlayScript.h"
#include "world/MapSceneEntity.h"

namespace testsupport {

namespace {

// Page numbers are also the count of Down presses from the top entry, which is 0.
constexpr int kEquipPage = 2;
// The bag is a grid filled row by row: entry 7 lies at row 7 / 3 = 2, column 7 % 3 = 1.
constexpr int kEquipColumns = 3;
constexpr int kSavePage = 8;
constexpr int kQuitPage = 7;

::testing::AssertionResult Keys(PlayScript& play, const std::string& script) {
  if (play.Run(script)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "\"" << script << "\": " << play.why();
}

// One key and the frames the menu's windows take to answer it.
::testing::AssertionResult Press(PlayScript& play, const std::string& key) {
  return Keys(play, "press " + key + "; wait 12");
}

}  // namespace

::testing::AssertionResult OpenFieldMenuPageByKeys(PlayScript& play, int page) {
  // A reference, not a copy, so each check below reads the state as the latest key left it.
  MenuStateBlock& ms = play.world().MenuStateBlock;
  if (auto r = Press(play, "A"); !r) return r;
  if (ms.MainMenuState != kWindowActive)
    return ::testing::AssertionFailure() << "A did not open the field menu (state " << ms.MainMenuState << ")";
  // The presses are counted without reading the cursor, which works only if it starts on entry 0;
  // the check after the loop catches any other start.
  for (int i = 0; i < page; ++i)
    if (auto r = Press(play, "Down"); !r) return r;
  if (ms.PageCursor != page)
    return ::testing::AssertionFailure() << "page cursor on " << ms.PageCursor << ", not " << page;
  if (auto r = Press(play, "Z"); !r) return r;
  if (ms.PageWindowState != kWindowActive)
    return ::testing::AssertionFailure() << "page " << page << " did not open (state " << ms.PageWindowState << ")";
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult SaveInSlotByKeys(PlayScript& play, int slot) {
  MenuStateBlock& ms = play.world().MenuStateBlock;
  if (auto r = OpenFieldMenuPageByKeys(play, kSavePage); !r) return r;
  // Slot 5 takes 5 / 2 = 2 presses of Down and, being odd, one of Right; the check then gives 2 *
  // 2 + 1 = 5.
  for (int i = 0; i < slot / 2; ++i)
    if (auto r = Press(play, "Down"); !r) return r;
  if (slot % 2 == 1)
    if (auto r = Press(play, "Right"); !r) return r;
  if (2 * ms.RowCursor + ms.ColumnCursor != slot)
    return ::testing::AssertionFailure() << "save cursor on row " << ms.RowCursor << " column " << ms.ColumnCursor
                                         << ", not slot " << slot;
  // Sent without the twelve settling frames, which would carry the caller past the moment of the
  // save.
  return Keys(play, "press Z");
}

::testing::AssertionResult EquipByKeys(PlayScript& play, int member, int slot, int item) {
  MapSceneEntity& w = play.world();
  MenuStateBlock& ms = w.MenuStateBlock;
  // Character records are indexed by character id, not by place in the party, so the id is looked
  // up for the final check.
  const int c = w.State.PartyOrder.PartyIds[member];
  // Turns drawing on for this routine and puts the former setting back in its destructor, so each
  // early return restores it too.
  struct Presenting {
    PlayScript& p;
    bool was;
    // The old setting is read in the initialiser list, before the body changes it.
    explicit Presenting(PlayScript& q) : p(q), was(q.presenting()) { p.SetPresenting(true); }
    ~Presenting() { p.SetPresenting(was); }
  } drawn(play);
  if (auto r = Press(play, "A"); !r) return r;
  for (int i = 0; i < kEquipPage; ++i)
    if (auto r = Press(play, "Down"); !r) return r;
  if (auto r = Press(play, "Z"); !r) return r;
  for (int i = 0; i < member; ++i)
    if (auto r = Press(play, "Down"); !r) return r;
  if (ms.PartyColumnState != kWindowActive || ms.PartyCursor != member)
    return ::testing::AssertionFailure() << "party cursor on " << ms.PartyCursor << ", not " << member;
  if (auto r = Press(play, "Z"); !r) return r;
  for (int i = 0; i < slot; ++i)
    if (auto r = Press(play, "Down"); !r) return r;
  if (ms.PageWindowState != kWindowActive || ms.RowCursor != slot)
    return ::testing::AssertionFailure() << "equipment cursor on " << ms.RowCursor << ", not slot " << slot;
  if (auto r = Press(play, "Z"); !r) return r;
  // Looked up only now: the open menu has put the bag in order.
  const Inventory& bag = w.Data.Inventory;
  // Takes the first stack of the item with something left in it; the entry < 0 condition ends the
  // search there.
  int entry = -1;
  for (int e = 0; e < bag.Count && entry < 0; ++e)
    if (bag.Entries[e].ItemId == item && bag.Quantities[e] > 0) entry = e;
  if (entry < 0) return ::testing::AssertionFailure() << "item " << item << " is not in the bag";
  for (int i = 0; i < entry / kEquipColumns; ++i)
    if (auto r = Press(play, "Down"); !r) return r;
  for (int i = 0; i < entry % kEquipColumns; ++i)
    if (auto r = Press(play, "Right"); !r) return r;
  // ItemListTop counts entries, not rows, so it is added unscaled: row 1, column 1 with the list
  // scrolled to entry 3 gives 1 * 3 + 3 + 1 = 7.
  const int at = ms.TargetCursor * kEquipColumns + w.State.ItemListTop + ms.TargetColumn;
  if (ms.TargetWindowState != kWindowActive || at != entry)
    return ::testing::AssertionFailure() << "bag cursor on entry " << at << ", not " << entry;
  if (auto r = Press(play, "Z"); !r) return r;
  // Reads the character's record itself, since a closed window would not prove that the item was
  // put on.
  if (w.Characters[c][CharacterRecord::Equipment + slot] != item)
    return ::testing::AssertionFailure() << "character " << c << " slot " << slot << " holds "
                                         << w.Characters[c][CharacterRecord::Equipment + slot] << ", not " << item;
  // The state is not read between these presses; the test for 0 afterwards tells whether four were
  // enough.
  for (int i = 0; i < 4; ++i)
    if (auto r = Press(play, "X"); !r) return r;
  if (ms.MainMenuState != 0) return ::testing::AssertionFailure() << "the field menu stayed open";
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult QuitToTitleByKeys(PlayScript& play) {
  MenuStateBlock& ms = play.world().MenuStateBlock;
  WorldState& st = play.world().State;
  if (auto r = Keys(play, "wait 12"); !r) return r;  // whatever the last key set going, settled
  if (auto r = Press(play, "X"); !r) return r;
  if (ms.MainMenuState != kWindowActive)
    return ::testing::AssertionFailure() << "X did not go back to the main menu (state " << ms.MainMenuState << ")";
  // Steps towards the quit page from either side: from the save page, 8, a single Up reaches 7.
  // Ten presses at most, so a cursor that does not move ends in the message below and not in an
  // endless loop.
  for (int i = 0; i < 10 && ms.PageCursor != kQuitPage; ++i)
    if (auto r = Press(play, ms.PageCursor > kQuitPage ? "Up" : "Down"); !r) return r;
  if (ms.PageCursor != kQuitPage)
    return ::testing::AssertionFailure() << "page cursor on " << ms.PageCursor << ", not the quit page";
  if (auto r = Press(play, "Z"); !r) return r;
  if (auto r = Press(play, "Down"); !r) return r;  // yes
  // No settling wait here, because the poll that follows watches for the change of scene from the
  // start.
  if (auto r = Keys(play, "press Z"); !r) return r;
  if (!play.WaitUntil([&] { return st.SceneId == kSceneTitle; }, 120))
    return ::testing::AssertionFailure() << "no title after quitting (scene " << st.SceneId << ")";
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult ContinueFromSlotByKeys(PlayScript& play, int slot) {
  MenuStateBlock& ms = play.world().MenuStateBlock;
  WorldState& st = play.world().State;
  // The title's menu reports through the same state block as the field menu, here in its party
  // column state.
  if (!play.WaitUntil([&] { return ms.PartyColumnState == kWindowActive; }, 300))
    return ::testing::AssertionFailure() << "the title's menu did not come up: " << play.why();
  if (auto r = Keys(play, "press Down; wait 1; press Z; wait 1"); !r) return r;  // Continue
  if (!play.WaitUntil([&] { return ms.PageWindowState == kWindowActive; }, 20))
    return ::testing::AssertionFailure() << "Continue did not open the slots (state " << ms.PageWindowState << ")";
  // From wherever the grid's cursor was left (rows and columns wrap).
  for (int i = 0; i < 8 && ms.RowCursor != slot / 2; ++i)
    if (auto r = Keys(play, "press Down; wait 1"); !r) return r;
  // With two columns, one Right is enough from either side because the cursor wraps; the bound
  // stops the loop if it fails to move.
  for (int i = 0; i < 2 && ms.ColumnCursor != slot % 2; ++i)
    if (auto r = Keys(play, "press Right; wait 1"); !r) return r;
  if (auto r = Keys(play, "wait 1"); !r) return r;
  if (2 * ms.RowCursor + ms.ColumnCursor != slot)
    return ::testing::AssertionFailure() << "load cursor on row " << ms.RowCursor << " column " << ms.ColumnCursor
                                         << ", not slot " << slot;
  if (auto r = Keys(play, "hold Z 2"); !r) return r;
  // Stops as soon as the field scene is seen, and gives up after 200 frames.
  if (!play.WaitUntil([&] { return st.SceneId == kSceneField; }, 200))
    return ::testing::AssertionFailure() << "no field after Continue from slot " << slot << " (scene " << st.SceneId
                                         << ")";
  return ::testing::AssertionSuccess();
}

}  // namespace testsupport
