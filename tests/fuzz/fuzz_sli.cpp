// The .sli loop files of the music tracks, on any bytes.
#include <cstddef>
#include <cstdint>

#include "engine/CLoadSnd.h"
#include "engine/System.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::u16string in = fuzzsupport::WriteScratch("bgm.ogg.sli", data, size);
  System sys;
  CLoadSnd snd(nullptr, &sys);
  snd.ReadLoopFile(in.c_str(), 63);
  return 0;
}
