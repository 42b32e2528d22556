// The start-up tables of the data folder: the packed item and magic tables,
// the descriptions and talk texts, the sound and picture lists and the name
// tables.
#include <cstdint>
#include <vector>

#include "engine/System.h"
#include "platform/FileIo.h"
#include "platform/MessageBox.h"
#include "platform/Text16.h"
#include "world/CLoadFile.h"
#include "world/MapSceneEntity.h"
#include "world/PackedBytes.h"
#include "world/TextFormats.h"

namespace {

// A packed table is read whole into a zeroed buffer of this size; a longer
// file is read only this far.
constexpr std::size_t kPackedBufferBytes = 0x80000;


// Base pictures 0-159, map pictures 160-183, common pictures 184-543.
constexpr int kBasePicturesLast = 159;
// Game::LoadMap saves and restores the wanted names from 160 to 543 as one block (544 - 160 = 384
// names), so a change to these bounds must be matched there.
constexpr int kMapPicturesFirst = 160;
constexpr int kMapPicturesLast = 183;
constexpr int kCommonPicturesFirst = 184;
constexpr int kCommonPicturesLast = 543;

// W and N are deduced from the table, so a caller gives only the entry range, last included. The
// path buffer is reused for the message, which therefore names the full path tried.
template <int W, int N>
bool LoadNames(const CLoadFile& lf, const char16_t* name, NameTable<W, N>& table, int first,
               int last) {
  char16_t path[CLoadFile::kPathUnits];
  lf.MakeDataPath(path, name);
  if (!TextFormatLines(path, table.Units, NameTable<W, N>::kUnits, table.Lengths,
                       NameTable<W, N>::kLengths, W, first, last)) {
    CLoadFile::ReportMissingFile(path);
    return false;
  }
  return true;
}

// Count comes from the array itself, so the range follows the table's size: 2048 talk texts give
// entries 0 to 2047.
template <std::size_t Count>
bool LoadTexts(const CLoadFile& lf, const char16_t* name, char16_t (&texts)[Count][kTextUnits]) {
  char16_t path[CLoadFile::kPathUnits];
  lf.MakeDataPath(path, name);
  // The rows lie end to end, so the table is passed as one run of Count * kTextUnits units.
  if (!TextFormatBlocks(path, &texts[0][0], Count * kTextUnits, 0, static_cast<int>(Count) - 1)) {
    CLoadFile::ReportMissingFile(path);
    return false;
  }
  return true;
}

// names must point at a table of kFileNameCount rows, since that is the capacity passed on; first
// and last pick the rows, which lets three picture lists share one table.
bool LoadFixed(const CLoadFile& lf, const char16_t* name, char16_t (*names)[kFileNameUnits],
               int first, int last) {
  char16_t path[CLoadFile::kPathUnits];
  lf.MakeDataPath(path, name);
  if (!TextFormatFixed(path, names, kFileNameCount, first, last)) {
    CLoadFile::ReportMissingFile(path);
    return false;
  }
  return true;
}

// The packed table at name, zero-padded to the buffer size.
bool ReadPacked(const CLoadFile& lf, const char16_t* name, std::vector<std::uint8_t>& buf) {
  char16_t path[CLoadFile::kPathUnits];
  lf.MakeDataPath(path, name);
  if (!platform::ReadFileBytes(path, buf, kPackedBufferBytes)) {
    CLoadFile::ReportMissingFile(path);
    return false;
  }
  // The record loaders index the buffer without looking at the file's length, so a short file must
  // still give the full size; its absent records read as zeros.
  buf.resize(kPackedBufferBytes, 0);
  return true;
}

}  // namespace

void CLoadFile::MakeDataPath(char16_t (&out)[kPathUnits], const char16_t* name) const {
  // system is null in an object made while g_game was null.
  text16::Join(out, system ? system->DataPath : u"", name);
}

void CLoadFile::ReportMissingFile(const char16_t* path) {
  platform::ShowMessageBox(text16::PathMessage(path, u"ファイルが見つかりません").c_str(), u"Message");
}

// The file is read before any record is touched, so a missing one leaves the table as it was.
// map_scene must be set.
bool CLoadFile::LoadItemRecords() {
  std::vector<std::uint8_t> b;
  if (!ReadPacked(*this, u"sys\\item0003.dat", b)) return false;
  for (int k = 0; k < kItemRecordsLoaded; ++k) {
    ItemRecord& r = map_scene->Data.ItemRecords[k];
    std::size_t at = static_cast<std::size_t>(k) * kPackedRecordBytes;
    // The index is the record's position, not a value from the file.
    r[ItemRecord::Index] = k;
    // Bytes 64 to 74 go to eleven consecutive fields from BattleTarget on, so the field order in
    // ItemRecord must match the file's.
    for (int i = 0; i < 11; ++i) r[ItemRecord::BattleTarget + i] = b[at + 64 + i];
    // Value and price are four bytes each, lowest first: 2C 01 00 00 is 300.
    r[ItemRecord::Value] = ReadI32Le(&b[at + 80]);
    r[ItemRecord::Price] = ReadI32Le(&b[at + 84]);
    // One byte per character: character 5 is read from byte 101 of the record.
    for (int c = 0; c < kCharacterCount; ++c) r[ItemRecord::CannotEquip + c] = b[at + 96 + c];
  }
  return true;
}

bool CLoadFile::LoadMagicRecords() {
  std::vector<std::uint8_t> b;
  if (!ReadPacked(*this, u"sys\\magi0001.dat", b)) return false;
  for (int k = 0; k < kMagicRecordsLoaded; ++k) {
    MagicRecord& r = map_scene->Data.MagicRecords[k];
    std::size_t at = static_cast<std::size_t>(k) * kPackedRecordBytes;
    r[MagicRecord::Index] = k;
    // Bytes 64 to 69 fill six consecutive fields from TargetScope on, again in file order.
    for (int i = 0; i < 6; ++i) r[MagicRecord::TargetScope + i] = b[at + 64 + i];
  }
  return true;
}

bool CLoadFile::LoadItemTexts() {
  return LoadTexts(*this, u"sys\\item0001.txt", map_scene->Data.ItemTextTable);
}

bool CLoadFile::LoadMagicTexts() {
  return LoadTexts(*this, u"sys\\magi0001.txt", map_scene->Data.MagicTextTable);
}

bool CLoadFile::LoadTalkTexts() {
  return LoadTexts(*this, u"scn\\talk0000.txt", map_scene->Data.TalkTextTable);
}

// Effects and music share this one list; LoadSounds in GameData.cpp needs it filled before it can
// build a path for either.
bool CLoadFile::LoadSoundNames() {
  return LoadFixed(*this, u"ogg\\ogg_0000.txt", map_scene->Tables.SoundNameTable.Names, 0,
                   kFileNameCount - 1);
}

// Only names are set here; the pictures themselves are loaded later through
// CReSur::ReloadTextures.
bool CLoadFile::LoadBasePictureNames() {
  return LoadFixed(*this, u"grp\\grp_0003.txt", map_scene->Tables.PictureNameTable.Wanted, 0,
                   kBasePicturesLast);
}

// The list differs from map to map; Game::LoadMap puts the previous names back if a later step
// fails.
bool CLoadFile::LoadMapPictureNames(const char16_t* name) {
  return LoadFixed(*this, name, map_scene->Tables.PictureNameTable.Wanted, kMapPicturesFirst,
                   kMapPicturesLast);
}

bool CLoadFile::LoadCommonPictureNames(const char16_t* name) {
  return LoadFixed(*this, name, map_scene->Tables.PictureNameTable.Wanted, kCommonPicturesFirst,
                   kCommonPicturesLast);
}

// The range starts at 1, so entry 0 is not requested.
bool CLoadFile::LoadItemNames() {
  return LoadNames(*this, u"sys\\item0000.txt", map_scene->Data.ItemNameTable, 1, kItemNameLast);
}

bool CLoadFile::LoadMagicNames() {
  return LoadNames(*this, u"sys\\magi0000.txt", map_scene->Data.MagicNameTable, 1, kMagicNameLast);
}

bool CLoadFile::LoadMonsterNames() {
  return LoadNames(*this, u"sys\\mons0000.txt", map_scene->Data.MonsterNameTable, 1, kMonsterNameLast);
}

bool CLoadFile::LoadSystemMessages() {
  return LoadNames(*this, u"sys\\sys_0000.txt", map_scene->Data.SystemMessageTable, 1, kSystemMessageLast);
}

// Characters count from 0, unlike the other name tables, so the last entry is kCharacterCount - 1.
bool CLoadFile::LoadCharacterNames() {
  return LoadNames(*this, u"sys\\name0003.txt", map_scene->Data.CharacterNameTable, 0, kCharacterCount - 1);
}
