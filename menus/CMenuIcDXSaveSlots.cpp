// The contents of the sixteen save slots in a load or save grid: label,
// faces of the saved party and play time. Every existing save is read again
// whenever the list is drawn, so a save just written, or a file changed on
// disk, shows on the next frame.
#include <cstdio>
#include <vector>

#include "engine/CDx_Gr.h"
#include "engine/CObjectIcDX.h"
#include "engine/System.h"
#include "engine/TextureSlots.h"
#include "menus/Menu.h"
#include "platform/FileIo.h"
#include "platform/Text16.h"
#include "world/CLoadFile.h"
#include "world/MapSceneEntity.h"
#include "world/TextFormats.h"

namespace {

constexpr int kFirstSlotLabel = 76;  // system message of slot 0
constexpr std::uint32_t kWhite = 0xFFFFFFFF;

int CellX(int s) { return 440 * (s % 2); }
int CellY(int s) { return 90 * (s / 2); }

// Slots whose file exists but could not be read, already reported: the grid
// is read every frame, and a box on every frame would leave the player no
// way past it. The read is still tried each frame; only the box is not
// repeated until the file reads again or is gone.
bool g_reported[kSaveSlotCount] = {};
constexpr std::size_t kSaveBytes = 65536;  // what a save file holds

}  // namespace

void SaveSlotFileName(int s, char16_t (&out)[13]) {
  const char16_t base[] = u"save0000.dat";
  for (int i = 0; i < 13; ++i) out[i] = base[i];
  const int n = s + 1;
  out[4] = static_cast<char16_t>(u'0' + n / 1000 % 10);
  out[5] = static_cast<char16_t>(u'0' + n / 100 % 10);
  out[6] = static_cast<char16_t>(u'0' + n / 10 % 10);
  out[7] = static_cast<char16_t>(u'0' + n % 10);
}

void SaveSlotPath(const System& sys, int s, char16_t (&path)[520]) {
  char16_t name[13];
  SaveSlotFileName(s, name);
  if (!text16::Join(path, sys.ExeDir, name)) path[0] = 0;
}

void CMenuIcDX::DrawSaveSlotLabels() {
  const SystemMessageNames& messages = map_scene->Data.SystemMessageTable;
  for (int s = 0; s < kSaveSlotCount; ++s) {
    const int line = kFirstSlotLabel + s;
    const int length = TextLineLength(messages.Lengths, line, SystemMessageNames::kWidth);
    const char16_t* text = messages.Name(line);
    for (int k = 0; k < length; ++k) {
      GlyphCell cell;
      GetGlyphCell(text[k], &cell);
      SpriteParams p = CObjectIcDX::Quad(cell.Slot, 314 + CellX(s) + 20 * k, 4 + CellY(s), 25, 25, cell.SourceX,
                                         cell.SourceY, 25, 25, kWhite);
      dx_gr->SetSprite(&p);
    }
  }
}

void CMenuIcDX::DrawSaveSlotFaces(int s) {
  const SaveSlotImage& image = map_scene->SaveSlots[s];
  for (int k = 0; k < kPartySlots; ++k) {
    const int id = image.PartyIds[k];
    if (id >= kCharacterCount || image.AbsentFlags[id] != 0) continue;
    SpriteParams p = CObjectIcDX::Quad(kSlotFaces, 496 + CellX(s) + 48 * k, 4 + CellY(s), 32, 80, 32 * (id % 8),
                                       80 * (id / 8), 32, 80, kWhite);
    dx_gr->SetSprite(&p);
  }
}

void CMenuIcDX::DrawSaveSlotText(int s, const char* text) {
  for (int k = 0; k < 10 && text[k]; ++k) {
    const unsigned char ch = static_cast<unsigned char>(text[k]);
    SpriteParams p = CObjectIcDX::Quad(kSlotAsciiPlain, 314 + CellX(s) + 10 * k, 60 + CellY(s), 16, 32,
                                       16 * (ch % 16), 32 * (ch / 16), 16, 32, kWhite);
    dx_gr->SetSprite(&p);
  }
}

void CMenuIcDX::DrawSaveSlotTime(int s) {
  const SaveSlotImage& image = map_scene->SaveSlots[s];
  // Counted as unsigned: a count of 2^31 frames or more shows as the
  // hours it is rather than as negative fields.
  const std::uint32_t f = image.PlayFrames;
  unsigned hours = f / 216000u, minutes = f % 216000u / 3600u, seconds = f % 3600u / 60u;
  if (image.PlayWraps != 0) {
    hours = 9999;
    minutes = 59;
    seconds = 59;
  }
  char text[32];
  std::snprintf(text, sizeof text, "%4u:%2u:%2u", hours, minutes, seconds);
  DrawSaveSlotText(s, text);
}

bool CMenuIcDX::DrawSaveSlotList() {
  DrawSaveSlotLabels();
  CLoadFile files;
  for (int s = 0; s < kSaveSlotCount; ++s) {
    char16_t path[520];
    SaveSlotPath(*system, s, path);
    if (!files.FileExists(path)) {
      g_reported[s] = false;
      continue;
    }
    if (g_reported[s]) {
      std::vector<std::uint8_t> bytes;
      if (!platform::ReadFileBytes(path, bytes, kSaveBytes)) return false;
    }
    if (!files.ReadSave(path, s)) {
      g_reported[s] = true;
      return false;
    }
    g_reported[s] = false;
    DrawSaveSlotFaces(s);
  }
  return true;
}

void CMenuIcDX::DrawSaveSlotTimes() {
  CLoadFile files;
  for (int s = 0; s < kSaveSlotCount; ++s) {
    char16_t path[520];
    SaveSlotPath(*system, s, path);
    if (files.FileExists(path)) DrawSaveSlotTime(s);
  }
}
