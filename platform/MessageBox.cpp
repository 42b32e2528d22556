#include "platform/MessageBox.h"

#include <SDL.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/Text16.h"

namespace platform {

namespace {

constexpr const char* kHostArg = "--tamsi-message-box";
constexpr int kHostNotShown = 2;  // the host's exit code when no display took the box

volatile sig_atomic_t g_end_requested = 0;
bool g_host_enabled = false;

MessageSink& Sink() {
  static MessageSink sink;
  return sink;
}

void OnEndSignal(int) { g_end_requested = 1; }

// In the host: the box itself runs in a process that SDL forks; ending the
// host ends the whole group, that process included.
void OnHostEnd(int) { ::kill(0, SIGKILL); }

void ShowHere(const std::string& t, const std::string& c) {
  // No owner window: the box is modal on its own. Without a display SDL
  // refuses, and the text is kept on standard error instead.
  if (SDL_ShowSimpleMessageBox(0, c.c_str(), t.c_str(), nullptr) != 0)
    std::fprintf(stderr, "%s: %s\n", c.c_str(), t.c_str());
}

// The box in a host process of its own group, waited for while watching for
// an end request; the request takes the box down.
bool ShowInHost(const std::string& t, const std::string& c) {
  const pid_t game = ::getpid();
  const pid_t host = ::fork();
  if (host < 0) return false;
  if (host == 0) {
    ::setpgid(0, 0);
    // Asked to end if the game goes, however it goes.
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (::getppid() != game) ::_exit(1);
    execl("/proc/self/exe", "tamsi", kHostArg, c.c_str(), t.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::setpgid(host, host);
  for (;;) {
    int status = 0;
    const pid_t r = ::waitpid(host, &status, WNOHANG);
    if (r == host) {
      if (!WIFEXITED(status) || WEXITSTATUS(status) == 127) return false;  // show it here instead
      if (WEXITSTATUS(status) == kHostNotShown) std::fprintf(stderr, "%s: %s\n", c.c_str(), t.c_str());
      return true;
    }
    if (r < 0 && errno != EINTR) return true;
    if (g_end_requested) {
      ::kill(-host, SIGKILL);
      while (::waitpid(host, &status, 0) < 0 && errno == EINTR) {
      }
      return true;
    }
    ::usleep(10000);
  }
}

}  // namespace

void SetMessageSink(MessageSink sink) { Sink() = std::move(sink); }

void ShowMessageBox(const char16_t* text, const char16_t* caption) {
  if (Sink()) {
    Sink()(text ? text : u"", caption ? caption : u"");
    return;
  }
  std::string t = text16::ToUtf8(text);
  std::string c = text16::ToUtf8(caption);
  if (g_host_enabled && ShowInHost(t, c)) return;
  ShowHere(t, c);
}

void InstallEndRequestHandlers() {
  struct sigaction sa;
  std::memset(&sa, 0, sizeof sa);
  sa.sa_handler = OnEndSignal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  ::sigaction(SIGTERM, &sa, nullptr);
  ::sigaction(SIGINT, &sa, nullptr);
}

bool EndRequested() { return g_end_requested != 0; }

void SetEndRequestedForTests(bool requested) { g_end_requested = requested ? 1 : 0; }

int RunMessageBoxHost(int argc, char** argv) {
  if (argc != 4 || std::strcmp(argv[1], kHostArg) != 0) {
    g_host_enabled = true;
    return -1;
  }
  struct sigaction sa;
  std::memset(&sa, 0, sizeof sa);
  sa.sa_handler = OnHostEnd;
  sigemptyset(&sa.sa_mask);
  ::sigaction(SIGTERM, &sa, nullptr);
  // Ctrl+C in a terminal reaches the game, which takes the box down.
  ::signal(SIGINT, SIG_IGN);
  return SDL_ShowSimpleMessageBox(0, argv[2], argv[3], nullptr) == 0 ? 0 : kHostNotShown;
}

}  // namespace platform
