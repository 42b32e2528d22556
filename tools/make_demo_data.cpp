// make_demo_data <folder>: writes dir.txt and the whole demo data set into
// folder, ready for the game to start there.
#include <cstdio>

#include "tools/lib/DemoData.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_demo_data <folder>\n");
    return 2;
  }
  if (!BuildDemoData(argv[1])) return 1;
  return 0;
}
