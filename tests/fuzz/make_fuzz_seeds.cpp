// make_fuzz_seeds <demo folder> <seed folder>: the starting corpus of every
// fuzz target, one folder per target below the seed folder. Each holds the
// demo data set's own files of that kind (the demo folder is what
// make_demo_data writes) and small hand-made files at the edges of the
// format: short and empty files, lines that fill or overflow their slots,
// pictures of every depth and type, sounds of one and two channels.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "engine/Game.h"
#include "engine/Shell.h"
#include "engine/System.h"
#include "platform/Text16.h"
#include "tests/engine/PngFixtures.h"
#include "tests/support/SoundFixture.h"
#include "tools/lib/DemoMaps.h"
#include "world/CLoadFile.h"
#include "world/MapSceneEntity.h"
#include "world/PackedBytes.h"
#include "world/Tables.h"

namespace fs = std::filesystem;

namespace {

std::string g_demo;  // the demo folder, ending with '/'
std::string g_out;   // the seed folder, ending with '/'
bool g_ok = true;

std::string Read(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  if (!f) {
    std::fprintf(stderr, "make_fuzz_seeds: cannot read %s\n", path.c_str());
    g_ok = false;
    return {};
  }
  return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}
std::string Demo(const std::string& name) { return Read(g_demo + "data/" + name); }

void Seed(const std::string& target, const std::string& name, const std::string& bytes) {
  fs::create_directories(g_out + target);
  std::ofstream f(g_out + target + "/" + name, std::ios::binary | std::ios::trunc);
  f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!f) {
    std::fprintf(stderr, "make_fuzz_seeds: cannot write %s/%s\n", target.c_str(), name.c_str());
    g_ok = false;
  }
}
// The demo file under its own name (slashes become '_').
void SeedDemo(const std::string& target, const std::string& name) {
  std::string flat = name;
  for (char& c : flat)
    if (c == '/') c = '_';
  Seed(target, "demo_" + flat, Demo(name));
}
// For the targets whose byte 0 chooses the file.
void SeedChosen(const std::string& target, int choice, const std::string& name) {
  std::string flat = name;
  for (char& c : flat)
    if (c == '/') c = '_';
  Seed(target, "demo_" + flat, std::string(1, static_cast<char>(choice)) + Demo(name));
}

std::string Utf16(const std::u16string& s) { return testsupport::Utf16File(s); }
std::string Le32(std::uint32_t v) {
  std::string b(4, '\0');
  WriteU32Le(reinterpret_cast<std::uint8_t*>(b.data()), v);
  return b;
}

void SaveSeeds() {
  // A new game's party standing on the new-game start of map 901, written by
  // the game's own writer.
  Game* g = new Game();
  g_game = g;
  text16::Copy(g->system->DataPath, text16::FromNativePath(g_demo + "data/").c_str());
  FillLevelTable(g->map_scene->Data.LevelTable);
  CLoadFile files;
  files.LoadItemRecords();
  files.LoadMagicRecords();
  g->map_scene->ResetForNewGame();
  g->LoadStartStats();
  g->map_scene->State.CurrentMap = 901;
  g->map_scene->FieldObjects[0][FieldObject::MapX] = kDemoStartTileX * 48;
  g->map_scene->FieldObjects[0][FieldObject::MapY] = kDemoStartTileY * 48;
  const std::string path = g_out + "save_newgame.tmp";
  if (!files.WriteSave(text16::FromUtf8(path).c_str(), 0)) g_ok = false;
  g->DeleteObjects();
  delete g;
  g_game = nullptr;
  const std::string save = Read(path);
  fs::remove(path);
  Seed("fuzz_save", "newgame.dat", save);
  Seed("fuzz_save", "short.dat", save.substr(0, 30800));
  Seed("fuzz_save", "empty.dat", "");
}

void SettingsSeeds() {
  System s;
  CLoadFile files;
  files.system = &s;
  const std::string path = g_out + "ini.tmp";
  if (!files.WriteGameIni(text16::FromUtf8(path).c_str())) g_ok = false;
  Seed("fuzz_game_ini", "default.ini", Read(path));
  fs::remove(path);
  Seed("fuzz_game_ini", "all_ff.ini", std::string(40, '\xFF'));
  Seed("fuzz_game_ini", "short.ini", std::string(7, '\x01'));

  Seed("fuzz_dir_txt", "demo_dir.txt", Read(g_demo + "dir.txt"));
  Seed("fuzz_dir_txt", "long.txt", Utf16(std::u16string(120, u'd') + u"\\"));
  Seed("fuzz_dir_txt", "no_mark.txt", "data\\");
}

void LoopSeeds() {
  for (const char* t : {"ogg/bgm00.ogg.sli", "ogg/bgm01.ogg.sli"}) SeedDemo("fuzz_sli", t);
  Seed("fuzz_sli", "utf8.sli", "\xEF\xBB\xBFLoopStart=100\r\nLoopLength=2000\r\n");
  Seed("fuzz_sli", "comments.sli", Utf16(u";loop\r\n;points\r\nLoopStart= 7\r\n;x\r\nLoopLength=\t99999999999\r\n"));
  Seed("fuzz_sli", "other_key.sli", Utf16(u"LoopBegin=5\r\nLoopLength=6\r\n"));
}

void TextSeeds() {
  for (const char* t : {"sys/item0000.txt", "sys/magi0000.txt", "sys/mons0000.txt", "sys/sys_0000.txt",
                        "sys/name0003.txt"})
    SeedDemo("fuzz_text_lines", t);
  // A line that fills its slot and runs on, one that leaves its LF in the
  // next slot, an LF first.
  Seed("fuzz_text_lines", "edges.txt",
       Utf16(u"\nabcdefghijklmnopqrstuvwxyz\r\nabcdefghijk\r\nABCDEFGHIJKLMNOPQR\r\n\r\n\r\r\n"));

  for (const char* t : {"sys/item0001.txt", "sys/magi0001.txt", "scn/talk0000.txt"}) SeedDemo("fuzz_text_blocks", t);
  Seed("fuzz_text_blocks", "edges.txt", Utf16(u"xx1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n" + std::u16string(900, u'w') + u"\r\n"));

  for (const char* t : {"ogg/ogg_0000.txt", "grp/grp_0003.txt", "scn/scn000_1.txt", "scn/scn000_2.txt",
                        "scn/scn901_0.txt"})
    SeedDemo("fuzz_text_fixed", t);
  // A full 16-unit name, a record without its CR LF, a torn last record.
  Seed("fuzz_text_fixed", "edges.txt",
       Utf16(u"abcdefghijklmnop\r\nabcdefghijklmnopqrABCDEFGHIJKLMNOP\r\nab") + "c");
}

void TableSeeds() {
  int k = 0;
  for (const char* t : {"sys/item0003.dat", "sys/magi0001.dat", "sys/stat0002.dat"})
    SeedChosen("fuzz_packed_tables", k++, t);
  Seed("fuzz_packed_tables", "short_stats", std::string("\x02\x05\x00\x00\x00", 5));

  // In the order of the target's file list.
  k = 0;
  for (const char* t : {"scn/scn901_0.txt", "scn/m901l.dat", "scn/m901p0.dat", "scn/m901p1.dat", "scn/m901p2.dat",
                        "scn/m901p3.dat", "scn/m901p4.dat", "scn/m901p5.dat", "scn/m901p6.dat", "scn/m901p7.dat",
                        "scn/m901f.dat", "scn/scn901_1.txt", "scn/scn000_2.txt"})
    SeedChosen("fuzz_map", k++, t);
  // A layer file of the smallest map accepted.
  std::string layer(1 + 20 + 38 * 28 * 17, '\0');
  layer[0] = 1;
  layer.replace(1 + 8, 4, Le32(28));
  layer.replace(1 + 12, 4, Le32(17));
  Seed("fuzz_map", "smallest_layers", layer);
}

void PictureSeeds() {
  // One demo picture of each kind (the first of each name stem).
  std::map<std::string, std::string> firstOfStem;
  for (const auto& e : fs::directory_iterator(g_demo + "data/grp")) {
    const std::string n = e.path().filename().string();
    if (e.path().extension() != ".png") continue;
    std::string stem;
    for (char c : n)
      if (c >= 'a' && c <= 'z') stem += c;
      else break;
    auto it = firstOfStem.find(stem);
    if (it == firstOfStem.end() || n < it->second) firstOfStem[stem] = n;
  }
  for (const auto& [stem, n] : firstOfStem) SeedDemo("fuzz_png", "grp/" + n);
  SeedDemo("fuzz_png", "null0000.png");

  const std::string tmp = g_out + "png.tmp";
  const std::vector<pngfixtures::Rgb> pal = {{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
  auto seed = [&](const std::string& name, bool written) {
    if (!written) g_ok = false;
    Seed("fuzz_png", name, Read(tmp));
    fs::remove(tmp);
  };
  for (int depth : {1, 2, 4, 8})
    seed("palette" + std::to_string(depth) + ".png",
         pngfixtures::WritePalette(tmp, 5, 3, depth, pal, [](int x, int y) { return (x + y) % 2; }));
  seed("palette_interlaced.png",
       pngfixtures::WritePalette(tmp, 9, 9, 8, pal, [](int x, int y) { return (x * y) % 4; }, true));
  seed("rgb.png", pngfixtures::Write(tmp, 2, 2, 8, 2, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
  seed("grey.png", pngfixtures::Write(tmp, 2, 1, 8, 0, {0, 255}));
  seed("rgb16.png", pngfixtures::Write(tmp, 1, 1, 16, 2, {1, 2, 3}));
  seed("wide.png", pngfixtures::WritePalette(tmp, 513, 1, 1, pal, [](int, int) { return 1; }));
}

void SoundSeeds() {
  for (const char* t : {"ogg/se00.ogg", "ogg/se01.ogg"}) SeedDemo("fuzz_ogg_se", t);
  Seed("fuzz_ogg_se", "stereo_tenth.ogg", testsupport::EncodeOgg(testsupport::MakeTestSignal(4410, 1)));
  std::vector<std::int16_t> mono = testsupport::MakeTestSignal(2205, 2);
  mono.resize(2205);
  Seed("fuzz_ogg_se", "mono.ogg", testsupport::EncodeOgg(mono, 1));
  Seed("fuzz_ogg_se", "rate22050.ogg", testsupport::EncodeOgg(testsupport::MakeTestSignal(2205, 3), 2, 22050));

  // The music target's input: LoopStart, LoopLength, then the track.
  Seed("fuzz_music_stream", "demo_bgm01", Le32(147000) + Le32(588000) + Demo("ogg/bgm01.ogg"));
  const std::string second = testsupport::EncodeOgg(testsupport::MakeTestSignal(44100, 4));
  Seed("fuzz_music_stream", "second_loop_inside", Le32(4410) + Le32(30000) + second);
  Seed("fuzz_music_stream", "second_no_loop", Le32(0) + Le32(0) + second);
  Seed("fuzz_music_stream", "second_loop_past_end", Le32(40000) + Le32(40000) + second);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: make_fuzz_seeds <demo folder> <seed folder>\n");
    return 2;
  }
  g_demo = argv[1];
  g_out = argv[2];
  if (g_demo.back() != '/') g_demo += '/';
  if (g_out.back() != '/') g_out += '/';
  fs::create_directories(g_out);
  SaveSeeds();
  SettingsSeeds();
  LoopSeeds();
  TextSeeds();
  TableSeeds();
  PictureSeeds();
  SoundSeeds();
  return g_ok ? 0 : 1;
}
