// The field menu: its input (the window tree and every cursor), its frame
// (the order of one frame's actions and drawing), the page list, the party
// column with the Order and Row pages, the Status page and the description
// box. The items and magic pages are in their own files.
#include <algorithm>
#include <cstdio>

#include "engine/CDx_Gr.h"
#include "engine/CObjectIcDX.h"
#include "engine/CReSur.h"
#include "engine/CXa2.h"
#include "engine/Game.h"
#include "engine/System.h"
#include "engine/TextureSlots.h"
#include "menus/FieldMenuCommon.h"
#include "menus/Menu.h"
#include "world/BattleRng.h"
#include "world/MapSceneEntity.h"
#include "world/TextFormats.h"

using namespace fieldmenu;

namespace {

// What the menu must remember between frames beside MenuStateBlock: key repeat phases, the
// first-pick flags, the item the use bar was opened on and a pending warp.
FieldMenuLatches g_latches;

constexpr std::int32_t kRepeat = kKeyRepeatMenus;

// A page's list and its scroll: L entries, 3 a row, bottom row B, largest
// scroll M, S page jump of jump entries up to jumpMax.
struct ListShape {
  int bottom;
  int maxScroll;
  int jump;
  int jumpMax;
};
constexpr ListShape kItemList{28, kInventoryLength - kListVisible, kListVisible, kInventoryLength - kListVisible};
constexpr ListShape kSpellList{28, kSpellListLength - kListVisible, kListVisible, kSpellListLength - kListVisible};
// Row 18 is the last of 19 rows of 3, the 57 entries the equipment page shows at once.
constexpr ListShape kEquipList{18, kInventoryLength - 57, 66, 237};

// The row is a place on the screen and the scroll is the number of entries above it, so the entry
// meant is scroll + 3 * row + column. Scrolling goes in steps of 3 to keep the columns in line.
void StepList(const ListShape& shape, std::int32_t& row, std::int32_t& column, std::int32_t& scroll, int vertical,
              int horizontal, bool sHeld) {
  if (vertical < 0) {
    if (row == 0) {
      if (scroll == 0) {
        // Up from the very first row wraps to the end of the list, with the cursor on the bottom
        // row.
        scroll = shape.maxScroll;
        row = shape.bottom;
      } else if (scroll >= 3) {
        scroll -= 3;
      }
    } else {
      --row;
    }
  } else if (vertical > 0) {
    if (row == shape.bottom) {
      // The test is >= because a page jump is bounded by jumpMax, not by maxScroll.
      if (scroll >= shape.maxScroll) {
        scroll = 0;
        row = 0;
      } else {
        scroll += 3;
      }
    } else {
      ++row;
    }
  }
  if (horizontal == 0) return;
  if (sHeld) {
    // A page jump stops at the ends instead of wrapping: on the equipment list a scroll of 200
    // plus 66 is held at 237. The cursor's row and column stay.
    scroll = horizontal < 0 ? std::max(scroll - shape.jump, 0) : std::min(scroll + shape.jump, shape.jumpMax);
  } else {
    column = horizontal < 0 ? (column == 0 ? 2 : column - 1) : (column + 1) % 3;
  }
}

// Steps from slot to the previous (-1) or next (+1) present slot, wrapping
// between the lowest and highest present slots.
std::int32_t StepPresent(const MapSceneEntity& m, std::int32_t slot, int step) {
  if (step == 0) return slot;
  std::int32_t s = slot;
  for (int tries = 0; tries < 4; ++tries) {
    // Adding kPartySlots keeps the remainder from going negative when stepping back from slot 0.
    // With only slots 0 and 3 filled, a step down from 0 tries 1 and 2 and stops at 3.
    s = (s + step + kPartySlots) % kPartySlots;
    if (Present(m, s)) return s;
  }
  return slot;
}

// Adding n first makes a step back from 0 land on the last value: Wrap(0, -1, 9) is 8. This holds
// for steps no larger than n.
std::int32_t Wrap(std::int32_t v, int step, int n) { return (v + step + n) % n; }

}  // namespace

FieldMenuLatches& FieldMenuLatch() { return g_latches; }
void ResetFieldMenuLatches() { g_latches = FieldMenuLatches(); }

void CMenuIcDX::MenuInput() {
  MapSceneEntity& m = *map_scene;
  MenuStateBlock& ms = m.MenuStateBlock;
  FieldMenuLatches& L = g_latches;
  // A warp left pending by a game that has since been reset (the resets
  // close every window) must never fire in the next one.
  if (L.WarpPending && !Open(ms.MainMenuState)) L.WarpPending = 0;
  // While the warp fades out the menu takes no input.
  if (L.WarpPending) return;
  // The same for the quit: once its fade has started it runs to the title.
  QuitSaveLatches& Q = QuitSaveLatch();
  if (Q.QuitPending && !Open(ms.MainMenuState)) Q.QuitPending = 0;
  if (Q.QuitPending) return;

  const Keys k = ReadKeys(*system);
  const bool zx = k.z || k.x;
  // A Z that no action of the frame has taken yet: a window that Z backs
  // out of (a spent entry, a spell no longer affordable) needs a new press,
  // not the rest of the one that used the item or cast the spell.
  std::int32_t& latch = system->Input.ButtonLatch;
  if (!k.z) latch &= ~1;
  const bool freshZ = k.z && (latch & 1) == 0;
  auto se0 = [&] {
    if (xa2) xa2->PlaySe(0);
  };

  // 1. The main menu.
  if (k.a && ms.MainMenuState == kWindowClosed) {
    se0();
    ms.MainMenuState = kWindowOpening;
  }
  if (ms.MainMenuState == kWindowOpening) {
    ms.TalkState = kWindowLocked;
    ms.ShopState = kWindowLocked;
    if (ms.MainMenuCounter < 8) ++ms.MainMenuCounter;
    else ms.MainMenuState = kWindowOpenWaiting;
  } else if (!k.a && ms.MainMenuState == kWindowOpenWaiting) {
    ms.MainMenuState = kWindowActive;
  }
  if (((k.x && ms.MainMenuState == kWindowActive) || ms.MainMenuState == kWindowClosing) &&
      ms.PartyColumnState == 0 && ms.PageWindowState == 0) {
    ms.MainMenuState = kWindowClosing;
    if (ms.MainMenuCounter > 0) {
      --ms.MainMenuCounter;
    } else {
      ms.MainMenuState = kWindowClosedWaiting;
      ms.TalkState = 0;
      ms.ShopState = 0;
      ms.PageCursor = 0;
      ms.PartyCursor = 0;
      ms.BuySellCursor = 0;
      ms.QuantityCursor = 0;
      ResetDescription(m);
    }
  } else if (!k.x && ms.MainMenuState == kWindowClosedWaiting) {
    ms.MainMenuState = kWindowClosed;
  }
  const bool active = ms.MainMenuState == kWindowActive;
  if (!active && ms.MainMenuState != kWindowOpenWaiting) return;

  const int page = ms.PageCursor;
  const int chosen = Chosen(m);
  const CharacterRecord* ch = chosen >= 0 ? &m.Characters[chosen] : nullptr;
  const bool chosenPresent = Present(m, ms.PartyCursor);
  auto ailing = [&](int a) { return ch && (*ch)[CharacterRecord::Ailments + a] != 0; };

  if (active) {
    // 2. The page window.
    bool pageRuns = false;
    switch (page) {
      case 0: pageRuns = ms.TargetWindowState == 0; break;
      case 3: case 6: case 8: pageRuns = true; break;
      case 1:
        pageRuns = ms.PartyColumnState >= 4 && ms.PartyColumnState <= 16 && ch && (*ch)[CharacterRecord::Hp] > 0 &&
                   !ailing(Ailment::Stone) && !ailing(Ailment::Silence) && chosenPresent;
        break;
      case 2:
        pageRuns = ms.PartyColumnState >= 4 && ms.PartyColumnState <= 16 && !ailing(Ailment::Stone) && chosenPresent;
        break;
      case 4: pageRuns = ms.PartyColumnState >= 4 && ms.PartyColumnState <= 16; break;
      default: break;
    }
    // A window still closing keeps closing whatever its page's conditions.
    if (pageRuns || ms.PageWindowState == kWindowClosing || ms.PageWindowState == kWindowClosedWaiting) {
      const bool padRows = page == 6 && ms.RowCursor >= 6 && ms.RowCursor <= 9;
      // A member's page opens only from the member column while it is up:
      // opened as the column shuts, it would stop half open once the column
      // has gone, with no key left to close it.
      const bool fromColumn = (page != 1 && page != 2 && page != 4) || ms.PartyColumnState == kWindowActive;
      const WindowStepResult r =
          StepWindowState(ms.PageWindowState, ms.PageWindowCounter, pageRuns && fromColumn && k.z, k.z,
                          k.x && ms.TargetWindowState == 0 && ms.UseBarState == 0 && !padRows, zx);
      if (r.opened || r.closed) se0();
      if (r.reset) {
        m.State.ItemListTop = 0;
        if (chosen >= 0) m.State.MagicListTop[chosen] = 0;
        ms.RowCursor = ms.TargetCursor = ms.ColumnCursor = ms.TargetColumn = ms.UseCursor = 0;
        ResetDescription(m);
      }
    }

    // 3. The party column.
    if (page == 1 || page == 2 || page == 4 || page == 5 || page == 7) {
      const bool opening = (k.z && ms.PartyColumnState == 0) || ms.PartyColumnState == kWindowOpening;
      if (opening && !L.PartyColumnPicked) {
        const int s = LowestPresent(m);
        if (s >= 0) ms.PartyCursor = s;
        L.PartyColumnPicked = 1;
      }
      const bool close = (k.x && ms.PageWindowState == 0) || (k.z && page == 7);
      const WindowStepResult r = StepWindowState(ms.PartyColumnState, ms.PartyColumnCounter, k.z, k.z, close, zx);
      if (r.opened || r.closed) se0();
      if (page == 7 && r.closed && k.z) Q.QuitAnswerZ = 1;
      if (r.reset) {
        ms.PartyCursor = 0;
        ms.QuantityCursor = 0;
        L.PartyColumnPicked = 0;
      }
    }

    // 4. The equipment page's item list.
    if (page == 2 && ((ms.PartyColumnState == 4 && ms.PageWindowState == 4 && Present(m, ms.PartyCursor)) ||
                      Open(ms.TargetWindowState))) {
      const WindowStepResult r = StepWindowState(ms.TargetWindowState, ms.TargetWindowCounter, k.z, k.z, k.x, zx);
      if (r.opened || r.closed) se0();
    }
  }

  if (active && ms.PageWindowState == kWindowActive) {
    const int entry = SelectedEntry(m);
    const int itemType = ItemTypeAt(m, entry);
    // The entry under the bar has lost its item (used up or thrown away),
    // or an item moved in that the open target window cannot use: with
    // neither key of that window working for it, they close.
    const bool emptied =
        page == 0 && Open(ms.UseBarState) && (itemType == 0 || (Open(ms.TargetWindowState) && !ItemUsable(itemType)));

    // The target window of an item or a spell: its cursor starts on the
    // first member present when it opens, and goes home when it has shut.
    auto resetTarget = [&] {
      ms.TargetCursor = 0;
      ms.TargetColumn = 0;
      L.TargetPicked = 0;
    };
    auto runTarget = [&] {
      const bool opening = (k.z && ms.TargetWindowState == 0) || ms.TargetWindowState == kWindowOpening;
      if (opening && !L.TargetPicked) {
        const int s = LowestPresent(m);
        if (s >= 0) ms.TargetCursor = s;
        L.TargetPicked = 1;
      }
      const WindowStepResult r = StepWindowState(ms.TargetWindowState, ms.TargetWindowCounter, k.z, k.z, k.x, zx);
      if (r.opened || r.closed) se0();
      if (r.reset) resetTarget();
    };

    // 5. The item target window.
    if (page == 0 && !emptied && ms.UseBarState == 4 && ms.UseCursor == 0 && ItemUsable(itemType)) runTarget();

    // 6, 7. The magic target window.
    if (page == 1) {
      const int spell = SelectedSpell(m);
      const MagicRecord& r = m.Data.MagicRecords[spell];
      const bool usable = spell != 0 && SpellUsable(r[MagicRecord::Type]);
      if (usable && SpellAffordable(m, chosen, spell)) {
        runTarget();
      } else if (Open(ms.TargetWindowState)) {
        // Not affordable any more (or nothing castable under the cursor):
        // Z backs out like X.
        const WindowStepResult st =
            StepWindowState(ms.TargetWindowState, ms.TargetWindowCounter, false, k.z, freshZ || k.x, zx);
        if (st.closed) {
          se0();
          if (freshZ) latch |= 1;
        }
        if (st.reset) resetTarget();
      }
    }

    if (page == 0 && !emptied) {
      // 8. The use bar.
      if (ms.TargetWindowState == 0 && itemType != 0) {
        const WindowStepResult r =
            StepWindowState(ms.UseBarState, ms.UseBarCounter, k.z, k.z, k.x && ms.ConfirmBoxState == 0, zx);
        if (r.opened || r.closed) se0();
        if (r.reset) ms.UseCursor = 0;
      }
      // 9. The yes/no box.
      if (ms.TargetWindowState == 0 && ms.UseBarState == 4 && (ms.UseCursor == 1 || ms.UseCursor == 2) &&
          itemType != 0) {
        const WindowStepResult r = StepWindowState(ms.ConfirmBoxState, ms.ConfirmBoxCounter, k.z, k.z, k.x, zx);
        if (r.opened || r.closed) se0();
        if (r.reset) ms.ConfirmCursor = 0;
      }
    }
    // An open bar over an entry that lost its item: the use bar and the
    // window above it close, with Z as with X.
    if (page == 0 && (emptied || (Open(ms.UseBarState) && itemType == 0))) {
      const bool zOrX = freshZ || k.x;
      bool closed = false;
      if (ms.ConfirmBoxState == 0 && Open(ms.TargetWindowState) && Open(ms.UseBarState)) {
        const WindowStepResult t = StepWindowState(ms.TargetWindowState, ms.TargetWindowCounter, false, k.z, zOrX, zx);
        const WindowStepResult u = StepWindowState(ms.UseBarState, ms.UseBarCounter, false, k.z, zOrX, zx);
        if (t.reset) {
          ms.TargetCursor = 0;
          ms.TargetColumn = 0;
        }
        if (u.reset) ms.UseCursor = 0;
        closed = t.closed || u.closed;
      } else if (ms.TargetWindowState == 0 && Open(ms.UseBarState)) {
        // The bar closes with its yes/no box, even while the box is still
        // shrinking from the answer: a Z then is not lost.
        WindowStepResult c;
        if (Open(ms.ConfirmBoxState)) {
          c = StepWindowState(ms.ConfirmBoxState, ms.ConfirmBoxCounter, false, k.z, zOrX, zx);
          if (c.closed) se0();
          if (c.reset) ms.ConfirmCursor = 0;
        }
        const WindowStepResult u = StepWindowState(ms.UseBarState, ms.UseBarCounter, false, k.z, zOrX, zx);
        if (u.closed) se0();
        if (u.reset) ms.UseCursor = 0;
        closed = c.closed || u.closed;
      }
      // Only a Z that closed something is taken.
      if (freshZ && closed) latch |= 1;
    }
  }

  // 11. Cursors.
  MenuStateBlock& c = ms;
  auto vert = [&](std::int32_t& counter, KeyRepeatPhase& ph) {
    return StepKeyRepeat(counter, ph, kRepeat, k.up, k.down, !k.z, !k.z);
  };
  auto horiz = [&](std::int32_t& counter, KeyRepeatPhase& ph) {
    return StepKeyRepeat(counter, ph, kRepeat, k.left, k.right, !k.z, !k.z);
  };
  const bool pwOpen = Open(c.PageWindowState);
  if (c.PartyColumnState == 0 && c.PageWindowState == 0) {
    c.PageCursor = Wrap(c.PageCursor, vert(c.PageRepeat, L.RepeatA), 9);
  }
  if (c.PageWindowState == 0 && Open(c.PartyColumnState) && (page == 1 || page == 2 || page == 5)) {
    c.PartyCursor = StepPresent(m, c.PartyCursor, vert(c.PartyRepeat, L.RepeatA));
  }
  if (c.PageWindowState == 0 && Open(c.PartyColumnState) && page == 4) {
    c.PartyCursor = Wrap(c.PartyCursor, vert(c.PartyRepeat, L.RepeatA), 5);
  }
  if (page == 7 && Open(c.PartyColumnState)) {
    if (c.PartyColumnState == kWindowOpening) c.PartyCursor = 0;
    c.PartyCursor = Wrap(c.PartyCursor, vert(c.PartyRepeat, L.RepeatA), 2);
  }
  if (page == 2 && pwOpen && c.TargetWindowState == 0 && Present(m, c.PartyCursor)) {
    c.RowCursor = Wrap(c.RowCursor, vert(c.RowRepeat, L.RepeatB), 5);
  }
  if (c.PageWindowState == 4 && Open(c.TargetWindowState) &&
      ((page == 0 && c.UseBarState == 4 && c.UseCursor == 0) || page == 1)) {
    c.TargetCursor = StepPresent(m, c.TargetCursor, vert(c.TargetRepeat, L.RepeatB));
  }
  if (page == 0 && c.PageWindowState == 4 && c.TargetWindowState == 0 && c.ConfirmBoxState == 0 &&
      Open(c.UseBarState)) {
    c.UseCursor = Wrap(c.UseCursor, horiz(c.UseRepeat, L.RepeatA), 3);
  }
  if (page == 0 && c.PageWindowState == 4 && c.UseBarState == 4 && c.TargetWindowState == 0 &&
      (c.UseCursor == 1 || c.UseCursor == 2) && Open(c.ConfirmBoxState)) {
    c.ConfirmCursor = Wrap(c.ConfirmCursor, horiz(c.ConfirmRepeat, L.RepeatA), 2);
  }
  if (pwOpen && (page == 0 || (page == 1 && Present(m, c.PartyCursor))) && c.TargetWindowState == 0 &&
      c.UseBarState == 0) {
    const int v = vert(c.RowRepeat, L.RepeatB);
    const int h = horiz(c.ColumnRepeat, L.RepeatA);
    if (page == 0) {
      StepList(kItemList, c.RowCursor, c.ColumnCursor, m.State.ItemListTop, v, h, k.s);
    } else if (chosen >= 0) {
      StepList(kSpellList, c.RowCursor, c.ColumnCursor, m.State.MagicListTop[chosen], v, h, k.s);
    }
  }
  if (page == 2 && Open(c.TargetWindowState) && Present(m, c.PartyCursor)) {
    const int v = vert(c.TargetRepeat, L.RepeatB);
    const int h = horiz(c.TargetColumnRepeat, L.RepeatA);
    StepList(kEquipList, c.TargetCursor, c.TargetColumn, m.State.ItemListTop, v, h, k.s);
  }
  if (page == 4 && pwOpen) c.RowCursor = Wrap(c.RowCursor, vert(c.RowRepeat, L.RepeatB), 5);
  if (page == 6 && pwOpen) {
    c.RowCursor = Wrap(c.RowCursor, vert(c.RowRepeat, L.RepeatB), 11);
    ConfigPageInput();
  }
  if (page == 8 && pwOpen) {
    c.RowCursor = Wrap(c.RowCursor, vert(c.RowRepeat, L.RepeatB), 8);
    c.ColumnCursor = Wrap(c.ColumnCursor, horiz(c.ColumnRepeat, L.RepeatA), 2);
  }
}

// Ends the closed-waiting state without waiting for X to be released.
void CMenuIcDX::FinishMenuClose() {
  if (map_scene->MenuStateBlock.MainMenuState == kWindowClosedWaiting) map_scene->MenuStateBlock.MainMenuState = 0;
}

// The talk window is drawn before the menu. MenuFrame also carries out the menu's actions, so
// calling this twice in a frame would run them twice.
int CMenuIcDX::DrawMenuWindows() {
  MenuStateBlock& ms = map_scene->MenuStateBlock;
  if (Open(ms.TalkState)) DrawMessageWindow();
  if (Open(ms.MainMenuState)) MenuFrame();
  return 1;
}

// ---------------------------------------------------------------------------
// Text.

void CMenuIcDX::DrawGlyphRun(const char16_t* text, int n, int x, int y, std::uint32_t colour) {
  if (!dx_gr || !text) return;
  for (int i = 0; i < n; ++i) {
    GlyphCell cell;
    GetGlyphCell(text[i], &cell);
    // Glyph cells are 25 px wide but set 20 px apart, so neighbours overlap by 5 px.
    SpriteParams p = CObjectIcDX::Quad(cell.Slot, x + 20 * i, y, 25, 25, cell.SourceX, cell.SourceY, 25, 25, colour);
    dx_gr->SetSprite(&p);
  }
}

void CMenuIcDX::DrawMessage(int k, int x, int y, std::uint32_t colour) {
  const SystemMessageNames& t = map_scene->Data.SystemMessageTable;
  DrawGlyphRun(t.Name(k), TextLineLength(t.Lengths, k, SystemMessageNames::kWidth), x, y, colour);
}

// Exactly n cells are drawn. After the terminator the rest are drawn as character 0 and the text
// is not read further, so a short string is fine.
void CMenuIcDX::DrawAsciiRun(const char* text, int n, int x, int y, std::uint32_t colour) {
  if (!dx_gr) return;
  bool ended = false;
  for (int i = 0; i < n; ++i) {
    if (!text[i]) ended = true;
    const unsigned char ch = ended ? 0 : static_cast<unsigned char>(text[i]);
    // The font sheet has 16 cells a row: 'A' is 0x41, so column 1 and row 4, source x 16 and y
    // 128.
    SpriteParams p = CObjectIcDX::Quad(kSlotAsciiPlain, x + 10 * i, y, 16, 32, (ch & 15) * 16, ((ch & 0xF0) / 16) * 32,
                                       16, 32, colour);
    dx_gr->SetSprite(&p);
  }
}

// ---------------------------------------------------------------------------
// The frame.

int CMenuIcDX::MenuFrame() {
  MapSceneEntity& m = *map_scene;
  MenuStateBlock& ms = m.MenuStateBlock;
  FieldMenuLatches& L = g_latches;
  const Keys k = ReadKeys(*system);
  const int page = ms.PageCursor;
  CharacterRecord* chars = m.Characters;

  // 1. The highlight.
  StepHighlight(m.State.FieldMapState.HighlightAlpha, L.Highlight);
  // 2. The discard answer.
  ItemDiscardStep();

  // 3. The page list and the party panel.
  DrawWindowScaled(16, 0, 176, 204, &ms.MainMenuCounter);
  DrawWindowScaled(16, 204, 176, 516, &ms.MainMenuCounter);
  if (Open(ms.MainMenuState)) DrawCursorBar(24, 20 * ms.PageCursor + 10, 158, 20, &ms.MainMenuCounter);

  // 4. The party column; the Row page's toggle.
  // The quit page's question and its fade to the title; the fade goes on
  // after the column that asked has closed.
  if (page == 7) QuitPageStep();
  if (Open(ms.PartyColumnState)) {
    if (page != 7) {
      DrawCursorBar(24, 96 * ms.PartyCursor + 214, 158, 88, &ms.PartyColumnCounter);
      if (page == 5 && Present(m, ms.PartyCursor)) {
        if (TakeConfirm(*system, k.z) && ms.PartyColumnState == kWindowActive) {
          if (xa2) xa2->PlaySe(0);
          std::int32_t& row = chars[Chosen(m)][CharacterRecord::BackRow];
          row = row == 0 ? 1 : 0;
        }
      }
    }
  }

  // 5. The page window.
  if (Open(ms.PageWindowState)) {
    std::int32_t* pc = &ms.PageWindowCounter;
    const bool chosenPresent = Present(m, ms.PartyCursor);
    if (page == 0 || (page == 1 && chosenPresent)) {
      DrawWindowScaled(304, 0, 879, 76, pc);
      DrawWindowScaled(304, 76, 879, 604, pc);
      DrawCursorBar(288 * ms.ColumnCursor + 312, 20 * ms.RowCursor + 86, 272, 20, pc);
    } else if (page == 2 && chosenPresent) {
      DrawWindowScaled(304, 0, 879, 240, pc);
      DrawWindowScaled(304, 240, 879, 76, pc);
      DrawWindowScaled(304, 316, 879, 404, pc);
      DrawCursorBar(888, 40 * ms.RowCursor + 38, 272, 20, pc);
      if (Open(ms.TargetWindowState))
        DrawCursorBar(288 * ms.TargetColumn + 312, 20 * ms.TargetCursor + 324, 272, 20, &ms.TargetWindowCounter);
    } else if (page == 3) {
      for (int i = 0; i < kPartySlots; ++i) DrawWindowScaled(304 + 176 * i, 0, 176, 720, pc);
    } else if (page == 4) {
      DrawBandFrame(28, 96 * ms.RowCursor + 218, 158, 88, pc);
      const bool z = TakeConfirm(*system, k.z);
      if (z && ms.PageWindowState == kWindowActive && ms.RowCursor != ms.PartyCursor && ms.RowCursor >= 0 &&
          ms.RowCursor < kPartySlots && ms.PartyCursor >= 0 && ms.PartyCursor < kPartySlots) {
        std::int32_t* ids = m.State.PartyOrder.PartyIds;
        std::swap(ids[ms.PartyCursor], ids[ms.RowCursor]);
        ms.PartyColumnState = kWindowClosing;
        ms.PageWindowState = kWindowClosing;
        CReSur resur;
        if (!resur.ReloadLeaderSprite()) return 0;
      }
    } else if (page == 6) {
      if (!ConfigPageStep()) return 0;
    } else if (page == 8) {
      if (!SavePageStep()) return 0;
    }
  }

  // 6. The use bar and yes/no windows; the frame's one random source.
  ItemBarWindows();
  BattleRng rng;

  // 7. Using an item, the emptied entry, magic and equipment.
  ItemUseStep(rng);
  ItemEmptiedStep();
  if (!MagicCastStep(rng)) return 0;
  EquipPageStep();

  // 8. The party's figures.
  CharacterUpkeep();

  // 9. Text only once the menu is fully open.
  if (ms.MainMenuCounter < 8) return 1;

  // 10. The page names and the money label.
  for (int i = 1; i <= 9; ++i) DrawMessage(i, 52, 20 * i - 12);
  DrawMessage(11, 144, 692);
  // 11. The use bar's labels.
  ItemBarLabels();

  // 12. The party panel's names; a back-row member stands 20 px in.
  const CharacterNames& names = m.Data.CharacterNameTable;
  for (int s = 0; s < kPartySlots; ++s) {
    if (!Present(m, s)) continue;
    const int c = CharacterAt(m, s);
    DrawGlyphRun(names.Name(c), TextLineLength(names.Lengths, c, CharacterNames::kWidth),
                 34 + 20 * (chars[c][CharacterRecord::BackRow] != 0 ? 1 : 0), 96 * s + 216);
  }

  // 13. Page headers and bodies.
  const bool bodies = ms.PageWindowCounter >= 8;
  if (bodies) {
    if (page == 2) {
      const int c = Chosen(m);
      if (c >= 0) DrawGlyphRun(names.Name(c), TextLineLength(names.Lengths, c, CharacterNames::kWidth), 320, 8);
    } else if (page == 3) {
      for (int s = 0; s < kPartySlots; ++s) {
        if (!Present(m, s)) continue;
        const int c = CharacterAt(m, s);
        DrawGlyphRun(names.Name(c), TextLineLength(names.Lengths, c, CharacterNames::kWidth), 320 + 176 * s, 8);
      }
    }
    if (Open(ms.PageWindowState)) {
      if (page == 0) ItemListDraw();
      if (page == 1 && Present(m, ms.PartyCursor)) MagicListDraw();
      if (page == 2) EquipPageDraw();
      if (page == 3) {
        for (int s = 0; s < kPartySlots; ++s) {
          if (!Present(m, s)) continue;
          const int c = CharacterAt(m, s);
          SpriteParams p = CObjectIcDX::Quad(kSlotFaces, 348 + 174 * s, 228, 96, 240, 32 * (c % 8), 80 * (c / 8), 32,
                                             80, 0xFFFFFFFF);
          if (dx_gr) dx_gr->SetSprite(&p);
          for (int msg = 45; msg <= 55; ++msg) DrawMessage(msg, 320 + 176 * s, 20 * msg - 432);
        }
      }
      if (page == 6) ConfigPageDraw();
    }
  }
  if (page == 8 && bodies && Open(ms.PageWindowState)) DrawSaveSlotList();

  // 14. The status lines of the party panel.
  for (int s = 0; s < kPartySlots; ++s) {
    const int c = CharacterAt(m, s);
    if (c < 0) continue;
    char16_t* line = m.State.PartyHudLines[3 * c + 1];
    char buf[3][40];
    if (!Present(m, s)) {
      for (auto& b : buf) std::snprintf(b, sizeof b, "%14s", "");
    } else {
      const CharacterRecord& r = chars[c];
      std::snprintf(buf[0], sizeof buf[0], "HP %5d/%5d", r[CharacterRecord::Hp], r[CharacterRecord::MaxHp]);
      std::snprintf(buf[1], sizeof buf[1], "EN %5d/%5d", r[CharacterRecord::En], r[CharacterRecord::MaxEn]);
      std::snprintf(buf[2], sizeof buf[2], "MP %5d/%5d", r[CharacterRecord::Mp], r[CharacterRecord::MaxMp]);
    }
    for (int i = 0; i < 3; ++i) {
      char16_t* out = line + i * kHudLineUnits;
      int n = 0;
      for (; buf[i][n] && n < kHudLineUnits - 1; ++n) out[n] = static_cast<char16_t>(buf[i][n]);
      out[n] = 0;
    }
  }
  for (int s = 0; s < kPartySlots; ++s) {
    const int c = CharacterAt(m, s);
    if (c < 0) continue;
    for (int i = 0; i < 3; ++i) {
      const char16_t* in = m.State.PartyHudLines[3 * c + 1 + i];
      char buf[15] = {};
      for (int n = 0; n < 14 && in[n]; ++n) buf[n] = static_cast<char>(in[n] < 128 ? in[n] : ' ');
      DrawAsciiRun(buf, 14, 34, 96 * s + 236 + 20 * i);
    }
  }

  // 15. Quantities, costs and the numbers of the pages: the status page's.
  if (bodies && Open(ms.PageWindowState) && page == 3) {
    for (int s = 0; s < kPartySlots; ++s) {
      if (!Present(m, s)) continue;
      const CharacterRecord& r = chars[CharacterAt(m, s)];
      const int X = 176 * s;
      DrawLevelAndPools(r, 312 + X, 64);
      DrawFigureColumn(r, 388 + X, 468);
    }
  }
  if (page == 8 && bodies && Open(ms.PageWindowState)) {
    DrawSaveSlotTimes();
  }

  // 16. Money.
  char money[16];
  std::snprintf(money, sizeof money, "%8d", m.State.Money);
  DrawAsciiRun(money, 8, 62, 692);

  // 17. The status page's ailment icons.
  if (bodies && Open(ms.PageWindowState) && page == 3 && dx_gr) {
    for (int s = 0; s < kPartySlots; ++s) {
      if (!Present(m, s)) continue;
      const CharacterRecord& r = chars[CharacterAt(m, s)];
      for (int a = 0; a < 6; ++a) {
        if (r[CharacterRecord::Ailments + a] == 0) continue;
        SpriteParams p = CObjectIcDX::Quad(kSlotInterface, 306 + 176 * s + 28 * a, 262, 32, 32, 96 + 16 * a, 0, 16, 16,
                                           0xFFFFFFFF);
        dx_gr->SetSprite(&p);
      }
    }
  }
  return 1;
}

// ---------------------------------------------------------------------------
// The description box.

void CMenuIcDX::DrawHelpText(int which, int isSpell, int mode) {
  MapSceneEntity& m = *map_scene;
  MenuStateBlock& ms = m.MenuStateBlock;
  TalkTextState& t = m.Data.TalkTextState;
  if (t.DescriptionNumber != t.PreviousDescriptionNumber) {
    t.RevealCount = 0;
    t.CompletionFlag = 0;
    t.PreviousDescriptionNumber = t.DescriptionNumber;
  }
  int ox = 288, oy = 0;
  if (mode == 0 && isSpell == 1) {
    const int spell = SelectedSpell(m);
    t.DescriptionNumber = m.Data.MagicRecords[spell][MagicRecord::Index] + 1;
  } else if (mode == 0 && which == 0) {
    t.DescriptionNumber = ItemOf(m, ItemIdAt(m, SelectedEntry(m)))[ItemRecord::Index] + 1;
  } else if (mode == 0) {
    const int e = ms.TargetCursor * 3 + m.State.ItemListTop + ms.TargetColumn;
    t.DescriptionNumber = ItemOf(m, ItemIdAt(m, e))[ItemRecord::Index] + 1;
    oy = 240;
  } else {
    int id = 0;
    if (mode == 1) {
      const int g = ms.TargetCursor;
      id = g >= 0 && g < 15 ? m.State.ShopGoods[g] : 0;
      if (id < 0 || id >= kItemRecordSlots) id = 0;
    } else {
      id = ItemIdAt(m, ms.TargetCursor * 3 + m.State.ItemListTop + ms.TargetColumn);
    }
    t.DescriptionNumber = ItemOf(m, id)[ItemRecord::Index] + 1;
    ox = 176;
    oy = 26;
  }
  if (ms.MainMenuCounter >= 8) {
    if (t.RedrawAll == 1) {
      ResetTypewriter();
      for (int guard = 0; guard < kTextUnits && t.CompletionFlag == 0; ++guard)
        DrawTypewriterText(1, ox, oy, isSpell);
    } else {
      DrawTypewriterText(1, ox, oy, isSpell);
    }
  }
  // The end mark: the items and spells box (1), the shop's (2), the
  // equipment list's (3).
  if (t.CompletionFlag != 0) DrawBlinkMark(mode != 0 ? 2 : which == 1 && isSpell == 0 ? 3 : 1);
}
