// Map loading: the file list, the layer file, the eight object-page files,
// the picture lists and the formation file of one field map.
//
// Every file is read and checked into temporaries first; the current map is
// replaced only once all of them have loaded, so a missing or damaged file
// leaves the map that was there.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "engine/COggVStm.h"
#include "engine/CDx_Gr.h"
#include "engine/CLoadTex.h"
#include "engine/CReSur.h"
#include "engine/Game.h"
#include "engine/System.h"
#include "engine/TextureSlots.h"
#include "field/CBGIcDX.h"
#include "platform/FileIo.h"
#include "platform/MessageBox.h"
#include "platform/Text16.h"
#include "world/CLoadFile.h"
#include "world/MapSceneEntity.h"
#include "world/PackedBytes.h"
#include "world/TextFormats.h"

namespace {

constexpr int kTileSize = 48;
constexpr int kLayerHeaderBytes = 20;
constexpr int kLayerWidthOffset = 8;
constexpr int kLayerHeightOffset = 12;
constexpr int kObjectStartLayer = 18;
// The field draws a window of 28 x 17 cells, which must lie inside the map.
constexpr int kMinMapWidth = 28;
constexpr int kMinMapHeight = 17;

// The list's mark, then one 36-byte record per name; the map needs the
// layer file, the eight page files and the formation file.
constexpr long kListMarkBytes = 2;
constexpr long kListRecordBytes = 36;
constexpr int kMapFilesNeeded = kMapFileFormations + 1;

constexpr int kPageRecordBytes = 256;
constexpr std::size_t kPageFileBytes = 0x40000;
// Whole records for objects 0-254, and no more than is read.
constexpr long kPageRecordsNeeded = kFieldObjectCount;
constexpr int kPageBytesUsed = 9;
constexpr int kPageFacingByte = 2;
constexpr int kFacingCount = 8;  // facings 0, 10, .., 70
constexpr std::int32_t kDefaultFacing = 10;

constexpr int kFormationRecordBytes = 256;
constexpr std::size_t kFormationFileBytes = 0x10000;
constexpr long kFormationBytesNeeded = static_cast<long>(kFormationRecordBytes) * kFormationCount;
constexpr int kFormationEnemyIds = 0;
constexpr int kFormationPictures = 16;
constexpr int kFormationSizeTypes = 32;
constexpr int kFormationQuadrants = 48;
constexpr int kFormationVariants = 64;
constexpr int kFormationKind = 80;
constexpr int kMonsterPictureBase = kSlotMonstersFirst;  // picture number 0 is texture slot 296

constexpr int kMapPictureFirst = kSlotMapPicturesFirst;  // 160
constexpr int kPictureListEnd = 544;                     // common list: 184-543
constexpr int kListedPictures = kPictureListEnd - kMapPictureFirst;

constexpr int kStreamCount = 64;

void ReportDamagedFile(const char16_t* path) {
  platform::ShowMessageBox(text16::PathMessage(path, u"ファイルが壊れています。").c_str(), u"Message");
}

// Everything of the map being loaded, before it replaces the current one.
struct PendingMap {
  FileNameTable files;
  std::vector<std::uint8_t> layerFile;
  std::int32_t width = 0;
  std::int32_t height = 0;
  FieldObjectPage pages[kFieldObjectCount][kFieldObjectPageCount];
  std::int32_t facing[kFieldObjectCount];
  FormationTable formations;
  char16_t savedWanted[kListedPictures][kFileNameUnits];
  // The names of the pictures in the slots before any was reloaded.
  char16_t savedLoaded[kListedPictures][kFileNameUnits];
  // The new layer buffer, made before any picture is touched: running out of
  // memory is found while the current map is still whole.
  std::unique_ptr<std::uint16_t[]> layers;
};

// Width and height from the header, each at least the draw window, the
// cell count within the layer buffer's limit and the file long enough for
// all 19 layers.
bool ReadLayerFile(const char16_t* path, PendingMap& map) {
  // Never more than the largest map accepted needs.
  const std::size_t most =
      kLayerHeaderBytes + static_cast<std::size_t>(kMapLayerCount) * 2 * MapSceneEntity::kMaxMapTiles;
  if (!platform::ReadFileBytes(path, map.layerFile, most)) {
    CLoadFile::ReportMissingFile(path);
    return false;
  }
  if (map.layerFile.size() < kLayerHeaderBytes) {
    ReportDamagedFile(path);
    return false;
  }
  const std::int32_t w = ReadI32Le(map.layerFile.data() + kLayerWidthOffset);
  const std::int32_t h = ReadI32Le(map.layerFile.data() + kLayerHeightOffset);
  if (w < kMinMapWidth || h < kMinMapHeight ||
      static_cast<std::int64_t>(w) * h > MapSceneEntity::kMaxMapTiles ||
      map.layerFile.size() - kLayerHeaderBytes <
          static_cast<std::uint64_t>(kMapLayerCount) * 2 * static_cast<std::uint64_t>(w) * h) {
    ReportDamagedFile(path);
    return false;
  }
  map.width = w;
  map.height = h;
  return true;
}

// Every name the map needs, each in a whole record. A short list is
// refused: it would load the new map's number with files of another map.
bool ReadFileList(const char16_t* path, PendingMap& map) {
  std::memset(&map.files, 0, sizeof map.files);
  if (!TextFormatFixed(path, map.files.Names, kFileNameCount, 0, kFileNameCount - 1)) {
    CLoadFile::ReportMissingFile(path);
    return false;
  }
  constexpr long kNeeded = kListMarkBytes + kListRecordBytes * kMapFilesNeeded;
  std::uint8_t head[kNeeded];
  bool whole = platform::ReadFilePart(path, 0, head, sizeof head) == kNeeded;
  for (int k = 0; k < kMapFilesNeeded && whole; ++k) whole = map.files.Names[k][0] != 0;
  if (!whole) ReportDamagedFile(path);
  return whole;
}

// A page file holds whole records for every object: a cut one would leave
// exits and people out of the map.
bool ReadPageFile(const char16_t* path, int p, PendingMap& map, std::vector<std::uint8_t>& buf) {
  std::fill(buf.begin(), buf.end(), 0);
  const long got = platform::ReadFilePart(path, 0, buf.data(), kPageFileBytes);
  if (got < 0) {
    CLoadFile::ReportMissingFile(path);
    return false;
  }
  std::uint8_t past = 0;
  if (got < kPageRecordBytes * kPageRecordsNeeded || got % kPageRecordBytes != 0 ||
      platform::ReadFilePart(path, static_cast<long>(kPageFileBytes), &past, 1) > 0) {
    ReportDamagedFile(path);
    return false;
  }
  for (int j = 0; j < kFieldObjectCount; ++j) {
    const std::uint8_t* rec = buf.data() + kPageRecordBytes * j;
    FieldObjectPage& page = map.pages[j][p];
    std::memset(&page, 0, sizeof page);
    for (int b = 0; b < kPageBytesUsed; ++b) page[b] = rec[b];
    // A facing outside the eight directions would index past the sheet's
    // cells; such a page faces down, the default.
    const int f = rec[kPageFacingByte];
    page[FieldObjectPage::Facing] = f < kFacingCount ? f * 10 : kDefaultFacing;
    map.facing[j] = page[FieldObjectPage::Facing];  // page 7 is read last and stands
  }
  return true;
}

bool InRange(std::int32_t v, std::int32_t lo, std::int32_t hi) { return v >= lo && v <= hi; }

// The formation tables, every value checked against what it selects. A
// cut file would leave formations with no enemy at all.
bool ReadFormationFile(const char16_t* path, PendingMap& map, std::vector<std::uint8_t>& buf) {
  std::fill(buf.begin(), buf.end(), 0);
  const long got = platform::ReadFilePart(path, 0, buf.data(), kFormationFileBytes);
  if (got < 0) {
    CLoadFile::ReportMissingFile(path);
    return false;
  }
  if (got < kFormationBytesNeeded) {
    ReportDamagedFile(path);
    return false;
  }
  FormationTable& t = map.formations;
  for (int k = 0; k < kFormationCount; ++k) {
    const std::uint8_t* rec = buf.data() + kFormationRecordBytes * k;
    for (int s = 0; s < kEnemySlots; ++s) {
      t.EnemyIds[k][s] = ReadI16Le(rec + kFormationEnemyIds + 2 * s);
      t.PictureSlots[k][s] = ReadI16Le(rec + kFormationPictures + 2 * s) + kMonsterPictureBase;
      t.SizeTypes[k][s] = ReadI16Le(rec + kFormationSizeTypes + 2 * s);
      t.SheetQuadrants[k][s] = ReadI16Le(rec + kFormationQuadrants + 2 * s);
      t.CellVariants[k][s] = ReadI16Le(rec + kFormationVariants + 2 * s);
      if (!InRange(t.EnemyIds[k][s], 0, kDefinedMonsters) ||
          !InRange(t.PictureSlots[k][s], 0, kTextureSlotCount - 1) || !InRange(t.SizeTypes[k][s], 0, 3) ||
          !InRange(t.SheetQuadrants[k][s], 0, 3) || !InRange(t.CellVariants[k][s], 0, 3)) {
        ReportDamagedFile(path);
        return false;
      }
    }
    t.KindFlags[k] = ReadI16Le(rec + kFormationKind);
  }
  return true;
}

// The new map replaces the current one: file list, layers, pages, object
// positions and formations.
bool MakePendingLayers(PendingMap& map) {
  const std::size_t cells = static_cast<std::size_t>(kMapLayerCount) * map.width * map.height;
  map.layers.reset(new (std::nothrow) std::uint16_t[cells]);
  if (!map.layers) return false;
  const std::uint8_t* src = map.layerFile.data() + kLayerHeaderBytes;
  for (std::size_t i = 0; i < cells; ++i) map.layers[i] = ReadU16Le(src + 2 * i);
  return true;
}

void CommitMap(MapSceneEntity& world, System& system, PendingMap& map) {
  world.AdoptLayerBuffer(map.layers.release(), map.width, map.height);
  world.Tables.MapFileTable = map.files;
  const std::uint16_t* layers = world.State.FieldMapState.LayerBuffer;

  for (int j = 0; j < kFieldObjectCount; ++j) {
    FieldObject& o = world.FieldObjects[j];
    for (int p = 0; p < kFieldObjectPageCount; ++p) o.Pages[p] = map.pages[j][p];
    // The player's facing is never taken from the pages.
    if (j >= 1) o[FieldObject::Facing] = map.facing[j];
  }

  CBGIcDX bg(&system, &world);
  bg.PlaceObject(0);
  // Object j starts at the earliest tile (row by row, left to right) of
  // layer 18 holding j + 1; one pass finds every object's tile.
  std::int32_t startCell[kFieldObjectCount];
  for (auto& c : startCell) c = -1;
  const std::uint16_t* starts =
      layers + static_cast<std::size_t>(kObjectStartLayer) * map.width * map.height;
  const std::int32_t tiles = map.width * map.height;
  for (std::int32_t i = 0; i < tiles; ++i) {
    const int j = starts[i] - 1;
    if (j >= 1 && j < kFieldObjectCount && startCell[j] < 0) startCell[j] = i;
  }
  for (int j = 1; j < kFieldObjectCount; ++j) {
    FieldObject& o = world.FieldObjects[j];
    if (startCell[j] >= 0) {
      o[FieldObject::Absent] = 0;
      o[FieldObject::MapX] = startCell[j] % map.width * kTileSize;
      o[FieldObject::MapY] = startCell[j] / map.width * kTileSize;
    } else {
      o[FieldObject::Absent] = 1;
      o[FieldObject::MapX] = 0;
      o[FieldObject::MapY] = 0;
    }
    bg.PlaceObject(j);
  }
  world.State.FormationTable = map.formations;
}

void RestoreWantedPictures(MapSceneEntity& world, const PendingMap& map) {
  std::memcpy(world.Tables.PictureNameTable.Wanted[kMapPictureFirst], map.savedWanted, sizeof map.savedWanted);
}

// After a failed reload: the wanted names of the current map again, and
// every slot that the attempt replaced holds its old picture again (a slot
// that held none is emptied), so the map still shows what it showed.
void RestoreOldPictures(MapSceneEntity& world, const System& system, const PendingMap& map) {
  RestoreWantedPictures(world, map);
  PictureNameTable& names = world.Tables.PictureNameTable;
  for (int i = kMapPictureFirst; i < CReSur::kStagedPictureEnd; ++i) {
    const char16_t* old = map.savedLoaded[i - kMapPictureFirst];
    if (std::memcmp(names.Loaded[i], old, sizeof map.savedLoaded[0]) == 0) continue;
    std::memcpy(names.Loaded[i], old, sizeof map.savedLoaded[0]);
    CDx_Gr* gr = g_game ? g_game->dx_gr : nullptr;
    if (gr) gr->ReleaseTexture(i);
    if (old[0] == 0) continue;
    char16_t path[sizeof(System::DataPath) / sizeof(char16_t) + kFileNameUnits];
    text16::Join(path, system.DataPath, old);
    CLoadTex loader;
    loader.dx_gr = gr;
    loader.PixelMode = 16;
    loader.LoadPngTexture(i, path);
  }
}

}  // namespace

bool Game::LoadMap(const char16_t* mapList, const char16_t* mapPictureList,
                   const char16_t* commonPictureList) {
  if (!map_scene || !system) return false;
  std::unique_ptr<PendingMap> map(new (std::nothrow) PendingMap());
  if (!map) return false;
  std::vector<std::uint8_t> buf(kPageFileBytes);

  CLoadFile files;
  char16_t path[CLoadFile::kPathUnits];

  files.MakeDataPath(path, mapList);
  if (!ReadFileList(path, *map)) return false;

  files.MakeDataPath(path, map->files.Names[kMapFileLayers]);
  if (!ReadLayerFile(path, *map)) return false;

  for (int p = 0; p < kFieldObjectPageCount; ++p) {
    files.MakeDataPath(path, map->files.Names[kMapFilePages + p]);
    if (!ReadPageFile(path, p, *map, buf)) return false;
  }

  files.MakeDataPath(path, map->files.Names[kMapFileFormations]);
  if (!ReadFormationFile(path, *map, buf)) return false;
  if (!MakePendingLayers(*map)) {
    platform::ShowMessageBox(u"メモリが足りません。", u"Message");
    return false;
  }

  // The picture lists report their own missing files. Should anything from
  // here on fail, the wanted names and the slots go back to the current
  // map's.
  std::memcpy(map->savedWanted, map_scene->Tables.PictureNameTable.Wanted[kMapPictureFirst],
              sizeof map->savedWanted);
  std::memcpy(map->savedLoaded, map_scene->Tables.PictureNameTable.Loaded[kMapPictureFirst],
              sizeof map->savedLoaded);
  bool loaded = files.LoadMapPictureNames(mapPictureList) && files.LoadCommonPictureNames(commonPictureList);
  if (loaded) {
    CReSur textures;
    loaded = textures.ReloadTextures(2) && textures.ReloadTextures(3);
  }
  if (!loaded) {
    RestoreOldPictures(*map_scene, *system, *map);
    return false;
  }
  CommitMap(*map_scene, *system, *map);

  if (system->BgmRestartRequest == 1) {
    const std::int32_t track = system->BgmTrack;
    if (system->SoundMode == 2 && system->AudioUnavailable == 0 && track >= 0 && track < kStreamCount)
      COggVStm(system).RewindStream(track);
  }
  system->BgmRestartRequest = 0;
  return true;
}

bool MapSceneEntity::LoadMapByNumber(std::int32_t map) {
  char16_t list[CLoadFile::kMapListUnits];
  char16_t pictures[CLoadFile::kMapListUnits];
  CLoadFile::MakeMapListName(list, map, 0);
  CLoadFile::MakeMapListName(pictures, map, 1);
  return g_game && g_game->LoadMap(list, pictures, u"scn\\scn000_2.txt");
}
