// Game.ini and dir.txt, read at start-up and written at exit. Both are read
// and written byte by byte from their layouts, and written through the
// atomic writer so that a failed write never loses the old file.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/System.h"
#include "platform/FileIo.h"
#include "platform/Text16.h"
#include "world/CLoadFile.h"

namespace {
constexpr int kGameIniBytes = 40;
constexpr int kMaxVolumeStep = 20;
constexpr int kDirTxtUnits = 80;       // read back at most
constexpr int kDirTxtWriteUnits = 159;  // written at most

float FloatAt(const std::uint8_t* b) {
  std::uint32_t u = static_cast<std::uint32_t>(b[0]) | static_cast<std::uint32_t>(b[1]) << 8 |
                    static_cast<std::uint32_t>(b[2]) << 16 | static_cast<std::uint32_t>(b[3]) << 24;
  float f;
  std::memcpy(&f, &u, sizeof f);
  return f;
}

void PutFloat(std::uint8_t* b, float f) {
  std::uint32_t u;
  std::memcpy(&u, &f, sizeof u);
  for (int i = 0; i < 4; ++i) b[i] = static_cast<std::uint8_t>(u >> (8 * i));
}
}  // namespace

bool CLoadFile::ReadGameIni(const char16_t* path) {
  if (!system) return false;
  std::uint8_t image[kGameIniBytes] = {};
  if (platform::ReadFilePart(path, 0, image, sizeof image) < 0) return false;
  System& s = *system;
  for (int i = 0; i < 5; ++i) s.OptionBytesA[i] = image[i];
  // A float that is not a number or infinite keeps its default: it would
  // reach every sprite's texture coordinates.
  const float inset = FloatAt(image + 5), second = FloatAt(image + 9);
  if (std::isfinite(inset)) s.TexelInsetSetting = inset;
  if (std::isfinite(second)) s.SecondFloatSetting = second;
  for (int i = 0; i < 11; ++i) s.OptionBytesB[i] = image[13 + i];
  for (int i = 0; i < 10; ++i) s.Input.PadMap[i] = image[24 + i];
  // Still steps; the start-up turns them into 1/10,000 units.
  // The configuration page steps 0 to 20; a larger step would drive the
  // voices above full gain.
  s.BgmVolume = std::min<int>(image[34], kMaxVolumeStep);
  s.SeVolume = std::min<int>(image[35], kMaxVolumeStep);
  return true;
}

bool CLoadFile::ReadDirTxt(const char16_t* path) {
  if (!system) return false;
  std::uint8_t bytes[kDirTxtUnits * 2] = {};
  // The first two bytes are the byte-order mark; they are skipped whatever
  // they hold.
  if (platform::ReadFilePart(path, 2, bytes, sizeof bytes) < 0) return false;
  char16_t text[160] = {};
  for (int k = 0; k < kDirTxtUnits; ++k)
    text[k] = static_cast<char16_t>(bytes[2 * k] | bytes[2 * k + 1] << 8);
  text16::Copy(system->DirTxtText, text);
  text16::Copy(system->DataFolderName, text);
  return true;
}

bool CLoadFile::WriteGameIni(const char16_t* path) {
  if (!system) return false;
  const System& s = *system;
  std::uint8_t image[kGameIniBytes] = {};
  image[0] = s.OptionBytesA[0];
  image[1] = s.OptionBytesA[1];
  image[2] = s.OptionBytesA[2];
  image[3] = static_cast<std::uint8_t>(s.VSync);
  image[4] = s.OptionBytesA[4];
  PutFloat(image + 5, s.TexelInsetSetting);
  PutFloat(image + 9, s.SecondFloatSetting);
  for (int i = 0; i < 5; ++i) image[13 + i] = s.OptionBytesB[i];
  image[18] = static_cast<std::uint8_t>(s.TimerMode);
  image[19] = s.OptionBytesB[6];
  image[20] = static_cast<std::uint8_t>(s.FrameSkip);
  image[21] = s.OptionBytesB[8];
  image[22] = static_cast<std::uint8_t>(s.FontChoice);
  image[23] = s.OptionBytesB[10];
  for (int i = 0; i < 10; ++i) image[24 + i] = s.Input.PadMap[i];
  image[34] = static_cast<std::uint8_t>(s.BgmVolume / 500);
  image[35] = static_cast<std::uint8_t>(s.SeVolume / 500);
  return platform::WriteFileAtomic(path, image, sizeof image);
}

bool CLoadFile::WriteDirTxt(const char16_t* path) {
  if (!system) return false;
  std::uint8_t bytes[2 + kDirTxtWriteUnits * 2];
  bytes[0] = 0xFF;
  bytes[1] = 0xFE;
  std::size_t n = text16::Length(system->DataFolderName, kDirTxtWriteUnits);
  for (std::size_t k = 0; k < n; ++k) {
    bytes[2 + 2 * k] = static_cast<std::uint8_t>(system->DataFolderName[k] & 0xFF);
    bytes[3 + 2 * k] = static_cast<std::uint8_t>(system->DataFolderName[k] >> 8);
  }
  return platform::WriteFileAtomic(path, bytes, 2 + 2 * n);
}
