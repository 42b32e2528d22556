#include "platform/Window.h"

#include <SDL.h>

#include "platform/Gpu.h"
#include "platform/Keyboard.h"
#include "platform/MainWindow.h"
#include "platform/MessageBox.h"
#include "platform/Pad.h"

namespace platform {

namespace {
constexpr int kPostedMax = 8;
struct WindowQueue {
  std::uint32_t posted[kPostedMax];
  std::uintptr_t posted_w[kPostedMax];
  int posted_count;
  int last_w, last_h;            // client size as last reported
  int expected_w, expected_h;    // size we asked for ourselves
  bool framed;
  bool has_pending;              // pending: the next message from SDL, off its queue
  WindowMessage pending;
  bool end_delivered;            // the end request's close has been handed out
};
WindowQueue g_q = {};
bool g_video = false;

void Take(int k) {
  for (int i = k + 1; i < g_q.posted_count; ++i) {
    g_q.posted[i - 1] = g_q.posted[i];
    g_q.posted_w[i - 1] = g_q.posted_w[i];
  }
  --g_q.posted_count;
}

// Turns one SDL event into the window message it stands for.
void Translate(const SDL_Event& e, WindowMessage* m) {
  *m = WindowMessage{};
  switch (e.type) {
    case SDL_QUIT:  // the last window closed, or SIGINT / SIGTERM
      m->message = kWmClose;
      return;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      bool alt = (e.key.keysym.mod & KMOD_ALT) != 0;
      int vk = VirtualKeyOf(e.key.keysym.sym);
      bool down = e.type == SDL_KEYDOWN;
      // Alt chords and F10 are system keys, as the window system reports them.
      bool sys = alt || vk == kVkMenu || vk == kVkF10;
      m->message = down ? (sys ? kWmSysKeyDown : kWmKeyDown) : (sys ? kWmSysKeyUp : kWmKeyUp);
      m->wparam = static_cast<std::uintptr_t>(vk);
      m->alt = alt;
      return;
    }
    case SDL_MOUSEBUTTONDOWN:
      if (e.button.button == SDL_BUTTON_LEFT) m->message = kWmLButtonDown;
      return;
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
          m->message = kWmClose;
          return;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
          m->message = kWmActivate;
          m->wparam = 1;
          return;
        case SDL_WINDOWEVENT_FOCUS_LOST:
          m->message = kWmActivate;
          m->wparam = 0;
          return;
        case SDL_WINDOWEVENT_RESIZED: {
          int w = e.window.data1, h = e.window.data2;
          bool ours = w == g_q.expected_w && h == g_q.expected_h;
          if (ours) g_q.expected_w = g_q.expected_h = 0;
          bool dw = w != g_q.last_w, dh = h != g_q.last_h;
          g_q.last_w = w;
          g_q.last_h = h;
          // Only a user's drag of the framed window is corrected; our own
          // corrections and the borderless full screen pass through.
          if (ours || !g_q.framed || (!dw && !dh)) return;
          SDL_Window* win = MainWindow();
          int x = 0, y = 0;
          if (win) SDL_GetWindowPosition(win, &x, &y);
          m->message = kWmSizing;
          m->wparam = dw && dh ? kSizeBottomRight : (dw ? kSizeRight : kSizeBottom);
          m->rect = Rect{x, y, x + w, y + h};
          return;
        }
        default:
          return;
      }
    default:
      return;
  }
}
// Takes SDL events until one stands for a window message. Events that
// stand for none (mouse moves, typed text, pad axes, ...) are dropped on the
// way: the window system coalesces mouse moves and has no message for the
// rest, and the loop handles one message per frame, so kept they would pile
// up faster than they drain and hold back a close or Alt+Enter behind them.
bool FillPending() {
  if (g_q.has_pending) return true;
  if (!g_video) return false;
  // An end request is the close button's message, once.
  if (EndRequested() && !g_q.end_delivered) {
    g_q.end_delivered = true;
    g_q.pending = WindowMessage{};
    g_q.pending.message = kWmClose;
    return g_q.has_pending = true;
  }
  SDL_Event e;
  while (SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) {
    Translate(e, &g_q.pending);
    if (g_q.pending.message != kWmNull) return g_q.has_pending = true;
  }
  return false;
}
}  // namespace

bool VideoInit() {
  if (g_video) return true;
  SDL_SetHint(SDL_HINT_POLL_SENTINEL, "0");
  // SIGTERM and SIGINT are the game's own: they also take down a message
  // box that is up (platform/MessageBox), which SDL's handlers cannot.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return false;
  InstallEndRequestHandlers();
  // Pads are optional: no controller support only means no pads.
  SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);
  KeyboardInstallWatch();
  g_video = true;
  g_q = WindowQueue{};
  g_q.framed = true;
  return true;
}

void VideoQuit() {
  if (!g_video) return;
  KeyboardRemoveWatch();
  PadCloseAll();
  SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
  SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
  g_q.has_pending = false;
  g_video = false;
}

SDL_Window* CreateMainWindow(const char* title, int w, int h) {
  LimitRasteriserThreads();  // the GL driver starts with the first GL window
  SDL_Window* win = SDL_CreateWindow(title, SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, w, h,
                                     SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIDDEN);
  if (win) {
    g_q.last_w = w;
    g_q.last_h = h;
    g_q.framed = true;
  }
  SetMainWindow(win);
  return win;
}

void ShowMainWindow() {
  if (SDL_Window* win = MainWindow()) {
    SDL_ShowWindow(win);
    SDL_RaiseWindow(win);
  }
}

void HideMainWindow() {
  if (SDL_Window* win = MainWindow()) SDL_HideWindow(win);
}

void DestroyMainWindow() {
  if (SDL_Window* win = MainWindow()) SDL_DestroyWindow(win);
  SetMainWindow(nullptr);
}

void ShowCursor(bool show) {
  if (g_video) SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE);
}

bool PeekWindowMessage() {
  if (g_q.posted_count > 0 || g_q.has_pending) return true;
  if (!g_video) return false;
  SDL_PumpEvents();
  return FillPending();
}

bool GetWindowMessage(WindowMessage* msg) {
  *msg = WindowMessage{};
  // A quit posted by the program is taken before anything else waits.
  for (int i = 0; i < g_q.posted_count; ++i) {
    if (g_q.posted[i] == kWmQuit) {
      msg->message = kWmQuit;
      msg->wparam = g_q.posted_w[i];
      Take(i);
      return false;
    }
  }
  if (g_q.posted_count > 0) {
    msg->message = g_q.posted[0];
    msg->wparam = g_q.posted_w[0];
    Take(0);
    return true;
  }
  // Taken straight from the queue (PeekWindowMessage pumped it): SDL's
  // poll would stop at its end-of-poll marker and report nothing.
  if (FillPending()) {
    *msg = g_q.pending;
    g_q.has_pending = false;
  }
  return true;
}

void PostWindowMessage(std::uint32_t message, std::uintptr_t wparam) {
  if (g_q.posted_count >= kPostedMax) return;
  g_q.posted[g_q.posted_count] = message;
  g_q.posted_w[g_q.posted_count] = wparam;
  ++g_q.posted_count;
}

void ApplySizingRect(const Rect& r) {
  SDL_Window* win = MainWindow();
  int w = r.right - r.left, h = r.bottom - r.top;
  if (!win || w <= 0 || h <= 0) return;
  if (w == g_q.last_w && h == g_q.last_h) return;
  g_q.expected_w = w;
  g_q.expected_h = h;
  SDL_SetWindowSize(win, w, h);
}

bool GetWindowPlacement(WindowPlacement* p) {
  SDL_Window* win = MainWindow();
  if (!win || p->length != 44) return false;
  SDL_GetWindowPosition(win, &p->x, &p->y);
  SDL_GetWindowSize(win, &p->w, &p->h);
  p->valid = true;
  return true;
}

bool SetWindowPlacement(const WindowPlacement& p) {
  SDL_Window* win = MainWindow();
  if (!win || !p.valid) return false;
  g_q.expected_w = p.w;
  g_q.expected_h = p.h;
  SDL_SetWindowSize(win, p.w, p.h);
  SDL_SetWindowPosition(win, p.x, p.y);
  return true;
}

bool GetPrimaryMonitorRect(Rect* r) {
  SDL_Rect b;
  if (!g_video || SDL_GetDisplayBounds(0, &b) != 0) return false;
  *r = Rect{b.x, b.y, b.x + b.w, b.y + b.h};
  return true;
}

void SetWindowFramed(bool framed) {
  SDL_Window* win = MainWindow();
  if (!win) return;
  g_q.framed = framed;
  SDL_SetWindowBordered(win, framed ? SDL_TRUE : SDL_FALSE);
  SDL_SetWindowResizable(win, framed ? SDL_TRUE : SDL_FALSE);
}

void SetWindowRect(const Rect& r) {
  SDL_Window* win = MainWindow();
  if (!win) return;
  g_q.expected_w = r.right - r.left;
  g_q.expected_h = r.bottom - r.top;
  SDL_SetWindowPosition(win, r.left, r.top);
  SDL_SetWindowSize(win, r.right - r.left, r.bottom - r.top);
  SDL_ShowWindow(win);
  SDL_RaiseWindow(win);
}

void SetScreenSaverActive(bool active) {
  if (!g_video) return;
  if (active)
    SDL_EnableScreenSaver();
  else
    SDL_DisableScreenSaver();
}

}  // namespace platform
