#include "platform/MessageBox.h"

#include <SDL.h>

#include <cstdio>

#include "platform/Text16.h"

namespace platform {

static MessageSink& Sink() {
  static MessageSink sink;
  return sink;
}

void SetMessageSink(MessageSink sink) { Sink() = std::move(sink); }

void ShowMessageBox(const char16_t* text, const char16_t* caption) {
  if (Sink()) {
    Sink()(text ? text : u"", caption ? caption : u"");
    return;
  }
  std::string t = text16::ToUtf8(text);
  std::string c = text16::ToUtf8(caption);
  // No owner window: the box is modal on its own. Without a display SDL
  // refuses, and the text is kept on standard error instead.
  if (SDL_ShowSimpleMessageBox(0, c.c_str(), t.c_str(), nullptr) != 0)
    std::fprintf(stderr, "%s: %s\n", c.c_str(), t.c_str());
}

}  // namespace platform
