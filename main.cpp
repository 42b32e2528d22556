#include "engine/Shell.h"
#include "platform/MessageBox.h"

int main(int argc, char** argv) {
  // The game's message boxes are shown by the game binary itself, started
  // again as a box host.
  const int host = platform::RunMessageBoxHost(argc, argv);
  if (host >= 0) return host;
  return GameMain(argc, argv);
}
