// Map loading through Game::LoadMap: the map's file list, its layer file
// with the header, the eight object-page files, the formation file, and the
// map's and the common picture lists (whose changed pictures are decoded
// from the demo's). Byte 0 of the input chooses the file it replaces; every
// other file is demo map 901's. Each run loads into a fresh game standing
// where a new game starts, with the demo map's pictures already loaded.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>

#include "engine/Game.h"
#include "engine/System.h"
#include "platform/Text16.h"
#include "tests/fuzz/FuzzSupport.h"
#include "world/CLoadFile.h"
#include "world/MapSceneEntity.h"

namespace {

constexpr int kListedFirst = 160, kListedEnd = 544;
constexpr char16_t kMapList[] = u"scn\\scn901_0.txt";
constexpr char16_t kMapPictures[] = u"scn\\scn901_1.txt";
constexpr char16_t kCommonPictures[] = u"scn\\scn000_2.txt";

fuzzsupport::DemoFiles& Files() {
  static fuzzsupport::DemoFiles files{"scn/scn901_0.txt", "scn/m901l.dat",   "scn/m901p0.dat", "scn/m901p1.dat",
                                      "scn/m901p2.dat",   "scn/m901p3.dat",  "scn/m901p4.dat", "scn/m901p5.dat",
                                      "scn/m901p6.dat",   "scn/m901p7.dat",  "scn/m901f.dat",  "scn/scn901_1.txt",
                                      "scn/scn000_2.txt"};
  return files;
}

Game* NewGame() {
  auto* g = new Game();
  g_game = g;
  text16::Copy(g->system->DataPath, Files().data_path().c_str());
  // The new-game start of map 901.
  g->map_scene->FieldObjects[0][FieldObject::MapX] = 2208;
  g->map_scene->FieldObjects[0][FieldObject::MapY] = 2736;
  return g;
}

void DeleteGame(Game* g) {
  g->map_scene->ReleaseLayerBuffer();
  g->DeleteObjects();
  delete g;
  g_game = nullptr;
}

// The picture names of the demo map once it is loaded, so that a run
// reloads only the pictures its input changes.
char16_t (&DemoLoadedNames())[kListedEnd - kListedFirst][kFileNameUnits] {
  static char16_t names[kListedEnd - kListedFirst][kFileNameUnits] = {};
  return names;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Files();
  // The pictures are the demo's own, read where they lie.
  std::error_code ec;
  std::filesystem::create_directory_symlink(fuzzsupport::DemoDataDir() + "grp",
                                            fuzzsupport::ScratchDir() + "data/grp", ec);
  std::filesystem::create_symlink(fuzzsupport::DemoDataDir() + "null0000.png",
                                  fuzzsupport::ScratchDir() + "data/null0000.png", ec);
  Game* g = NewGame();
  CLoadFile files;
  files.LoadMapPictureNames(kMapPictures);
  files.LoadCommonPictureNames(kCommonPictures);
  std::memcpy(DemoLoadedNames(), g->map_scene->Tables.PictureNameTable.Wanted[kListedFirst],
              sizeof DemoLoadedNames());
  DeleteGame(g);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (!Files().Replace(data, size)) return 0;
  Game* g = NewGame();
  std::memcpy(g->map_scene->Tables.PictureNameTable.Loaded[kListedFirst], DemoLoadedNames(),
              sizeof DemoLoadedNames());
  g->LoadMap(kMapList, kMapPictures, kCommonPictures);
  DeleteGame(g);
  Files().Restore();
  return 0;
}
