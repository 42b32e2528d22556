// The demo world's field maps 900-907 and 910-917: each map's size, its 19
// layers (ground, water, buildings, shading, what is drawn over the
// figures, the collision grid and the object starts) and its objects'
// pages. The town (901) with its inn (902, upstairs 903), shops (904),
// house (905) and item shop (907); the fields around it (900, 906, 917);
// the caves (910-913) and the tower (914-916).
#pragma once
#include <cstdint>
#include <vector>

// One object's page: bytes 0-8 of its record in the page files (every page
// of the demo holds the same page; the story script changes them).
struct DemoObject {
  int index;        // FieldObject index 1..254
  int x, y;         // start tile
  int sheet;        // 0
  int noShadow;     // 1
  int facing;       // 2: facing / 10 (0 up, 1 down, 2 left, 5 right, ...)
  int motion;       // 3: 0 stand, 1 random walk
  int faceBack;     // 4
  int eventSwitch;  // 5
  int turnToTalker; // 6
  int animation;    // 7
  int trigger;      // 8: 0 blocks, 1 touch, 2-5 beside with the key
};

struct DemoMap {
  int number;
  int width, height;
  std::vector<std::uint16_t> cells;  // 19 layers of width x height
  std::vector<DemoObject> objects;
  std::uint16_t& at(int layer, int x, int y) {
    return cells[(static_cast<std::size_t>(layer) * height + y) * width + x];
  }
  std::uint16_t at(int layer, int x, int y) const {
    return cells[(static_cast<std::size_t>(layer) * height + y) * width + x];
  }
};

// Every map of the demo world, in map-number order.
std::vector<DemoMap> BuildDemoWorld();
