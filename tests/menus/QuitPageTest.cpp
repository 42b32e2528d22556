// The field menu's quit page driven by keys: no only closes the question,
// yes fades out and starts the title on a blank world, whatever keys follow.
#include "tests/menus/SavePageFixture.h"

namespace {

using namespace menutest;

class QuitPage : public MenuPages {
 protected:
  void SetUp() override {
    MenuPages::SetUp();
    step_fade_ = true;
    world().State.CurrentMap = 901;
    world().State.Money = 1234;
  }
  // The question opened and the answer chosen (0 no, 1 yes).
  void Answer(int yes) {
    OpenPage(7);
    ASSERT_EQ(ms().PartyColumnState, kWindowActive);
    if (yes) Press(0, Down);
    ASSERT_EQ(ms().PartyCursor, yes);
    Frame(Z);
  }
};

TEST_F(QuitPage, NoOnlyClosesTheQuestion) {
  Answer(0);
  Frames(40);
  EXPECT_EQ(world().State.QuestionAnswer, 0);
  EXPECT_EQ(QuitSaveLatch().QuitPending, 0);
  EXPECT_EQ(world().State.FieldMapState.FadeOutRequest, 0);
  EXPECT_EQ(ms().PartyColumnState, 0);
  EXPECT_EQ(ms().MainMenuState, kWindowActive);
  EXPECT_EQ(world().State.SceneId, kSceneField);
  EXPECT_EQ(world().State.Money, 1234);
}

// Whatever is held while the screen fades (the menu's close, the page list's
// keys, nothing), the fade runs to black and the title starts.
TEST_F(QuitPage, YesFadesToTheTitleWhateverKeysFollow) {
  const std::pair<int, int> keys[] = {{0, 0}, {X, 0}, {0, Up}, {A | Z, Down}};
  for (const auto& [buttons, directions] : keys) {
    SCOPED_TRACE(buttons * 16 + directions);
    TearDown();
    SetUp();
    Answer(1);
    EXPECT_EQ(world().State.QuestionAnswer, 1);
    EXPECT_EQ(QuitSaveLatch().QuitPending, 1);
    EXPECT_EQ(world().State.FieldMapState.FadeOutRequest, 1);
    for (int i = 0; i < 60 && world().State.SceneId == kSceneField; ++i) Frame(buttons, directions);
    EXPECT_EQ(world().State.SceneId, kSceneTitle);
    EXPECT_EQ(world().State.CurrentMap, 0);
    EXPECT_GE(world().State.FieldMapState.FadeLevel, 250);  // the title fades in from black
    EXPECT_EQ(world().State.FieldMapState.FadeInRequest, 1);
    EXPECT_EQ(world().State.FieldMapState.FadeOutRequest, 0);
    EXPECT_EQ(ms().MainMenuState, 0);
    EXPECT_EQ(QuitSaveLatch().QuitPending, 0);
  }
}

TEST_F(QuitPage, AQuitLeftPendingByAResetGameNeverFires) {
  Answer(1);
  ASSERT_EQ(QuitSaveLatch().QuitPending, 1);
  world().ResetForNewGame();  // closes every window
  world().State.SceneId = kSceneField;
  world().State.CurrentMap = 902;
  Frames(2);
  EXPECT_EQ(QuitSaveLatch().QuitPending, 0);
  world().State.FieldMapState.FadeLevel = 255;
  OpenPage(7);
  Frames(3);
  EXPECT_EQ(world().State.SceneId, kSceneField);
  EXPECT_EQ(world().State.CurrentMap, 902);
}

}  // namespace
