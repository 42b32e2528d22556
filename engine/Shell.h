// The program's entry: single-instance check, start-up, main loop, exit.
#pragma once
#include <cstdint>

#include "platform/Window.h"

class System;
class CDx_Gr;
class Game;

int GameMain(int argc, char** argv);

// Extra milliseconds added to the 16-ms frame wait, cycled by the pacing
// patterns: 1 over entries 0-2 (16, 17, 17 ms), 2 over all 27 (450 ms per
// 27 frames, exactly 60 per second), 0 stays on entry 0.
extern const std::int32_t FramePacingTable[27];

// The timing locals of the main loop.
struct FrameTiming {
  std::int32_t timer_mode = 0;       // sampled at the top of the frame
  std::uint32_t frame_start = 0;     // millisecond clock at the top of the frame
  std::uint32_t counter_start = 0;   // low 32 bits of the counter (timer mode 1)
  std::uint32_t ticks_per_frame = 0; // low 32 bits of the frequency / 60
  std::int32_t pacing_index = 0;
  std::int32_t skip_next_draw = 0;
};

// Taken once before the loop.
void InitFrameTiming(FrameTiming& t);
// Top of the frame (loop step 2).
void BeginFrame(FrameTiming& t, std::int32_t timer_mode);
// Loop step 9 (when frame skip is on): an overrun sets skip_next_draw.
void TestOverrun(FrameTiming& t);
// Loop step 10: waits out the frame by the timer mode, or 16 ms in 1-ms
// sleeps while the window is inactive.
void WaitOutFrame(const FrameTiming& t, bool window_active);
// Loop step 11.
void AdvancePacing(FrameTiming& t, std::int32_t pacing_pattern);

// Loop step 12: the play-time count with its two wraps (never in the title
// scene); its latches live between frames.
void CountPlayTime(System& s, std::int32_t scene);
void ResetPlayTimeLatches();

// Start-up step 6: the run-time switches from the option bytes as read.
void DeriveSettings(System& s);

// Keeps the client area 16:9 while the user drags edge (one of the
// platform::kSize* values) of rect; ex and ey are the horizontal and
// vertical frame extents around the client area. Other edges leave rect
// alone.
void FitSizingRect(int edge, platform::Rect* rect, int ex, int ey);

// The window procedure and the message step of the loop (takes at most one
// message; false once the quit message came).
std::intptr_t WndProc(platform::WindowMessage* msg);
bool PumpMessage();

// Releases everything in order and deletes the Game; true.
bool ReleaseGame();

// One frame of the loop after its message step (loop steps 2-13): input,
// the scene and the drawing while the window is active, sound re-arm, the
// full-screen switch, the device check and recovery, frame skip, the wait,
// pacing and play time. False means teardown.
bool RunFrame(Game& game, FrameTiming& t);

// A scene that cannot go on (a staged-loading picture that failed, its
// failure already shown) asks for the end: RunFrame then returns false and
// the game is released in order, as after a failed start-up load.
void RequestFatalEnd();
bool FatalEndRequested();
void ResetFatalEnd();

// Loop step 7: the device check (a hung or reset device is rebuilt; every
// failure is reported).
void CheckDevice(CDx_Gr& gr);
// Loop step 8, when DeviceLost is set: a new device and the pictures back.
// False means teardown (the reason has been shown).
bool RecoverDevice(Game& game);
