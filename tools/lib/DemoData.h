// The demo data set: a complete data folder in the game's own formats, built
// from the readable content in tools/content/ (UTF-8 text) and from the
// pictures, sounds and maps that their builders draw.
#pragma once
#include <string>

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
