// dir.txt: the reader on any bytes, and the folder name written at exit
// reading back as the same name.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "engine/System.h"
#include "tests/fuzz/FuzzSupport.h"
#include "world/CLoadFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::u16string in = fuzzsupport::WriteScratch("dir.txt", data, size);
  static const std::u16string out = fuzzsupport::GamePath(fuzzsupport::ScratchDir() + "written.txt");
  System sys;
  CLoadFile files;
  files.system = &sys;
  if (!files.ReadDirTxt(in.c_str())) return 0;
  if (!files.WriteDirTxt(out.c_str())) return 0;
  System again;
  files.system = &again;
  // A name the game wrote must come back as it was, or the next start looks
  // for its data in another folder.
  if (!files.ReadDirTxt(out.c_str()) ||
      std::memcmp(sys.DataFolderName, again.DataFolderName, sizeof sys.DataFolderName) != 0)
    __builtin_trap();
  return 0;
}
