// The map layer buffer and the plain file helpers of CLoadFile.
#include "platform/FileIo.h"
#include "platform/Text16.h"
#include "world/CLoadFile.h"
#include "world/MapSceneEntity.h"

bool CLoadFile::FreeMapLayers() {
  if (map_scene) map_scene->ReleaseLayerBuffer();
  return true;
}

bool CLoadFile::FileExists(const char16_t* path) { return platform::FileReadable(path); }

// A file shorter than count still succeeds and the length read is not returned, so the caller
// cannot tell from the result that the buffer is only partly filled.
bool CLoadFile::ReadRawFile(const char16_t* path, void* buffer, int count) {
  if (count < 0 || platform::ReadFilePart(path, 0, buffer, static_cast<std::size_t>(count)) < 0) {
    ReportMissingFile(path);
    return false;
  }
  return true;
}

// A kind outside 0-9 fails with out left empty. The map number never fails: 12 with kind 1 gives
// scn012_1.txt, while 1234 gives the digits 034, because its hundreds value, 12, is no digit.
bool CLoadFile::MakeMapListName(char16_t (&out)[kMapListUnits], std::int32_t map, int kind) {
  out[0] = 0;
  if (kind < 0 || kind > 9) return false;
  auto digit = [](std::int32_t d) { return static_cast<char16_t>(d >= 0 && d <= 9 ? u'0' + d : u'0'); };
  const char16_t name[] = {u's', u'c', u'n', u'\\', u's', u'c', u'n',
                           digit(map / 100), digit(map % 100 / 10), digit(map % 10),
                           u'_', static_cast<char16_t>(u'0' + kind), u'.', u't', u'x', u't', 0};
  return text16::Copy(out, name);
}

