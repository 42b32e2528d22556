/*
 * Copies one font file from the system into the data folder, at the place its game-style name
 * gives once text16::ToNativePath has converted it. A missing source or failed copy prints a line
 * on stderr and returns false.
 */
#include "tools/lib/DemoFont.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "platform/Text16.h"

bool CopyDemoFont(const std::string& dataDir) { return CopyDemoFontFrom(kDemoFontSource, dataDir); }

bool CopyDemoFontFrom(const std::string& source, const std::string& dataDir) {
  namespace fs = std::filesystem;
  std::error_code ec;
  if (!fs::is_regular_file(source, ec)) {
    std::fprintf(stderr, "make_demo_data: the font %s is missing (install the fonts-vlgothic package)\n",
                 source.c_str());
    return false;
  }
  const fs::path target = fs::path(dataDir) / text16::ToNativePath(kDemoFontFile);
  // Has to come first, since copy_file creates no folders.
  fs::create_directories(target.parent_path(), ec);
  if (ec || !fs::copy_file(source, target, fs::copy_options::overwrite_existing, ec) || ec) {
    std::fprintf(stderr, "make_demo_data: cannot copy the font to %s: %s\n", target.c_str(),
                 ec.message().c_str());
    return false;
  }
  return true;
}
