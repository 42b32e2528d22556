// The six-line text format through the loaders of the item and magic
// descriptions and the talk texts.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "tests/fuzz/FuzzSupport.h"
#include "world/CLoadFile.h"
#include "world/MapSceneEntity.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  CLoadFile files = fuzzsupport::ScratchLoader();
  MapSceneEntity* world = files.map_scene;
  DataTables& d = world->Data;
  std::memset(d.ItemTextTable, 0, sizeof d.ItemTextTable);
  std::memset(d.MagicTextTable, 0, sizeof d.MagicTextTable);
  std::memset(d.TalkTextTable, 0, sizeof d.TalkTextTable);
  for (const char* name : {"sys/item0001.txt", "sys/magi0001.txt", "scn/talk0000.txt"})
    fuzzsupport::WriteScratch(name, data, size);

  if (!files.LoadItemTexts() || !files.LoadMagicTexts() || !files.LoadTalkTexts()) __builtin_trap();
  return 0;
}
