// The save files save0001.dat .. save0016.dat: 65,536 bytes, little-endian,
// packed at the offsets below (unaligned), no header or checksum. A save
// goes through its SaveSlotImage: writing fills the image from the live
// state and packs it, reading unpacks the file into the image only, and
// applying copies a checked image into the live state.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "engine/System.h"
#include "platform/FileIo.h"
#include "platform/MessageBox.h"
#include "platform/Text16.h"
#include "world/CLoadFile.h"
#include "world/MapSceneEntity.h"
#include "world/PackedBytes.h"
#include "world/Stats.h"
#include "world/TextFormats.h"

namespace {

// Moves the game state between memory and a fixed-size save file in three separate steps.
// WriteSave runs FillImageFromLive and PackImage, writes the bytes, and then stores the image in
// SaveSlots. ReadSave runs UnpackImage straight into SaveSlots without judging the values.
// ApplySaveSlot passes that stored image through ImageIsSound and only then changes the live world
// and the play counters. PackImage and UnpackImage share the offsets below and must stay mirror
// images of each other, or existing files would be read wrongly.
constexpr std::size_t kSaveFileBytes = 65536;

// Byte map of the file.
constexpr int kCharacterBlockBytes = 608;
// The 48 character blocks end exactly here: 48 x 608 = 29184. The ids then take 1212 bytes up to
// the quantities, which is 303 items of 4 bytes, and 303 quantity bytes lead to the count at
// 30699. A wider field or a longer list would run into its neighbour.
constexpr int kOffInventoryIds = 29184;
constexpr int kOffInventoryQuantities = 30396;
constexpr int kOffInventoryCount = 30699;
constexpr int kOffMapNumber = 30703;
constexpr int kOffPlayerTileX = 30707;
constexpr int kOffPlayerTileY = 30711;
constexpr int kOffPartyIds = 30715;
constexpr int kOffAbsentFlags = 30720;
constexpr int kOffMoney = 30768;
constexpr int kOffPlayFrames = 30772;
constexpr int kOffPlayWraps = 30776;  // three bytes: the event flags follow at once
// 2048 flags of 4 bytes end at 38971; the rest of the 65536 bytes stays zero.
constexpr int kOffEventFlags = 30779;

// Byte map of a character block.
constexpr int kChLevel = 0;
constexpr int kChExperience = 1;
constexpr int kChExpToNext = 5;
constexpr int kChHp = 9;
constexpr int kChEn = 13;
constexpr int kChMp = 17;
constexpr int kChGrowth = 21;
// Accuracy comes before evasion here, and magic success before magic resistance, the reverse of
// their order in CharacterRecord. These fields therefore have to be copied by name, not as a run.
constexpr int kChAccuracy = 25;
constexpr int kChEvasion = 26;
constexpr int kChMagicSuccess = 27;
constexpr int kChMagicResistance = 28;
constexpr int kChCritical = 29;
constexpr int kChAilments = 30;
constexpr int kChEquipment = 37;
constexpr int kChBackRow = 57;
constexpr int kChNextLearnIndex = 58;
constexpr int kChLearnedListOffset = 62;
constexpr int kChLearnedCount = 66;
// 120 ids of 4 bytes end at 550, so the last 58 bytes of each 608-byte block are unused and
// written as zero.
constexpr int kChLearnedSpells = 70;

constexpr int kTileSize = 48;
constexpr int kMaxMapNumber = 999;

// Keeps the low 8 bits: 300 is stored as 44.
void PutU8(std::uint8_t* b, int off, std::uint32_t v) { b[off] = static_cast<std::uint8_t>(v); }
void PutU32(std::uint8_t* b, int off, std::uint32_t v) { WriteU32Le(b + off, v); }
void PutI32(std::uint8_t* b, int off, std::int32_t v) { WriteI32Le(b + off, v); }
std::uint32_t GetU32(const std::uint8_t* b, int off) { return ReadU32Le(b + off); }
std::int32_t GetI32(const std::uint8_t* b, int off) { return ReadI32Le(b + off); }

// Writes the whole image into b, which must hold kSaveFileBytes. No value is checked here; range
// checks happen when a slot is applied.
void PackImage(const SaveSlotImage& img, std::uint8_t* b) {
  // Clears the gaps between and after the fields, so equal images give equal files byte for byte.
  std::memset(b, 0, kSaveFileBytes);
  for (int c = 0; c < kCharacterCount; ++c) {
    const SaveCharacterBlock& ch = img.Characters[c];
    // Character offsets are relative to the block: character 2 starts at 1216, so its Hp lies at
    // 1216 + 9 = 1225.
    std::uint8_t* p = b + kCharacterBlockBytes * c;
    PutU8(p, kChLevel, ch.Level);
    PutI32(p, kChExperience, ch.Experience);
    PutI32(p, kChExpToNext, ch.ExpToNext);
    PutI32(p, kChHp, ch.Hp);
    PutI32(p, kChEn, ch.En);
    PutI32(p, kChMp, ch.Mp);
    for (int g = 0; g < 4; ++g) PutU8(p, kChGrowth + g, ch.Growth[g]);
    PutU8(p, kChAccuracy, ch.Accuracy);
    PutU8(p, kChEvasion, ch.Evasion);
    PutU8(p, kChMagicSuccess, ch.MagicSuccess);
    PutU8(p, kChMagicResistance, ch.MagicResistance);
    PutU8(p, kChCritical, ch.Critical);
    for (int a = 0; a < kAilmentCount; ++a) PutU8(p, kChAilments + a, ch.Ailments[a]);
    for (int e = 0; e < CharacterRecord::kEquipmentCount; ++e) PutI32(p, kChEquipment + 4 * e, ch.Equipment[e]);
    PutU8(p, kChBackRow, ch.BackRow);
    PutI32(p, kChNextLearnIndex, ch.NextLearnIndex);
    PutI32(p, kChLearnedListOffset, ch.LearnedListOffset);
    PutI32(p, kChLearnedCount, ch.LearnedCount);
    for (int k = 0; k < kLearningListLength; ++k) PutI32(p, kChLearnedSpells + 4 * k, ch.LearnedSpells[k]);
  }
  for (int i = 0; i < SaveSlotImage::kInventoryItems; ++i) {
    PutI32(b, kOffInventoryIds + 4 * i, img.InventoryItemIds[i]);
    PutU8(b, kOffInventoryQuantities + i, img.InventoryQuantities[i]);
  }
  PutI32(b, kOffInventoryCount, img.InventoryCount);
  PutI32(b, kOffMapNumber, img.MapNumber);
  PutI32(b, kOffPlayerTileX, img.PlayerTileX);
  PutI32(b, kOffPlayerTileY, img.PlayerTileY);
  for (int s = 0; s < kPartySlots; ++s) PutU8(b, kOffPartyIds + s, img.PartyIds[s]);
  for (int c = 0; c < kCharacterCount; ++c) PutU8(b, kOffAbsentFlags + c, img.AbsentFlags[c]);
  PutI32(b, kOffMoney, img.Money);
  PutU32(b, kOffPlayFrames, img.PlayFrames);
  // Only the low 24 bits are stored, lowest byte first: 0x010203 becomes 03 02 01.
  for (int i = 0; i < 3; ++i) PutU8(b, kOffPlayWraps + i, img.PlayWraps >> (8 * i));
  for (int f = 0; f < EventFlags::kCount; ++f) PutI32(b, kOffEventFlags + 4 * f, img.EventFlags[f]);
}

// Reverses PackImage field by field. Any byte pattern is accepted, so the image may hold
// impossible values until ImageIsSound has passed it.
void UnpackImage(const std::uint8_t* b, SaveSlotImage& img) {
  for (int c = 0; c < kCharacterCount; ++c) {
    SaveCharacterBlock& ch = img.Characters[c];
    const std::uint8_t* p = b + kCharacterBlockBytes * c;
    // Byte fields are read unsigned, so they come back as 0 to 255 and never negative.
    ch.Level = p[kChLevel];
    ch.Experience = GetI32(p, kChExperience);
    ch.ExpToNext = GetI32(p, kChExpToNext);
    ch.Hp = GetI32(p, kChHp);
    ch.En = GetI32(p, kChEn);
    ch.Mp = GetI32(p, kChMp);
    for (int g = 0; g < 4; ++g) ch.Growth[g] = p[kChGrowth + g];
    ch.Accuracy = p[kChAccuracy];
    ch.Evasion = p[kChEvasion];
    ch.MagicSuccess = p[kChMagicSuccess];
    ch.MagicResistance = p[kChMagicResistance];
    ch.Critical = p[kChCritical];
    for (int a = 0; a < kAilmentCount; ++a) ch.Ailments[a] = p[kChAilments + a];
    for (int e = 0; e < CharacterRecord::kEquipmentCount; ++e) ch.Equipment[e] = GetI32(p, kChEquipment + 4 * e);
    ch.BackRow = p[kChBackRow];
    ch.NextLearnIndex = GetI32(p, kChNextLearnIndex);
    ch.LearnedListOffset = GetI32(p, kChLearnedListOffset);
    ch.LearnedCount = GetI32(p, kChLearnedCount);
    for (int k = 0; k < kLearningListLength; ++k) ch.LearnedSpells[k] = GetI32(p, kChLearnedSpells + 4 * k);
  }
  for (int i = 0; i < SaveSlotImage::kInventoryItems; ++i) {
    img.InventoryItemIds[i] = GetI32(b, kOffInventoryIds + 4 * i);
    img.InventoryQuantities[i] = b[kOffInventoryQuantities + i];
  }
  img.InventoryCount = GetI32(b, kOffInventoryCount);
  img.MapNumber = GetI32(b, kOffMapNumber);
  img.PlayerTileX = GetI32(b, kOffPlayerTileX);
  img.PlayerTileY = GetI32(b, kOffPlayerTileY);
  for (int s = 0; s < kPartySlots; ++s) img.PartyIds[s] = b[kOffPartyIds + s];
  for (int c = 0; c < kCharacterCount; ++c) img.AbsentFlags[c] = b[kOffAbsentFlags + c];
  img.Money = GetI32(b, kOffMoney);
  img.PlayFrames = GetU32(b, kOffPlayFrames);
  // Put together by hand because a 4-byte read would take the first byte of event flag 0 as the
  // top byte.
  img.PlayWraps = static_cast<std::uint32_t>(b[kOffPlayWraps]) | static_cast<std::uint32_t>(b[kOffPlayWraps + 1]) << 8 |
                  static_cast<std::uint32_t>(b[kOffPlayWraps + 2]) << 16;
  for (int f = 0; f < EventFlags::kCount; ++f) img.EventFlags[f] = GetI32(b, kOffEventFlags + 4 * f);
}

// Takes a snapshot without changing the world. Fields that follow from others, such as MaxHp,
// Attack and Defence, are left out; level, growth values and equipment, from which they derive,
// are kept.
void FillImageFromLive(const MapSceneEntity& world, const System& system, SaveSlotImage& img) {
  for (int c = 0; c < kCharacterCount; ++c) {
    const CharacterRecord& r = world.Characters[c];
    SaveCharacterBlock& ch = img.Characters[c];
    // Byte fields keep the low byte of the live value.
    ch.Level = static_cast<std::uint8_t>(r[CharacterRecord::Level]);
    ch.Experience = r[CharacterRecord::Experience];
    ch.ExpToNext = r[CharacterRecord::ExpToNext];
    ch.Hp = r[CharacterRecord::Hp];
    ch.En = r[CharacterRecord::En];
    ch.Mp = r[CharacterRecord::Mp];
    for (int g = 0; g < 4; ++g) ch.Growth[g] = static_cast<std::uint8_t>(r[CharacterRecord::PowerGrowth + g]);
    ch.Accuracy = static_cast<std::uint8_t>(r[CharacterRecord::Accuracy]);
    ch.Evasion = static_cast<std::uint8_t>(r[CharacterRecord::Evasion]);
    ch.MagicSuccess = static_cast<std::uint8_t>(r[CharacterRecord::MagicSuccess]);
    ch.MagicResistance = static_cast<std::uint8_t>(r[CharacterRecord::MagicResistance]);
    ch.Critical = static_cast<std::uint8_t>(r[CharacterRecord::Critical]);
    for (int a = 0; a < kAilmentCount; ++a) ch.Ailments[a] = static_cast<std::uint8_t>(r[CharacterRecord::Ailments + a]);
    for (int e = 0; e < CharacterRecord::kEquipmentCount; ++e) ch.Equipment[e] = r[CharacterRecord::Equipment + e];
    ch.BackRow = static_cast<std::uint8_t>(r[CharacterRecord::BackRow]);
    ch.NextLearnIndex = r[CharacterRecord::NextLearnIndex];
    ch.LearnedListOffset = r[CharacterRecord::LearnedListOffset];
    ch.LearnedCount = world.Data.LearnedSkills.Counts[c];
    // Just the first 120 of the 5000 list entries are saved, and only their spell ids, not their
    // slot numbers.
    for (int k = 0; k < kLearningListLength; ++k) ch.LearnedSpells[k] = world.Data.LearnedSkills.Lists[c][k].SpellId;
  }
  const Inventory& inv = world.Data.Inventory;
  for (int i = 0; i < SaveSlotImage::kInventoryItems; ++i) {
    img.InventoryItemIds[i] = inv.Entries[i].ItemId;
    img.InventoryQuantities[i] = static_cast<std::uint8_t>(inv.Quantities[i]);
  }
  img.InventoryCount = inv.Count;
  const WorldState& state = world.State;
  img.MapNumber = state.CurrentMap;
  // Integer division drops the position inside the tile: a player at pixel 100 is saved on tile 2
  // and comes back at pixel 96.
  img.PlayerTileX = world.FieldObjects[0][FieldObject::MapX] / kTileSize;
  img.PlayerTileY = world.FieldObjects[0][FieldObject::MapY] / kTileSize;
  for (int s = 0; s < kPartySlots; ++s) img.PartyIds[s] = static_cast<std::uint8_t>(state.PartyOrder.PartyIds[s]);
  for (int c = 0; c < kCharacterCount; ++c) img.AbsentFlags[c] = static_cast<std::uint8_t>(state.PartyOrder.Absent[c]);
  img.Money = state.Money;
  img.PlayFrames = system.PlayFrames;
  img.PlayWraps = system.PlayWraps;
  for (int f = 0; f < EventFlags::kCount; ++f) img.EventFlags[f] = state.EventFlags.Flags[f];
}

// Both ends are included. The 64-bit parameters let byte and int32 fields share one test without
// narrowing.
bool InRange(std::int64_t v, std::int64_t lo, std::int64_t hi) { return v >= lo && v <= hi; }

// "save0001.dat" .. "save0016.dat", the file of slot.
std::u16string SlotFileName(int slot) {
  // The name takes 12 characters and the terminator, which fits for each valid slot.
  char name[16];
  std::snprintf(name, sizeof name, "save%04d.dat", slot + 1);
  return text16::FromUtf8(name);
}

// Shared by the failure exits of WriteSave, so a bad slot, lack of memory and a failed write all
// show the same message.
void ReportCannotWrite(const char16_t* path) {
  platform::ShowMessageBox(text16::PathMessage(path, u"書き込めません。").c_str(), u"Message");
}

}  // namespace

// The slot selects only the image in memory, while path alone decides which file is written. The
// caller has to pass a matching pair, or SaveSlots would no longer agree with the files.
bool CLoadFile::WriteSave(const char16_t* path, int slot) {
  if (slot < 0 || slot >= kSaveSlotCount || !map_scene || !system) {
    ReportCannotWrite(path);
    return false;
  }
  // The slot image changes only once the file is safely written, so it
  // always shows what is on disk.
  std::unique_ptr<SaveSlotImage> img(new (std::nothrow) SaveSlotImage());
  // The image is too large to place on the stack lightly, and the non-throwing allocation turns
  // lack of memory into the usual message and a false result.
  if (!img) {
    ReportCannotWrite(path);
    return false;
  }
  FillImageFromLive(*map_scene, *system, *img);
  std::vector<std::uint8_t> bytes(kSaveFileBytes);
  PackImage(*img, bytes.data());
  if (!platform::WriteFileAtomic(path, bytes.data(), bytes.size())) {
    ReportCannotWrite(path);
    return false;
  }
  map_scene->SaveSlots[slot] = *img;
  return true;
}

// True means that the file was read, not that its contents are usable. A failed read leaves the
// old slot image as it was, because unpacking starts only after the bytes have arrived. System is
// not needed here, since the play counters go no further than the image.
bool CLoadFile::ReadSave(const char16_t* path, int slot) {
  std::vector<std::uint8_t> bytes;
  if (slot < 0 || slot >= kSaveSlotCount || !map_scene || !platform::ReadFileBytes(path, bytes, kSaveFileBytes)) {
    ReportMissingFile(path);
    return false;
  }
  // A shorter file is filled up with zeros, so UnpackImage can read each offset without going past
  // the end.
  bytes.resize(kSaveFileBytes, 0);
  UnpackImage(bytes.data(), map_scene->SaveSlots[slot]);
  return true;
}

namespace {

// The player's tile must lie inside the saved map, whose size the map's
// layer file header gives.
bool TileInsideMap(CLoadFile& files, std::int32_t map, std::int32_t tx, std::int32_t ty) {
  // The map number leads to a list file, and the list's kMapFileLayers entry names the layer file
  // that holds the size. A failure at any step counts as outside the map, so a sound save is also
  // refused when its map files cannot be read.
  char16_t list[CLoadFile::kMapListUnits];
  if (!CLoadFile::MakeMapListName(list, map, 0)) return false;
  char16_t path[CLoadFile::kPathUnits];
  files.MakeDataPath(path, list);
  auto names = std::unique_ptr<FileNameTable>(new (std::nothrow) FileNameTable());
  if (!names || !files.FileExists(path) ||
      !TextFormatFixed(path, names->Names, kFileNameCount, 0, kMapFileLayers))
    return false;
  // The path buffer is reused, which is fine once the list file has been parsed.
  files.MakeDataPath(path, names->Names[kMapFileLayers]);
  std::uint8_t header[8];
  // A short read is refused, so width and height are never taken from unset header bytes.
  if (platform::ReadFilePart(path, 8, header, sizeof header) != static_cast<long>(sizeof header)) return false;
  const std::int32_t w = GetI32(header, 0), h = GetI32(header, 4);
  // A damaged header must not let the tile's pixels overflow.
  if (w <= 0 || h <= 0 || static_cast<std::int64_t>(w) * h > MapSceneEntity::kMaxMapTiles) return false;
  // Tests the upper edges only; the caller has already refused negative tiles. On a map 20 tiles
  // wide, tile 19 passes and tile 20 fails.
  return tx < w && ty < h;
}

// Every value that the live state would index or multiply by lies in its
// range.
bool ImageIsSound(const SaveSlotImage& img, CLoadFile& files) {
  // Checks in memory come first and stop at the first bad value; the map files are opened only for
  // an image that has passed all of them.
  for (int c = 0; c < kCharacterCount; ++c) {
    const SaveCharacterBlock& ch = img.Characters[c];
    if (!InRange(ch.Level, kMinLevel, kMaxLevel)) return false;
    for (int e = 0; e < CharacterRecord::kEquipmentCount; ++e)
      if (!InRange(ch.Equipment[e], 0, kLoadedItemCount - 1)) return false;
    // 120 itself is allowed: it is one past the last entry for an index, and a full list for the
    // count.
    if (!InRange(ch.NextLearnIndex, 0, kLearningListLength) ||
        !InRange(ch.LearnedListOffset, 0, kLearningListLength) ||
        !InRange(ch.LearnedCount, 0, kLearningListLength))
      return false;
    for (int k = 0; k < kLearningListLength; ++k)
      if (!InRange(ch.LearnedSpells[k], 0, kLoadedSpellCount - 1)) return false;
    // Flags are tested as 0/1 and the pools and experience only ever count
    // down to 0: anything else is a damaged file, not a state of play.
    for (int a = 0; a < kAilmentCount; ++a)
      if (!InRange(ch.Ailments[a], 0, 1)) return false;
    if (!InRange(ch.BackRow, 0, 1)) return false;
    if (ch.Hp < 0 || ch.En < 0 || ch.Mp < 0 || ch.Experience < 0) return false;
  }
  // Must come before the loop over the used entries, which takes InventoryCount as its limit and
  // would otherwise run past the image's arrays.
  if (!InRange(img.InventoryCount, 0, SaveSlotImage::kInventoryItems)) return false;
  for (int i = 0; i < SaveSlotImage::kInventoryItems; ++i)
    if (!InRange(img.InventoryItemIds[i], 0, kLoadedItemCount - 1)) return false;
  // A used entry holds 1 to 99 of its item; the shop and the menu never keep
  // an empty or overfull stack.
  for (int i = 0; i < img.InventoryCount; ++i)
    if (img.InventoryItemIds[i] != 0 && !InRange(img.InventoryQuantities[i], 1, 99)) return false;
  for (int s = 0; s < kPartySlots; ++s) {
    if (!InRange(img.PartyIds[s], 0, kCharacterCount - 1)) return false;
    // Id 0 is a real character, not an empty slot, so two zeros count as a duplicate. A file cut
    // off before the party ids reads as 0 0 0 0 0 and fails here at slot 1, if not earlier.
    for (int o = 0; o < s; ++o)
      if (img.PartyIds[o] == img.PartyIds[s]) return false;  // one character in two slots
  }
  if (img.Money < 0) return false;
  for (int c = 0; c < kCharacterCount; ++c)
    if (!InRange(img.AbsentFlags[c], 0, 1)) return false;
  if (!InRange(img.MapNumber, 0, kMaxMapNumber)) return false;
  if (img.PlayerTileX < 0 || img.PlayerTileY < 0) return false;
  return TileInsideMap(files, img.MapNumber, img.PlayerTileX, img.PlayerTileY);
}

}  // namespace

// Works on the image in memory, not on the file, so ReadSave or WriteSave has to have filled the
// slot first. All checks come before the first assignment: a refused save leaves the running game
// untouched. A bad slot or a missing world returns false without a message.
bool CLoadFile::ApplySaveSlot(int slot) {
  if (!map_scene || !system) return false;
  if (slot < 0 || slot >= kSaveSlotCount) return false;
  const SaveSlotImage& img = map_scene->SaveSlots[slot];
  if (!ImageIsSound(img, *this)) {
    const std::u16string name = SlotFileName(slot);
    platform::ShowMessageBox(text16::PathMessage(name.c_str(), u"セーブデータが壊れています。").c_str(), u"Message");
    return false;
  }

  for (int c = 0; c < kCharacterCount; ++c) {
    const SaveCharacterBlock& ch = img.Characters[c];
    // MaxHp, Attack and the other derived fields are not in the image and keep their previous
    // values, so they match the loaded level and equipment only after being derived again.
    CharacterRecord& r = map_scene->Characters[c];
    r[CharacterRecord::Level] = ch.Level;
    r[CharacterRecord::Experience] = ch.Experience;
    r[CharacterRecord::ExpToNext] = ch.ExpToNext;
    r[CharacterRecord::Hp] = ch.Hp;
    r[CharacterRecord::En] = ch.En;
    r[CharacterRecord::Mp] = ch.Mp;
    // Relies on the four growth fields having consecutive numbers, PowerGrowth 9 to MagicGrowth
    // 12, in the same order that FillImageFromLive used.
    for (int g = 0; g < 4; ++g) r[CharacterRecord::PowerGrowth + g] = ch.Growth[g];
    r[CharacterRecord::Accuracy] = ch.Accuracy;
    r[CharacterRecord::Evasion] = ch.Evasion;
    r[CharacterRecord::MagicSuccess] = ch.MagicSuccess;
    r[CharacterRecord::MagicResistance] = ch.MagicResistance;
    r[CharacterRecord::Critical] = ch.Critical;
    for (int a = 0; a < kAilmentCount; ++a) r[CharacterRecord::Ailments + a] = ch.Ailments[a];
    for (int e = 0; e < CharacterRecord::kEquipmentCount; ++e) r[CharacterRecord::Equipment + e] = ch.Equipment[e];
    r[CharacterRecord::BackRow] = ch.BackRow;
    r[CharacterRecord::NextLearnIndex] = ch.NextLearnIndex;
    r[CharacterRecord::LearnedListOffset] = ch.LearnedListOffset;
    // The entries' slot numbers keep their values.
    for (int k = 0; k < kLearningListLength; ++k) map_scene->Data.LearnedSkills.Lists[c][k].SpellId = ch.LearnedSpells[k];
    // List entries from 120 on are not cleared; the count, at most 120 after the check, keeps them
    // out of use.
    map_scene->Data.LearnedSkills.Counts[c] = ch.LearnedCount;
  }
  Inventory& inv = map_scene->Data.Inventory;
  // Entries beyond the saved ones keep old contents, which do not matter because Count never
  // reaches past them.
  for (int i = 0; i < SaveSlotImage::kInventoryItems; ++i) {
    inv.Entries[i].ItemId = img.InventoryItemIds[i];
    inv.Quantities[i] = img.InventoryQuantities[i];
  }
  inv.Count = img.InventoryCount;
  WorldState& state = map_scene->State;
  state.CurrentMap = img.MapNumber;
  // Puts the player on the tile's top left pixel: tile 2 gives 96. Just the map position is set;
  // the object's camera, screen and step fields are not touched.
  map_scene->FieldObjects[0][FieldObject::MapX] = img.PlayerTileX * kTileSize;
  map_scene->FieldObjects[0][FieldObject::MapY] = img.PlayerTileY * kTileSize;
  // PartySize and EnemySlotCount are fixed values, so they are neither saved nor restored.
  for (int s = 0; s < kPartySlots; ++s) state.PartyOrder.PartyIds[s] = img.PartyIds[s];
  for (int c = 0; c < kCharacterCount; ++c) state.PartyOrder.Absent[c] = img.AbsentFlags[c];
  state.Money = img.Money;
  system->PlayFrames = img.PlayFrames;
  system->PlayWraps = img.PlayWraps;
  for (int f = 0; f < EventFlags::kCount; ++f) state.EventFlags.Flags[f] = img.EventFlags[f];
  return true;
}
