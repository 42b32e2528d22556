// File reading and writing of the world: settings files, saves, map files and
// raw data files. A stack object that holds only pointers from g_game; each
// group of methods lives in its own source file.
#pragma once
#include <cstdint>
#include <string>

class System;
class MapSceneEntity;

class CLoadFile {
 public:
  CLoadFile();
  virtual ~CLoadFile() = default;

  System* system = nullptr;
  MapSceneEntity* map_scene = nullptr;

  // --- Settings files: Game.ini and dir.txt (world/SettingsFiles.cpp) ---
  // Game.ini (40 bytes) into System: a short file reads as if padded with
  // zeros; false (defaults kept) when it cannot be opened.
  bool ReadGameIni(const char16_t* path);
  // dir.txt: from byte 2, at most 80 units, into DirTxtText and
  // DataFolderName; false when it cannot be opened.
  bool ReadDirTxt(const char16_t* path);
  // Both written whole or not at all: false leaves the old file intact.
  bool WriteGameIni(const char16_t* path);
  bool WriteDirTxt(const char16_t* path);

  // --- Saves (world/SaveFiles.cpp) ---
  // The live state into save-slot image slot, then the 65,536-byte file.
  // The old file is replaced only by a complete new one: false (with the
  // message, old file and slot image intact) on any failure.
  bool WriteSave(const char16_t* path, int slot);
  // The file into save-slot image slot only (a short file reads as if
  // padded with zeros); false after the missing-file message.
  bool ReadSave(const char16_t* path, int slot);
  // Save-slot image slot into the live state. Every value is checked first;
  // a damaged image is refused whole (false, with a message) and nothing of
  // it reaches the world.
  bool ApplySaveSlot(int slot);

  // --- Map files and picture lists (world/MapFiles.cpp) ---
  // Releases the map layer buffer and nulls its pointer; true.
  bool FreeMapLayers();
  // The file at path can be opened for reading.
  bool FileExists(const char16_t* path);
  // count bytes from the start of the file at path into buffer (a short
  // file leaves the rest as it was); false after the missing-file message.
  bool ReadRawFile(const char16_t* path, void* buffer, int count);
  // "scn\scn" + the three digits of map + "_<kind>.txt" (kind 0 the file
  // list, 1 the picture list). A digit outside 0-9 (a map of 1000 or more,
  // or below 0) is written as 0. False only for a kind outside 0-9.
  static constexpr int kMapListUnits = 42;
  static bool MakeMapListName(char16_t (&out)[kMapListUnits], std::int32_t map, int kind);

  // --- Raw data files (world/DataFiles.cpp) ---
  // Every name is relative to the data folder; each loader builds its path
  // inside and shows the missing-file message itself before returning false.
  static constexpr int kPathUnits = 520;
  // DataPath + name into out, cut at the buffer's end.
  void MakeDataPath(char16_t (&out)[kPathUnits], const char16_t* name) const;
  // "<path> ファイルが見つかりません", caption "Message".
  static void ReportMissingFile(const char16_t* path);
  // The text of the message that ends a failed start-up load: it names the
  // sound file that failed it, if one did (world/GameData.cpp).
  static std::u16string StartupFailureMessage();
  bool LoadItemRecords();        // sys\item0003.dat -> item records 0-303
  bool LoadMagicRecords();       // sys\magi0001.dat -> magic records 0-120
  bool LoadItemTexts();          // sys\item0001.txt -> ItemTextTable 0-304
  bool LoadMagicTexts();         // sys\magi0001.txt -> MagicTextTable 0-121
  bool LoadSoundNames();         // ogg\ogg_0000.txt -> SoundNameTable 0-959
  bool LoadTalkTexts();          // scn\talk0000.txt -> TalkTextTable 0-2047
  bool LoadBasePictureNames();   // grp\grp_0003.txt -> wanted pictures 0-159
  bool LoadMapPictureNames(const char16_t* name);     // wanted pictures 160-183
  bool LoadCommonPictureNames(const char16_t* name);  // wanted pictures 184-543
  bool LoadItemNames();          // sys\item0000.txt -> ItemNameTable 1-303
  bool LoadMagicNames();         // sys\magi0000.txt -> MagicNameTable 1-120
  bool LoadMonsterNames();       // sys\mons0000.txt -> MonsterNameTable 1-351
  bool LoadSystemMessages();     // sys\sys_0000.txt -> SystemMessageTable 1-119
  bool LoadCharacterNames();     // sys\name0003.txt -> CharacterNameTable 0-47
};
