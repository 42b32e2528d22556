// PNG pictures into texture slots. A stack object holding the renderer from
// g_game; every failure is shown with the path and a message and refused.
#pragma once

class CDx_Gr;

class CLoadTex {
 public:
  CLoadTex();
  virtual ~CLoadTex() = default;
  // Frees the decoder's picture and the texels kept from one picture to the
  // next; the next picture grows them again.
  static void ReleaseBuffers();

  CDx_Gr* dx_gr = nullptr;
  // 16: B5G5R5A1 textures (what every caller uses); 32: R8G8B8A8.
  int PixelMode = 16;

  // Loads the picture into slot as a 512 x 512 texture: palette index 0 is
  // transparent whatever its colour, every other index opaque in its
  // palette colour. Refused with a message box (caption "Message"): a
  // missing file, a folder or an empty name; a depth above 8; grey or alpha
  // pictures; a picture larger than 512 x 512; a damaged or truncated file.
  bool LoadPngTexture(int slot, const char16_t* path);
};
