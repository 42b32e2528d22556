// The font of the demo data set: VL Gothic (Debian's fonts-vlgothic) copied
// to the path the start-up adds to the font table.
#pragma once
#include <string>

inline constexpr char kDemoFontSource[] = "/usr/share/fonts/truetype/vlgothic/VL-Gothic-Regular.ttf";
inline constexpr char16_t kDemoFontFile[] = u"VLGothic\\VL-Gothic-Regular.ttf";

// Copies the font into dataDir (a native folder path). False, with a line on
// stderr, when the source is missing or the copy cannot be written.
bool CopyDemoFont(const std::string& dataDir);
// The same from another source file (tests).
bool CopyDemoFontFrom(const std::string& source, const std::string& dataDir);
