// Modal message boxes with a caption, as the game shows its failures.
// Where no display can show one, the text goes to standard error and the
// call returns as if OK was pressed. Tests install a sink to see what the
// game said.
#pragma once
#include <functional>
#include <string>

namespace platform {

// Shows text with caption and waits for OK.
void ShowMessageBox(const char16_t* text, const char16_t* caption);

// While a sink is installed, message boxes go to it instead of the screen.
using MessageSink = std::function<void(const std::u16string& text, const std::u16string& caption)>;
void SetMessageSink(MessageSink sink);

}  // namespace platform
