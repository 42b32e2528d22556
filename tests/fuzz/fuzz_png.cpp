// PNG pictures: the decoder and the picture loader that turns a decoded
// picture into 16-bit and 32-bit texels (on a renderer without a device,
// so everything but the upload runs).
#include <cstddef>
#include <cstdint>

#include "engine/CDx_Gr.h"
#include "engine/CLoadTex.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static CDx_Gr* renderer = new CDx_Gr();
  const std::u16string in = fuzzsupport::WriteScratch("picture.png", data, size);
  CLoadTex loader;
  loader.dx_gr = renderer;
  for (int mode : {16, 32}) {
    loader.PixelMode = mode;
    if (!loader.LoadPngTexture(0, in.c_str())) break;
  }
  renderer->ReleaseTexture(0);
  return 0;
}
