// Key sequences on the field menu that once left a window no key could end,
// or did what the player had taken back, worked through the play-script
// harness on a new game: each must leave the menu closable by X.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/Game.h"
#include "menus/Menu.h"
#include "tests/menus/QueuedQuads.h"
#include "tests/support/FieldMenuByKeys.h"
#include "tests/support/PlayScript.h"
#include "tests/support/TestSupport.h"
#include "world/MapSceneEntity.h"

namespace {

using testsupport::PlayOptions;
using testsupport::PlayScript;

class FieldMenuKeys : public ::testing::Test {
 protected:
  void SetUp() override { Start(); }
  void Start() {
    play_.reset();
    ResetFieldMenuLatches();
    ResetQuitSaveLatches();
    PlayOptions o;
    o.present = false;
    o.sound = false;
    play_ = std::make_unique<PlayScript>(std::move(o));
    ASSERT_TRUE(play_->started()) << play_->why();
    ASSERT_TRUE(play_->WaitUntil([&] { return ms().PartyColumnState == kWindowActive; }, 200));
    Run("press Z");
    ASSERT_TRUE(
        play_->WaitUntil([&] { return st().SceneId == kSceneField && st().FieldMapState.FadeLevel == 0; }, 300));
    Run("wait 60");
  }
  void Run(const std::string& script) { ASSERT_TRUE(play_->Run(script)) << play_->why(); }
  PlayScript& play() { return *play_; }
  MapSceneEntity& world() { return play_->world(); }
  MenuStateBlock& ms() { return world().MenuStateBlock; }
  WorldState& st() { return world().State; }

  // A, the page cursor down to `page`, Z: the page's party column (or its
  // window) up and taking keys.
  void OpenPage(int page) {
    Run("press A; wait 12");
    ASSERT_EQ(ms().MainMenuState, kWindowActive);
    for (int i = 0; i < page; ++i) Run("press Down; wait 4");
    ASSERT_EQ(ms().PageCursor, page);
    Run("press Z; wait 12");
  }
  // X pressed until the menu has shut, at most `presses` times.
  bool CloseByX(int presses) {
    for (int i = 0; i < presses && ms().MainMenuState != 0; ++i)
      if (!play().Run("press X; wait 14")) return false;
    return ms().MainMenuState == 0;
  }

  // With TAMSI_SCREENSHOTS=DIR set, the next frame is drawn and written as
  // DIR/name.png for a look at it.
  void Shot(const char* name) {
    const char* dir = std::getenv("TAMSI_SCREENSHOTS");
    if (!dir) return;
    play().SetPresenting(true);
    play().Frames(1);
    const std::vector<std::uint32_t>& px = play().Screen();
    const std::string path = std::string(dir) + "/" + name + ".png";
    EXPECT_TRUE(testsupport::WritePng(path, px, 1280, static_cast<int>(px.size()) / 1280)) << path;
    play().SetPresenting(false);
  }
  // Over one blink period once the description is typed out: the places
  // (x, y) of the 25 x 12 end marks queued, and whether a mark of another
  // size stood at x.
  std::set<std::pair<int, int>> EndMarks(int x, bool* otherSize) {
    EXPECT_TRUE(play().WaitUntil([&] { return world().Data.TalkTextState.CompletionFlag == 1; }, 900));
    std::set<std::pair<int, int>> at;
    *otherSize = false;
    for (int f = 0; f < 48; ++f) {
      play().Frames(1);
      for (const menutest::QueuedQuad& q : menutest::QueuedQuads(*play().game().dx_gr)) {
        if (q.x != x) continue;
        if (q.w == 25 && q.h == 12)
          at.insert({q.x, q.y});
        else if (q.w == 25 && q.h == 25)
          *otherSize = true;
      }
    }
    return at;
  }

  std::unique_ptr<PlayScript> play_;
};

// Z while the member column of the magic, equipment or order page is
// shutting: nothing opens that cannot finish, and X backs out to the field.
// With the leader down the magic page cannot open for the leader at all.
TEST_F(FieldMenuKeys, ZWhileTheMemberColumnClosesLeavesTheMenuClosable) {
  struct Case {
    int page;
    bool leaderDown;
    int gap;  // frames between the X and the Z
  };
  const Case cases[] = {{1, false, 0}, {1, false, 3}, {1, true, 0}, {1, true, 6}, {2, false, 2}, {4, false, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE("page " + std::to_string(c.page) + (c.leaderDown ? " leader down" : "") + " gap " +
                 std::to_string(c.gap));
    Start();
    if (HasFatalFailure()) return;
    if (c.leaderDown) world().Characters[st().PartyOrder.PartyIds[0]][CharacterRecord::Hp] = 0;
    OpenPage(c.page);
    ASSERT_EQ(ms().PartyColumnState, kWindowActive);
    Run("press X; wait " + std::to_string(c.gap) + "; press Z; wait 40");
    // Every window has come to rest: none is stuck opening.
    EXPECT_NE(ms().PageWindowState, kWindowOpening);
    EXPECT_NE(ms().PageWindowState, kWindowOpenWaiting);
    EXPECT_TRUE(CloseByX(4)) << "menu " << ms().MainMenuState << " column " << ms().PartyColumnState << " page "
                             << ms().PageWindowState << " counter " << ms().PageWindowCounter;
    EXPECT_EQ(ms().PartyColumnState, 0);
    EXPECT_EQ(ms().PageWindowState, 0);
  }
}

// The quit question with the cursor on yes: X takes it back, and a Z that
// follows while the question is still shrinking quits nothing.
TEST_F(FieldMenuKeys, ZAfterXOnTheQuitQuestionDoesNotQuit) {
  for (int gap : {0, 1, 3, 6}) {
    SCOPED_TRACE("gap " + std::to_string(gap));
    Start();
    if (HasFatalFailure()) return;
    st().Money = 4321;
    OpenPage(7);
    ASSERT_EQ(ms().PartyColumnState, kWindowActive);
    Run("press Down; wait 2");
    ASSERT_EQ(ms().PartyCursor, 1);
    Run("press X; wait " + std::to_string(gap) + "; press Z; wait 60");
    EXPECT_EQ(st().SceneId, kSceneField);
    EXPECT_EQ(st().FieldMapState.FadeOutRequest, 0);
    EXPECT_EQ(QuitSaveLatch().QuitPending, 0);
    EXPECT_EQ(st().Money, 4321);
    EXPECT_TRUE(CloseByX(3));
  }
  // Yes itself still quits.
  Start();
  OpenPage(7);
  Run("press Down; wait 2; press Z");
  ASSERT_TRUE(play().WaitUntil([&] { return st().SceneId == kSceneTitle; }, 120));
}

// The order page swaps an absent member into the leader's place: the leader
// picture on the field becomes the earliest present member's (the second
// slot's), the panel's top place is blank, and the game goes on.
TEST_F(FieldMenuKeys, AnAbsentMemberSwappedIntoTheLeadPlaceHandsThePictureOn) {
  PartyOrder& party = st().PartyOrder;
  const int leader = party.PartyIds[0], second = party.PartyIds[1], away = party.PartyIds[3];
  ASSERT_NE(party.Absent[away], 0);
  ASSERT_EQ(party.Absent[second], 0);
  PictureNameTable& pictures = world().Tables.PictureNameTable;
  constexpr int kLeaderPictures = 24;  // the picture list's entry of character c is 24 + c
  OpenPage(4);
  ASSERT_EQ(ms().PartyColumnState, kWindowActive);
  Run("press Z; wait 12");
  ASSERT_EQ(ms().PageWindowState, kWindowActive);
  Run("press Down; wait 4; press Down; wait 4; press Down; wait 4");
  ASSERT_EQ(ms().RowCursor, 3);
  Run("press Z; wait 30");
  EXPECT_EQ(party.PartyIds[0], away);
  EXPECT_EQ(party.PartyIds[3], leader);
  EXPECT_EQ(ms().PartyColumnState, 0);
  EXPECT_EQ(ms().PageWindowState, 0);
  EXPECT_EQ(std::u16string(pictures.Loaded[kLeaderPictures + second]),
            std::u16string(pictures.Wanted[kLeaderPictures + second]));
  Shot("order-absent-leader");
  EXPECT_TRUE(CloseByX(3));
  EXPECT_TRUE(play().Frames(30));
  EXPECT_EQ(st().SceneId, kSceneField);
}

// The save page by keys: the game saved in slot 1 shows its faces and time
// on the next frame; the file deleted while the page shows takes them away
// at once, as on the title's grid.
TEST_F(FieldMenuKeys, TheSavePageShowsTheFolderAsItIs) {
  ASSERT_TRUE(testsupport::SaveInSlotByKeys(play(), 1));
  Run("wait 2");
  const CDx_Gr& gr = *play().game().dx_gr;
  EXPECT_TRUE(menutest::HasQuadAt(gr, 496 + 440, 4, 32, 80)) << "the leader's face";
  EXPECT_TRUE(menutest::HasQuadAt(gr, 314 + 440, 60, 16, 32)) << "the play time";
  Shot("save-page");
  ASSERT_TRUE(std::filesystem::remove(play().folder() + "save0002.dat"));
  Run("wait 1");
  EXPECT_FALSE(menutest::HasQuadAt(gr, 496 + 440, 4, 32, 80));
  EXPECT_FALSE(menutest::HasQuadAt(gr, 314 + 440, 60, 16, 32));
  EXPECT_EQ(ms().PageWindowState, kWindowActive);
  EXPECT_TRUE(play().messages().boxes().empty());
  EXPECT_TRUE(CloseByX(3));
}

// The description box's end mark blinks at its place, 25 x 12, bobbing down
// 0..4 pixels: over the items list at (1150, 50), over the equipment list at
// (1150, 290).
TEST_F(FieldMenuKeys, TheDescriptionEndMarkBlinksAtItsPlace) {
  Inventory& inv = world().Data.Inventory;
  inv.Count = 2;
  inv.Entries[0] = {0, 1};  // herbs
  inv.Quantities[0] = 3;
  inv.Entries[1] = {1, 21};  // a weapon
  inv.Quantities[1] = 1;
  OpenPage(0);
  ASSERT_EQ(ms().PageWindowState, kWindowActive);
  bool other = false;
  std::set<std::pair<int, int>> marks = EndMarks(1150, &other);
  EXPECT_FALSE(other);
  ASSERT_FALSE(marks.empty()) << "no end mark over the items list";
  for (const auto& [x, y] : marks) EXPECT_TRUE(y >= 50 && y <= 54) << y;
  EXPECT_EQ(marks.size(), 5u);  // the five steps of its bob
  Shot("field-menu-items");
  Run("press X; wait 14; press Down; wait 4; press Down; wait 4; press Z; wait 14; press Z; wait 14; press Z; "
      "wait 14");
  ASSERT_EQ(ms().PageCursor, 2);
  ASSERT_EQ(ms().TargetWindowState, kWindowActive);
  marks = EndMarks(1150, &other);
  EXPECT_FALSE(other);
  ASSERT_FALSE(marks.empty()) << "no end mark over the equipment list";
  for (const auto& [x, y] : marks) EXPECT_TRUE(y >= 290 && y <= 294) << y;
  Shot("field-menu-equip-list");
}

}  // namespace
