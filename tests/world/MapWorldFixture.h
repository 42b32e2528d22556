// A Game whose data folder is a scratch folder, with the message boxes
// captured, for the map, save and statistics tests; and a writer of small
// hand-made map files.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/Game.h"
#include "engine/System.h"
#include "platform/Text16.h"
#include "tests/support/TestSupport.h"
#include "world/MapSceneEntity.h"
#include "world/Tables.h"

class MapWorldTest : public ::testing::Test {
 protected:
  void SetUp() override {
    game = new Game();
    g_game = game;
    text16::Copy(game->system->DataPath, data.game_path().c_str());
    FillLevelTable(world().Data.LevelTable);
    // Nobody present: the leader picture needs no file.
    for (auto& a : world().State.PartyOrder.Absent) a = 1;
  }
  void TearDown() override {
    world().ReleaseLayerBuffer();
    game->DeleteObjects();
    delete game;
    g_game = nullptr;
  }

  MapSceneEntity& world() { return *game->map_scene; }
  System& sys() { return *game->system; }

  // Texts of the boxes shown so far, joined for failure output.
  std::string Shown() const {
    std::string all;
    for (auto& t : messages.texts()) all += t + "\n";
    return all;
  }
  bool ShownOnce(const std::string& text) const {
    const auto t = messages.texts();
    return t.size() == 1 && t[0].find(text) != std::string::npos;
  }

  static void PutI16(std::string& b, std::size_t off, int v) {
    b[off] = static_cast<char>(v & 0xFF);
    b[off + 1] = static_cast<char>((v >> 8) & 0xFF);
  }
  static void PutI32(std::string& b, std::size_t off, std::int32_t v) {
    for (int i = 0; i < 4; ++i) b[off + i] = static_cast<char>(static_cast<std::uint32_t>(v) >> (8 * i) & 0xFF);
  }

  // A fixed-name list file: the mark, then 16 units, CR, LF per name.
  static std::string FixedNames(const std::vector<std::u16string>& names) {
    std::string b = "\xFF\xFE";
    for (const auto& n : names) {
      for (int u = 0; u < 16; ++u) {
        const char16_t c = u < static_cast<int>(n.size()) ? n[u] : 0;
        b += static_cast<char>(c & 0xFF);
        b += static_cast<char>(c >> 8);
      }
      b += std::string("\r\0\n\0", 4);
    }
    return b;
  }

  // A small map "t<tag>": list scn\t<tag>_0.txt naming its layer, page and
  // formation files; picture lists naming nothing new.
  struct SmallMap {
    int width = 30, height = 20;
    std::vector<std::pair<int, int>> starts;  // (cell index, object number j), layer 18 := j + 1
    std::vector<std::string> pageBytes = std::vector<std::string>(8, std::string(255 * 256, '\0'));
    std::string formationBytes = std::string(200 * 256, '\0');
  };
  std::u16string WriteSmallMap(const std::string& tag, const SmallMap& m) {
    std::string layer(20 + 38 * static_cast<std::size_t>(m.width) * m.height, '\0');
    PutI32(layer, 8, m.width);
    PutI32(layer, 12, m.height);
    const std::size_t layer18 = 20 + 2 * 18 * static_cast<std::size_t>(m.width) * m.height;
    for (auto [cell, j] : m.starts) PutI16(layer, layer18 + 2 * cell, j + 1);
    // A recognisable ground cell in layer 0.
    PutI16(layer, 20, 0x0101);
    data.write("scn/" + tag + "l.dat", layer);
    std::vector<std::u16string> names = {u"scn\\" + text16::FromUtf8(tag) + u"l.dat"};
    for (int p = 0; p < 8; ++p) {
      const std::string page = tag + "p" + std::to_string(p) + ".dat";
      data.write("scn/" + page, m.pageBytes[p]);
      names.push_back(u"scn\\" + text16::FromUtf8(page));
    }
    data.write("scn/" + tag + "f.dat", m.formationBytes);
    names.push_back(u"scn\\" + text16::FromUtf8(tag) + u"f.dat");
    data.write("scn/" + tag + "_0.txt", FixedNames(names));
    if (data.read("scn/pics_1.txt").empty()) {
      data.write("scn/pics_1.txt", FixedNames({}));
      data.write("scn/pics_2.txt", FixedNames({}));
    }
    return u"scn\\" + text16::FromUtf8(tag) + u"_0.txt";
  }
  bool LoadSmallMap(const std::u16string& list) {
    return game->LoadMap(list.c_str(), u"scn\\pics_1.txt", u"scn\\pics_2.txt");
  }

  testsupport::TempDir data;
  testsupport::MessageCapture messages;
  Game* game = nullptr;
};
