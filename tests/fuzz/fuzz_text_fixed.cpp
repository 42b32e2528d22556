// The fixed-names text format through the loaders of the sound list and the
// three picture lists of the start-up, each name then read as a file name
// (up to its zero, within its slot).
#include <cstddef>
#include <cstdint>

#include "tests/fuzz/FuzzSupport.h"
#include "world/CLoadFile.h"
#include "world/MapSceneEntity.h"
#include "world/Tables.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  CLoadFile files = fuzzsupport::ScratchLoader();
  MapSceneEntity* world = files.map_scene;
  LookupTables& t = world->Tables;
  ZeroFill(t.SoundNameTable);
  ZeroFill(t.PictureNameTable);
  for (const char* name : {"ogg/ogg_0000.txt", "grp/grp_0003.txt", "scn/scn000_1.txt", "scn/scn000_2.txt"})
    fuzzsupport::WriteScratch(name, data, size);

  if (!files.LoadSoundNames() || !files.LoadBasePictureNames() || !files.LoadMapPictureNames(u"scn\\scn000_1.txt") ||
      !files.LoadCommonPictureNames(u"scn\\scn000_2.txt"))
    __builtin_trap();
  char16_t path[CLoadFile::kPathUnits];
  for (int k = 0; k < kFileNameCount; ++k) {
    files.MakeDataPath(path, t.SoundNameTable.Names[k]);
    files.MakeDataPath(path, t.PictureNameTable.Wanted[k]);
  }
  return 0;
}
