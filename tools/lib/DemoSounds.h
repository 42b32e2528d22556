// The demo data set's sounds: 64 music tracks and 32 sound effects
// synthesised by code and encoded as Ogg Vorbis (44,100 Hz stereo), each
// track with its ".sli" loop file, and the sound list "ogg\ogg_0000.txt"
// (names 0-63 the tracks, 64-95 the effects).
#pragma once
#include <string>

// Writes every sound file, the loop files and the sound list into dataDir
// (a native folder path), encoding on several threads. False, with a line on
// stderr, when a file cannot be written or encoded.
bool BuildDemoSounds(const std::string& dataDir);

inline constexpr char16_t kDemoSoundList[] = u"ogg\\ogg_0000.txt";
inline constexpr int kDemoTrackCount = 64;
inline constexpr int kDemoEffectCount = 32;

// Names as the sound list spells them: u"ogg\\bgm00.ogg" .. bgm63 and
// u"ogg\\se00.ogg" .. se31. The loop file is the track name + ".sli".
std::u16string DemoTrackName(int track);
std::u16string DemoEffectName(int effect);

// Loop points of a track in sample frames, as its ".sli" file holds them:
// the track plays an intro, then repeats frames
// loopStart .. loopStart + loopLength - 1; the stream runs a little past the
// loop end so the jump back is seamless.
struct DemoLoop {
  unsigned loopStart;
  unsigned loopLength;
  unsigned totalFrames;
};
DemoLoop DemoTrackLoop(int track);
