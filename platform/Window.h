// The one game window and its message queue, on SDL. SDL's events are
// turned into the window messages the shell's window procedure handles, one
// message taken per call; messages posted by the program itself (close,
// quit) come first.
#pragma once
#include <cstdint>

struct SDL_Window;

namespace platform {

// Window messages (the numbers are those the window procedure knows).
enum : std::uint32_t {
  kWmNull = 0x0000,
  kWmDestroy = 0x0002,
  kWmActivate = 0x0006,
  kWmClose = 0x0010,
  kWmQuit = 0x0012,
  kWmActivateApp = 0x001C,
  kWmKeyDown = 0x0100,
  kWmKeyUp = 0x0101,
  kWmSysKeyDown = 0x0104,
  kWmSysKeyUp = 0x0105,
  kWmCommand = 0x0111,
  kWmSysCommand = 0x0112,
  kWmLButtonDown = 0x0201,
  kWmSizing = 0x0214,
};

// Edges of a user resize (WM_SIZING's wParam).
enum : int {
  kSizeLeft = 1,
  kSizeRight = 2,
  kSizeTop = 3,
  kSizeTopLeft = 4,
  kSizeTopRight = 5,
  kSizeBottom = 6,
  kSizeBottomLeft = 7,
  kSizeBottomRight = 8,
};

struct Rect {
  int left = 0, top = 0, right = 0, bottom = 0;
};

struct WindowMessage {
  std::uint32_t message = kWmNull;
  std::uintptr_t wparam = 0;  // key code, activation flag, command, edge
  bool alt = false;           // Alt was held with the key
  Rect rect;                  // kWmSizing: the proposed rectangle, corrected in place
};

// SDL's video, event and controller subsystems. False when there is no
// video at all (no display): the game cannot make its window.
bool VideoInit();
void VideoQuit();

// The main window: client area w x h, hidden until ShowMainWindow, usable
// for OpenGL; it becomes platform::MainWindow().
SDL_Window* CreateMainWindow(const char* title, int w, int h);
void ShowMainWindow();
// Hides it (the window is destroyed only after the renderer let go of it).
void HideMainWindow();
void DestroyMainWindow();
void ShowCursor(bool show);

// True when a message waits (it stays for GetWindowMessage). Events that
// stand for no message are dropped on the way.
bool PeekWindowMessage();
// Takes one message into *msg; false when it is kWmQuit.
bool GetWindowMessage(WindowMessage* msg);
// Queues a message of the program's own (WM_CLOSE from Esc, WM_QUIT).
void PostWindowMessage(std::uint32_t message, std::uintptr_t wparam = 0);
// Makes the window take the rectangle a sizing message left (only the
// size: the client area cannot be moved by its edges here).
void ApplySizingRect(const Rect& rect);

// Placement of the windowed form, kept while in full screen.
struct WindowPlacement {
  std::uint32_t length = 44;
  bool valid = false;
  int x = 0, y = 0, w = 0, h = 0;
};
bool GetWindowPlacement(WindowPlacement* p);
bool SetWindowPlacement(const WindowPlacement& p);
// The bounds of the primary display.
bool GetPrimaryMonitorRect(Rect* r);
// Window frame on (the windowed style) or off (the borderless style).
void SetWindowFramed(bool framed);
// Moves and sizes the window so its client area covers r.
void SetWindowRect(const Rect& r);

// Screen saver allowed or not for the run (SDL keeps the display awake
// while it is disallowed, which is also its default once video runs).
void SetScreenSaverActive(bool active);

}  // namespace platform
