/*
 * Keeps one shared window pointer, null until set, without owning it.
 */
#include "platform/MainWindow.h"

namespace platform {

static SDL_Window* g_main_window = nullptr;

SDL_Window* MainWindow() { return g_main_window; }
void SetMainWindow(SDL_Window* window) { g_main_window = window; }

}  // namespace platform
