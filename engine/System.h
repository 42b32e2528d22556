// Settings and per-frame machine state. One object for the run, owned by
// Game; shared with the music thread through integer fields whose only
// writer is the main thread. The three the thread reads while the main
// thread may write them are atomic.
#pragma once
#include <atomic>
#include <cstdint>

// The input snapshot, rewritten by CXi::Update every frame. Directions: up 1,
// down 2, left 4, right 8. Buttons: Z 1, X 2, A 4, S 8, C 16, V 32, D 64, F 128.
struct InputState {
  std::int32_t DirectionBits = 0;
  std::int32_t DirectionLatch = 0;
  std::int32_t ButtonBits = 0;
  std::int32_t ButtonLatch = 0;
  std::int32_t InputModeInUse = 0;    // 0 keyboard only, 1 keyboard merged with pad 0
  std::int32_t InputModeSetting = 0;  // from Game.ini byte 17
  std::uint8_t PadMap[16] = {};       // pad button choice per game button; 0-3 serve Z, X, A, S
  std::uint8_t* PadMapPtr = nullptr;
};

constexpr int kBgmTrackCount = 64;

class System {
 public:
  System();
  virtual ~System() = default;

  // Game.ini bytes 0-4 as read; byte 2 is the screen mode, byte 3 vsync.
  std::uint8_t OptionBytesA[5] = {0, 1, 0, 1, 1};
  float TexelInsetSetting = 0.000001f;  // Game.ini bytes 5-8
  float SecondFloatSetting = 0.0f;      // Game.ini bytes 9-12, kept and written back
  // Game.ini bytes 13-23 as read; bytes 16-21 and 23 drive the derived fields.
  std::uint8_t OptionBytesB[11] = {1, 0, 0, 1, 1, 0, 1, 0, 1, 1, 1};
  char16_t DataFolderName[160] = {};

  // --- screen group (System::GetScreen) ---
  std::int32_t ScreenWidth = 1280;
  std::int32_t ScreenHeight = 720;
  std::int32_t ViewWidth = 1248;
  std::int32_t ViewHeight = 720;
  std::int32_t PacingPattern = 0;
  std::int32_t TimerMode = 0;
  std::int32_t FullScreen = 0;  // 0 windowed, all bits set full screen
  std::int32_t VSync = 0;
  // 0 screen mode, 1 vsync, 2 timer mode, 3 frame skip, 4 music step,
  // 5 effect step, 6-9 pad choice for Z, X, A, S, 10 window skin.
  std::int32_t ConfigValues[11] = {};
  std::int32_t* ConfigValuesPtr = nullptr;
  std::int32_t DeviceLost = 0;
  std::int32_t FullScreenToggleRequest = 0;

  InputState Input;

  // --- key group (System::GetKeyBlock) ---
  std::uint8_t KeyStates[256] = {};  // 0x80 when the virtual key is down this frame
  float TexelInset = 0.000001f;
  std::int32_t FontChoice = 0;
  std::int32_t FontQuality = 0;
  std::atomic<std::int32_t> WindowActive{1};
  std::int32_t FrameSkip = 0;
  std::uint32_t PlayFrames = 0;
  std::uint32_t PlayWraps = 0;
  std::int32_t AudioUnavailable = 0;
  std::int32_t SoundMode = 0;  // 0 no sound, 2 sound on
  std::atomic<std::int32_t> BgmTrack{0};  // 0 is silence
  std::int32_t BgmTrackBeforeBattle = 0;
  std::int32_t BgmPreviousTrack = 0;
  std::int32_t BgmRestartRequest = 1;
  std::int32_t BgmVolume = 0;  // 1/10,000 (step x 500)
  std::int32_t SeVolume = 0;
  std::int32_t BgmFadeCounter = 0;
  std::int32_t BgmFadeOutRequest = 0;  // only ever cleared
  std::int32_t BgmFadeInRequest = 0;
  // --- end of key group ---

  std::int32_t DataDirRelative = 0;
  std::atomic<std::int32_t> StreamStop{0};
  std::uint32_t LoopStart[kBgmTrackCount] = {};   // sample frames, from the .sli file
  std::uint32_t LoopLength[kBgmTrackCount] = {};
  char16_t ExeDir[520] = {};
  char16_t DirTxtText[520] = {};
  char16_t DataPath[520] = {};

  // The three field groups handed to the field menu and the battle.
  std::int32_t* GetScreen() { return &ScreenWidth; }
  std::uint8_t* GetKeyBlock() { return KeyStates; }
  InputState* GetInput() { return &Input; }
};
