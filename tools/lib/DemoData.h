// The demo data set: a complete data folder in the game's own formats, built
// from the readable content in tools/content/ (UTF-8 text) and from the
// pictures, sounds and maps that their builders draw.
#pragma once
#include <string>
#include <vector>

// Writes folder/dir.txt naming the data folder "data\" (relative to the
// program) and the whole data set into folder/data/. False, with the reason
// on standard error, when the content is malformed or a file cannot be
// written.
bool BuildDemoData(const std::string& folder);

// Only the tables, name lists and texts (no pictures, sounds or maps) into
// dataDir, which must end with '/'.
bool BuildDemoTables(const std::string& dataDir);

// Where the content source is read from: $TAMSI_CONTENT_DIR when set, else
// the tools/content folder of this source tree. Ends with '/'.
std::string DemoContentDir();

// One monster record of the demo as tools/content/monsters.txt gives it:
// its formation id (record id - 1), its look and its name together.
inline constexpr int kDemoPersonLook = -1;  // the humanoid sheet
struct DemoMonster {
  int id;
  int look;  // index into DemoMonsterLooks(), or kDemoPersonLook
  std::u16string name;
};
// Reads and checks monsters.txt: every look must exist, and no name may name
// a kind or a colour other than its look's. False, with the reason on
// standard error, otherwise.
bool ReadDemoMonsters(std::vector<DemoMonster>& out);
