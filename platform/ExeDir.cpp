#include "platform/ExeDir.h"

#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>

#include "platform/Text16.h"

namespace platform {

bool FolderOfNativePath(const char* native_path, char16_t* dst, std::size_t cap) {
  if (cap == 0) return false;
  dst[0] = 0;
  // realpath gives the canonical form that PathCanonicalize would.
  char* real = realpath(native_path, nullptr);
  if (!real) return false;
  std::string folder(real);
  free(real);
  std::size_t slash = folder.rfind('/');
  if (slash == std::string::npos) return false;
  folder.resize(slash + 1);  // keep the separator
  const std::u16string units = text16::FromNativePath(folder);
  // A folder cut short would name another place (and glue the file names
  // onto its last part): nothing is better than that.
  if (text16::Copy(dst, cap, units.c_str())) return true;
  dst[0] = 0;
  return false;
}

bool GetExeDir(char16_t* dst, std::size_t cap) {
  char buf[PATH_MAX + 1];
  ssize_t n = readlink("/proc/self/exe", buf, PATH_MAX);
  if (n <= 0) {
    if (cap) dst[0] = 0;
    return false;
  }
  buf[n] = 0;
  return FolderOfNativePath(buf, dst, cap);
}

}  // namespace platform
