// Map loading through Game::LoadMap: the map's file list, its layer file
// with the header, the eight object-page files, the formation file, and the
// map's and the common picture lists (whose changed pictures are decoded
// from the demo's). Byte 0 of the input chooses the file it replaces; every
// other file is demo map 901's. Each run loads into the same game, put back
// before it to where a new game starts on map 901 with the demo map's
// pictures loaded and no map yet (everything a map load writes is restored,
// which is much faster than a fresh 9 MB world per run).
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <type_traits>

#include "engine/Game.h"
#include "engine/System.h"
#include "platform/Text16.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tools/lib/DemoMaps.h"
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

Game* MakeGame() {
  auto* g = new Game();
  g_game = g;
  text16::Copy(g->system->DataPath, Files().data_path().c_str());
  // The new-game start of map 901.
  g->map_scene->FieldObjects[0][FieldObject::MapX] = kDemoStartTileX * 48;
  g->map_scene->FieldObjects[0][FieldObject::MapY] = kDemoStartTileY * 48;
  // Nobody present: the leader picture, reloaded after the map pictures,
  // needs no file.
  for (auto& a : g->map_scene->State.PartyOrder.Absent) a = 1;
  return g;
}

// What a map load writes, as it stood before the first run.
struct Pristine {
  FileNameTable files;
  FieldObject objects[kFieldObjectCount];
  FieldMapState map;
  FormationTable formations;
  PictureNameTable pictures;
};
static_assert(std::is_trivially_copyable_v<Pristine>);

Game* g_fuzz_game = nullptr;
std::unique_ptr<Pristine> g_pristine;

void Save(const MapSceneEntity& w, Pristine& p) {
  p.files = w.Tables.MapFileTable;
  std::memcpy(p.objects, w.FieldObjects, sizeof p.objects);
  p.map = w.State.FieldMapState;
  p.formations = w.State.FormationTable;
  p.pictures = w.Tables.PictureNameTable;
}

void Restore(MapSceneEntity& w, const Pristine& p) {
  w.ReleaseLayerBuffer();
  w.Tables.MapFileTable = p.files;
  std::memcpy(w.FieldObjects, p.objects, sizeof p.objects);
  w.State.FieldMapState = p.map;
  w.State.FormationTable = p.formations;
  w.Tables.PictureNameTable = p.pictures;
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
  g_fuzz_game = MakeGame();
  MapSceneEntity& w = *g_fuzz_game->map_scene;
  CLoadFile files;
  files.LoadMapPictureNames(kMapPictures);
  files.LoadCommonPictureNames(kCommonPictures);
  PictureNameTable& pictures = w.Tables.PictureNameTable;
  std::memcpy(pictures.Loaded[kListedFirst], pictures.Wanted[kListedFirst],
              sizeof(pictures.Loaded[0]) * (kListedEnd - kListedFirst));
  g_pristine.reset(new Pristine());
  Save(w, *g_pristine);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (!Files().Replace(data, size)) return 0;
  g_game = g_fuzz_game;
  g_fuzz_game->LoadMap(kMapList, kMapPictures, kCommonPictures);
  Restore(*g_fuzz_game->map_scene, *g_pristine);
  g_fuzz_game->system->BgmRestartRequest = 0;
  Files().Restore();
  return 0;
}
