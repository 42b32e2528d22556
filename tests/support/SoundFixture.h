// For the sound tests: small Ogg Vorbis files made by the tests themselves
// (libvorbisenc), the reference decode of a file by libvorbisfile to compare
// what the mixer plays with what the stream holds, and the audio layer's
// test modes for the length of a scope.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/Audio.h"

namespace testsupport {

// While alive: the mixer is driven by the test alone (no device), and the
// given fault is in force. Both are undone at the end of the scope.
class ManualAudio {
 public:
  explicit ManualAudio(platform::AudioFault fault = platform::AudioFault::kNone) {
    platform::SetAudioManualMixForTests(true);
    platform::SetAudioFaultForTests(fault);
  }
  ~ManualAudio() {
    platform::SetAudioFaultForTests(platform::AudioFault::kNone);
    platform::SetAudioManualMixForTests(false);
  }
  ManualAudio(const ManualAudio&) = delete;
  ManualAudio& operator=(const ManualAudio&) = delete;
};

// Interleaved 16-bit stereo of a rising tone with a little noise: no two
// stretches of it are alike, so a position in it can be recognised.
std::vector<std::int16_t> MakeTestSignal(int frames, int seed);

// The Ogg Vorbis bytes of interleaved 16-bit samples.
std::string EncodeOgg(const std::vector<std::int16_t>& samples, int channels = 2, int rate = 44100);

// Every sample of the file as libvorbisfile decodes it (interleaved);
// empty when the file cannot be read.
std::vector<std::int16_t> DecodeOggFile(const std::string& path);

// Little-endian UTF-16 with a byte-order mark, as the game's text files are.
std::string Utf16File(const std::u16string& text);

}  // namespace testsupport
