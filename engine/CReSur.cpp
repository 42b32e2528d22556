#include "engine/CReSur.h"

#include "engine/CDx_Gr.h"
#include "engine/CFontDX.h"
#include "engine/CLoadTex.h"
#include "engine/Game.h"
#include "engine/System.h"
#include "platform/Clock.h"
#include "platform/Memory.h"
#include "platform/Text16.h"
#include "world/MapSceneEntity.h"

namespace {

constexpr int kLeaderPictureBase = 24;  // picture of character c is entry 24 + c
constexpr int kMapPicturesFirst = 160, kMapPicturesEnd = 184;
constexpr int kCommonPicturesFirst = 184;

bool SameName(const char16_t* a, const char16_t* b) {
  std::size_t i = 0;
  for (; i < kFileNameUnits && a[i] && a[i] == b[i]; ++i) {
  }
  return i == kFileNameUnits || a[i] == b[i];
}

}  // namespace

CReSurLatches& ReSurLatches() {
  static CReSurLatches latches;
  return latches;
}

void ResetReSurLatches() { ReSurLatches() = CReSurLatches{}; }

CReSur::CReSur() {
  if (g_game) {
    dx_gr = g_game->dx_gr;
    system = g_game->system;
    map_scene = g_game->map_scene;
  }
}

bool CReSur::SlotStillHolds(int slot, const char16_t* name) const {
  if (!dx_gr || slot < 0 || slot >= kStagedPictureEnd) return false;
  const CReSurLatches::SlotSource& src = ReSurLatches().Sources[slot];
  return src.stamp != 0 && src.stamp == dx_gr->SlotStamp(slot) && dx_gr->HasTexture(slot) &&
         SameName(src.name, name);
}

// A picture slot that still shows the file of this name, or -1.
int CReSur::SlotHolding(const char16_t* name) const {
  for (int slot = 0; slot < kStagedPictureEnd; ++slot)
    if (SlotStillHolds(slot, name)) return slot;
  return -1;
}

// Picture entry into slot: the wanted name becomes the loaded one and is
// read from the data folder. With reuse, a file that another picture slot
// already shows is given to this slot as it is, not read again.
bool CReSur::LoadPicture(int entry, int slot, bool skip_null, bool reuse) {
  static_assert(sizeof(CReSurLatches::SlotSource::name) / sizeof(char16_t) == kFileNameUnits);
  PictureNameTable& names = map_scene->Tables.PictureNameTable;
  const int holder = reuse ? SlotHolding(names.Wanted[entry]) : -1;
  if (holder >= 0 && holder != slot) {
    text16::Copy(names.Loaded[entry], kFileNameUnits, names.Wanted[entry]);
    dx_gr->ShareTexture(slot, holder);
  } else {
    if (dx_gr) dx_gr->ReleaseTexture(slot);
    text16::Copy(names.Loaded[entry], kFileNameUnits, names.Wanted[entry]);
    if (skip_null && SameName(names.Loaded[entry], u"null0000.png")) return true;
    char16_t path[sizeof(System::DataPath) / sizeof(char16_t) + kFileNameUnits];
    text16::Join(path, system->DataPath, names.Loaded[entry]);
    CLoadTex loader;
    loader.dx_gr = dx_gr;
    loader.PixelMode = 16;
    if (!loader.LoadPngTexture(slot, path)) return false;
  }
  if (dx_gr && slot >= 0 && slot < kStagedPictureEnd) {
    CReSurLatches::SlotSource& src = ReSurLatches().Sources[slot];
    src.stamp = dx_gr->SlotStamp(slot);
    text16::Copy(src.name, kFileNameUnits, names.Loaded[entry]);
  }
  return true;
}

// Step s of the staged loading: its pictures (steps 0-42), the ASCII sheets
// (step 0), its glyph page.
bool CReSur::RunStagedStep(int s) {
  if (s < kPictureSteps) {
    int first = kPicturesPerStep * s;
    int end = first + kPicturesPerStep < kStagedPictureEnd ? first + kPicturesPerStep : kStagedPictureEnd;
    // A file named by several entries is read once: the later entries are
    // given the texture already made.
    for (int i = first; i < end; ++i) {
      if (!LoadPicture(i, i, true, true)) return false;
      platform::Sleep(0);
    }
  }
  CFontDX font;
  font.dx_gr = dx_gr;
  font.system = system;
  font.map_scene = map_scene;
  int height = 20, width = 10, face = 0;
  if (system->FontChoice == 1) height = 26, width = 9, face = 1;
  if (system->FontChoice == 0) height = 28, width = 18, face = 0;
  if (system->FontChoice == 1 && s == 0) {
    font.MakeAsciiSheet(1);
    font.MakeAsciiSheet(2);
  }
  font.MakeGlyphPage(height, width, face, kGlyphPageSlotFirst + s);
  ReSurLatches().PageMade[s] = dx_gr && dx_gr->HasTexture(kGlyphPageSlotFirst + s);
  return true;
}

// What the staged loading's textures take at most: one 512 x 512 16-bit
// texture for each picture file it reads (a file named twice is read once),
// for each glyph page that names a character and for the two ASCII sheets.
std::size_t CReSur::StagedTextureBytes() const {
  const PictureNameTable& names = map_scene->Tables.PictureNameTable;
  CFontDX font;
  font.map_scene = map_scene;
  int textures = 2;  // the ASCII sheets
  for (int page = 0; page < kStagedSteps; ++page) textures += font.PageHasCharacters(page);
  for (int i = 0; i < kStagedPictureEnd; ++i) {
    if (SameName(names.Wanted[i], u"null0000.png")) continue;
    bool seen = false;
    for (int j = 0; j < i && !seen; ++j) seen = SameName(names.Wanted[j], names.Wanted[i]);
    textures += !seen;
  }
  constexpr std::size_t kTextureBytes = std::size_t{kLargeTextureSize} * kLargeTextureSize * 2;
  return static_cast<std::size_t>(textures) * kTextureBytes;
}

// A glyph page the loading made has no texture now: the device was rebuilt.
bool CReSur::GlyphPageLost() const {
  for (int s = 0; s < kStagedSteps; ++s)
    if (ReSurLatches().PageMade[s] && !dx_gr->HasTexture(kGlyphPageSlotFirst + s)) return true;
  return false;
}

bool CReSur::ReloadTextures(int mode) {
  if (!system || !map_scene) return false;
  WorldState& st = map_scene->State;
  std::int32_t& s = ReSurLatches().StagedStep;
  if (st.PictureReloadPending == 1 && mode == 0) {
    if (s >= kStagedSteps) {
      s = kStagedSteps;
      st.PictureReloadPending = 0;
      // What the loading decoded, drew and converted into is not needed
      // until a map's pictures or the typewriter's glyphs are made again; it
      // and the heap's other free pages go back to the system now, on a
      // frame that loads nothing.
      CLoadTex::ReleaseBuffers();
      CFontDX::ReleaseCanvas();
      CDx_Gr::ReleaseConversionBuffers();
      platform::ReturnFreeMemory();
      // A rebuilt device has lost every texture: the loading, long over,
      // is run again whole so the pictures and glyph pages come back.
      if (dx_gr && GlyphPageLost()) {
        for (int k = 0; k < kStagedSteps; ++k)
          if (!RunStagedStep(k)) return false;
        return ReloadLeaderSprite();
      }
      return true;
    }
    // Before the first step: the memory its textures will take is faulted
    // in now, at start-up, rather than page by page inside the steps.
    if (s == 0 && !ReSurLatches().HeapPrepared) {
      platform::PrepareHeap(StagedTextureBytes());
      ReSurLatches().HeapPrepared = true;
    }
    if (!RunStagedStep(s)) return false;
    ++s;
  } else if (st.PictureReloadPending == 0 && (mode == 2 || mode == 3)) {
    // The common list's entries past the pictures (424-543) would land on
    // the glyph pages; they are never loaded.
    int first = mode == 2 ? kMapPicturesFirst : kCommonPicturesFirst;
    int end = mode == 2 ? kMapPicturesEnd : kStagedPictureEnd;
    PictureNameTable& names = map_scene->Tables.PictureNameTable;
    for (int i = first; i < end; ++i) {
      if (SameName(names.Loaded[i], names.Wanted[i])) continue;
      if (!LoadPicture(i, i, false)) return false;
      platform::Sleep(0);
    }
  }
  return ReloadLeaderSprite();
}

bool CReSur::ReloadLeaderSprite() {
  if (!system || !map_scene) return false;
  const PartyOrder& party = map_scene->State.PartyOrder;
  int size = party.PartySize < kPartySlots ? party.PartySize : kPartySlots;
  for (int slot = 0; slot < size; ++slot) {
    int c = party.PartyIds[slot];
    // An id outside the character table (a damaged save) is nobody.
    if (c < 0 || c >= kCharacterCount || party.Absent[c] != 0) continue;
    const int entry = kLeaderPictureBase + c;
    PictureNameTable& names = map_scene->Tables.PictureNameTable;
    // The slot still shows this leader's file: the same pixels as reading
    // it again.
    if (SlotStillHolds(kSlotLeader, names.Wanted[entry])) {
      text16::Copy(names.Loaded[entry], kFileNameUnits, names.Wanted[entry]);
      return true;
    }
    return LoadPicture(entry, kSlotLeader, false, true);
  }
  return true;
}
