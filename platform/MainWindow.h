// The one game window, as the renderer and the shell share it.
#pragma once

struct SDL_Window;

namespace platform {

SDL_Window* MainWindow();
void SetMainWindow(SDL_Window* window);

}  // namespace platform
