// The message typewriter, the talk window and its question box.
#include "engine/CDx_Gr.h"
#include "engine/CFontDX.h"
#include "engine/CObjectIcDX.h"
#include "engine/CXa2.h"
#include "engine/System.h"
#include "engine/TextureSlots.h"
#include "menus/Menu.h"
#include "world/MapSceneEntity.h"
#include "world/TextFormats.h"

namespace {

// Runs a conversation on the field: a window that types its page one character per call, turns
// pages on key presses and closes, and a two-row question box. TalkWindow steps TalkState and
// picks the page, while DrawMessageWindow paints the frame and, at full size, lets
// DrawTypewriterText reveal text until it sets CompletionFlag. Page turns and the opening of the
// box wait for that flag. ChoiceBox also reads TalkPressCount, which TalkWindow keeps, so that one
// press closes both windows. Leaving the talk releases the glyph textures.
TalkLatches g_talk = {};

constexpr std::uint32_t kTalkWhite = 0xFFFFFFFF;
constexpr std::uint32_t kSpeakerColour = 0xFF00FFFF;
constexpr int kWindowHeight = 144;
constexpr int kBlinkMessage = 12;
constexpr int kChoiceRow0 = 15;
constexpr int kChoiceRow1 = 16;
// A stored text's page starts after its number line (units 0..5).
constexpr int kTextHeadUnits = 6;
constexpr int kRevealLimit = kTextUnits - kTextHeadUnits;  // characters a text slot can hold
constexpr int kGlyphSlots = kSingleGlyphSlotEnd - kSingleGlyphSlotFirst;

bool ZHeld(const System& s) { return (s.Input.ButtonBits & 1) != 0; }
bool ZOrXHeld(const System& s) { return (s.Input.ButtonBits & 3) != 0; }

// The message window sits at the bottom unless the player stands in the
// bottom 144 pixels.
bool WindowAtBottom(const System& s, const MapSceneEntity& m) {
  // With a ViewHeight of 720 the limit is 576: a ScreenY of 576 still puts the window at the
  // bottom, 577 moves it to the top.
  return m.FieldObjects[0][FieldObject::ScreenY] <= s.ViewHeight - kWindowHeight;
}

void ReleaseTypewriterSlots(CDx_Gr* dx) {
  if (!dx) return;
  for (int slot = kSingleGlyphSlotFirst; slot < kSingleGlyphSlotEnd; ++slot) dx->ReleaseTexture(slot);
}

}  // namespace

TalkLatches& TalkLatch() { return g_talk; }
void ResetTalkLatches() { g_talk = TalkLatches{}; }

// Old characters stay in MessageBuffer, but with a count of 0 none is read, and each is
// overwritten before the count passes it.
void CMenuIcDX::ResetTypewriter() {
  TalkTextState& t = map_scene->Data.TalkTextState;
  t.RevealCount = 0;
  t.ClearedA = 0;
  t.ClearedB = 0;
  t.CompletionFlag = 0;
}

// A call makes at most one new glyph and then draws those already counted, so a character shows
// one call after its texture is made: the first call makes glyph 0 and draws nothing, the second
// makes glyph 1 and draws glyph 0. Once CompletionFlag is 1, a call only redraws.
void CMenuIcDX::DrawTypewriterText(int source, int x, int y, int kind) {
  DataTables& d = map_scene->Data;
  TalkTextState& t = d.TalkTextState;

  int height = 20, width = 10, face = 0;
  if (system->FontChoice == 0) height = 34, width = 22, face = 0;
  if (system->FontChoice == 1) height = 28, width = 11, face = 1;

  int V = 0;
  if (source == 0 && WindowAtBottom(*system, *map_scene)) V = system->ViewHeight - kWindowHeight;

  // The text in force; a number outside its table shows nothing.
  const char16_t* text = nullptr;
  if (source == 0) {
    if (t.MessageNumber >= 0 && t.MessageNumber < kTalkTextCount) text = d.TalkTextTable[t.MessageNumber];
  } else if (kind == 0) {
    if (t.DescriptionNumber >= 0 && t.DescriptionNumber < kItemTextCount)
      text = d.ItemTextTable[t.DescriptionNumber];
  } else if (kind == 1) {
    if (t.DescriptionNumber >= 0 && t.DescriptionNumber < kMagicTextCount)
      text = d.MagicTextTable[t.DescriptionNumber];
  }

  if (t.CompletionFlag == 0) {
    const int k = t.RevealCount;
    // A text that ends (NUL) or runs to the end of its slot, the display
    // buffer or the glyph slots before its fifth line end is complete there.
    if (!text || k < 0 || k >= kRevealLimit || k >= kMessageBufferUnits || k >= kGlyphSlots ||
        text[kTextHeadUnits + k] == 0) {
      t.CompletionFlag = 1;
      if (k < 0) t.RevealCount = 0;
    } else {
      d.MessageBuffer[k] = text[kTextHeadUnits + k];
      CFontDX font;
      font.dx_gr = dx_gr;
      font.system = system;
      font.map_scene = map_scene;
      // Line ends take a slot like any character; their glyph is empty.
      if (dx_gr) font.MakeGlyphTexture(kSingleGlyphSlotFirst + k, &d.MessageBuffer[k], height, width, face);
    }
  }

  int revealed = t.RevealCount;
  if (revealed > kMessageBufferUnits) revealed = kMessageBufferUnits;
  int c = 0, l = 0;
  for (int j = 0; j < revealed; ++j) {
    const std::uint32_t colour = source == 0 && l == 0 ? kSpeakerColour : kTalkWhite;
    // Cells are 25 pixels apart: with x and y + V both 0, the third character of the second line
    // (c = 2, l = 1) lands at 86, 31.
    SpriteParams p = CObjectIcDX::Quad(kSingleGlyphSlotFirst + j, x + 36 + 25 * c, y + V + 6 + 25 * l,
                                       t.GlyphCellWidth, t.GlyphCellHeight, 0, 0, 25, 25, colour);
    if (dx_gr) dx_gr->SetSprite(&p);
    ++c;
    // A line ends on the pair 13, 10. Both units have moved c on by now, so it returns to 0 here.
    // The fifth line end makes l 5 and completes the page even when more text follows.
    if (j >= 1 && d.MessageBuffer[j - 1] == 13 && d.MessageBuffer[j] == 10) {
      ++l;
      c = 0;
      if (l > 4) t.CompletionFlag = 1;
    }
  }

  if (t.CompletionFlag == 0)
    t.RevealCount += 1;
  else
    t.RedrawAll = 0;
}

void CMenuIcDX::DrawMessageWindow() {
  MenuStateBlock& ms = map_scene->MenuStateBlock;
  TalkTextState& t = map_scene->Data.TalkTextState;
  const int Y = WindowAtBottom(*system, *map_scene) ? system->ViewHeight - kWindowHeight : 0;
  DrawWindowFromCentre(16, Y, system->ViewWidth, kWindowHeight, &ms.MainMenuCounter);
  if (ms.MainMenuCounter == 8) {
    if (t.RedrawAll == 1) {
      // A full redraw starts again at character 0 and runs to the end within this frame. Its last
      // call clears RedrawAll, so the next frame takes the other branch.
      ResetTypewriter();
      // Each call reveals one more character or completes the page, so
      // this ends within one slot's worth of calls.
      for (int guard = 0; t.CompletionFlag != 1 && guard <= kTextUnits; ++guard) DrawTypewriterText(0, 0, 0, 0);
    } else {
      DrawTypewriterText(0, 0, 0, 0);
    }
  }
  if (t.CompletionFlag == 1) DrawBlinkMark(0);
}

bool StepBlinkMark(TalkTextState& t, int& bob) {
  const std::int32_t b = t.BlinkCounter;
  // The counter runs from 0 to 47: b = 17 gives a bob of 2, b = 29 gives 4 and b = 36 gives 8 - 6
  // = 2.
  bob = b < 30 ? b / 6 : 8 - b / 6;
  t.BlinkCounter = (b + 1) % 48;
  // The stepped counter is tested, not b: 29 becomes 30 and hides the mark, 47 wraps to 0 and
  // shows it, so it is visible for 30 calls out of 48.
  return t.BlinkCounter < 30;
}

void CMenuIcDX::DrawBlinkMark(int where) {
  int bob = 0;
  if (!StepBlinkMark(map_scene->Data.TalkTextState, bob)) return;
  int x, y;
  switch (where) {
    case 1: x = 1150, y = 50 + bob; break;
    case 2: x = 1039, y = 90 + bob; break;
    case 3: x = 1150, y = 290 + bob; break;
    default:
      x = system->ViewWidth / 2 + 16;
      // Both places lie 14 pixels above the window's lower edge; at the top that is 144 - 14 =
      // 130.
      y = WindowAtBottom(*system, *map_scene) ? system->ViewHeight - 14 + bob : 130 + bob;
  }
  const SystemMessageNames& messages = map_scene->Data.SystemMessageTable;
  const int length = TextLineLength(messages.Lengths, kBlinkMessage, SystemMessageNames::kWidth);
  const char16_t* text = messages.Name(kBlinkMessage);
  for (int i = 0; i < length; ++i) {
    GlyphCell cell;
    GetGlyphCell(text[i], &cell);
    SpriteParams p = CObjectIcDX::Quad(cell.Slot, x, y, 25, 12, cell.SourceX, cell.SourceY, 25, 25, kTalkWhite);
    if (dx_gr) dx_gr->SetSprite(&p);
  }
}

void CMenuIcDX::TalkWindow(int startMessage, int pageCount, int ask, int quick) {
  MenuStateBlock& ms = map_scene->MenuStateBlock;
  TalkTextState& t = map_scene->Data.TalkTextState;
  std::int32_t& S = ms.TalkState;
  std::int32_t& C = ms.MainMenuCounter;
  std::int32_t& presses = g_talk.TalkPressCount;
  const bool z = ZHeld(*system), zx = ZOrXHeld(*system);
  // Each page turn costs two counts, one for the press and one for the release. With pageCount 3
  // this is 4: presses at counts 0 and 2 turn pages, and the press at count 4 closes. With
  // pageCount 1 it is 0, so the first press closes.
  const int lastPress = 2 * pageCount - 2;
  const bool complete = t.CompletionFlag == 1;

  auto reset = [&] {
    ms.MainMenuState = 0;
    ms.ShopState = 0;
    ms.PageCursor = 0;
    t.DescriptionNumber = 1;
    t.PreviousDescriptionNumber = 0;
    presses = 0;
    ResetTypewriter();
  };
  // Runs on the closing press and again on each call with S == 8. From C = 8, eight calls count
  // down to 0 and the ninth sets S to 16; only then is the page reset, so its state lasts while
  // the window shrinks.
  auto closing = [&] {
    S = 8;
    if (C > 0) {
      C -= 1;
    } else {
      t.TalkOpen = 0;
      C = 0;
      S = 16;
      reset();
    }
  };

  if (S == 1) {
    t.TalkOpen = 1;
    ms.MainMenuState = -1;
    ms.ShopState = -1;
    ResetTypewriter();
    t.MessageNumber = startMessage;
    t.PagesLeft = pageCount;
    presses = 0;
    if (C < 8) {
      C += 1;
    } else {
      C = 8;
      S = 2;
    }
    FaceTalker();
  } else if (!z && S == 2) {
    S = 4;
  } else if (zx && S == 4 && presses % 2 == 0 && presses < lastPress && complete) {
    t.MessageNumber += 1;
    t.PagesLeft -= 1;
    ResetTypewriter();
    presses += 1;
  } else if (!zx && S == 4 && presses % 2 == 1 && complete) {
    // The release counts only once the new page is complete, so a key held since the last turn
    // cannot turn this page too.
    presses += 1;
  } else if (zx && S == 4 && presses >= lastPress && complete && ask == 1 && quick == 0 &&
             ms.PartyColumnState >= 4 && ms.PartyColumnState <= 16) {
    // The question box must have reached state 4 before a press may close the talk. The range runs
    // on to 16 because ChoiceBox, if it ran first, has already moved to 8 on this same press.
    closing();
  } else if (zx && S == 4 && quick == 0 && presses >= lastPress && complete && ask == 0) {
    closing();
  } else if (S == 8) {
    closing();
  } else if (zx && S == 4 && quick == 1 && presses >= lastPress && complete &&
             (ask == 0 || (ms.PartyColumnState >= 4 && ms.PartyColumnState <= 16))) {
    // A quick talk that asks closes too, once its question box is active.
    S = 8;
    t.TalkOpen = 0;
    C = 0;
    reset();
  } else if (!zx && S == 16 && quick == 0) {
    S = 0;
    ReleaseTypewriterSlots(dx_gr);
  }
}

void CMenuIcDX::ChoiceBox() {
  MenuStateBlock& ms = map_scene->MenuStateBlock;
  TalkTextState& t = map_scene->Data.TalkTextState;
  WorldState& st = map_scene->State;
  std::int32_t& Q = ms.PartyColumnState;
  std::int32_t& D = ms.PartyColumnCounter;
  std::int32_t& R = ms.PartyCursor;
  const bool z = ZHeld(*system), zx = ZOrXHeld(*system);
  const bool complete = t.CompletionFlag == 1;
  const bool talking = ms.TalkState >= 1 && ms.TalkState <= 16;
  const std::int32_t H = system->ViewHeight;

  StepHighlight(st.FieldMapState.HighlightAlpha, g_talk.Highlight);

  if (talking) {
    auto closing = [&] {
      Q = 8;
      if (D > 0) {
        D -= 1;
      } else {
        D = 0;
        Q = 16;
        ms.MainMenuState = 0;
        R = 0;
        ms.QuantityCursor = 0;
        t.DescriptionNumber = 1;
        t.PreviousDescriptionNumber = 0;
        ResetTypewriter();
      }
    };
    if (Q == 1 && complete) {
      if (D == 0 && xa2) xa2->PlaySe(0);
      if (D < 8) {
        D += 1;
      } else {
        D = 8;
        Q = 2;
      }
    } else if (!z && Q == 2 && complete) {
      Q = 4;
    } else if (zx && Q == 4 && g_talk.TalkPressCount % 2 == 0) {
      // Only a press the talk window takes as well answers: X held from
      // the page turn into the box would otherwise close the box alone,
      // leaving the talk open with no box to close it and the field menu
      // free to open over it.
      if (xa2) xa2->PlaySe(0);
      closing();
    } else if (Q == 8) {
      closing();
    } else if (!zx && Q == 16) {
      Q = 0;
    }
  }

  if (Q == 4 && ms.PageCursor != 7) {
    const bool up = (system->Input.DirectionBits & 1) != 0, down = (system->Input.DirectionBits & 2) != 0;
    const int step = StepKeyRepeat(ms.PartyRepeat, g_talk.Repeat, kKeyRepeatMenus, up, down, true, true);
    if (step < 0) R = R - 1 < 0 ? 1 : R - 1;
    if (step > 0) R = R + 1 > 1 ? 0 : R + 1;
  }

  if (D > 0) {
    DrawWindowFromCentre(851, H - 224, 200, 50, &D);
    DrawCursorBar(855, H - 220 + 20 * R, 190, 20, &D);
  }

  // The answer follows the cursor on every call. It holds while the box shrinks, but the call that
  // ends the closing sets R to 0, so an answer of 1 reads 0 from then on.
  st.QuestionAnswer = R;

  if (talking && (Q == 2 || Q == 4) && complete) {
    const SystemMessageNames& messages = map_scene->Data.SystemMessageTable;
    const int lines[2] = {kChoiceRow0, kChoiceRow1};
    for (int row = 0; row < 2; ++row) {
      const int length = TextLineLength(messages.Lengths, lines[row], SystemMessageNames::kWidth);
      const char16_t* text = messages.Name(lines[row]);
      for (int i = 0; i < length; ++i) {
        GlyphCell cell;
        GetGlyphCell(text[i], &cell);
        SpriteParams p = CObjectIcDX::Quad(cell.Slot, 855 + 20 * i, H - 220 + 20 * row, 25, 25, cell.SourceX,
                                           cell.SourceY, 25, 25, kTalkWhite);
        if (dx_gr) dx_gr->SetSprite(&p);
      }
    }
  }
}

void CMenuIcDX::FaceTalker() {
  const int partner = map_scene->Data.TalkTextState.TalkPartner;
  if (partner <= 0 || partner >= kFieldObjectCount) return;
  FieldObject& player = map_scene->FieldObjects[0];
  FieldObject& other = map_scene->FieldObjects[partner];
  const std::int32_t px = player[FieldObject::MapX], py = player[FieldObject::MapY];
  const std::int32_t tx = other[FieldObject::MapX], ty = other[FieldObject::MapY];
  int mine, theirs;
  // Diagonals are tested first, then the straight lines. Swapping the two positions swaps the
  // pair: a partner at larger x and y gives 70 and 30, one at smaller x and y gives 30 and 70. On
  // the same spot both keep their facing.
  if (tx > px && ty > py) mine = 70, theirs = 30;
  else if (tx < px && ty < py) mine = 30, theirs = 70;
  else if (tx > px && ty < py) mine = 60, theirs = 40;
  else if (tx < px && ty > py) mine = 40, theirs = 60;
  else if (tx == px && ty > py) mine = 10, theirs = 0;
  else if (tx == px && ty < py) mine = 0, theirs = 10;
  else if (tx > px) mine = 50, theirs = 20;
  else if (tx < px) mine = 20, theirs = 50;
  else return;
  player[FieldObject::Facing] = mine;
  std::int32_t page = map_scene->State.CurrentObjectPage;
  if (page < 0 || page >= kFieldObjectPageCount) page = 0;
  // The player turns in any case, the partner only when its current page allows it.
  if (other.Pages[page][FieldObjectPage::TurnToTalker] == 1) other[FieldObject::Facing] = theirs;
}

void CMenuIcDX::ReleaseGlyphTextures() {
  MenuStateBlock& ms = map_scene->MenuStateBlock;
  // A quick talk stays at 16 in TalkWindow, whose last branch asks for quick == 0; it gets back to
  // 0 here once Z and X are up.
  if (ms.TalkState == 16 && !ZOrXHeld(*system)) ms.TalkState = 0;
  // The field frame may have turned the state to 0 itself just before.
  if (ms.TalkState == 0) ReleaseTypewriterSlots(dx_gr);
}
