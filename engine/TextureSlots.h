// The 1568 texture slots shared by every part of the game, and what each
// range holds. Slots below kSmallTextureFirstSlot hold 512 x 512 textures,
// the rest 128 x 128; the renderer turns texels into texture coordinates by
// that rule.
#pragma once

constexpr int kTextureSlotCount = 1568;

// Pictures named by the picture-name table entry of the same number.
constexpr int kPictureSlotFirst = 0;
constexpr int kPictureSlotEnd = 424;  // one past the last
constexpr int kSlotTitleBackground = 0;
constexpr int kSlotTitleLogo = 2;  // title logo and menu words
constexpr int kSlotPictureScene = 3;
constexpr int kSlotWindowSkins = 5;
// Replaced by the two ASCII sheets in step 0 of the staged loading.
constexpr int kSlotAsciiPlain = 6;
constexpr int kSlotAsciiOutline = 7;
// Interface parts; its cell at (32, 0) size 16 x 16 is the plain fill of
// fades and masks.
constexpr int kSlotInterface = 120;
constexpr int kSlotFaces = 131;
constexpr int kSlotMapPicturesFirst = 160;
constexpr int kSlotMapPicturesEnd = 184;
constexpr int kSlotLeader = 184;
constexpr int kSlotBattleBackgroundsFirst = 280;
constexpr int kSlotBattleBackgroundsEnd = 296;
constexpr int kSlotMonstersFirst = 296;

// Glyph pages made from the glyph table (424-478 hold characters).
constexpr int kGlyphPageSlotFirst = 424;
constexpr int kGlyphPageSlotEnd = 520;
constexpr int kGlyphPageCharSlotEnd = 479;

// Single glyphs of the message typewriter, made and released as text shows.
constexpr int kSingleGlyphSlotFirst = 528;
constexpr int kSingleGlyphSlotEnd = 1328;

constexpr int kSmallTextureFirstSlot = 528;
constexpr int kLargeTextureSize = 512;
constexpr int kSmallTextureSize = 128;
