// The message typewriter, the talk window's pages and the question box, on
// a Game whose renderer only queues.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/CDx_Gr.h"
#include "engine/Game.h"
#include "engine/System.h"
#include "menus/Menu.h"
#include "tests/menus/QueuedQuads.h"
#include "world/MapSceneEntity.h"

namespace {

class Talk : public ::testing::Test {
 protected:
  void SetUp() override {
    g_game = new Game();
    g_game->dx_gr->system = g_game->system;
    ResetTalkLatches();
    menu_ = std::make_unique<CMenuIcDX>();
    world().FieldObjects[0][FieldObject::ScreenY] = 360;
  }
  void TearDown() override {
    menu_.reset();
    g_game->DeleteObjects();
    delete g_game;
    g_game = nullptr;
    ResetTalkLatches();
  }
  MapSceneEntity& world() { return *g_game->map_scene; }
  TalkTextState& talk() { return world().Data.TalkTextState; }
  MenuStateBlock& ms() { return world().MenuStateBlock; }
  CMenuIcDX& menu() { return *menu_; }
  void Keys(int buttons, int directions = 0) {
    g_game->system->Input.ButtonBits = buttons;
    g_game->system->Input.DirectionBits = directions;
  }
  // Text entry n: its number line, then the page as given.
  void SetText(int n, const std::u16string& page) {
    char16_t* slot = world().Data.TalkTextTable[n];
    std::fill(slot, slot + kTextUnits, u'\0');
    const std::u16string head = u"0000\r\n";
    std::copy(head.begin(), head.end(), slot);
    std::copy(page.begin(), page.begin() + std::min<std::size_t>(page.size(), kTextUnits - 6), slot + 6);
  }
  // Typewriter steps until the page is complete; the steps taken.
  int TypeUntilComplete(int limit = 2000) {
    int n = 0;
    while (talk().CompletionFlag == 0 && n < limit) {
      menu().DrawTypewriterText(0, 0, 0, 0);
      ++n;
    }
    return n;
  }
  std::unique_ptr<CMenuIcDX> menu_;
};

TEST_F(Talk, PageCompletesTheFrameAfterItsFifthLineEnd) {
  // Five lines: "AB", "C", "", "D", "E" (each ending CR LF): the 5th LF is
  // character 14.
  SetText(3, u"AB\r\nC\r\n\r\nD\r\nE\r\nrest");
  talk().MessageNumber = 3;
  menu().ResetTypewriter();
  for (int i = 0; i < 15; ++i) {
    menu().DrawTypewriterText(0, 0, 0, 0);
    ASSERT_EQ(talk().CompletionFlag, 0) << "after step " << i;
  }
  EXPECT_EQ(talk().RevealCount, 15);
  g_game->dx_gr->ClearSprites();
  menu().DrawTypewriterText(0, 0, 0, 0);
  EXPECT_EQ(talk().CompletionFlag, 1);
  EXPECT_EQ(talk().RevealCount, 15);
  EXPECT_EQ(std::u16string(world().Data.MessageBuffer, 15), u"AB\r\nC\r\n\r\nD\r\nE\r\n");

  // Drawn: line 0 in the speaker's colour at the bottom window, the line
  // breaks going down 25 pixels and back to column 0.
  const auto q = menutest::QueuedQuads(*g_game->dx_gr);
  ASSERT_EQ(q.size(), 15u);
  const int top = 720 - 144 + 6;
  EXPECT_EQ(q[0].x, 36);
  EXPECT_EQ(q[0].y, top);
  EXPECT_EQ(q[0].colour, 0xFF00FFFFu);
  EXPECT_EQ(q[1].x, 61);
  EXPECT_EQ(q[4].x, 36);  // 'C'
  EXPECT_EQ(q[4].y, top + 25);
  EXPECT_EQ(q[4].colour, 0xFFFFFFFFu);
  EXPECT_EQ(q[14].y, top + 4 * 25);
}

TEST_F(Talk, TypewriterStopsAtTheTextsEndAndAtItsSlotsEnd) {
  // A NUL before the fifth line end completes the page there.
  SetText(4, u"Short\r\nno more");
  talk().MessageNumber = 4;
  menu().ResetTypewriter();
  EXPECT_EQ(TypeUntilComplete(), 15);
  EXPECT_EQ(talk().RevealCount, 14);

  // A text with no line end at all fills its slot and stops at its end:
  // never past the 800-unit buffer or glyph slot 1327.
  SetText(5, std::u16string(794, u'A'));
  talk().MessageNumber = 5;
  menu().ResetTypewriter();
  EXPECT_EQ(TypeUntilComplete(), 795);
  EXPECT_EQ(talk().RevealCount, 794);

  // A message number outside the table shows nothing and completes.
  talk().MessageNumber = kTalkTextCount + 3;
  menu().ResetTypewriter();
  EXPECT_EQ(TypeUntilComplete(), 1);
  EXPECT_EQ(talk().RevealCount, 0);
}

TEST_F(Talk, RedrawAllRendersTheWholePageInOneFrameAndAlwaysEnds) {
  SetText(6, std::u16string(900, u'B'));
  talk().MessageNumber = 6;
  ms().MainMenuCounter = 8;
  talk().RedrawAll = 1;
  menu().DrawMessageWindow();
  EXPECT_EQ(talk().CompletionFlag, 1);
  EXPECT_EQ(talk().RedrawAll, 0);
  EXPECT_EQ(talk().RevealCount, 794);
}

// The talk window sits at the bottom of the view while the player stands in
// its upper part and moves to the top once the player stands in the bottom
// 144 pixels, with its text and its end mark.
TEST_F(Talk, TheWindowGoesToTheTopWhenThePlayerStandsLow) {
  struct Case {
    int playerY;
    int windowY, textY, markY;
  };
  const Case cases[] = {{360, 576, 582, 706}, {576, 576, 582, 706}, {577, 0, 6, 130}, {700, 0, 6, 130}};
  SystemMessageNames& messages = world().Data.SystemMessageTable;
  messages.Name(12)[0] = u'v';  // the end mark's one character
  messages.Lengths[12] = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.playerY);
    world().FieldObjects[0][FieldObject::ScreenY] = c.playerY;
    SetText(7, u"AB\r\n\r\n\r\n\r\n\r\n");
    talk().MessageNumber = 7;
    talk().BlinkCounter = 0;
    menu().ResetTypewriter();
    ms().MainMenuCounter = 8;
    talk().RedrawAll = 1;
    g_game->dx_gr->ClearSprites();
    menu().DrawMessageWindow();
    ASSERT_EQ(talk().CompletionFlag, 1);
    const auto quads = menutest::QueuedQuads(*g_game->dx_gr);
    auto has = [&](int x, int y, int w, int h) {
      return std::any_of(quads.begin(), quads.end(),
                         [&](const menutest::QueuedQuad& q) { return q.x == x && q.y == y && q.w == w && q.h == h; });
    };
    EXPECT_TRUE(has(20, c.windowY + 4, 1240, 136)) << "the window's fill";
    EXPECT_TRUE(has(36, c.textY, 25, 25)) << "the first character";
    EXPECT_TRUE(has(640, c.markY, 25, 12)) << "the end mark";
  }
}

TEST_F(Talk, PagesTurnOnAFreshPressOnceCompleteAndTheLastPressCloses) {
  for (int n = 10; n < 13; ++n) SetText(n, u"P\r\n\r\n\r\n\r\n\r\n");
  ms().TalkState = 1;
  auto step = [&](int keys) {
    Keys(keys);
    menu().TalkWindow(10, 3, 0, 0);
    if (ms().TalkState >= 1 && ms().TalkState <= 16) menu().DrawMessageWindow();
  };
  for (int i = 0; i < 9; ++i) step(1);  // opening, Z still held from the press
  EXPECT_EQ(ms().TalkState, 2);
  EXPECT_EQ(talk().TalkOpen, 1);
  EXPECT_EQ(ms().MainMenuState, -1);
  EXPECT_EQ(ms().ShopState, -1);
  step(0);
  EXPECT_EQ(ms().TalkState, 4);
  // A press before the page is complete does nothing.
  step(1);
  EXPECT_EQ(talk().MessageNumber, 10);
  step(0);
  for (int i = 0; i < 20; ++i) step(0);
  ASSERT_EQ(talk().CompletionFlag, 1);
  step(1);
  EXPECT_EQ(talk().MessageNumber, 11);
  EXPECT_EQ(talk().PagesLeft, 2);
  // Holding Z through the turn does not turn the next page.
  for (int i = 0; i < 30; ++i) step(1);
  EXPECT_EQ(talk().MessageNumber, 11);
  for (int i = 0; i < 20; ++i) step(0);
  step(2);  // X turns pages as Z does
  EXPECT_EQ(talk().MessageNumber, 12);
  for (int i = 0; i < 20; ++i) step(0);
  step(1);  // the last page: the window shrinks over 8 frames
  EXPECT_EQ(ms().TalkState, 8);
  for (int i = 0; i < 7; ++i) step(1);
  EXPECT_EQ(ms().TalkState, 8);
  step(1);
  EXPECT_EQ(ms().TalkState, 16);
  EXPECT_EQ(talk().TalkOpen, 0);
  EXPECT_EQ(ms().MainMenuState, 0);
  step(1);
  EXPECT_EQ(ms().TalkState, 16);  // rests until Z and X are up
  step(0);
  EXPECT_EQ(ms().TalkState, 0);
}

TEST_F(Talk, QuickTalkClosesAtOnce) {
  SetText(20, u"Q\r\n\r\n\r\n\r\n\r\n");
  ms().TalkState = 1;
  auto step = [&](int keys) {
    Keys(keys);
    menu().TalkWindow(20, 1, 0, 1);
    if (ms().TalkState >= 1 && ms().TalkState <= 16 && ms().MainMenuCounter == 8) menu().DrawMessageWindow();
  };
  for (int i = 0; i < 9; ++i) step(0);
  for (int i = 0; i < 20; ++i) step(0);
  step(1);
  EXPECT_EQ(ms().TalkState, 8);
  EXPECT_EQ(ms().MainMenuCounter, 0);
  EXPECT_EQ(talk().TalkOpen, 0);
  step(1);
  EXPECT_EQ(ms().TalkState, 16);
}

TEST_F(Talk, AQuickTalkThatAsksStillCloses) {
  SetText(21, u"Q\r\n\r\n\r\n\r\n\r\n");
  ms().TalkState = 1;
  ms().PartyColumnState = 1;
  world().State.QuestionPending = 1;
  auto frame = [&](int keys) {
    Keys(keys);
    menu().TalkWindow(21, 1, 1, 1);
    if (talk().CompletionFlag && talk().PagesLeft == 1) menu().ChoiceBox();
    if (ms().TalkState >= 1 && ms().TalkState <= 16 && ms().MainMenuCounter == 8) menu().DrawMessageWindow();
  };
  for (int i = 0; i < 40; ++i) frame(0);
  ASSERT_EQ(ms().PartyColumnState, 4);
  frame(1);
  EXPECT_EQ(ms().TalkState, 8);
  frame(1);
  EXPECT_EQ(ms().TalkState, 16);
}

TEST_F(Talk, QuestionBoxMovesItsRowAndConfirmsWithZOrXClosingTheTalkToo) {
  SetText(30, u"Ask\r\n\r\n\r\n\r\n\r\n");
  WorldState& st = world().State;
  for (int confirm : {1, 2}) {
    ResetTalkLatches();
    ms().TalkState = 1;
    ms().PartyColumnState = 1;
    st.QuestionPending = 1;
    auto frame = [&](int keys, int dirs = 0) {
      Keys(keys, dirs);
      menu().TalkWindow(30, 1, 1, 0);
      if (st.QuestionPending && talk().CompletionFlag && talk().PagesLeft == 1) menu().ChoiceBox();
      if (ms().TalkState >= 1 && ms().TalkState <= 16) menu().DrawMessageWindow();
    };
    for (int i = 0; i < 40 && talk().CompletionFlag == 0; ++i) frame(0);
    ASSERT_EQ(talk().CompletionFlag, 1);
    // Z on the last page before the box is active does nothing.
    frame(1);
    EXPECT_EQ(ms().TalkState, 4);
    EXPECT_GT(ms().PartyColumnCounter, 0);
    for (int i = 0; i < 20 && ms().PartyColumnState != 4; ++i) frame(0);
    ASSERT_EQ(ms().PartyColumnState, 4);
    EXPECT_EQ(st.QuestionAnswer, 0);
    frame(0, 2);  // down
    EXPECT_EQ(st.QuestionAnswer, 1);
    frame(0);
    frame(0, 2);  // down again wraps to row 0
    EXPECT_EQ(st.QuestionAnswer, 0);
    frame(0);
    frame(0, 1);  // up wraps to row 1
    EXPECT_EQ(st.QuestionAnswer, 1);
    frame(0);
    frame(confirm);
    EXPECT_EQ(ms().TalkState, 8);
    EXPECT_EQ(ms().PartyColumnState, 8);
    EXPECT_EQ(st.QuestionAnswer, 1);
    for (int i = 0; i < 7; ++i) frame(confirm);
    frame(confirm);
    EXPECT_EQ(ms().TalkState, 16);
    EXPECT_EQ(st.QuestionAnswer, 1);  // kept while the event script reads it
    frame(0);
    EXPECT_EQ(ms().TalkState, 0);
    ms().PartyColumnState = 0;
    ms().PartyCursor = 0;
  }
}

TEST_F(Talk, FaceTalkerTurnsBothByWhereThePartnerStands) {
  struct Case {
    int dx, dy, mine, theirs;
  } cases[] = {{1, 1, 70, 30},  {-1, -1, 30, 70}, {1, -1, 60, 40}, {-1, 1, 40, 60},
               {0, 1, 10, 0},   {0, -1, 0, 10},   {1, 0, 50, 20},  {-1, 0, 20, 50}};
  FieldObject& p = world().FieldObjects[0];
  FieldObject& o = world().FieldObjects[7];
  talk().TalkPartner = 7;
  for (const Case& c : cases) {
    p[FieldObject::MapX] = 480, p[FieldObject::MapY] = 480;
    o[FieldObject::MapX] = 480 + 48 * c.dx, o[FieldObject::MapY] = 480 + 48 * c.dy;
    o.Pages[0][FieldObjectPage::TurnToTalker] = 1;
    o[FieldObject::Facing] = 99;
    menu().FaceTalker();
    EXPECT_EQ(p[FieldObject::Facing], c.mine) << c.dx << "," << c.dy;
    EXPECT_EQ(o[FieldObject::Facing], c.theirs) << c.dx << "," << c.dy;
    o.Pages[0][FieldObjectPage::TurnToTalker] = 0;
    o[FieldObject::Facing] = 99;
    menu().FaceTalker();
    EXPECT_EQ(o[FieldObject::Facing], 99);  // one who does not turn
  }
}

}  // namespace

// The blinking mark of the talk window and the battle's windows: shown 30
// frames of every 48, bobbing down a pixel each 6 frames to 4, and once at 1
// as the cycle turns.
TEST(BlinkMark, ShowsThirtyFramesOfFortyEightAndBobs) {
  TalkTextState t{};
  int shown = 0, lowest = 0;
  std::string bobs;
  for (int f = 0; f < 96; ++f) {
    int bob = -1;
    if (StepBlinkMark(t, bob)) {
      ++shown;
      if (f < 48) bobs += static_cast<char>('0' + bob);
    }
    lowest = std::max(lowest, bob);
  }
  EXPECT_EQ(shown, 60);
  EXPECT_EQ(bobs, "000000111111222222333333444441");
  EXPECT_EQ(lowest, 4);
  EXPECT_EQ(t.BlinkCounter, 0);
}
