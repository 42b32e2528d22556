#include "engine/CReSur.h"

#include "engine/CDx_Gr.h"
#include "engine/CFontDX.h"
#include "engine/CLoadTex.h"
#include "engine/Game.h"
#include "engine/System.h"
#include "platform/Clock.h"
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

// Picture entry into slot: the wanted name becomes the loaded one and is
// read from the data folder.
bool CReSur::LoadPicture(int entry, int slot, bool skip_null) {
  PictureNameTable& names = map_scene->Tables.PictureNameTable;
  if (dx_gr) dx_gr->ReleaseTexture(slot);
  text16::Copy(names.Loaded[entry], kFileNameUnits, names.Wanted[entry]);
  if (skip_null && SameName(names.Loaded[entry], u"null0000.png")) return true;
  char16_t path[sizeof(System::DataPath) / sizeof(char16_t) + kFileNameUnits];
  text16::Join(path, system->DataPath, names.Loaded[entry]);
  CLoadTex loader;
  loader.dx_gr = dx_gr;
  loader.PixelMode = 16;
  return loader.LoadPngTexture(slot, path);
}

// Step s of the staged loading: its pictures (steps 0-42), the ASCII sheets
// (step 0), its glyph page.
bool CReSur::RunStagedStep(int s) {
  if (s < kPictureSteps) {
    int first = kPicturesPerStep * s;
    int end = first + kPicturesPerStep < kStagedPictureEnd ? first + kPicturesPerStep : kStagedPictureEnd;
    for (int i = first; i < end; ++i) {
      if (!LoadPicture(i, i, true)) return false;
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
  return true;
}

bool CReSur::ReloadTextures(int mode) {
  if (!system || !map_scene) return false;
  WorldState& st = map_scene->State;
  std::int32_t& s = ReSurLatches().StagedStep;
  if (st.PictureReloadPending == 1 && mode == 0) {
    if (s >= kStagedSteps) {
      s = kStagedSteps;
      st.PictureReloadPending = 0;
      // A rebuilt device has lost every texture: the loading, long over,
      // is run again whole so the pictures and glyph pages come back.
      if (dx_gr && !dx_gr->HasTexture(kGlyphPageSlotFirst)) {
        for (int k = 0; k < kStagedSteps; ++k)
          if (!RunStagedStep(k)) return false;
        return ReloadLeaderSprite();
      }
      return true;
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
    return LoadPicture(kLeaderPictureBase + c, kSlotLeader, false);
  }
  return true;
}
