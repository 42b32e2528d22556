// The title screen played through the real game: the staged loading, the
// title menu against key scripts, New game, and Continue from saves on disk.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "engine/CDx_Gr.h"
#include "engine/Game.h"
#include "engine/System.h"
#include "menus/Menu.h"
#include "tests/menus/QueuedQuads.h"
#include "tests/support/PlayScript.h"
#include "world/CLoadFile.h"
#include "world/MapSceneEntity.h"

namespace {

using testsupport::PlayOptions;
using testsupport::PlayScript;

constexpr int kLoadingFrames = 200;

class TitlePlay : public ::testing::Test {
 protected:
  // Frames are not drawn unless a test reads pixels.
  void Start(PlayOptions options = Quick()) {
    play_ = std::make_unique<PlayScript>(std::move(options));
    ASSERT_TRUE(play_->started()) << play_->why();
  }
  static PlayOptions Quick() {
    PlayOptions o;
    o.present = false;
    return o;
  }
  PlayScript& play() { return *play_; }
  MapSceneEntity& world() { return play_->world(); }
  MenuStateBlock& menu() { return play_->world().MenuStateBlock; }
  WorldState& state() { return play_->world().State; }
  // Runs the script and checks that it ran.
  void Run(const std::string& script) { ASSERT_TRUE(play_->Run(script)) << play_->why(); }
  // The title menu open and taking keys.
  void WaitForMenu() {
    ASSERT_TRUE(play_->WaitUntil([&] { return menu().PartyColumnState == kWindowActive; }, kLoadingFrames));
  }
  void WaitForField() {
    ASSERT_TRUE(play_->WaitUntil([&] { return state().SceneId == kSceneField; }, 200)) << play_->why();
  }
  // The open load grid on Continue.
  void OpenGrid() {
    WaitForMenu();
    Run("press Down; wait 1; press Z; wait 1");
    ASSERT_TRUE(play_->WaitUntil([&] { return menu().PageWindowState == kWindowActive; }, 20));
  }
  int Boxes(const std::u16string& part) const {
    int n = 0;
    for (const auto& b : play_->messages().boxes())
      if (b.text.find(part) != std::u16string::npos) ++n;
    return n;
  }

  std::unique_ptr<PlayScript> play_;
};

TEST_F(TitlePlay, MenuIgnoresKeysWhileLoadingThenOpensAndMoves) {
  Start();
  // Down held through the whole loading: the menu is not run, nothing moves.
  ASSERT_TRUE(play().Key("Down", true));
  ASSERT_TRUE(play().WaitUntil([&] { return state().PictureReloadPending == 0; }, kLoadingFrames));
  EXPECT_GE(play().frames(), 96);
  EXPECT_EQ(menu().PartyCursor, 0);
  ASSERT_TRUE(play().Key("Down", false));
  // Opening: the frame that ends the loading runs the menu once; the
  // counter climbs 1..8, one a frame, then the menu waits for Z to be up and
  // turns active.
  EXPECT_EQ(menu().PartyColumnCounter, 1);
  for (int counter = 2; counter <= 8; ++counter) {
    ASSERT_TRUE(play().Frame());
    EXPECT_EQ(menu().PartyColumnState, kWindowOpening);
    EXPECT_EQ(menu().PartyColumnCounter, counter);
  }
  Run("wait 1");
  EXPECT_EQ(menu().PartyColumnState, kWindowOpenWaiting);
  Run("wait 1");
  EXPECT_EQ(menu().PartyColumnState, kWindowActive);
  Run("press Down; wait 1");
  EXPECT_EQ(menu().PartyCursor, 1);
  EXPECT_EQ(state().TitlePhase, 1);
  Run("press Down; wait 1");
  EXPECT_EQ(menu().PartyCursor, 0);  // wraps
  Run("press Up; wait 1");
  EXPECT_EQ(menu().PartyCursor, 1);
  // Held, it moves again 48 frames later.
  Run("hold Up 48");
  EXPECT_EQ(menu().PartyCursor, 0);
  Run("hold Up 1");
  EXPECT_EQ(menu().PartyCursor, 1);
  EXPECT_TRUE(play().messages().boxes().empty());
}

// The title as queued for the screen: the background drawn twice, 768
// apart, scrolling down 3 a frame; the logo; the chosen item bobbing up to
// 16 pixels, the other 8 lower than the chosen one's rest; the thin cursor
// bar under the chosen item.
TEST_F(TitlePlay, TheTitleScrollsBobsAndMarksTheChosenItem) {
  Start(PlayOptions{});
  WaitForMenu();
  const CDx_Gr& gr = *play().game().dx_gr;
  auto check = [&](int chosen, int frames) {
    SCOPED_TRACE(chosen);
    std::set<int> bobs;
    int lastScroll = -1;
    for (int f = 0; f < frames; ++f) {
      Run("wait 1");
      int scroll = -1;
      for (const menutest::QueuedQuad& q : menutest::QueuedQuads(gr)) {
        if (q.x == 16 && q.w == 1536 && q.h == 768 && q.y >= 0) scroll = q.y;
      }
      ASSERT_GE(scroll, 0) << "no background";
      EXPECT_TRUE(menutest::HasQuadAt(gr, 16, scroll - 768, 1536, 768));
      if (lastScroll >= 0) {
        EXPECT_EQ(scroll, (lastScroll + 3) % 768);
      }
      lastScroll = scroll;
      EXPECT_TRUE(menutest::HasQuadAt(gr, 413, 144, 480, 144)) << "no logo";
      int bobbing = -1;
      for (const menutest::QueuedQuad& q : menutest::QueuedQuads(gr)) {
        if (q.x == 512 && q.w == 288 && q.h == 96 && q.y >= 457 + 96 * chosen && q.y <= 473 + 96 * chosen)
          bobbing = q.y - 96 * chosen - 457;
      }
      ASSERT_GE(bobbing, 0) << "the chosen item is not in its place";
      bobs.insert(bobbing);
      EXPECT_TRUE(menutest::HasQuadAt(gr, 512, chosen == 0 ? 561 : 465, 288, 96)) << "the other item";
      EXPECT_TRUE(menutest::HasQuadAt(gr, 468, 518 + 96 * chosen, 4, 4)) << "the cursor bar";
    }
    EXPECT_GE(bobs.size(), 9u);  // it moves through its range
    EXPECT_EQ(*bobs.begin(), 0);
    EXPECT_EQ(*bobs.rbegin(), 16);
  };
  check(0, 40);
  Run("press Down; wait 1");
  ASSERT_EQ(menu().PartyCursor, 1);
  check(1, 40);
}

// While the start-up loading runs the title shows its loading picture over
// the whole view and the bobbing loading label; the picture scene shows its
// picture magnified three times from x 16.
TEST_F(TitlePlay, TheLoadingPictureAndThePictureSceneAreDrawnInPlace) {
  Start(PlayOptions{});
  const CDx_Gr& gr = *play().game().dx_gr;
  std::set<int> labelYs;
  for (int f = 0; f < 40 && state().PictureReloadPending != 0; ++f) {
    Run("wait 1");
    if (state().PictureReloadPending == 0) break;
    EXPECT_TRUE(menutest::HasQuadAt(gr, 0, 0, 1536, 768)) << "the loading picture, frame " << f;
    for (const menutest::QueuedQuad& q : menutest::QueuedQuads(gr)) {
      if (q.x == 400 && q.w == 768 && q.h == 132) labelYs.insert(q.y);
    }
  }
  ASSERT_FALSE(labelYs.empty()) << "no loading label";
  EXPECT_GE(*labelYs.begin(), 241);
  EXPECT_LE(*labelYs.rbegin(), 257);
  EXPECT_GT(labelYs.size(), 8u);  // it bobs
  WaitForMenu();
  state().SceneId = kScenePicture;
  Run("wait 1");
  EXPECT_TRUE(menutest::HasQuadAt(gr, 16, 0, 1536, 768)) << "the picture scene's picture";
}

TEST_F(TitlePlay, NewGameFadesOutAndStartsOnTheOpeningMap) {
  Start();
  WaitForMenu();
  Run("press Z");
  EXPECT_EQ(menu().PartyColumnState, kWindowClosing);
  ASSERT_TRUE(play().WaitUntil([&] { return state().FieldMapState.FadeOutRequest == 1; }, 20));
  EXPECT_EQ(menu().PartyColumnState, kWindowClosedWaiting);
  WaitForField();
  EXPECT_EQ(state().CurrentMap, 901);
  EXPECT_EQ(state().CountdownMap, 901);
  EXPECT_EQ(world().FieldObjects[0][FieldObject::MapX], 2208);
  EXPECT_EQ(world().FieldObjects[0][FieldObject::MapY], 2736);
  EXPECT_EQ(state().Money, 1000);
  const int party[] = {40, 41, 42, 44, 43};
  for (int k = 0; k < 5; ++k) EXPECT_EQ(state().PartyOrder.PartyIds[k], party[k]) << k;
  EXPECT_EQ(state().PartyOrder.Absent[43], 1);
  EXPECT_EQ(state().PartyOrder.Absent[40], 0);
  // The start statistics are in: the leader is a living character.
  EXPECT_GT(world().Characters[40][CharacterRecord::Hp], 0);
  // Black, fading in: the title frame that started the game took its first
  // fade step.
  EXPECT_EQ(state().FieldMapState.FadeLevel, 250);
  EXPECT_EQ(state().FieldMapState.FadeInRequest, 1);
  EXPECT_EQ(state().FieldMapState.FadeOutRequest, 0);
  EXPECT_EQ(play().sys().BgmFadeOutRequest, 0);
  EXPECT_EQ(menu().PartyColumnState, 0);  // the menu state block is cleared
  EXPECT_LE(play().sys().PlayFrames, 1u);
  EXPECT_TRUE(play().messages().boxes().empty());
}

// A game saved by the save code into slot row 3, column 1 (save0008.dat).
void SaveAndLeaveToTitle(PlayScript& play) {
  WorldState& st = play.world().State;
  st.Money = 4321;
  play.sys().PlayFrames = 223380;
  CLoadFile files;
  const std::u16string path = play.game_folder() + u"save0008.dat";
  ASSERT_TRUE(files.WriteSave(path.c_str(), 7));
  st.FieldMapState.FadeLevel = 255;
  CMenuIcDX().LeaveFieldAfterFade(0);
  ASSERT_EQ(st.SceneId, kSceneTitle);
}

TEST_F(TitlePlay, ContinueListsASavedGameAndStartsItOnItsMap) {
  Start(PlayOptions{});
  WaitForMenu();
  Run("press Z");
  WaitForField();
  SaveAndLeaveToTitle(play());
  ASSERT_EQ(state().Money, 0);
  OpenGrid();
  // Up from row 0 wraps to row 7, left from column 0 to column 1.
  Run("press Up; wait 1; press Left; wait 1");
  EXPECT_EQ(menu().RowCursor, 7);
  EXPECT_EQ(menu().ColumnCursor, 1);
  Run("press Down; wait 1");
  EXPECT_EQ(menu().RowCursor, 0);
  Run("press Down; wait 1; press Down; wait 1; press Down; wait 1; press Left; wait 2");
  EXPECT_EQ(menu().RowCursor, 3);
  // Slot 7 (row 3, column 1) shows the faces of the saved party, 40, 41
  // and 42, with gaps where the absent 44 and 43 stand; the empty slot 5
  // above it shows none.
  const CDx_Gr& gr = *play().game().dx_gr;
  for (int k = 0; k < 5; ++k) {
    EXPECT_EQ(menutest::HasQuadAt(gr, 936 + 48 * k, 4 + 270, 32, 80), k < 3) << "place " << k;
    EXPECT_FALSE(menutest::HasQuadAt(gr, 936 + 48 * k, 4 + 180, 32, 80)) << "place " << k;
  }
  // The play time, 1 hour 2 minutes 3 seconds, in its ten characters.
  EXPECT_TRUE(menutest::HasQuadAt(gr, 754 + 90, 60 + 270, 16, 32));
  EXPECT_FALSE(menutest::HasQuadAt(gr, 754 + 90, 60 + 180, 16, 32));
  // And on screen, once the title has faded in: the digit 3 is drawn in
  // white over the window, where the empty slot above shows none.
  Run("wait 60");
  auto white = [&](int y0) {
    int n = 0;
    for (int y = y0; y < y0 + 32; ++y)
      for (int x = 844; x < 860; ++x) {
        const std::uint32_t c = play().Pixel(x, y);
        n += ((c >> 16) & 0xFF) >= 200 && ((c >> 8) & 0xFF) >= 200 && (c & 0xFF) >= 200 ? 1 : 0;
      }
    return n;
  };
  EXPECT_GT(white(330), 10);
  EXPECT_LT(white(240), 3);  // a star or two at most
  Run("press Right; wait 1; hold Z 2");
  EXPECT_EQ(state().LoadGameFlag, 1);
  EXPECT_EQ(menu().PageWindowState, kWindowClosing);
  EXPECT_EQ(menu().PartyColumnState, kWindowClosing);
  WaitForField();
  EXPECT_EQ(state().CurrentMap, 901);
  EXPECT_EQ(state().Money, 4321);
  EXPECT_EQ(play().sys().PlayFrames, 223380u);
  EXPECT_TRUE(play().messages().boxes().empty()) << ::testing::PrintToString(play().messages().texts());
}

TEST_F(TitlePlay, AnEmptySlotLoadsNothingAndAStaleLoadDoesNotStartAnotherSlot) {
  Start();
  WaitForMenu();
  Run("press Z");
  WaitForField();
  SaveAndLeaveToTitle(play());
  OpenGrid();
  // Row 3, column 1 holds the save; row 3, column 0 is empty.
  Run("press Down; wait 1; press Down; wait 1; press Down; wait 1; press Right; wait 1");
  Run("press Z; wait 1");  // loads the save, then the key is up
  EXPECT_EQ(state().LoadGameFlag, 1);
  EXPECT_EQ(state().Money, 4321);
  Run("press Left; wait 1");
  Run("hold Z 3; wait 5");
  EXPECT_EQ(state().LoadGameFlag, 0);
  EXPECT_EQ(menu().PageWindowState, kWindowActive);
  EXPECT_EQ(menu().PartyColumnState, kWindowActive);
  EXPECT_EQ(state().FieldMapState.FadeOutRequest, 0);
  EXPECT_EQ(state().SceneId, kSceneTitle);
  // The loaded slot again: a Z while X closes the grid still starts it.
  Run("press Right; wait 1; press Z; wait 1");
  EXPECT_EQ(state().LoadGameFlag, 1);
  Run("press X; press Z; wait 3");
  EXPECT_EQ(menu().PartyColumnState, kWindowClosing);
  EXPECT_EQ(state().SceneId, kSceneTitle);
  Run("wait 60");
  EXPECT_EQ(state().SceneId, kSceneField);
  EXPECT_EQ(state().Money, 4321);
  EXPECT_TRUE(play().messages().boxes().empty()) << ::testing::PrintToString(play().messages().texts());
}

TEST_F(TitlePlay, ADamagedSaveIsReportedOnceAndNothingOfItApplies) {
  PlayOptions options = Quick();
  options.before_start = [](const std::string& folder) {
    std::ofstream(folder + "save0001.dat", std::ios::binary) << std::string(65536, '\xFF');
  };
  Start(options);
  OpenGrid();
  Run("hold Z 5; wait 3");
  EXPECT_EQ(Boxes(u"セーブデータが壊れています。"), 1);
  EXPECT_EQ(state().LoadGameFlag, 0);
  EXPECT_EQ(state().Money, 0);
  EXPECT_EQ(menu().PageWindowState, kWindowActive);
  EXPECT_EQ(state().SceneId, kSceneTitle);
}

// A game that cannot start is reported once; the title menu opens again.
TEST_F(TitlePlay, AFailedStartIsReportedOnceAndReturnsToTheTitleMenu) {
  for (const char* gone : {"data/scn/scn901_0.txt", "data/sys/stat0002.dat"}) {
    SCOPED_TRACE(gone);
    PlayOptions options = Quick();
    options.before_start = [gone](const std::string& folder) { std::filesystem::remove(folder + gone); };
    Start(options);
    WaitForMenu();
    Run("press Z");
    ASSERT_TRUE(play().WaitUntil([&] { return !play().messages().boxes().empty(); }, 200));
    Run("wait 100");
    EXPECT_EQ(play().messages().boxes().size(), 1u) << ::testing::PrintToString(play().messages().texts());
    EXPECT_EQ(state().SceneId, kSceneTitle);
    EXPECT_EQ(menu().PartyColumnState, kWindowActive);
    EXPECT_EQ(state().FieldMapState.FadeLevel, 0);
    play_.reset();
  }
}

}  // namespace
