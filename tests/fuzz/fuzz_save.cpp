// Save files: the reader into a slot image, ApplySaveSlot's checks and copy
// into the live state (against the demo's maps, which the player's tile is
// checked against), the party's statistics derived from what was applied,
// and a save written from the applied state reading and applying back to
// the same file.
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>

#include "engine/Game.h"
#include "engine/System.h"
#include "platform/Text16.h"
#include "tests/fuzz/FuzzSupport.h"
#include "world/CLoadFile.h"
#include "world/MapSceneEntity.h"
#include "world/Tables.h"

namespace {

std::string Slurp(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

Game* MakeGame() {
  auto* g = new Game();
  text16::Copy(g->system->DataPath, fuzzsupport::GamePath(fuzzsupport::DemoDataDir()).c_str());
  g_game = g;
  FillLevelTable(g->map_scene->Data.LevelTable);
  CLoadFile files;
  // The item and magic tables the derived statistics read; without the demo
  // data they stay zero.
  files.LoadItemRecords();
  files.LoadMagicRecords();
  return g;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Game* game = MakeGame();
  static const std::string written = fuzzsupport::ScratchDir() + "written.dat";
  static const std::string again = fuzzsupport::ScratchDir() + "again.dat";
  g_game = game;
  MapSceneEntity& world = *game->map_scene;
  // A blank world, as the title leaves it before a load.
  world.ResetWorld();
  const std::u16string in = fuzzsupport::WriteScratch("save0001.dat", data, size);

  CLoadFile files;
  if (!files.ReadSave(in.c_str(), 0)) __builtin_trap();  // the file is there
  if (!files.ApplySaveSlot(0)) return 0;
  game->RecalcParty();

  // What the game writes of an applied save is a save it takes back as it is.
  const std::u16string w = fuzzsupport::GamePath(written);
  const std::u16string a = fuzzsupport::GamePath(again);
  if (!files.WriteSave(w.c_str(), 1)) return 0;
  if (!files.ReadSave(w.c_str(), 2) || !files.ApplySaveSlot(2)) __builtin_trap();
  if (!files.WriteSave(a.c_str(), 3) || Slurp(written) != Slurp(again)) __builtin_trap();
  return 0;
}
