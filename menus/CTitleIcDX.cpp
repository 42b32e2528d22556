// The title screen: the scrolling background with the logo and the two
// menu items (or the loading picture while the staged loading runs), the
// title menu (New game / Continue), the 8 x 2 load grid, and the start of a
// game for either choice.
#include "engine/CDx_Gr.h"
#include "engine/CObjectIcDX.h"
#include "engine/CXa2.h"
#include "engine/Game.h"
#include "engine/System.h"
#include "engine/TextureSlots.h"
#include "menus/Menu.h"
#include "platform/Text16.h"
#include "world/CLoadFile.h"
#include "world/MapSceneEntity.h"

namespace {

// Draws the title screen and takes the player from its menu into a game. Update steps two windows,
// the menu and the load grid, and when the menu has closed it requests a fade; at FadeLevel 255 it
// calls StartGame for the chosen item. If that fails, ReturnToTitleMenu clears the state and the
// menu opens again. Continue first needs a slot read and applied, which LoadGameFlag and
// LoadedSlot record together. Draw shares only TitlePhase, the loading flag and the latches with
// this.
constexpr std::int32_t kNewGameMap = 901;
constexpr std::int32_t kNewGameX = 2208;
constexpr std::int32_t kNewGameY = 2736;
constexpr std::int32_t kConfirmLatchBit = 1;  // of InputState::ButtonLatch
constexpr std::uint32_t kWhite = 0xFFFFFFFF;

// Sprites go through g_game, as CTitleIcDX has no dx_gr member of its own; g_game must be set
// before anything here draws.
void Queue(int slot, int x, int y, int w, int h, int sx, int sy, int sw, int sh) {
  SpriteParams p = CObjectIcDX::Quad(slot, x, y, w, h, sx, sy, sw, sh, kWhite);
  g_game->dx_gr->SetSprite(&p);
}

// Covers every state from opening to closed waiting, and so leaves out closed (0) and locked (-1).
bool InGrid(std::int32_t g) { return g >= 1 && g <= 16; }

}  // namespace

TitleLatches& TitleLatch() {
  static TitleLatches latches;
  return latches;
}

void ResetTitleLatches() { TitleLatch() = TitleLatches{}; }

void CTitleIcDX::Draw() {
  TitleLatches& latch = TitleLatch();
  if (latch.TitleBob >= 16) {
    latch.BobFalling = true;
    --latch.TitleBob;
  } else if (latch.TitleBob <= 0) {
    latch.BobFalling = false;
    ++latch.TitleBob;
  } else {
    latch.TitleBob += latch.BobFalling ? -1 : 1;
  }
  const WorldState& st = map_scene->State;
  if (st.PictureReloadPending == 0) {
    // Two copies 768 pixels apart cover the wrap: at a scroll of 300 they start at 300 and -468,
    // so the second ends where the first begins. After 765 the scroll returns to 0.
    latch.TitleScroll = (latch.TitleScroll + 3) % 768;
    Queue(kSlotTitleBackground, 16, latch.TitleScroll, 1536, 768, 0, 0, 512, 256);
    Queue(kSlotTitleBackground, 16, latch.TitleScroll - 768, 1536, 768, 0, 0, 512, 256);
    Queue(kSlotTitleLogo, 413, 144, 480, 144, 0, 0, 160, 48);
    // The chosen item swings between 457 and 473, around the 465 at which it rests when not
    // chosen.
    const int y0 = st.TitlePhase == 0 ? 457 + latch.TitleBob : 465;
    const int y1 = st.TitlePhase == 1 ? 553 + latch.TitleBob : 561;
    Queue(kSlotTitleLogo, 512, y0, 288, 96, 160, 0, 96, 32);
    Queue(kSlotTitleLogo, 512, y1, 288, 96, 160, 32, 96, 32);
  } else {
    Queue(kSlotTitleLogo, 0, 0, 1536, 768, 0, 256, 512, 256);
    Queue(kSlotTitleLogo, 400, 241 + latch.TitleBob, 768, 132, 256, 0, 256, 44);
  }
}

void CTitleIcDX::DrawBackdrop() { Queue(kSlotPictureScene, 16, 0, 1536, 768, 0, 0, 512, 256); }

namespace {

// Back to the title menu after a game that could not start: the loader has
// shown why; nothing switches scene and the menu opens again, so the start
// is not retried (and its message not repeated) on every frame.
void ReturnToTitleMenu(MapSceneEntity& map) {
  TitleLatches& latch = TitleLatch();
  WorldState& st = map.State;
  map.ClearMenuState();
  st.FieldMapState.FadeOutRequest = 0;
  // The failed start happens on a black screen, so without this request the reopened menu would
  // not fade in.
  st.FieldMapState.FadeInRequest = 1;
  st.CurrentMap = 0;
  st.CountdownMap = 0;
  st.LoadGameFlag = 0;
  st.TitlePhase = 0;
  latch.TitleStartLatch = 0;
  latch.LoadedSlot = -1;
}

}  // namespace

bool CTitleIcDX::StartGame(Game& game, bool new_game) {
  MapSceneEntity& map = *game.map_scene;
  System& sys = *game.system;
  WorldState& st = map.State;
  if (new_game) map.ResetForNewGame();
  st.ObjectInitPending = 1;
  st.MapSetupPending = 1;
  map.ReleaseLayerBuffer();
  if (new_game) {
    sys.PlayFrames = 0;
    sys.PlayWraps = 0;
    map.FieldObjects[0][FieldObject::MapX] = kNewGameX;
    map.FieldObjects[0][FieldObject::MapY] = kNewGameY;
  }
  sys.BgmRestartRequest = 0;
  if (!new_game) TitleLatch().TitleStartLatch = 0;
  st.PictureReloadPending = 0;
  if (new_game) st.CurrentMap = kNewGameMap;
  st.CountdownMap = st.CurrentMap;
  // A failure here or below leaves the state half changed, with the setup flags raised and the
  // layer buffer released. The caller must then call ReturnToTitleMenu, as Update does.
  if (!map.LoadMapByNumber(st.CurrentMap)) return false;
  // The statistics come before the scene switch, so a failed load never
  // starts a game with blank characters.
  if (new_game ? !game.LoadStartStats() : !game.RecalcParty()) return false;
  map.ClearMenuState();
  st.SceneId = kSceneField;
  FieldMapState& fade = st.FieldMapState;
  // The field starts fully black and fades in from there.
  fade.FadeLevel = 255;
  fade.FadeOutRequest = 0;
  fade.FadeInRequest = 1;
  st.TitlePhase = 0;
  sys.BgmFadeOutRequest = 0;
  sys.BgmFadeInRequest = 1;
  return true;
}

int CTitleIcDX::Update() {
  MenuStateBlock& mb = map_scene->MenuStateBlock;
  WorldState& st = map_scene->State;
  FieldMapState& fade = st.FieldMapState;
  InputState& in = system->Input;
  TitleLatches& latch = TitleLatch();
  const bool z = (in.ButtonBits & 1) != 0;
  const bool x = (in.ButtonBits & 2) != 0;
  const bool up = (in.DirectionBits & 1) != 0, down = (in.DirectionBits & 2) != 0;
  const bool left = (in.DirectionBits & 4) != 0, right = (in.DirectionBits & 8) != 0;
  std::int32_t& menu = mb.PartyColumnState;
  std::int32_t& menu_counter = mb.PartyColumnCounter;
  std::int32_t& cursor = mb.PartyCursor;
  std::int32_t& grid = mb.PageWindowState;
  std::int32_t& grid_counter = mb.PageWindowCounter;
  const std::int32_t pending = st.PictureReloadPending;
  std::int32_t& loaded = st.LoadGameFlag;
  // Row 3, column 1 is slot 7. This is worked out before step 4 moves the cursors, so a load takes
  // the slot the player saw on the last frame.
  const int slot = 2 * mb.RowCursor + mb.ColumnCursor;
  // The load flag counts only for the slot whose image was just applied.
  const bool slot_loaded = loaded == 1 && latch.LoadedSlot == slot;
  auto close_menu = [&] {
    menu = kWindowClosing;
    if (menu_counter > 0) {
      --menu_counter;
    } else {
      menu_counter = 0;
      menu = kWindowClosedWaiting;
      mb.MainMenuState = 0;
    }
  };

  // 1. The title menu.
  if (menu == kWindowClosed || menu == kWindowOpening) {
    // A closed menu opens without a key, which is how it comes back after ReturnToTitleMenu.
    menu = kWindowOpening;
    if (menu_counter < 8) {
      ++menu_counter;
    } else {
      menu_counter = 8;
      menu = kWindowOpenWaiting;
    }
  } else if (!z && menu == kWindowOpenWaiting) {
    if (pending == 0) menu = kWindowActive;
  } else if (((z && menu == kWindowActive) || menu == kWindowClosing) && cursor == 0 && pending == 0) {
    if (menu == kWindowActive) xa2->PlaySe(0);
    close_menu();
  } else if (!z && menu == kWindowClosedWaiting && cursor == 0 && pending == 0) {
    fade.FadeOutRequest = 1;
    fade.FadeInRequest = 0;
  } else if (((z && menu == kWindowActive && grid >= 4 && grid <= 16 && slot_loaded) ||
              (menu == kWindowClosing && grid >= 4 && grid <= 16 && loaded == 1)) &&
             cursor == 1 && pending == 0) {
    // The closing begins only for the slot just loaded, but goes on with the load flag alone: the
    // grid cursor can still move while the grid shrinks, and a test against the slot would then
    // stop the closing halfway.
    if (menu == kWindowActive) xa2->PlaySe(0);
    grid = kWindowClosing;
    close_menu();
  } else if (!z && menu == kWindowClosedWaiting && grid >= 4 && grid <= 16 && cursor == 1 && loaded == 1 &&
             pending == 0) {
    // This step has to come before 3b, which on the same frame may turn the grid from 16 to 0 and
    // so end this condition. The latch then keeps a Z pressed during the fade from opening the
    // grid again.
    latch.TitleStartLatch = 1;
    fade.FadeOutRequest = 1;
    fade.FadeInRequest = 0;
  }

  if (cursor == 0) {
    // 2. New game, once the screen is black.
    if (fade.FadeLevel == 255 && menu == kWindowClosedWaiting && !StartGame(*g_game, true)) {
      ReturnToTitleMenu(*map_scene);
      return 0;
    }
  } else if (cursor == 1) {
    // 3a. A load attempt on the open grid.
    if (InGrid(grid)) {
      if (z && (in.ButtonLatch & kConfirmLatchBit) == 0 && grid == kWindowActive && pending == 0) {
        char16_t path[520];
        SaveSlotPath(*system, slot, path);
        CLoadFile files;
        // Only an image just read from its file, and accepted whole, counts
        // as loaded.
        if (files.FileExists(path) && files.ReadSave(path, slot) && files.ApplySaveSlot(slot)) {
          loaded = 1;
          latch.LoadedSlot = slot;
        } else {
          // A failed load also cancels an earlier successful one.
          loaded = 0;
          latch.LoadedSlot = -1;
        }
        // Set after success and failure alike, so a held Z reads the file once and not on every
        // frame.
        in.ButtonLatch |= kConfirmLatchBit;
      } else if (!z) {
        in.ButtonLatch &= ~kConfirmLatchBit;
      }
    }
    // 3b. The load grid's window.
    if (((z && grid == kWindowClosed && latch.TitleStartLatch == 0) || grid == kWindowOpening) && pending == 0) {
      if (grid == kWindowClosed) xa2->PlaySe(0);
      grid = kWindowOpening;
      if (grid_counter < 8) {
        ++grid_counter;
      } else {
        grid_counter = 8;
        grid = kWindowOpenWaiting;
      }
    } else if (!z && grid == kWindowOpenWaiting && pending == 0) {
      grid = kWindowActive;
    } else if (((x && grid == kWindowActive) || grid == kWindowClosing) && pending == 0) {
      if (grid == kWindowActive) xa2->PlaySe(0);
      grid = kWindowClosing;
      if (grid_counter > 0) {
        --grid_counter;
      } else {
        grid_counter = 0;
        grid = kWindowClosedWaiting;
      }
    } else if (!z && !x && grid == kWindowClosedWaiting && pending == 0) {
      grid = kWindowClosed;
    }
    // 3c. The loaded game, once the screen is black.
    if (fade.FadeLevel == 255 && menu == kWindowClosedWaiting && !StartGame(*g_game, false)) {
      ReturnToTitleMenu(*map_scene);
      return 0;
    }
  }

  // 4. Cursors.
  if (menu == kWindowActive && grid == kWindowClosed) {
    const int d = StepKeyRepeat(mb.PartyRepeat, latch.RepeatA, kKeyRepeatMenus, up, down, !z, true);
    // Adding 2 keeps the remainder from going negative: up from 0 gives (0 - 1 + 2) % 2 = 1.
    cursor = (cursor + d + 2) % 2;
  }
  if (InGrid(grid)) {
    const int dr = StepKeyRepeat(mb.RowRepeat, latch.RepeatA, kKeyRepeatMenus, up, down, !z, !z);
    mb.RowCursor = (mb.RowCursor + dr + 8) % 8;
    const int dc = StepKeyRepeat(mb.ColumnRepeat, latch.RepeatB, kKeyRepeatMenus, left, right, !z, !z);
    mb.ColumnCursor = (mb.ColumnCursor + dc + 2) % 2;
  }

  // 5. The menu's cursor bar.
  StepHighlight(fade.HighlightAlpha, latch.Highlight);
  DrawCursorBar(468, 518 + 96 * cursor, 384, 6, &menu_counter);
  // Draw reads this to choose which item bobs.
  st.TitlePhase = cursor;

  // 6. The load grid.
  if (InGrid(grid)) {
    for (int r = 0; r < 8; ++r) {
      DrawWindowScaled(304, 90 * r, 440, 90, &grid_counter);
      DrawWindowScaled(744, 90 * r, 440, 90, &grid_counter);
    }
    // Row 2, column 1 puts the bar at 748, 185, just inside its window at 744, 180.
    DrawCursorBar(308 + 440 * mb.ColumnCursor, 5 + 90 * mb.RowCursor, 430, 80, &grid_counter);
    if (grid_counter == 8) {
      CMenuIcDX slots;
      slots.DrawSaveSlotTimes();
      slots.DrawSaveSlotList();
    }
  }
  return 1;
}
