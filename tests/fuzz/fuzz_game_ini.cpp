// Game.ini: the reader, the start-up's derivation of the settings from it
// and the writer at exit, on any bytes.
#include <cstddef>
#include <cstdint>

#include "engine/Shell.h"
#include "engine/System.h"
#include "tests/fuzz/FuzzSupport.h"
#include "world/CLoadFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::u16string in = fuzzsupport::WriteScratch("Game.ini", data, size);
  static const std::u16string out = fuzzsupport::GamePath(fuzzsupport::ScratchDir() + "written.ini");
  System sys;  // the defaults, as at every start
  CLoadFile files;
  files.system = &sys;
  if (!files.ReadGameIni(in.c_str())) return 0;
  DeriveSettings(sys);
  files.WriteGameIni(out.c_str());
  return 0;
}
