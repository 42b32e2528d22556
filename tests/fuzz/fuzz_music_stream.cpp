// The music streams: COggVStm opening a track, the music thread's reads of
// it half by half (looping between the loop points), a rewind and more
// reads. Bytes 0-7 of the input are the track's LoopStart and LoopLength
// (little-endian, as the .sli reader leaves them), the rest is the file.
#include <cstddef>
#include <cstdint>

#include "engine/CLoadSnd.h"
#include "engine/COggVStm.h"
#include "engine/System.h"
#include "tests/fuzz/FuzzSupport.h"
#include "world/PackedBytes.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  constexpr int kTrack = 9;
  if (size < 8) return 0;
  static System* sys = new System();
  static std::uint8_t half[kBgmChunkHalf];
  sys->LoopStart[kTrack] = ReadU32Le(data);
  sys->LoopLength[kTrack] = ReadU32Le(data + 4);
  const std::u16string in = fuzzsupport::WriteScratch("bgm.ogg", data + 8, size - 8);
  COggVStm stm(sys);
  if (stm.OpenStream(in.c_str(), kTrack)) {
    for (int i = 0; i < 6; ++i) stm.FillBuffer(kBgmChunkHalf, kTrack, half);
    stm.RewindStream(kTrack);
    for (int i = 0; i < 3; ++i) stm.FillBuffer(kBgmChunkHalf, kTrack, half);
  }
  // Also after a failed open that left the slot open.
  stm.CloseStream(kTrack);
  return 0;
}
