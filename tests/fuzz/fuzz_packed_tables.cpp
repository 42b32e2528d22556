// The packed tables of the start-up: item records, magic records and the
// start statistics, the last with the statistics derived from them for a
// new game's party. Byte 0 of the input chooses the table it replaces; the
// other two are the demo's.
#include <cstddef>
#include <cstdint>

#include "engine/Game.h"
#include "engine/System.h"
#include "platform/Text16.h"
#include "tests/fuzz/FuzzSupport.h"
#include "world/CLoadFile.h"
#include "world/MapSceneEntity.h"
#include "world/Tables.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static fuzzsupport::DemoFiles files{"sys/item0003.dat", "sys/magi0001.dat", "sys/stat0002.dat"};
  static Game* game = [] {
    auto* g = new Game();
    text16::Copy(g->system->DataPath, files.data_path().c_str());
    FillLevelTable(g->map_scene->Data.LevelTable);
    return g;
  }();
  if (!files.Replace(data, size)) return 0;
  g_game = game;
  MapSceneEntity& world = *game->map_scene;
  world.ResetForNewGame();
  CLoadFile loader;
  if (loader.LoadItemRecords() && loader.LoadMagicRecords()) game->LoadStartStats();
  files.Restore();
  return 0;
}
