// The demo data set's map and start statistics: map 901 (the opening town)
// complete with its file list, layer file, eight object-page files,
// formation file and picture list, the common picture list, and
// sys\stat0002.dat with the opening party (characters 40-44).
#pragma once
#include <cstdint>
#include <string>

// Writes all of them into dataDir (a native folder path ending with '/');
// creates the folders it needs. False, with a line on stderr, when a file
// cannot be written.
bool BuildDemoMaps(const std::string& dataDir);

// Map 901's size and the tile where a new game starts, (2208, 2736) in
// pixels.
inline constexpr int kDemoMap901Width = 64;
inline constexpr int kDemoMap901Height = 64;
inline constexpr int kDemoStartTileX = 46;
inline constexpr int kDemoStartTileY = 57;
// Objects 1-9 stand on map 901 (people 1-6, invisible touch objects 7-9);
// the doors and exits to other maps are not placed, as the demo has no
// other map.
inline constexpr int kDemoMap901Objects = 9;
// Formations of the demo: 0-9 the field's groups, 80 and 81 the two
// scripted battles.
inline constexpr int kDemoFormationFirstBoss = 80;
