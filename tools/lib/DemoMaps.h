// The demo data set's maps and start statistics: every map of the demo
// world (900-907, 910-917) with its file list, layer file, eight
// object-page files, formation file and picture list, the common picture
// list, and sys\stat0002.dat with the opening party (characters 40-44).
#pragma once
#include <cstdint>
#include <string>

// Writes all of them into dataDir (a native folder path ending with '/');
// creates the folders it needs. False, with a line on stderr, when a file
// cannot be written.
bool BuildDemoMaps(const std::string& dataDir);

// Map 901's size and the tile where a new game starts, (2208, 2736) in
// pixels.
inline constexpr int kDemoMap901Width = 80;
inline constexpr int kDemoMap901Height = 66;
inline constexpr int kDemoStartTileX = 46;
inline constexpr int kDemoStartTileY = 57;
// Objects 1-9 of map 901 are its people (1-6) and the invisible touch
// objects 7-9; with its four doors (37-39, 50) and the five exits to the
// field (40-44) 18 objects stand on it.
inline constexpr int kDemoMap901People = 9;
inline constexpr int kDemoMap901Objects = 18;
// Formations of the demo, the same on every map: 0-9 the fields' groups,
// 16-18, 32-34, 48-50 and 64-66 those of the caves and the tower, 80 and
// 81 the two scripted battles.
inline constexpr int kDemoFormationFirstBoss = 80;
