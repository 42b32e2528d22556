// The field scene's frame; built with the field.
#include "engine/Game.h"

int Game::FieldFrame() { return 1; }
