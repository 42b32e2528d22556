// The benchmarks' window: a hidden 1280 x 720 GL window on SDL's offscreen
// driver (unless the caller chose a driver), set as the game's main window.
#pragma once

struct SDL_Window;

SDL_Window* OpenBenchWindow();
