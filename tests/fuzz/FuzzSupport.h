// Shared pieces of the loader fuzz targets: one scratch folder per process
// where each input is written as the file the loader opens, the demo data
// set the targets take their other files from, and message boxes dropped
// (a refusal is an expected outcome; only crashes, sanitizer reports and
// leaks count; TAMSI_FUZZ_VERBOSE=1 prints them).
#pragma once
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "world/CLoadFile.h"

namespace fuzzsupport {

// The process's scratch folder, native, ending with '/'; removed at exit.
// Its first use also drops every message box for the rest of the run.
const std::string& ScratchDir();
// A native path to the game's form: UTF-16, backslashes.
std::u16string GamePath(const std::string& native);

// Writes the bytes as file name (may hold '/') below the scratch folder and
// returns its game path.
std::u16string WriteScratch(const std::string& name, const std::uint8_t* data, std::size_t size);
std::u16string WriteScratch(const std::string& name, const std::string& bytes);

// A loader whose data folder is the scratch folder, on one System and one
// world kept for the whole run (a target clears the tables it fills).
CLoadFile ScratchLoader();

// The demo data folder named by $TAMSI_FUZZ_DATA (native, ending with '/'),
// empty when the variable is unset.
std::string DemoDataDir();
// A file of the demo data folder; empty when missing.
std::string ReadDemoFile(const std::string& name);

}  // namespace fuzzsupport

namespace fuzzsupport {

// A copy of some files of the demo data folder below the scratch folder, so
// that a target can put its input in place of one of them and put the demo
// file back afterwards. Input byte 0 chooses the file (modulo the count),
// the rest of the input is its content.
class DemoFiles {
 public:
  // names: native paths relative to the data folder, e.g. "scn/m901l.dat".
  explicit DemoFiles(std::initializer_list<const char*> names);
  // The game path of the scratch copy of the data folder (ends with '\').
  std::u16string data_path() const;
  std::size_t count() const { return names_.size(); }
  // Puts data[1..] in place of file data[0] % count(); false for an empty
  // input.
  bool Replace(const std::uint8_t* data, std::size_t size);
  // Puts the demo file back.
  void Restore();

 private:
  std::vector<std::string> names_;
  std::vector<std::string> bytes_;
  int replaced_ = -1;
};

}  // namespace fuzzsupport
