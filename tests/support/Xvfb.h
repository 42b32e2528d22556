// A private X display for tests that need a real window: starts Xvfb on a
// free display number and points DISPLAY at it for this process and the
// programs it starts. The server ends with the object.
#pragma once
#include <string>

#include <sys/types.h>

namespace testsupport {

class XvfbDisplay {
 public:
  XvfbDisplay();
  ~XvfbDisplay();
  XvfbDisplay(const XvfbDisplay&) = delete;
  XvfbDisplay& operator=(const XvfbDisplay&) = delete;

  // False when Xvfb could not be started (the reason is in error()).
  bool ok() const { return pid_ > 0 && !display_.empty(); }
  const std::string& display() const { return display_; }  // ":N"
  const std::string& error() const { return error_; }

 private:
  pid_t pid_ = -1;
  std::string display_;
  std::string error_;
  std::string old_display_;
  bool had_display_ = false;
};

}  // namespace testsupport
