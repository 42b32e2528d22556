// The talk window and its question box; built with the talk window.
#include "menus/Menu.h"

void CMenuIcDX::DrawMessageWindow() {}
void CMenuIcDX::ChoiceBox() {}
void CMenuIcDX::FaceTalker() {}
void CMenuIcDX::ReleaseGlyphTextures() {}
