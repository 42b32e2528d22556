// Game::LoadGameData: the one start-up load of every table that comes from
// the data folder or from a formula, the sounds and music streams, and the
// first step of the staged picture loading.
#include "engine/CLoadSnd.h"
#include "engine/CReSur.h"
#include "engine/CXa2.h"
#include "engine/Game.h"
#include "engine/System.h"
#include "platform/MessageBox.h"
#include "platform/Text16.h"
#include "world/CLoadFile.h"
#include "world/MapSceneEntity.h"
#include "world/MonsterTables.h"

namespace {

void ShowLoadFailure(const char16_t* text) { platform::ShowMessageBox(text, u"Error"); }

// The sound effect or music file that failed the last start-up load; the
// decoder itself reports only to the standard error stream.
std::u16string& FailedSoundFile() {
  static std::u16string path;
  return path;
}

// The characters glyph pages are made for, in page order: each range whole.
void FillGlyphTable(char16_t (&table)[kGlyphTableUnits]) {
  static constexpr char16_t kRanges[][2] = {
      {0x0020, 0x007F}, {0x2160, 0x217F}, {0x25A0, 0x25FF}, {0x3000, 0x30FF},
      {0x31F0, 0x31FF}, {0x4E00, 0x9FFF}, {0xFF00, 0xFFEF}};
  for (char16_t& u : table) u = 0;
  int n = 0;
  for (const auto& r : kRanges)
    for (char32_t c = r[0]; c <= r[1]; ++c) table[n++] = static_cast<char16_t>(c);
}

// The sound effects, then the music streams (which start the music thread).
bool LoadSounds(System* sys, MapSceneEntity* map, CXa2* xa2) {
  CLoadFile files;
  files.system = sys;
  files.map_scene = map;
  if (!files.LoadSoundNames()) return false;
  auto& names = map->Tables.SoundNameTable.Names;
  for (int g = 0; g < kSeCount; ++g) {
    char16_t path[CLoadFile::kPathUnits];
    files.MakeDataPath(path, names[kSoundNameEffects + g]);
    if (!xa2 || !xa2->LoadOggSe(path, g)) {
      FailedSoundFile() = path;
      return false;
    }
  }
  const char16_t* tracks[kBgmTrackCount];
  for (int t = 0; t < kBgmTrackCount; ++t) tracks[t] = names[kSoundNameMusic + t];
  CLoadSnd snd(xa2, sys);
  return snd.LoadMusic(sys->DataPath, tracks, &FailedSoundFile());
}

}  // namespace

std::u16string CLoadFile::StartupFailureMessage() {
  std::u16string text = u"ゲームの初期化に失敗しました。";
  if (!FailedSoundFile().empty()) text += u" " + FailedSoundFile();
  return text;
}

bool Game::LoadGameData() {
  System* sys = system;
  MapSceneEntity* map = map_scene;
  if (!sys || !map) return false;
  DataTables& data = map->Data;
  // The helpers work on this game's objects, whatever g_game holds.
  CLoadFile files;
  files.system = sys;
  files.map_scene = map;
  FailedSoundFile().clear();

  FillTrigTable(map->Tables.TrigTable);
  if (!files.LoadItemRecords() || !files.LoadMagicRecords()) return false;
  FillLevelTable(data.LevelTable);
  if (!files.LoadItemTexts() || !files.LoadMagicTexts()) return false;

  for (int m = 0; m < kMonsterSlots; ++m) DeriveMonsterRecord(map->State.MonsterBaseTable[m], map->Monsters[m]);

  if (sys->AudioUnavailable == 0 && sys->SoundMode == 2 && !LoadSounds(sys, map, xa2)) return false;

  map->ReleaseLayerBuffer();
  sys->BgmTrack = 0;
  map->State.CurrentMap = 0;
  map->State.CountdownMap = 0;

  if (!files.LoadTalkTexts()) return false;
  if (!files.LoadBasePictureNames()) {
    ShowLoadFailure(u"失敗しました。1");
    return false;
  }
  if (!files.LoadMapPictureNames(u"scn\\scn000_1.txt")) {
    ShowLoadFailure(u"失敗しました。2");
    return false;
  }
  if (!files.LoadCommonPictureNames(u"scn\\scn000_2.txt")) {
    ShowLoadFailure(u"失敗しました。3");
    return false;
  }
  if (!files.LoadItemNames() || !files.LoadMagicNames() || !files.LoadMonsterNames() ||
      !files.LoadSystemMessages() || !files.LoadCharacterNames())
    return false;

  FillGlyphTable(data.GlyphTable);

  CReSur resur;
  resur.dx_gr = dx_gr;
  resur.system = sys;
  resur.map_scene = map;
  if (!resur.ReloadTextures(0)) {
    ShowLoadFailure(u"失敗しました。4");
    return false;
  }
  return true;
}
