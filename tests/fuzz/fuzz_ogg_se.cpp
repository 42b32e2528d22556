// Sound effects: CXa2::LoadOggSe decoding an Ogg Vorbis file into an
// effect's sample, then the effect played through the mixer (driven by hand,
// no device) so that the buffer it queued is read to its end.
#include <cstddef>
#include <cstdint>

#include "engine/CXa2.h"
#include "engine/System.h"
#include "platform/Audio.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  platform::SetAudioManualMixForTests(true);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static System* sys = [] {
    auto* s = new System();
    s->SoundMode = 2;
    s->AudioUnavailable = 0;
    s->SeVolume = 10000;
    return s;
  }();
  const std::u16string in = fuzzsupport::WriteScratch("se.ogg", data, size);
  CXa2 xa2;
  xa2.system = sys;
  if (!xa2.Init()) __builtin_trap();  // no device is opened
  if (xa2.LoadOggSe(in.c_str(), 7)) {
    xa2.PlaySe(7);
    static std::int16_t out[2 * 8192];
    // Three seconds at most: the whole sample is mixed.
    for (int i = 0; i < 17; ++i) xa2.engine->Mix(out, 8192);
    xa2.RearmIdleSe();
  }
  xa2.Release();
  return 0;
}
