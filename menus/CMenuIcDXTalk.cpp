// The talk window and its question box; built with the talk window.
#include "menus/Menu.h"

void CMenuIcDX::DrawMessageWindow() {}
void CMenuIcDX::ChoiceBox() {}
void CMenuIcDX::FaceTalker() {}
void CMenuIcDX::ReleaseGlyphTextures() {}
void CMenuIcDX::DrawTypewriterText(int, int, int, int) {}
void CMenuIcDX::ResetTypewriter() {}
void CMenuIcDX::DrawBlinkMark(int) {}
void CMenuIcDX::TalkWindow(int, int, int, int) {}
