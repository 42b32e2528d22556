// The demo data set's pictures: 8-bit palette PNG files drawn by code (palette
// index 0 is transparency), null0000.png, and the start-up picture lists
// "grp\grp_0003.txt" (entries 0-159) and "scn\scn000_1.txt" (160-183).
//
// Every picture is 512 pixels wide (the texture rows are 512 texels) and at
// most 512 rows high. Names are paths inside the data folder, as the lists
// spell them (backslashes, at most 15 units so a list record always ends
// with its terminator).
//
// Every entry 0-423 of the three lists must name a file: the staged loading
// loads all of them and skips only "null0000.png". The per-map lists
// (scn<map>_1.txt) and the common list (scn000_2.txt) are written by the map
// builder from DemoMapPictureName / DemoCommonPictureName below.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Writes every picture and the two start-up picture lists into dataDir (a
// native folder path); creates the folders it needs. False, with a line on
// stderr, when a file cannot be written.
bool BuildDemoPictures(const std::string& dataDir);

// Wanted picture name of list entry 0-423 (base 0-159, map 160-183 as for
// every demo map, common 184-423); "null0000.png" for entries nothing draws
// from, nullptr outside 0-423.
const char16_t* DemoPictureName(int entry);
// Entries 160-183 (the same tile sheets serve every demo map).
inline const char16_t* DemoMapPictureName(int entry) {
  return entry >= 160 && entry <= 183 ? DemoPictureName(entry) : nullptr;
}
// Entries 184-423 of the common list "scn\scn000_2.txt" (424-543 stay empty).
inline const char16_t* DemoCommonPictureName(int entry) {
  return entry >= 184 && entry <= 423 ? DemoPictureName(entry) : nullptr;
}

// A TextFormatFixed list file: UTF-16LE mark, then one 36-byte record per
// name (16 units zero-padded, CR, LF). Names longer than 16 units are cut.
// path is native; false when it cannot be written.
bool WriteDemoFixedNames(const std::string& path, const std::vector<std::u16string>& names);

// Picture file names (inside the data folder).
inline constexpr char16_t kDemoNullPicture[] = u"null0000.png";
inline constexpr char16_t kDemoBasePictureList[] = u"grp\\grp_0003.txt";
inline constexpr char16_t kDemoMapPictureList[] = u"scn\\scn000_1.txt";
inline constexpr char16_t kDemoCommonPictureList[] = u"scn\\scn000_2.txt";
inline constexpr char16_t kDemoInterfaceSheet[] = u"grp\\system.png";  // slot 120

// Tile sheets of map list entries 160-167, one per layer group of the field
// drawing (layers 0/4, 1/5 animated, 3/7, 2/6/8/9 half-transparent, 10,
// 11 animated, 13, 12/14/15/16 half-transparent). Entries 168-183 name
// null0000.png.
inline constexpr const char16_t* kDemoTileSheets[8] = {
    u"grp\\tile0.png", u"grp\\tile1.png", u"grp\\tile2.png", u"grp\\tile3.png",
    u"grp\\tile4.png", u"grp\\tile5.png", u"grp\\tile6.png", u"grp\\tile7.png"};

// Cell values of the tile sheets (column | row << 8, 16 x 16 cells). The
// comment names the map list entry (texture slot) whose sheet holds it, so
// a value is meant for the layers drawn from that slot.
enum DemoTile : std::uint16_t {
  // Slot 160, ground (layers 0, 4).
  kTileGrass = 0x0001,
  kTileGrass2 = 0x0002,      // grass with tufts
  kTileFlowers = 0x0003,
  kTileDirt = 0x0004,        // dirt road
  kTileSand = 0x0005,
  kTileStoneFloor = 0x0006,  // paved square / castle floor
  kTileWoodFloor = 0x0007,
  kTileCarpet = 0x0008,      // red carpet
  kTileCaveFloor = 0x0009,
  kTileBridge = 0x000A,      // wooden planks, across
  kTileSnow = 0x000B,
  kTileDarkGrass = 0x000C,   // forest floor
  // Slot 161, animated ground (layers 1, 5): each tile is four frames in
  // columns c..c+3; the value names frame 0. Rows 0-7 animate slowly.
  kTileWater = 0x0004,       // still water with ripples
  kTileDeepWater = 0x0008,
  kTileLava = 0x000C,
  kTileShore = 0x0010,       // water with a sandy top edge
  kTileRapids = 0x0804,      // rows from 8 animate fast
  kTileWallTorch = 0x0014,   // a flame on a wall face (layer 5, under the figures)
  kTileShoreBottom = 0x0018, // water with a sandy edge at the bottom, left or right
  kTileShoreLeft = 0x001C,
  kTileShoreRight = 0x0100,
  kTileShoreTopLeft = 0x0104,  // the corners, sand on two sides
  kTileShoreTopRight = 0x0108,
  kTileShoreBottomLeft = 0x010C,
  kTileShoreBottomRight = 0x0110,
  kTileRapidsBankTop = 0x0808,     // rapids under an earthen bank, above or below
  kTileRapidsBankBottom = 0x080C,
  // Slot 162, objects on the ground (layers 3, 7).
  kTileWall = 0x0001,        // stone wall face
  kTileWallTop = 0x0002,     // top of a stone wall
  kTileHouseWall = 0x0003,   // plaster and timber
  kTileDoor = 0x0004,
  kTileWindow = 0x0005,
  kTileFence = 0x0006,
  kTileRock = 0x0007,
  kTileTreeTrunk = 0x0008,   // lower half of a tree (crown: kTileTreeTop)
  kTileBush = 0x0009,
  kTileSign = 0x000A,
  kTileBarrel = 0x000B,
  kTileChest = 0x000C,
  kTileStairsDown = 0x000D,
  kTileWell = 0x000E,
  kTileTable = 0x000F,
  kTileCaveWall = 0x0010,
  kTileRoofRed = 0x0011,     // roof tiles, for the rows above a house wall
  kTileRoofBlue = 0x0012,
  kTileStoneDoor = 0x0013,   // a door in a stone wall face
  kTileStairsUp = 0x0014,
  kTileLampPost = 0x0015,    // the post under a lamp (crown: kTileLampTop)
  kTileFountainBasin = 0x0016,
  kTileDoorway = 0x0017,     // an open way through a house's wall
  kTileCaveMouth = 0x0018,   // the dark of a cave's mouth in the rock
  kTileCaveMouthTop = 0x0019,  // the rock arching over it
  // Slot 163, half-transparent ground shading (layers 2, 6, 8, 9).
  kTileShadow = 0x0001,
  kTileShadowEdge = 0x0002,  // shadow fading downward
  kTileGroundLight = 0x0003, // a lamp's warm light on the ground
  // Slot 164, over the objects (layer 10).
  kTileTreeTop = 0x0001,
  kTileRoofEdge = 0x0002,    // eaves drawn over walking figures, of a red roof
  kTileArch = 0x0003,
  kTileLampTop = 0x0004,
  kTileRoofEdgeBlue = 0x0005,  // the eaves of a blue roof
  // Slot 165, animated over the objects (layer 11): four frames each.
  kTileFountain = 0x0008,
  kTileFastSparkle = 0x0804, // rows from 8 animate fast
  // Slot 166, over the objects (layer 13).
  kTileBranches = 0x0001,
  kTileBanner = 0x0002,
  // Slot 167, half-transparent over the objects (layers 12, 14-16).
  kTileMist = 0x0001,
};

// Whether a cell value drawn on map layer 0-16 names a tile of the sheet
// that layer is drawn from (on the animated layers, the tile's frame 0).
bool DemoTileDrawn(int layer, std::uint16_t value);

// Field character sheets. Entry 24 + c (c = 0-47) is character c's picture;
// the leader's goes to slot 184. Each picture holds two sheets side by side
// (sheet numbers 2k and 2k + 1 of slot 184 + k); cells are 32 x 80, cell n at
// (16 (n mod 16), 80 (n / 16)) within its 256-pixel half, n = facing + frame.
// A character picture holds the character's own sheet in its left half and
// nothing in its right half: loaded as the leader's, that half is sheet 1,
// which hides an object.
// Common entries 185-279 name people's pictures in turn (DemoNpcPicture(k)),
// so every sheet number 2..191 shows a person; even and odd sheets of one
// picture are two different people.
// The sheets the maps and the story use show people of their own (picture
// u"grp\\sht<slot>.png" for their slot): DemoSheetPerson names who, by
// character id (or an id from 100 for someone without a name); -1 for a
// sheet nobody is given.
inline constexpr int kDemoNpcPictureCount = 12;
// The treasure chests' sheet: closed on every standing frame, open on the
// frame an opened chest's page shows (picture u"grp\\chest.png", slot 279).
inline constexpr int kDemoChestSheet = 190;
int DemoSheetPerson(int sheet);
// False, with a line on stderr, when two of the people met look alike (the
// same hair, clothes and hair style) or a sheet shows someone without a look.
bool CheckDemoPeople();
std::u16string DemoCharacterPicture(int c);  // u"grp\\chr00.png" .. chr47
std::u16string DemoBattleSheet(int c);       // entry 72 + c, u"grp\\btl00.png"
std::u16string DemoNpcPicture(int k);        // k = 0..11, u"grp\\npc00.png"

// Battle backgrounds, entries 280-295 (index 0 town outskirts, 1 forest,
// 2 cave, 3 the tower's hall, then variations): one 432 x 256 cell at (0, 0).
std::u16string DemoBattleBackground(int n);  // u"grp\\bg00.png"
// What background n shows: "town", "forest", "cave", "tower", "hills",
// "snow" or "plains"; "" outside 0-15.
const char* DemoBattleBackgroundScene(int n);

// Monster pictures. Picture number p (formation value; texture slot 296 + p)
// for p = 0..kDemoMonsterSheetCount-1 is a monster sheet; p = 5 (slot 301) is
// the humanoid-enemy sheet (a battle sheet like a party member's). Other
// monster entries up to 423 name null0000.png.
// On every monster sheet quadrant q holds monsters of size type q (64x80,
// 128x80, 64x160, 128x160): use sheet quadrant = size type. Each monster
// also has its acting frame at +64 (size types 0, 2) or +128 (1, 3) in x.
inline constexpr int kDemoMonsterSheetCount = 4;
inline constexpr int kDemoHumanoidPicture = 5;
std::u16string DemoMonsterSheet(int p);  // u"grp\\mon00.png"
std::u16string DemoHumanoidSheet();      // u"grp\\mon05.png"

struct DemoMonsterLook {
  int picture;    // formation picture number (slot 296 + picture)
  int sizeType;   // 0-3
  int quadrant;   // = sizeType
  int variant;    // cell variant 0-3
  const char* what;    // the kind drawn: "slime", "bat", ...
  const char* colour;  // the sheet's colour: "green", "red", "blue", "violet"
};
// The 40 monster looks: 10 per sheet, in the order slime, bat, mushroom,
// rat (size 0, variants 0-3), snake, wolf, crab (size 1, variants 0-2),
// ghost, treant (size 2, variants 0-1), dragon (size 3) with the colours of
// the sheet (green, red, blue, violet).
const std::vector<DemoMonsterLook>& DemoMonsterLooks();
