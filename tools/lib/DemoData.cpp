#include "tools/lib/DemoData.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <vector>

#include "platform/Text16.h"
#include "tools/lib/DemoFont.h"
#include "tools/lib/DemoMaps.h"
#include "tools/lib/DemoPictures.h"
#include "tools/lib/DemoSounds.h"
#include "world/MapSceneEntity.h"
#include "world/PackedBytes.h"

namespace {

// The table sizes are the start-up load's own (world/MapSceneEntity.h).
constexpr int kTextLines = 5;  // shown lines of a six-line text (the first is hidden)
constexpr std::size_t kTextLineUnits = 32;

bool Fail(const std::string& where, const std::string& why) {
  std::fprintf(stderr, "make_demo_data: %s: %s\n", where.c_str(), why.c_str());
  return false;
}

std::string Trim(const std::string& s) {
  std::size_t b = s.find_first_not_of(" \t\r");
  if (b == std::string::npos) return "";
  std::size_t e = s.find_last_not_of(" \t\r");
  return s.substr(b, e - b + 1);
}

std::vector<std::string> Split(const std::string& s, const std::string& sep) {
  std::vector<std::string> out;
  std::size_t at = 0;
  while (true) {
    std::size_t next = s.find(sep, at);
    out.push_back(Trim(s.substr(at, next == std::string::npos ? std::string::npos : next - at)));
    if (next == std::string::npos) break;
    at = next + sep.size();
  }
  return out;
}

bool ParseInt(const std::string& s, long& v) {
  if (s.empty()) return false;
  char* end = nullptr;
  v = std::strtol(s.c_str(), &end, 10);
  return *end == 0;
}

// One content line: its place for messages and its '|' fields.
struct Row {
  std::string where;
  std::vector<std::string> fields;
  long id = 0;
};

// Reads a content file: '#' lines and blank lines are comments; every other
// line is "id | field | ...", with exactly `fields` fields in all.
bool ReadRows(const std::string& name, std::size_t fields, long maxId, std::vector<Row>& rows) {
  std::string path = DemoContentDir() + name;
  std::ifstream in(path);
  if (!in) return Fail(path, "cannot be read");
  std::string line;
  int n = 0;
  std::map<long, bool> seen;
  while (std::getline(in, line)) {
    ++n;
    std::string t = Trim(line);
    if (t.empty() || t[0] == '#') continue;
    Row r;
    r.where = name + ":" + std::to_string(n);
    r.fields = Split(t, "|");
    if (r.fields.size() != fields)
      return Fail(r.where, "expected " + std::to_string(fields) + " fields");
    if (!ParseInt(r.fields[0], r.id) || r.id < 0 || r.id > maxId)
      return Fail(r.where, "bad id");
    if (seen[r.id]) return Fail(r.where, "id given twice");
    seen[r.id] = true;
    rows.push_back(r);
  }
  return true;
}

bool ParseNumbers(const Row& r, const std::string& text, std::size_t count, std::vector<long>& out) {
  out.clear();
  std::istringstream ss(text);
  std::string w;
  while (ss >> w) {
    long v;
    if (!ParseInt(w, v)) return Fail(r.where, "not a number: " + w);
    out.push_back(v);
  }
  if (out.size() != count) return Fail(r.where, "expected " + std::to_string(count) + " numbers");
  return true;
}

// A UTF-16 LE text file being assembled: units after the byte-order mark.
class Text16File {
 public:
  void Add(const std::u16string& s) { units_ += s; }
  void Line(const std::u16string& s) { units_ += s + u"\r\n"; }
  bool Write(const std::string& path) const {
    std::string bytes = "\xFF\xFE";
    for (char16_t u : units_) {
      bytes += static_cast<char>(u & 0xFF);
      bytes += static_cast<char>(u >> 8);
    }
    return WriteBytes(path, bytes);
  }
  static bool WriteBytes(const std::string& path, const std::string& bytes) {
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) return Fail(path, "cannot be written");
    return true;
  }

 private:
  std::u16string units_;
};

// A name for a counted-lines table of width w: it must end before the last
// two units of its slot, or the line end would spill into the next entry.
bool CheckName(const Row& r, const std::u16string& name, int w) {
  if (static_cast<int>(name.size()) > w - 2)
    return Fail(r.where, "name longer than " + std::to_string(w - 2) + " units");
  if (name.find_first_of(u"\r\n") != std::u16string::npos) return Fail(r.where, "line end in name");
  // Names and interface texts are drawn from the glyph pages, which hold
  // only these ranges.
  static constexpr char16_t kGlyphRanges[][2] = {{0x0020, 0x007F}, {0x2160, 0x217F}, {0x25A0, 0x25FF},
                                                 {0x3000, 0x30FF}, {0x31F0, 0x31FF}, {0x4E00, 0x9FFF},
                                                 {0xFF00, 0xFFEF}};
  for (char16_t u : name) {
    bool drawn = false;
    for (const auto& g : kGlyphRanges) drawn = drawn || (u >= g[0] && u <= g[1]);
    if (!drawn) {
      char code[8];
      std::snprintf(code, sizeof code, "%04X", static_cast<unsigned>(u));
      return Fail(r.where, std::string("U+") + code + " has no glyph page");
    }
  }
  return true;
}

// Counted-lines file: one line per entry first..last, empty where no name.
bool WriteLines(const std::string& path, const std::map<long, std::u16string>& names, int first,
                int last) {
  Text16File f;
  for (int k = first; k <= last; ++k) {
    auto it = names.find(k);
    f.Line(it == names.end() ? u"" : it->second);
  }
  return f.Write(path);
}

// Six-line texts: after the mark, two units the reader skips (an empty
// line); then each text is a hidden header line (its number in four digits,
// six units with the line end, so the shown text starts at unit 6) and five
// shown lines.
bool WriteBlocks(const std::string& path, const std::map<long, std::vector<std::u16string>>& texts,
                 int count) {
  Text16File f;
  f.Add(u"\r\n");
  for (int k = 0; k < count; ++k) {
    char head[8];
    std::snprintf(head, sizeof head, "%04d", k % 10000);
    std::u16string block = text16::FromUtf8(head) + u"\r\n";
    auto it = texts.find(k);
    for (int l = 0; l < kTextLines; ++l) {
      if (it != texts.end() && l < static_cast<int>(it->second.size())) block += it->second[l];
      block += u"\r\n";
    }
    if (block.size() > static_cast<std::size_t>(kTextUnits))
      return Fail(path, "text " + std::to_string(k) + " longer than 800 units");
    f.Add(block);
  }
  return f.Write(path);
}

bool TextLines(const Row& r, const std::string& text, std::size_t maxLines,
               std::vector<std::u16string>& out) {
  out.clear();
  if (text.empty()) return true;
  for (const std::string& l : Split(text, "/")) out.push_back(text16::FromUtf8(l));
  if (out.size() > maxLines) return Fail(r.where, "more than " + std::to_string(maxLines) + " lines");
  for (const auto& l : out) {
    if (l.find_first_of(u"\r\n") != std::u16string::npos) return Fail(r.where, "line end in text");
    // The typewriter draws 25 pixels a character; the message and
    // description windows hold about 33.
    if (l.size() > kTextLineUnits) return Fail(r.where, "a text line longer than 32 characters");
  }
  return true;
}

bool PutByte(const Row& r, std::string& rec, int at, long v) {
  if (v < 0 || v > 255) return Fail(r.where, "value " + std::to_string(v) + " does not fit a byte");
  rec[at] = static_cast<char>(v);
  return true;
}

// Items: packed records, names (width 12) and descriptions (item k is text k + 1).
bool BuildItems(const std::string& dir) {
  std::vector<Row> rows;
  if (!ReadRows("items.txt", 5, kItemNameLast, rows)) return false;
  std::string table(static_cast<std::size_t>(kItemRecordsLoaded) * kPackedRecordBytes, '\0');
  std::map<long, std::u16string> names;
  std::map<long, std::vector<std::u16string>> texts;
  for (const Row& r : rows) {
    if (r.id == 0) return Fail(r.where, "item 0 is the empty item");
    std::u16string name = text16::FromUtf8(r.fields[1]);
    if (!CheckName(r, name, 12)) return false;
    std::vector<long> v;
    if (!ParseNumbers(r, r.fields[2], 13, v)) return false;
    // Item types: 1 key item, 2 and 4-13 battle and field effects, 14-18
    // equipment, 19 and 20 the all-target effects; 3 is no type.
    if (v[1] < 1 || v[1] > 20 || v[1] == 3) return Fail(r.where, "unknown item type " + std::to_string(v[1]));
    std::string rec(kPackedRecordBytes, '\0');
    // Fields 1-11 at bytes 64-74, value and price at 80 and 84.
    for (int i = 0; i < 11; ++i)
      if (!PutByte(r, rec, 64 + i, v[i])) return false;
    WriteI32Le(reinterpret_cast<std::uint8_t*>(&rec[80]), static_cast<std::int32_t>(v[11]));
    WriteI32Le(reinterpret_cast<std::uint8_t*>(&rec[84]), static_cast<std::int32_t>(v[12]));
    if (r.fields[3] != "-") {
      std::istringstream ss(r.fields[3]);
      std::string w;
      while (ss >> w) {
        long c;
        if (!ParseInt(w, c) || c < 0 || c >= kCharacterCount) return Fail(r.where, "bad character id " + w);
        rec[96 + c] = 1;
      }
    }
    table.replace(static_cast<std::size_t>(r.id) * kPackedRecordBytes, kPackedRecordBytes, rec);
    names[r.id] = name;
    if (!TextLines(r, r.fields[4], kTextLines, texts[r.id + 1])) return false;
  }
  return Text16File::WriteBytes(dir + "sys/item0003.dat", table) &&
         WriteLines(dir + "sys/item0000.txt", names, 1, kItemNameLast) &&
         WriteBlocks(dir + "sys/item0001.txt", texts, kItemTextCount);
}

// Spells: packed records (fields 1-6 at bytes 64-69), names and descriptions.
bool BuildMagic(const std::string& dir) {
  std::vector<Row> rows;
  if (!ReadRows("magic.txt", 4, kMagicNameLast, rows)) return false;
  std::string table(static_cast<std::size_t>(kMagicRecordsLoaded) * kPackedRecordBytes, '\0');
  std::map<long, std::u16string> names;
  std::map<long, std::vector<std::u16string>> texts;
  for (const Row& r : rows) {
    if (r.id == 0) return Fail(r.where, "spell 0 is the empty spell");
    std::u16string name = text16::FromUtf8(r.fields[1]);
    if (!CheckName(r, name, 12)) return false;
    std::vector<long> v;
    if (!ParseNumbers(r, r.fields[2], 6, v)) return false;
    const long type = v[1], power = v[3];
    if (type < 1 || type > 32) return Fail(r.where, "unknown spell type " + std::to_string(type));
    // A lowering spell divides the stat by its power.
    const bool lowers = (type >= 17 && type <= 19) || type == 30 || type == 31;
    if (lowers && power < 1) return Fail(r.where, "a lowering spell needs a power of 1 or more");
    // On the field a return spell acts only on the whole party, which only
    // these ids are given; under any other id it would never work there.
    const bool partyId = r.id == 4 || r.id == 5 || r.id == 6 || r.id == 9 || r.id == 77 || r.id == 78 || r.id == 109;
    if (type == 27 && !partyId)
      return Fail(r.where, "a return spell needs one of the ids 4, 5, 6, 9, 77, 78 or 109");
    for (int i = 0; i < 6; ++i)
      if (!PutByte(r, table, static_cast<int>(r.id) * kPackedRecordBytes + 64 + i, v[i])) return false;
    names[r.id] = name;
    if (!TextLines(r, r.fields[3], kTextLines, texts[r.id + 1])) return false;
  }
  return Text16File::WriteBytes(dir + "sys/magi0001.dat", table) &&
         WriteLines(dir + "sys/magi0000.txt", names, 1, kMagicNameLast) &&
         WriteBlocks(dir + "sys/magi0001.txt", texts, kMagicTextCount);
}

bool BuildNameList(const std::string& source, const std::string& target, int width, int first,
                   int last) {
  std::vector<Row> rows;
  if (!ReadRows(source, 2, last, rows)) return false;
  std::map<long, std::u16string> names;
  for (const Row& r : rows) {
    if (r.id < first) return Fail(r.where, "id below " + std::to_string(first));
    std::u16string name = text16::FromUtf8(r.fields[1]);
    if (!CheckName(r, name, width)) return false;
    names[r.id] = name;
  }
  return WriteLines(target, names, first, last);
}

// Interface texts: the name list, each held to the room its place on the
// screen leaves (20 pixels a character), the shop's prompt after the price
// starting with the money's unit.
bool BuildSystemMessages(const std::string& dir) {
  static const std::map<long, std::size_t> kRoom = {
      {11, 2},  {13, 4},  {14, 4}, {17, 18}, {18, 18}, {19, 18},
      {20, 18}, {24, 2},  {25, 2}, {26, 2},  {27, 2},
  };
  std::vector<Row> rows;
  if (!ReadRows("system.txt", 2, kSystemMessageLast, rows)) return false;
  std::map<long, std::u16string> names;
  for (const Row& r : rows) {
    if (r.id < 1) return Fail(r.where, "id below 1");
    std::u16string name = text16::FromUtf8(r.fields[1]);
    if (!CheckName(r, name, 18)) return false;
    auto room = kRoom.find(r.id);
    if (room != kRoom.end() && name.size() > room->second)
      return Fail(r.where, "longer than the " + std::to_string(room->second) + " characters its place on the screen leaves");
    names[r.id] = name;
  }
  if (names[11].empty() || names[17].rfind(names[11], 0) != 0)
    return Fail("system.txt", "the prompt 17 follows the price: it starts with the money's unit 11");
  return WriteLines(dir + "sys/sys_0000.txt", names, 1, kSystemMessageLast);
}

// Monster names: those of monsters.txt, checked against their looks.
bool BuildMonsterNames(const std::string& dir) {
  std::vector<DemoMonster> monsters;
  if (!ReadDemoMonsters(monsters)) return false;
  std::map<long, std::u16string> names;
  for (const DemoMonster& m : monsters) names[m.id] = m.name;
  return WriteLines(dir + "sys/mons0000.txt", names, 1, kMonsterNameLast);
}

// Talk pages: the speaker's line, then up to four lines of text.
bool BuildTalks(const std::string& dir) {
  std::vector<Row> rows;
  if (!ReadRows("talks.txt", 3, kTalkTextCount - 1, rows)) return false;
  std::map<long, std::vector<std::u16string>> texts;
  for (const Row& r : rows) {
    std::vector<std::u16string> body;
    if (!TextLines(r, r.fields[2], kTextLines - 1, body)) return false;
    // The speaker's line is the page's first of five: it must fit as the
    // text lines do.
    std::vector<std::u16string> speaker;
    if (!TextLines(r, r.fields[1], 1, speaker)) return false;
    auto& t = texts[r.id];
    t.push_back(speaker.empty() ? std::u16string() : speaker[0]);
    t.insert(t.end(), body.begin(), body.end());
  }
  return WriteBlocks(dir + "scn/talk0000.txt", texts, kTalkTextCount);
}

// The words a monster's name may use for what it is and for its colour: a
// name holds a word of its own kind and none of another's, so the battle
// never calls a mushroom a rabbit.
struct LookWords {
  const char* look;  // a kind of DemoMonsterLook::what, or "person"
  std::vector<std::string> words;
};
const std::vector<LookWords>& KindWords() {
  static const std::vector<LookWords> kinds = {
      {"slime", {"スライム"}},
      {"bat", {"コウモリ"}},
      {"mushroom", {"キノコ", "ダケ"}},
      {"rat", {"ネズミ"}},
      {"snake", {"ヘビ", "蛇"}},
      {"wolf", {"オオカミ", "狼"}},
      {"crab", {"カニ", "蟹"}},
      {"ghost", {"亡霊", "ゴースト", "霊"}},
      {"treant", {"古木", "木", "樹"}},
      {"dragon", {"竜", "ドラゴン"}},
      {"person", {"男", "女", "盗賊", "兵", "騎士"}},
      // Creatures that no sheet draws: no name may call for them.
      {"", {"ウサギ", "カラス", "ガラス", "イノシシ", "カメ", "ガメ", "トカゲ", "虫", "クモ", "グモ",
            "ムカデ", "サソリ", "ゴーレム", "鳥", "鷹", "熊", "蛙", "骨", "人形", "ミイラ"}},
  };
  return kinds;
}
const std::vector<LookWords>& ColourWords() {
  static const std::vector<LookWords> colours = {
      {"green", {"緑", "みどり"}},
      {"red", {"赤", "あか", "紅", "炎", "火"}},
      {"blue", {"青", "あお", "氷"}},
      {"violet", {"紫", "むらさき"}},
  };
  return colours;
}

// Whether the name holds a word of `look` in the table, and whether it holds
// a word of any other entry.
void NamedWords(const std::string& name, const std::vector<LookWords>& table, const std::string& look,
                bool& own, bool& other) {
  own = other = false;
  for (const LookWords& k : table)
    for (const std::string& w : k.words)
      if (name.find(w) != std::string::npos) (look == k.look ? own : other) = true;
}

}  // namespace

bool ReadDemoMonsters(std::vector<DemoMonster>& out) {
  out.clear();
  std::vector<Row> rows;
  if (!ReadRows("monsters.txt", 3, kMonsterNameLast, rows)) return false;
  const std::vector<DemoMonsterLook>& looks = DemoMonsterLooks();
  for (const Row& r : rows) {
    if (r.id < 1) return Fail(r.where, "monster ids start at 1");
    const std::vector<std::string> look = Split(r.fields[1], " ");
    DemoMonster m{static_cast<int>(r.id), kDemoPersonLook, text16::FromUtf8(r.fields[2])};
    std::string kind = "person";
    if (!(look.size() == 1 && look[0] == "person")) {
      m.look = -2;
      for (std::size_t i = 0; i < looks.size(); ++i)
        if (look.size() == 2 && look[0] == looks[i].colour && look[1] == looks[i].what) m.look = static_cast<int>(i);
      if (m.look < 0) return Fail(r.where, "no monster sheet draws the look \"" + r.fields[1] + "\"");
      kind = look[1];
    }
    if (!CheckName(r, m.name, 12)) return false;
    bool own = false, other = false;
    NamedWords(r.fields[2], KindWords(), kind, own, other);
    if (!own || other) return Fail(r.where, "the name " + r.fields[2] + " does not call a " + kind + " what it is");
    if (m.look >= 0) {
      NamedWords(r.fields[2], ColourWords(), looks[static_cast<std::size_t>(m.look)].colour, own, other);
      if (other) return Fail(r.where, "the name " + r.fields[2] + " names another colour than " + look[0]);
    }
    out.push_back(m);
  }
  return true;
}

std::string DemoContentDir() {
  if (const char* env = std::getenv("TAMSI_CONTENT_DIR"); env && *env) {
    std::string d = env;
    return d.back() == '/' ? d : d + "/";
  }
  // This file lies in tools/lib/; the content beside it in tools/content/.
  std::filesystem::path here(__FILE__);
  return (here.parent_path().parent_path() / "content").string() + "/";
}

bool BuildDemoTables(const std::string& dataDir) {
  return BuildItems(dataDir) && BuildMagic(dataDir) &&
         BuildMonsterNames(dataDir) &&
         BuildSystemMessages(dataDir) &&
         BuildNameList("characters.txt", dataDir + "sys/name0003.txt", 10, 0, kCharacterCount - 1) &&
         BuildTalks(dataDir);
}

bool BuildDemoData(const std::string& folder) {
  std::string root = folder.empty() || folder.back() == '/' ? folder : folder + "/";
  std::error_code ec;
  std::filesystem::create_directories(root + "data", ec);
  if (ec) return Fail(root, "cannot be created");
  // dir.txt: the mark and the folder name, no line end; relative to the
  // program, as the default Game.ini takes it.
  Text16File dirTxt;
  dirTxt.Add(u"data\\");
  if (!dirTxt.Write(root + "dir.txt")) return false;
  std::string data = root + "data/";
  if (!BuildDemoTables(data)) return false;
  // Pictures with their lists, sounds with theirs, the font, and the maps
  // with the start statistics and the common picture list.
  if (!BuildDemoPictures(data) || !BuildDemoSounds(data) || !CopyDemoFont(data) ||
      !BuildDemoMaps(data))
    return Fail(data, "the data set is incomplete");
  return true;
}
