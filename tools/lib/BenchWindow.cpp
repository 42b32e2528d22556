/*
 * Starts SDL's video, then creates and registers one window; null comes back if either step fails.
 */
#include "tools/lib/BenchWindow.h"

#include <SDL.h>

#include <cstdlib>

#include "platform/Gpu.h"
#include "platform/MainWindow.h"

SDL_Window* OpenBenchWindow() {
  // Must precede the video start, which reads this variable; the 0 keeps a value already set.
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return nullptr;
  platform::LimitRasteriserThreads();  // as the game's window does
  SDL_Window* w = SDL_CreateWindow("Tamsi", 0, 0, 1280, 720, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
  if (w) platform::SetMainWindow(w);
  return w;
}
