// Modal message boxes with a caption, as the game shows its failures.
// Where no display can show one, the text goes to standard error and the
// call returns as if OK was pressed. Tests install a sink to see what the
// game said.
//
// SIGTERM and SIGINT ask the game to end as its close button does; a box up
// at that moment is taken down at once, so the game can end in order. The
// game's own binary shows each box from a child process of its own (see
// RunMessageBoxHost), which never outlives the game.
#pragma once
#include <functional>
#include <string>

namespace platform {

// Shows text with caption and waits for OK (or for an end request).
void ShowMessageBox(const char16_t* text, const char16_t* caption);

// While a sink is installed, message boxes go to it instead of the screen.
using MessageSink = std::function<void(const std::u16string& text, const std::u16string& caption)>;
void SetMessageSink(MessageSink sink);

// SIGTERM and SIGINT from now on only record an end request.
void InstallEndRequestHandlers();
// True once SIGTERM or SIGINT has arrived.
bool EndRequested();
// For tests: as if the signal had arrived (true), or clears the request.
void SetEndRequestedForTests(bool requested);

// The program's main: when argv asks for a message box host (the form that
// ShowMessageBox starts), shows that box and returns the exit code for
// main; otherwise returns -1. Calling it also lets ShowMessageBox start
// hosts from this program; programs that never call it show boxes in
// process.
int RunMessageBoxHost(int argc, char** argv);

}  // namespace platform
