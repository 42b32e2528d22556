// The counted-lines text format through the five name-list loaders of the
// start-up (items, magic, monsters, system messages, characters), each
// name then read back as the game reads it: its usable length from the
// length table, its units from its slot.
#include <cstddef>
#include <cstdint>

#include "tests/fuzz/FuzzSupport.h"
#include "world/CLoadFile.h"
#include "world/MapSceneEntity.h"
#include "world/Tables.h"
#include "world/TextFormats.h"

namespace {

template <int W, int N>
unsigned ReadBack(const NameTable<W, N>& t, int first, int last) {
  unsigned sum = 0;
  for (int k = first; k <= last; ++k) {
    const int n = TextLineLength(t.Lengths, k, W);
    for (int i = 0; i < n; ++i) sum += t.Name(k)[i];
  }
  return sum;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  CLoadFile files = fuzzsupport::ScratchLoader();
  MapSceneEntity* world = files.map_scene;
  DataTables& d = world->Data;
  // Every table as a fresh start finds it.
  ZeroFill(d.ItemNameTable);
  ZeroFill(d.MagicNameTable);
  ZeroFill(d.MonsterNameTable);
  ZeroFill(d.SystemMessageTable);
  ZeroFill(d.CharacterNameTable);
  for (const char* name : {"sys/item0000.txt", "sys/magi0000.txt", "sys/mons0000.txt", "sys/sys_0000.txt",
                           "sys/name0003.txt"})
    fuzzsupport::WriteScratch(name, data, size);

  if (!files.LoadItemNames() || !files.LoadMagicNames() || !files.LoadMonsterNames() ||
      !files.LoadSystemMessages() || !files.LoadCharacterNames())
    __builtin_trap();  // the files are there
  volatile unsigned sum = ReadBack(d.ItemNameTable, 1, kItemNameLast) + ReadBack(d.MagicNameTable, 1, kMagicNameLast) +
                          ReadBack(d.MonsterNameTable, 1, kMonsterNameLast) +
                          ReadBack(d.SystemMessageTable, 1, kSystemMessageLast) +
                          ReadBack(d.CharacterNameTable, 0, kCharacterCount - 1);
  (void)sum;
  return 0;
}
