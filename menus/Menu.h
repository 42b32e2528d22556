// The window classes: Menu holds the painters every window is drawn with;
// CMenuIcDX runs the field's windows (talk window, field menu, shop, save
// page), CMenuIcDXBtl the battle's and CTitleIcDX the title's. All are
// built on the stack from g_game for one frame and own nothing.
#pragma once
#include <cstdint>

struct SpriteParams;
class Game;
struct TalkTextState;
struct CharacterRecord;
class System;
class MapSceneEntity;
class BattleSceneEntity;
class CDx_Gr;
class CXi;
class CXa2;
class BattleRng;

// WindowState values: one window's state, beside its opening counter 0..8.
constexpr std::int32_t kWindowClosed = 0;
constexpr std::int32_t kWindowOpening = 1;      // counter rises by 1 a frame
constexpr std::int32_t kWindowOpenWaiting = 2;  // until the key that opened it is up
constexpr std::int32_t kWindowActive = 4;       // its keys and cursors are read
constexpr std::int32_t kWindowActed = 5;        // waiting for the keys to be up
constexpr std::int32_t kWindowClosing = 8;      // counter falls by 1 a frame
constexpr std::int32_t kWindowClosedWaiting = 16;  // until Z and X are both up
constexpr std::int32_t kWindowLocked = -1;      // another top-level window is open

// One frame of a blinking mark (the talk window's and the battle's): its
// bob and its step; false while the mark is hidden.
bool StepBlinkMark(TalkTextState& t, int& bob);

// The common window step of the field menu's windows, whose callers have
// worked out the opening, closing and key conditions: what happened this
// frame. A window that turns active may close in the same frame.
struct WindowStepResult {
  bool opened = false;  // closed -> opening (the caller plays sound 0)
  bool closed = false;  // active -> closing (sound 0)
  bool reset = false;   // closed waiting -> closed: the caller's resets
};
WindowStepResult StepWindowState(std::int32_t& state, std::int32_t& counter, bool open_condition,
                                 bool opening_key_held, bool close_condition, bool z_or_x_held);

// Cursor auto-repeat. One counter per cursor axis (in MenuStateBlock) with
// threshold T; the phase latch set belongs to the routine that owns the
// cursor and may be shared by several counters.
constexpr std::int32_t kKeyRepeatMenus = 48;   // field menu, question box, shop, title
constexpr std::int32_t kKeyRepeatBattle = 56;  // battle windows
struct KeyRepeatPhase {
  bool fast = false;
};
// One frame of the rule for an axis whose keys move the cursor by -1
// (minus_held) or +1 (plus_held); minus wins when both are held. A move
// also needs its may_move flag (most cursors do not move while Z is held).
// Returns the step taken: -1, 0 or +1.
int StepKeyRepeat(std::int32_t& counter, KeyRepeatPhase& phase, std::int32_t threshold, bool minus_held,
                  bool plus_held, bool may_move_minus, bool may_move_plus);

// The pulsing highlight: HighlightAlpha of FieldMapState runs 0, 4, ...,
// 128, 124, ..., 0; each routine that shows an active cursor bar steps it
// once per call with a direction latch of its own.
struct HighlightLatch {
  bool falling = false;
};
void StepHighlight(std::int32_t& alpha, HighlightLatch& latch);

// The edge colours of the next cursor bar and band frame (kept between
// frames, not saved, not cleared by the world resets).
struct PainterLatches {
  std::uint32_t CursorBarColour = 0xBFFFFFFF;
  std::uint32_t BandFrameColour = 0xBFFFFFFF;
};
PainterLatches& PainterLatch();
void ResetPainterLatches();  // for tests

class Menu {
 public:
  Menu();
  virtual ~Menu() = default;

  MapSceneEntity* map_scene = nullptr;

  // The painters (menus/MenuPainters.cpp), all on the window skins of
  // texture slot 5. step points at the window's opening counter.
  // The nine-slice window of the current WindowSkin at full size.
  void DrawWindow(int x, int y, int w, int h);
  // Growing from its top-left corner at *step / 8 of its size.
  void DrawWindowScaled(int x, int y, int w, int h, const std::int32_t* step);
  // Growing from the centre of its full rectangle.
  void DrawWindowFromCentre(int x, int y, int w, int h, const std::int32_t* step);
  // The selection bar; opens in height about its middle line.
  void DrawCursorBar(int x, int y, int w, int h, const std::int32_t* step);
  // The frame over one member of the field menu's party column: only y and
  // step count, its x range is fixed.
  void DrawBandFrame(int x, int y, int w, int h, const std::int32_t* step);

 private:
  // Nine quads of the skin column at source x sx over (x, y, w, h).
  void DrawNineSlice(int sx, int x, int y, int w, int h, std::uint32_t frame_colour);
};

class CMenuIcDX : public Menu {
 public:
  CMenuIcDX();
  ~CMenuIcDX() override = default;

  System* system = nullptr;
  MapSceneEntity* map_scene = nullptr;
  BattleSceneEntity* battle_scene = nullptr;
  CDx_Gr* dx_gr = nullptr;
  CXi* xi = nullptr;
  CXa2* xa2 = nullptr;

  // Talk window and question box (menus/CMenuIcDXTalk.cpp).
  void DrawMessageWindow();
  void ChoiceBox();
  void FaceTalker();
  void ReleaseGlyphTextures();
  // One typewriter step and the revealed characters: source 0 the talk
  // page, source 1 a description (kind 0 item, 1 magic) at (x, y).
  void DrawTypewriterText(int source, int x, int y, int kind);
  void ResetTypewriter();
  void DrawBlinkMark(int where);
  // One step of the talk window, called every frame of a talk by the event
  // script.
  void TalkWindow(int startMessage, int pageCount, int ask, int quick);

  // Field menu (menus/CMenuIcDXFieldMenu.cpp).
  void MenuInput();
  int MenuFrame();
  void FinishMenuClose();
  int DrawMenuWindows();
  // The description box of the field menu and the shop.
  void DrawHelpText(int which, int isSpell, int mode);
  // The items page (menus/CMenuIcDXItemsPage.cpp): the discard answer, the
  // use bar and yes/no windows, the use of an item, the emptied entry, the
  // list and its labels. A revival draws its HP from the frame's generator.
  void ItemDiscardStep();
  void ItemBarWindows();
  void ItemUseStep(BattleRng& rng);
  void ItemEmptiedStep();
  void ItemBarLabels();
  void ItemListDraw();
  // The magic page (menus/CMenuIcDXMagicPage.cpp): the cast and the warp,
  // and the spell list; false when the warp's map failed to load.
  bool MagicCastStep(BattleRng& rng);
  void MagicListDraw();
  // The pages that come with their own work (menus/CMenuIcDXEquipPage.cpp,
  // CMenuIcDXConfigPage.cpp, CMenuIcDXQuitSavePages.cpp, CMenuIcDXUpkeep.cpp):
  // equipment, configuration, quit and save, and the upkeep of the party's
  // figures after every action. The bool routines return false where the
  // menu's frame ends early.
  void ConfigPageInput();
  void EquipPageStep();
  void EquipPageDraw();
  bool ConfigPageStep();
  void ConfigPageDraw();
  void QuitPageStep();  // leaving for the title once answered
  bool SavePageStep();
  void CharacterUpkeep();
  // Field menu text: a glyph run of n units, 20 px apart, and a fixed-width
  // run of ASCII characters from texture slot 6, 10 px apart.
  void DrawGlyphRun(const char16_t* text, int n, int x, int y, std::uint32_t colour = 0xFFFFFFFF);
  void DrawMessage(int k, int x, int y, std::uint32_t colour = 0xFFFFFFFF);
  void DrawAsciiRun(const char* text, int n, int x, int y, std::uint32_t colour = 0xFFFFFFFF);
  // A member's level, experience and pools from (x, y) down, and the column
  // of eleven figures (growths, attack, defence, the percentages); the
  // status and equipment pages draw both.
  void DrawLevelAndPools(const CharacterRecord& r, int x, int y);
  void DrawFigureColumn(const CharacterRecord& r, int x, int y);

  // Shop (menus/CMenuIcDXShop.cpp): ShopInput steps its four windows and
  // moves the cursors; ShopFrame sorts the inventory, holds a refused
  // purchase or sale on "no", carries out the confirmed one and draws.
  void ShopInput();
  void ShopFrame();
  // What the shop keeps between frames (not saved, not cleared by the world
  // resets): the highlight direction and two repeat phase sets, one for the
  // list's up/down keys, one shared by every left/right cursor.
  struct ShopLatches {
    HighlightLatch Highlight;
    KeyRepeatPhase UpDown;
    KeyRepeatPhase LeftRight;
  };
  static ShopLatches& ShopLatch();
  static void ResetShopLatches();  // for tests

  // Leaving the field (menus/CMenuIcDXLeave.cpp): once the screen is black,
  // back to a blank world and on to the title, or the picture scene when
  // toPictureScene is nonzero.
  void LeaveFieldAfterFade(int toPictureScene);

  // The save slots' contents in a load or save grid
  // (menus/CMenuIcDXSaveSlots.cpp): labels and faces, re-reading every save
  // file that exists (false when a read fails: the later slots get no faces
  // this frame), and the play times.
  bool DrawSaveSlotList();
  void DrawSaveSlotTimes();
  // Their pieces, for a grid that reads the files itself: every label, the
  // faces and the play time of one slot image, a 10-character text in the
  // place of the time.
  void DrawSaveSlotLabels();
  void DrawSaveSlotFaces(int s);
  void DrawSaveSlotTime(int s);
  void DrawSaveSlotText(int s, const char* text);

  // The glyph page cell of one character (menus/CMenuIcDXGlyph.cpp).
  struct GlyphCell {
    char16_t Character = 0;
    std::int32_t SourceX = 0;
    std::int32_t SourceY = 0;
    std::int32_t Slot = 0;
  };
  int GetGlyphCell(char16_t character, GlyphCell* cell);
};

class CMenuIcDXBtl : public Menu {
 public:
  CMenuIcDXBtl();
  ~CMenuIcDXBtl() override = default;

  CDx_Gr* dx_gr = nullptr;
  CXa2* xa2 = nullptr;
  System* system = nullptr;
  MapSceneEntity* map_scene = nullptr;
  BattleSceneEntity* battle_scene = nullptr;

  // Battle command input and windows (battle/screen/).
  void UpdateCommandInput();
  void DrawBattleWindows();

  // The battle forms of the typewriter, help text and marks
  // (battle/screen/BattleWindowText.cpp).
  void DrawTypewriterText(int x, int y, int which);
  void DrawHelpText(int which);
  void DrawBlinkMark(int where);
  void DrawNextMark();
  void QueueBlinkGlyphs(int x, int y);
  void ResetTypewriter();
  int GetGlyphCell(CMenuIcDX::GlyphCell* cell);

  // What the command input keeps between frames (not saved, not cleared by
  // the world resets): the result-page press latch, a cursor and a
  // candidate list per target kind, and the two auto-repeat phase sets.
  struct InputLatches {
    std::int32_t ResultPressLatch = 0;
    std::int32_t TargetCursor[6] = {};
    std::int32_t Candidates[6][6] = {};  // 1 per slot that may be chosen
    KeyRepeatPhase RepeatA;  // target cursor, command cursor, list column
    KeyRepeatPhase RepeatB;  // scope toggle, list row
  };
  static InputLatches& InputLatch();
  static void ResetInputLatches();  // for tests

 private:
  // Parts of UpdateCommandInput (battle/screen/CMenuIcDXBtl.cpp).
  void StepCommandWindow();
  void StepListWindow();
  void StepHelpWindow();
  void StepResultBox();
  void StepTargetChoice();
  void StepCommandCursor();
  void StepListCursors();
  bool MemberCanEnter(int s) const;
  int TargetKind() const;  // 0-5, the kinds of the target cursor
  void PlayWindowSound();  // sound effect 0
};

class CTitleIcDX : public Menu {
 public:
  CTitleIcDX();
  ~CTitleIcDX() override = default;

  CXa2* xa2 = nullptr;
  System* system = nullptr;
  MapSceneEntity* map_scene = nullptr;

  // The title screen (menus/CTitleIcDX.cpp).
  // The title picture of one frame, or the loading picture while the
  // staged loading runs.
  void Draw();
  // The title menu, the load grid and the start of a game; 0 when the game
  // to start cannot be started (its map or start statistics failed to load;
  // the title menu opens again), else 1.
  int Update();
  // The picture scene's picture.
  void DrawBackdrop();
  // The start of a new game (the town, the party at its arrival) or of the
  // loaded one, as New game and Continue make it; false when its map or its
  // statistics cannot be loaded.
  static bool StartGame(Game& game, bool new_game);
};

// What the talk window and the question box keep between frames (not
// saved, not cleared by the world resets).
struct TalkLatches {
  // Even while a press is awaited, odd while the release of the press that
  // turned the page is awaited.
  std::int32_t TalkPressCount = 0;
  HighlightLatch Highlight;  // the question box's
  KeyRepeatPhase Repeat;     // the question box's row
};
TalkLatches& TalkLatch();
void ResetTalkLatches();  // for tests

// What the title keeps between frames (not saved, not cleared by the world
// resets).
struct TitleLatches {
  std::int32_t TitleStartLatch = 0;  // a loaded game's start is pending
  std::int32_t TitleBob = 0;         // 0..16
  bool BobFalling = false;
  std::int32_t TitleScroll = 0;      // 0..765
  HighlightLatch Highlight;
  KeyRepeatPhase RepeatA;  // the menu cursor and the grid row
  KeyRepeatPhase RepeatB;  // the grid column
  // The slot whose image the last successful load applied (-1 none): the
  // load flag counts only for the slot it was read from.
  std::int32_t LoadedSlot = -1;
};
TitleLatches& TitleLatch();
void ResetTitleLatches();  // for tests

// What the field menu keeps between frames (not saved, not cleared by the
// world resets).
struct FieldMenuLatches {
  std::int32_t PartyColumnPicked = 0;
  std::int32_t TargetPicked = 0;
  KeyRepeatPhase RepeatA;  // page, party, use, yes/no, list column cursors
  KeyRepeatPhase RepeatB;  // list row and target cursors
  HighlightLatch Highlight;
  std::int32_t ItemTargetAll = 0;
  // The warp: 1 from the cast until the map changes, with its caster and
  // spell. While it is pending the menu takes no input.
  std::int32_t WarpPending = 0;
  std::int32_t WarpCaster = 0;
  std::int32_t WarpSpell = 0;
};
FieldMenuLatches& FieldMenuLatch();
void ResetFieldMenuLatches();  // for tests

// What the quit page keeps between frames (not saved, not cleared by the
// world resets): the quit's fade.
struct QuitSaveLatches {
  std::int32_t QuitPending = 0;  // 1 from the yes until the title starts
  // 1 on the frame a Z shut the question from active: only that Z answers.
  // A Z while the question shrinks after an X is no answer.
  std::int32_t QuitAnswerZ = 0;
};
QuitSaveLatches& QuitSaveLatch();

void ResetQuitSaveLatches();  // for tests

// The file name of save slot s (0..15): "save0001.dat" .. "save0016.dat".
void SaveSlotFileName(int s, char16_t (&out)[13]);
// Slot s's file in the program's folder; empty when the folder leaves no
// room for the whole name, as a name cut short would be another slot's file.
void SaveSlotPath(const System& sys, int s, char16_t (&path)[520]);
