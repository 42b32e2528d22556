// Which pictures to (re)load: the staged start-up loading that the title
// steps once per frame (ten pictures and one glyph page a step), the
// difference reloads of the map and common pictures after a map change, and
// the picture of the leading party member. A stack object holding pointers
// from g_game.
#pragma once
#include <cstddef>
#include <cstdint>

class CDx_Gr;
class System;
class MapSceneEntity;

// Kept between calls for the whole run: the staged-load step, 0..96. Not
// saved and not cleared by the world resets, so the staged loading runs once
// per run.
struct CReSurLatches {
  std::int32_t StagedStep = 0;
  // Which picture file each picture slot (0-423) was last loaded from, and
  // the renderer's stamp of the slot right after: while the stamp holds,
  // the slot still shows that file, so the file need not be read again.
  struct SlotSource {
    std::uint64_t stamp = 0;
    char16_t name[36] = {};
  };
  SlotSource Sources[424];
  // The glyph pages the loading made a texture for (a page of no visible
  // character gets none): the pages a rebuilt device has to get back.
  bool PageMade[96] = {};
  // The heap was made ready for the loading's textures (once: a first step
  // that fails and runs again does not do it again).
  bool HeapPrepared = false;
};
CReSurLatches& ReSurLatches();
void ResetReSurLatches();  // for tests

class CReSur {
 public:
  static constexpr int kStagedSteps = 96;       // one glyph page each
  static constexpr int kPictureSteps = 43;      // steps 0-42 also load pictures
  static constexpr int kPicturesPerStep = 10;
  static constexpr int kStagedPictureEnd = 424; // pictures 0-423
  static_assert(sizeof(CReSurLatches::PageMade) == kStagedSteps);

  CReSur();
  virtual ~CReSur() = default;

  CDx_Gr* dx_gr = nullptr;
  System* system = nullptr;
  MapSceneEntity* map_scene = nullptr;

  // Mode 0: one step of the staged loading while PictureReloadPending is 1
  // (the step after the last clears it); mode 2: the map pictures 160-183,
  // mode 3: the common pictures 184-423, each where the loaded name differs
  // from the wanted one, while PictureReloadPending is 0. Every call that
  // gets that far ends with the leader picture. False when a picture fails
  // (the loader has shown its message); a failed staged step runs again on
  // the next call. After the loading has finished, a mode-0 call with
  // PictureReloadPending 1 only clears it, unless the glyph pages are gone
  // (the device was rebuilt): then every step runs again in that one call.
  bool ReloadTextures(int mode);
  // The first party member present: its picture (wanted entry 24 + id) into
  // slot 184. The file is read once while its name stays the leader's and
  // the slot keeps it (another picture slot holding the same file gives it
  // without a read). True when nobody is present.
  bool ReloadLeaderSprite();

 private:
  bool LoadPicture(int entry, int slot, bool skip_null, bool reuse = false);
  int SlotHolding(const char16_t* name) const;
  bool SlotStillHolds(int slot, const char16_t* name) const;
  bool RunStagedStep(int s);
  bool GlyphPageLost() const;
  std::size_t StagedTextureBytes() const;
};
