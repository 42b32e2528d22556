// The application shell: the single-instance check, the start-up sequence
// and its failures, the window procedure, the main loop (one frame per
// iteration, paced by waiting), the window/full-screen switch, the device
// check and loss recovery, the play-time count, the exit writes and the
// ordered shutdown.
#include "engine/Shell.h"

#include <unistd.h>

#include "engine/CDx_Gr.h"
#include "engine/COggVStm.h"
#include "engine/CReSur.h"
#include "engine/CXa2.h"
#include "engine/CXi.h"
#include "engine/Game.h"
#include "engine/System.h"
#include "platform/Clock.h"
#include "platform/ExeDir.h"
#include "platform/FileIo.h"
#include "platform/Glyph.h"
#include "platform/Instance.h"
#include "platform/Keyboard.h"
#include "platform/MainWindow.h"
#include "platform/MessageBox.h"
#include "platform/Text16.h"
#include "world/CLoadFile.h"
#include "world/MapSceneEntity.h"

const std::int32_t FramePacingTable[27] = {0, 1, 1, 1, 0, 1, 1, 1, 0, 1, 0, 1, 1, 1,
                                           0, 0, 1, 1, 1, 1, 0, 0, 1, 1, 1, 0, 1};

namespace {

constexpr const char* kInstanceName = "Tamsi";
constexpr const char* kWindowTitle = "Tamsi";
constexpr std::uint32_t kCommandEscape = 40;
constexpr std::uint32_t kCommandAltEnter = 50;
constexpr const char16_t* kFontFile = u"VLGothic\\VL-Gothic-Regular.ttf";

// The shell's globals, one each for the life of the process.
struct ShellGlobals {
  platform::WindowPlacement saved_placement;  // the windowed placement kept in full screen
  std::uint32_t process_id = 0;
  std::uint32_t thread_id = 0;
  char16_t font_path[520] = {};
};
ShellGlobals g_shell;

// The play-time count's two wrap latches, kept between frames.
struct PlayTimeLatches {
  bool low;
  bool high;
};
PlayTimeLatches g_play_latches = {};

// Frame extents around the client area as the sizing rule sees them. SDL
// reports and sets client sizes, the frame belongs to the window manager,
// so the rule works on the client rectangle itself.
constexpr int kFrameX = 0;
constexpr int kFrameY = 0;

bool Later(std::uint32_t now, std::uint32_t target) { return static_cast<std::int32_t>(now - target) > 0; }
bool Reached(std::uint32_t now, std::uint32_t target) { return static_cast<std::int32_t>(now - target) >= 0; }
std::uint32_t Counter32() { return static_cast<std::uint32_t>(platform::QueryPerformanceCounter()); }

// How early the frame wait wakes from its sleep to yield or read the counter
// for the rest: enough for the sleep's own wake-up delay (about 90 us on a
// busy machine, timer slack included), so the wait still ends on the
// millisecond it waits for; any more is only spent yielding.
constexpr std::uint32_t kWaitSpinUs = 100;

// Teardown of a failed start or a failed recovery: the window goes, every
// resource is released in order, and the program ends with 0.
int Teardown() {
  platform::ShowCursor(true);
  platform::HideMainWindow();
  ReleaseGame();
  // The window outlives the renderer's context, which was made on it.
  platform::DestroyMainWindow();
  platform::MarkInstanceWindow(false);
  platform::VideoQuit();
  platform::ReleaseInstanceLock();
  return 0;
}

void Message(const char16_t* text, const char16_t* caption = u"Message") {
  platform::ShowMessageBox(text, caption);
}

void SwitchFullScreen(System& s) {
  s.FullScreen = ~s.FullScreen;
  // Exclusive full screen is never entered: the borderless window over the
  // display stands for it, so there is no swap-chain state to leave.
  if (s.FullScreen == 0) {
    platform::SetWindowFramed(true);
    platform::SetWindowPlacement(g_shell.saved_placement);
    platform::ShowMainWindow();
  } else if (platform::GetWindowPlacement(&g_shell.saved_placement)) {
    platform::Rect r;
    if (platform::GetPrimaryMonitorRect(&r)) {
      platform::SetWindowFramed(false);
      platform::SetWindowRect(r);
    }
  }
  s.ConfigValues[0] = s.FullScreen;
  s.FullScreenToggleRequest = 0;
}

void RunScene(Game& game, std::int32_t scene) {
  switch (scene) {
    case kSceneTitle:
      game.TitleFrame();
      break;
    case kScenePicture:
      game.PictureFrame();
      break;
    case kSceneBattle:
      game.BattleFrame();
      break;
    case kSceneField:
      game.FieldFrame();
      break;
    default:
      break;
  }
}

}  // namespace

void InitFrameTiming(FrameTiming& t) {
  t = FrameTiming{};
  t.ticks_per_frame = static_cast<std::uint32_t>(platform::QueryPerformanceFrequency()) / 60u;
}

void BeginFrame(FrameTiming& t, std::int32_t timer_mode) {
  t.timer_mode = timer_mode;
  t.frame_start = platform::TimeGetTime();
  if (timer_mode == 1) t.counter_start = Counter32();
}

void TestOverrun(FrameTiming& t) {
  const std::uint32_t target = t.frame_start + 16u + static_cast<std::uint32_t>(FramePacingTable[t.pacing_index]);
  bool over = false;
  switch (t.timer_mode) {
    case 0:
    case 2:
      over = Later(platform::TimeGetTime(), target);
      break;
    case 1:
      over = Counter32() - t.counter_start > t.ticks_per_frame;
      break;
    default:
      break;
  }
  if (over) t.skip_next_draw = 1;
}

void WaitOutFrame(const FrameTiming& t, bool window_active) {
  const std::uint32_t plain = t.frame_start + 16u;
  if (!window_active) {
    while (!Reached(platform::TimeGetTime(), plain)) platform::Sleep(1);
    return;
  }
  switch (t.timer_mode) {
    case 0: {
      // Sleeps through the frame and yields only for its last fraction of a
      // millisecond, so the wait ends on the same millisecond as a pure
      // yield loop would without keeping a core busy.
      const std::uint32_t target = plain + static_cast<std::uint32_t>(FramePacingTable[t.pacing_index]);
      platform::SleepUntilMs(target, kWaitSpinUs);
      while (!Reached(platform::TimeGetTime(), target)) platform::Sleep(0);
      break;
    }
    case 1: {
      platform::Sleep(0);
      // Most of the rest asleep, the last fraction of a millisecond read
      // off the counter.
      const std::uint32_t used = Counter32() - t.counter_start;
      if (used < t.ticks_per_frame) {
        const std::uint64_t left_us =
            static_cast<std::uint64_t>(t.ticks_per_frame - used) * 1000000ull / platform::QueryPerformanceFrequency();
        if (left_us > kWaitSpinUs) platform::SleepMicroseconds(static_cast<std::uint32_t>(left_us - kWaitSpinUs));
      }
      while (Counter32() - t.counter_start < t.ticks_per_frame) {
      }
      break;
    }
    case 2:
      while (!Reached(platform::TimeGetTime(), plain)) platform::Sleep(1);
      break;
    default:
      break;
  }
}

void AdvancePacing(FrameTiming& t, std::int32_t pattern) {
  if (pattern == 1) t.pacing_index = (t.pacing_index + 1) % 3;
  else if (pattern == 2) t.pacing_index = (t.pacing_index + 1) % 27;
}

void CountPlayTime(System& s, std::int32_t scene) {
  const bool counts = scene != kSceneTitle;
  if (s.PlayFrames == 0xFFFFFFFFu) g_play_latches.low = true;
  if (counts) ++s.PlayFrames;
  if (g_play_latches.low) {
    g_play_latches.low = false;
    s.PlayFrames = 0;
    if (s.PlayWraps == 0xFFFFFFFFu) g_play_latches.high = true;
    if (counts) ++s.PlayWraps;
    if (g_play_latches.high) {
      g_play_latches.high = false;
      s.PlayWraps = 0xFFFFFFFFu;
    }
  }
}

void ResetPlayTimeLatches() { g_play_latches = PlayTimeLatches{}; }

void CheckDevice(CDx_Gr& gr) {
  std::int32_t reason = gr.CheckDevice();
  if (reason == kDeviceOk) return;
  if (reason == kDeviceHung || reason == kDeviceReset) {
    gr.ReleaseAll();
    bool rebuilt = gr.Init() >= 0;
    Message(u"失敗しました。");
    if (rebuilt) gr.CheckDevice();  // read once more, result ignored
    return;
  }
  Message(u"失敗しました。");
}

bool RecoverDevice(Game& game) {
  System& s = *game.system;
  game.map_scene->State.PictureReloadPending = 1;
  game.dx_gr->ReleaseAll();
  if (game.dx_gr->Init() < 0) {
    Message(u"DirectGraphicsの初期化に失敗しました。");
    return false;
  }
  CReSur pictures;
  if (!pictures.ReloadTextures(0)) return false;  // the loader has said why
  game.map_scene->Data.TalkTextState.RedrawAll = 1;
  s.DeviceLost = 0;
  return true;
}

namespace {
bool g_fatal_end = false;
}  // namespace

void RequestFatalEnd() { g_fatal_end = true; }
bool FatalEndRequested() { return g_fatal_end; }
void ResetFatalEnd() { g_fatal_end = false; }

bool RunFrame(Game& game, FrameTiming& t) {
  System& s = *game.system;
  const std::int32_t scene = game.map_scene->State.SceneId;
  BeginFrame(t, s.TimerMode);
  game.xi->Update();
  if (s.WindowActive == 1) {
    RunScene(game, scene);
    if (g_fatal_end) return false;
    if (t.skip_next_draw == 1) t.skip_next_draw = 0;
    else game.dx_gr->Present();
  }
  if (s.SoundMode == 2 && s.AudioUnavailable == 0) game.xa2->RearmIdleSe();
  if (s.FullScreenToggleRequest) SwitchFullScreen(s);
  CheckDevice(*game.dx_gr);
  if (s.DeviceLost && !RecoverDevice(game)) return false;
  if (s.FrameSkip == 1) TestOverrun(t);
  WaitOutFrame(t, s.WindowActive == 1);
  AdvancePacing(t, s.PacingPattern);
  CountPlayTime(s, scene);
  // Keeping the display awake is SDL's screen-saver inhibit, in force for
  // the run; what is left of this step is the yield.
  platform::Sleep(0);
  return true;
}

void DeriveSettings(System& s) {
  switch (s.OptionBytesA[2]) {
    case 0:
      s.FullScreen = 0;
      break;
    case 1:
      s.FullScreen = 0;
      s.FullScreenToggleRequest = 1;  // the opening frame switches
      break;
    default:
      break;
  }
  s.VSync = s.OptionBytesA[3] != 0 ? 1 : 0;
  if (s.OptionBytesB[3] != 0) s.DataDirRelative = 1;
  s.Input.InputModeSetting = s.OptionBytesB[4] == 1 ? 1 : 0;
  if (s.OptionBytesB[5] <= 3) s.TimerMode = s.OptionBytesB[5];
  if (s.OptionBytesB[6] <= 2) s.PacingPattern = s.OptionBytesB[6];
  s.FrameSkip = s.OptionBytesB[7] != 0 ? 1 : 0;
  if (s.OptionBytesB[8] == 0) s.SoundMode = 0;
  else if (s.OptionBytesB[8] <= 2) s.SoundMode = 2;
  s.FontChoice = 1;
  if (s.OptionBytesB[10] != 0) s.FontQuality = 1;
  const std::int32_t config[10] = {s.FullScreen, s.VSync, s.TimerMode, s.FrameSkip, s.BgmVolume, s.SeVolume,
                                   s.Input.PadMap[0], s.Input.PadMap[1], s.Input.PadMap[2], s.Input.PadMap[3]};
  for (int i = 0; i < 10; ++i) s.ConfigValues[i] = config[i];
  s.BgmVolume *= 500;
  s.SeVolume *= 500;
  s.TexelInset = s.TexelInsetSetting;
}

void FitSizingRect(int edge, platform::Rect* r, int ex, int ey) {
  const double cw = (r->right - r->left) - ex;
  const double ch = (r->bottom - r->top) - ey;
  const double wide = 16.0 / 9.0;
  auto height_for_width = [&] { return static_cast<int>(cw * 0.5625 + ey); };
  auto width_for_height = [&] { return static_cast<int>(ch * wide + ex); };
  const bool narrow = ch != 0 && cw / ch < wide;
  switch (edge) {
    case platform::kSizeLeft:
    case platform::kSizeRight:
      r->bottom = r->top + height_for_width();
      break;
    case platform::kSizeTop:
    case platform::kSizeBottom:
      r->right = r->left + width_for_height();
      break;
    case platform::kSizeTopLeft:
      if (narrow) r->left = r->right - width_for_height();
      else r->top = r->bottom - height_for_width();
      break;
    case platform::kSizeTopRight:
      if (narrow) r->right = r->left + width_for_height();
      else r->top = r->bottom - height_for_width();
      break;
    case platform::kSizeBottomLeft:
      if (narrow) r->left = r->right - width_for_height();
      else r->bottom = r->top + height_for_width();
      break;
    case platform::kSizeBottomRight:
      if (narrow) r->right = r->left + width_for_height();
      else r->bottom = r->top + height_for_width();
      break;
    default:
      break;
  }
}

std::intptr_t WndProc(platform::WindowMessage* m) {
  System* s = g_game ? g_game->system : nullptr;
  switch (m->message) {
    case platform::kWmDestroy:
      platform::MarkInstanceWindow(false);
      platform::PostWindowMessage(platform::kWmQuit);
      return 0;
    case platform::kWmActivate:
    case platform::kWmActivateApp:
      if (s) s->WindowActive = m->wparam != 0 ? 1 : 0;
      return 0;
    case platform::kWmClose: {
      platform::ShowCursor(true);
      // The window is only hidden here and destroyed after the renderer has
      // let go of it; the destroy message follows at once as it would.
      platform::HideMainWindow();
      platform::WindowMessage destroy;
      destroy.message = platform::kWmDestroy;
      return WndProc(&destroy);
    }
    case platform::kWmCommand:
      if ((m->wparam & 0xFFFF) == kCommandEscape) platform::PostWindowMessage(platform::kWmClose);
      else if ((m->wparam & 0xFFFF) == kCommandAltEnter && s) s->FullScreenToggleRequest = 1;
      return 0;
    case platform::kWmSizing:
      FitSizingRect(static_cast<int>(m->wparam), &m->rect, kFrameX, kFrameY);
      return 0;
    default:
      // Key messages do nothing (keys are polled); screen-saver and
      // monitor-power requests are never raised here.
      return 0;
  }
}

// The two accelerators: Esc -> command 40, Alt+Enter -> command 50.
static bool TranslateAccelerator(platform::WindowMessage* m) {
  if (m->message != platform::kWmKeyDown && m->message != platform::kWmSysKeyDown) return false;
  std::uint32_t command = 0;
  if (m->wparam == platform::kVkEscape && !m->alt) command = kCommandEscape;
  else if (m->wparam == platform::kVkReturn && m->alt) command = kCommandAltEnter;
  if (!command) return false;
  platform::WindowMessage c;
  c.message = platform::kWmCommand;
  c.wparam = command;
  WndProc(&c);
  return true;
}

bool PumpMessage() {
  if (!platform::PeekWindowMessage()) return true;
  platform::WindowMessage m;
  if (!platform::GetWindowMessage(&m)) return false;
  if ((m.message == platform::kWmSysKeyDown && (m.wparam == platform::kVkMenu || m.wparam == platform::kVkF10)) ||
      m.message == platform::kWmLButtonDown)
    return true;
  if (!TranslateAccelerator(&m)) WndProc(&m);
  if (m.message == platform::kWmSizing) platform::ApplySizingRect(m.rect);
  return true;
}

bool ReleaseGame() {
  Game* game = g_game;
  if (!game) return true;
  System& s = *game->system;
  platform::SetScreenSaverActive(true);
  if (s.FontChoice == 1 && g_shell.font_path[0]) platform::RemoveFontFile(g_shell.font_path);
  game->map_scene->ReleaseLayerBuffer();
  if (s.SoundMode == 2) game->xa2->Release();
  game->dx_gr->ReleaseAll();
  if (s.SoundMode == 2) COggVStm::CloseAllStreams();
  game->DeleteObjects();
  delete game;
  g_game = nullptr;
  return true;
}

// The data folder's font; when it is missing or no font, the system's best
// Japanese font, since without one every text would be invisible. False
// (after a message) when there is none.
static bool AddGameFont(const System& s) {
  char16_t data_font[520];
  text16::Join(data_font, s.DataPath, kFontFile);
  text16::Copy(g_shell.font_path, data_font);
  if (platform::AddFontFile(g_shell.font_path) > 0) return true;
  const std::u16string fallback = platform::FindSystemJapaneseFont();
  if (!fallback.empty() && text16::Copy(g_shell.font_path, fallback.c_str()) &&
      platform::AddFontFile(g_shell.font_path) > 0)
    return true;
  g_shell.font_path[0] = 0;
  Message(text16::PathMessage(data_font, u"フォントが見つかりません。日本語のフォントがありません。").c_str());
  return false;
}

int GameMain(int, char**) {
  // 1. Single instance. A lock held by a process whose window is not up
  // (yet) lets this start run as a normal one.
  if (!platform::AcquireInstanceLock(kInstanceName) && platform::InstanceWindowExists(kInstanceName)) return 0;

  // 2. The Game and its members.
  g_game = new Game();
  Game& game = *g_game;
  System& s = *game.system;
  // (3. The message queue exists as soon as video starts; nothing to prime.)

  // 4. Program folder.
  platform::GetExeDir(s.ExeDir, 520);
  char16_t path[520];
  // What writes killed part way left beside the files written here.
  for (const char16_t* name : {u"Game.ini", u"dir.txt", u"save0001.dat", u"save0002.dat", u"save0003.dat",
                               u"save0004.dat", u"save0005.dat", u"save0006.dat", u"save0007.dat", u"save0008.dat",
                               u"save0009.dat", u"save0010.dat", u"save0011.dat", u"save0012.dat", u"save0013.dat",
                               u"save0014.dat", u"save0015.dat", u"save0016.dat"}) {
    text16::Join(path, s.ExeDir, name);
    platform::RemoveStaleTemporaries(path);
  }

  // 5-6. Settings; a missing Game.ini keeps the defaults.
  CLoadFile files;
  text16::Join(path, s.ExeDir, u"Game.ini");
  files.ReadGameIni(path);
  DeriveSettings(s);

  // 7. Data folder: no dir.txt ends the program without a word.
  text16::Join(path, s.ExeDir, u"dir.txt");
  if (!files.ReadDirTxt(path)) return Teardown();

  // 8. The images of the saves that exist; a reader failure has shown its
  // own message.
  for (int n = 1; n <= 16; ++n) {
    char16_t name[] = u"save0000.dat";
    name[6] = static_cast<char16_t>(u'0' + n / 10);
    name[7] = static_cast<char16_t>(u'0' + n % 10);
    text16::Join(path, s.ExeDir, name);
    if (platform::FileReadable(path) && !files.ReadSave(path, n - 1)) return Teardown();
  }

  // 9. Screen saver off for the run (in force once video runs, below).
  platform::SetScreenSaverActive(false);

  // 10. Data path.
  if (s.DataDirRelative == 1) text16::Join(s.DataPath, s.ExeDir, s.DirTxtText);
  else text16::Copy(s.DataPath, s.DirTxtText);

  // 11. The window system (the window class).
  if (!platform::VideoInit()) {
    Message(u"失敗");
    return Teardown();
  }
  platform::SetScreenSaverActive(false);

  // 12. The window always starts windowed, client 1280 x 720; a failure
  // here surfaces as the renderer's failure below.
  s.ScreenWidth = 1280;
  s.ScreenHeight = 720;
  platform::CreateMainWindow(kWindowTitle, 1280, 720);
  // (13. The accelerators are TranslateAccelerator above.)

  // 14. Process and thread ids.
  g_shell.process_id = static_cast<std::uint32_t>(getpid());
  g_shell.thread_id = static_cast<std::uint32_t>(gettid());

  // 15. Show it; a later start can now see that this instance's window exists.
  platform::ShowMainWindow();
  if (platform::MainWindow()) platform::MarkInstanceWindow(true);

  // 16. Pointers.
  game.dx_gr->system = game.system;
  game.dx_gr->map_scene = game.map_scene;
  game.xi->system = game.system;
  game.xa2->system = game.system;

  // 17. Font; the result is not used.
  if (s.FontChoice == 1 && !AddGameFont(s)) return Teardown();

  // 18. Music streams all closed.
  if (s.SoundMode == 2) COggVStm::MarkAllStreamsClosed();
  // (19. Timer resolution: nothing to raise here.)

  // 20. Renderer.
  if (game.dx_gr->Init() < 0) {
    Message(u"DirectGraphicsの初期化に失敗しました。");
    return Teardown();
  }

  // 21. Input mode for the run.
  s.Input.InputModeInUse = s.Input.InputModeSetting;

  // 22. Sound; no audio at all only turns sound off (CXa2::Init sets
  // AudioUnavailable), a device that cannot be opened is fatal.
  if (s.SoundMode == 2 && !game.xa2->Init()) {
    Message(u"XAudio2の初期化に失敗しました。");
    return Teardown();
  }

  // 23. Every data table, the sound effects and the music streams (which
  // starts the music thread).
  if (!game.LoadGameData()) {
    Message(CLoadFile::StartupFailureMessage().c_str());
    return Teardown();
  }

  // 24. The loop.
  FrameTiming t;
  InitFrameTiming(t);
  for (;;) {
    if (!PumpMessage()) break;
    if (!RunFrame(game, t)) return Teardown();
  }

  // Exit: the settings files, then the ordered release.
  text16::Join(path, s.ExeDir, u"Game.ini");
  if (!files.WriteGameIni(path)) {
    Message(u"ini書き込みに失敗しました。", u"Error");
    return Teardown();
  }
  text16::Join(path, s.ExeDir, u"dir.txt");
  if (!files.WriteDirTxt(path)) {
    Message(u"txt書き込みに失敗しました。", u"Error");
    return Teardown();
  }
  return Teardown();
}
