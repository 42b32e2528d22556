/*
 * Runs the X server as a child process tied to the object's lifetime. The constructor forks, and
 * the parent waits on a pipe for the display number before it changes DISPLAY. Each failure leaves
 * pid_ at -1 and DISPLAY untouched.
 */
#include "tests/support/Xvfb.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace testsupport {

XvfbDisplay::XvfbDisplay() {
  if (const char* d = std::getenv("DISPLAY")) {
    had_display_ = true;
    old_display_ = d;
  }
  int fds[2];
  if (pipe(fds) != 0) {
    error_ = "pipe failed";
    return;
  }
  pid_ = fork();
  if (pid_ == 0) {
    close(fds[0]);
    int devnull = open("/dev/null", O_RDWR);
    if (devnull >= 0) {
      dup2(devnull, 0);
      dup2(devnull, 1);
      dup2(devnull, 2);
    }
    // -displayfd: the server picks a free number and writes it to the pipe
    // once it accepts connections.
    std::string fd = std::to_string(fds[1]);
    execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1920x1080x24", "-nolisten", "tcp",
           "-noreset", static_cast<char*>(nullptr));
    // Reached only if exec fails; _exit skips the exit handlers and stdio buffers copied from the
    // parent.
    _exit(127);
  }
  // With the parent's write end closed, read returns 0 once the server is gone.
  close(fds[1]);
  if (pid_ < 0) {
    close(fds[0]);
    error_ = "fork failed";
    return;
  }
  std::string number;
  pollfd p{fds[0], POLLIN, 0};
  for (int waited = 0; waited < 20000;) {
    int r = poll(&p, 1, 200);
    waited += 200;
    if (r > 0) {
      char buf[32];
      ssize_t n = read(fds[0], buf, sizeof buf);
      if (n <= 0) break;
      number.append(buf, static_cast<std::size_t>(n));
      if (number.find('\n') != std::string::npos) break;
    }
    int status;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      // The child is already reaped, so its number must not be signalled later.
      pid_ = -1;
      break;
    }
  }
  close(fds[0]);
  while (!number.empty() && (number.back() == '\n' || number.back() == '\r')) number.pop_back();
  if (pid_ <= 0 || number.empty()) {
    error_ = "Xvfb did not start";
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
      pid_ = -1;
    }
    return;
  }
  display_ = ":" + number;
  setenv("DISPLAY", display_.c_str(), 1);
}

XvfbDisplay::~XvfbDisplay() {
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    int status;
    for (int i = 0; i < 50 && waitpid(pid_, &status, WNOHANG) == 0; ++i) usleep(20000);
    // If the loop reaped the child, this call returns -1, not 0, and SIGKILL is skipped; otherwise
    // about a second has passed.
    if (waitpid(pid_, &status, WNOHANG) == 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, &status, 0);
    }
  }
  if (had_display_) setenv("DISPLAY", old_display_.c_str(), 1);
  else unsetenv("DISPLAY");
}

}  // namespace testsupport
