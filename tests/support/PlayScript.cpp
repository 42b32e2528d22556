/*
 * Starts the real game on a scratch program folder and then drives its main loop one frame at a
 * time for tests. The constructor repeats the start-up in order, and only a complete start-up sets
 * started_, without which no frame runs. Every way of advancing the game ends in Frame(), so
 * reseeding, frame counting and the per-frame callback happen in one place. Keys are set between
 * frames and stay as set until changed. Failures are not thrown: calls return false and why_ keeps
 * the reason.
 */
#include "tests/support/PlayScript.h"

#include <cstdlib>
#include <sstream>

#include "engine/CDx_Gr.h"
#include "engine/CReSur.h"
#include "engine/COggVStm.h"
#include "engine/CXa2.h"
#include "engine/CXi.h"
#include "engine/Game.h"
#include "engine/GameScenes.h"
#include "engine/Shell.h"
#include "engine/System.h"
#include "menus/Menu.h"
#include "platform/Clock.h"
#include "platform/FileIo.h"
#include "platform/Glyph.h"
#include "platform/Keyboard.h"
#include "platform/Text16.h"
#include "tests/support/GlTest.h"
#include "tests/world/DataLoadDemoSet.h"
#include "world/BattleRng.h"
#include "world/CLoadFile.h"
#include "world/MapSceneEntity.h"

namespace testsupport {

namespace {

// A letter's virtual-key code is its upper-case ASCII code, so "Z" gives 90 straight from the
// character. 0 means the name is unknown, which Key() turns into false.
int VirtualKey(const std::string& name) {
  if (name.size() == 1 && std::string("ZXASCVDF").find(name[0]) != std::string::npos) return name[0];
  if (name == "Up") return platform::kVkUp;
  if (name == "Down") return platform::kVkDown;
  if (name == "Left") return platform::kVkLeft;
  if (name == "Right") return platform::kVkRight;
  return 0;
}

// Every latch the game keeps between frames, as a fresh process has them.
void ResetLatches() {
  ResetReSurLatches();
  ResetPlayTimeLatches();
  Game::ResetBgmFadeLatch();
  ResetPictureSceneLatches();
  ResetTitleLatches();
  ResetPainterLatches();
  platform::KeyboardReset();
}

}  // namespace

PlayScript::PlayScript(PlayOptions options)
    : messages_(std::make_unique<MessageCapture>()),
      clock_(std::make_unique<platform::FakeClock>()),
      timing_(std::make_unique<FrameTiming>()),
      seeded_(std::make_unique<SeededDraws>(options.seed)),
      seed_(options.seed),
      seed_by_second_(options.seed_by_second) {
  ::setenv("SDL_AUDIODRIVER", "dummy", 0);
  if (!GlWindow(&why_)) return;
  if (!demoset::CopyInto(dir_.path())) {
    why_ = "the demo data set could not be built";
    return;
  }
  // Has to come before the reads below, so that a Game.ini or save put here by the test is picked
  // up.
  if (options.before_start) options.before_start(dir_.path());
  ResetLatches();

  // Start-up as the program runs it, on the test's GL window.
  g_game = new Game();
  Game& game = *g_game;
  System& s = *game.system;
  const std::u16string exe = dir_.game_path();
  text16::Copy(s.ExeDir, exe.c_str());
  CLoadFile files;
  char16_t path[520];
  text16::Join(path, s.ExeDir, u"Game.ini");
  files.ReadGameIni(path);
  DeriveSettings(s);
  // Applied after the settings are derived, so the test's choice wins over whatever Game.ini asked
  // for.
  if (!options.sound) s.SoundMode = 0;
  text16::Join(path, s.ExeDir, u"dir.txt");
  if (!files.ReadDirTxt(path)) {
    why_ = "no dir.txt";
    return;
  }
  for (int k = 0; k < 16; ++k) {
    char16_t name[13];
    SaveSlotFileName(k, name);
    text16::Join(path, s.ExeDir, name);
    // An absent slot is simply skipped; only a save that exists but fails to load stops the
    // start-up.
    if (platform::FileReadable(path) && !files.ReadSave(path, k)) {
      why_ = "a save could not be read";
      return;
    }
  }
  // DataPath must be settled before the font path below is joined onto it.
  if (s.DataDirRelative == 1) text16::Join(s.DataPath, s.ExeDir, s.DirTxtText);
  else text16::Copy(s.DataPath, s.DirTxtText);
  game.dx_gr->system = game.system;
  game.dx_gr->map_scene = game.map_scene;
  game.xi->system = game.system;
  game.xa2->system = game.system;
  if (s.FontChoice == 1) {
    char16_t font[520];
    text16::Join(font, s.DataPath, u"VLGothic\\VL-Gothic-Regular.ttf");
    // Remembered so that the destructor removes the font only if one was added.
    font_path_ = font;
    platform::AddFontFile(font);
  }
  if (s.SoundMode == 2) COggVStm::MarkAllStreamsClosed();
  if (game.dx_gr->Init() < 0) {
    why_ = "the renderer did not start";
    return;
  }
  s.Input.InputModeInUse = s.Input.InputModeSetting;
  if (s.SoundMode == 2 && !game.xa2->Init()) {
    why_ = "sound did not start";
    return;
  }
  if (!game.LoadGameData()) {
    why_ = "the start-up load failed";
    for (const std::string& t : messages_->texts()) why_ += ": " + t;
    return;
  }
  present_ = options.present;
  platform::InstallFakeClock(clock_.get());
  InitFrameTiming(*timing_);
  started_ = true;
}

// The fake clock is uninstalled first, while clock_ still exists. Members outlive this body, so
// the message capture and the scratch folder are still there while the game is released.
PlayScript::~PlayScript() {
  platform::InstallFakeClock(nullptr);
  scripted_.reset();
  seeded_.reset();
  if (g_game) ReleaseGame();
  if (!font_path_.empty()) platform::RemoveFontFile(font_path_.c_str());
  ResetLatches();
}

Game& PlayScript::game() { return *g_game; }
System& PlayScript::sys() { return *g_game->system; }
MapSceneEntity& PlayScript::world() { return *g_game->map_scene; }
BattleSceneEntity& PlayScript::battle() { return *g_game->battle_scene; }

bool PlayScript::Frame() {
  if (!started_) return false;
  // The loop's own frame skip leaves the drawing out of the next frame.
  if (!present_) timing_->skip_next_draw = 1;
  // With seed 1234 and the clock at 2,500,000 us, the seed is 1234 + 2 = 1236. After ScriptDraws
  // seeded_ is null and this is skipped.
  if (seed_by_second_ && seeded_) seeded_->SetSeed(seed_ + static_cast<std::uint32_t>(clock_->now_us / 1000000));
  // A frame that ends the loop is neither counted nor passed to after_frame_, and clearing
  // started_ makes later calls fail at once.
  if (!PumpMessage() || !RunFrame(*g_game, *timing_)) {
    why_ = "the main loop ended";
    started_ = false;
    return false;
  }
  ++frames_;
  if (after_frame_) after_frame_();
  return true;
}

bool PlayScript::Frames(int n) {
  for (int i = 0; i < n; ++i)
    if (!Frame()) return false;
  return true;
}

// The last check follows the last frame, so max_frames of 3 allows up to four checks, and 0 checks
// once without running a frame.
bool PlayScript::WaitUntil(const std::function<bool()>& pred, int max_frames) {
  for (int i = 0; i < max_frames; ++i) {
    if (pred()) return true;
    if (!Frame()) return false;
  }
  return pred();
}

bool PlayScript::Key(const std::string& name, bool down) {
  const int vk = VirtualKey(name);
  if (!vk) return false;
  platform::KeyboardSetForTests(vk, down);
  return true;
}

bool PlayScript::Run(const std::string& script) {
  std::string step;
  std::istringstream steps(script);
  while (std::getline(steps, step, ';')) {
    for (char& c : step)
      if (c == '\n') c = ' ';
    std::istringstream words(step);
    std::string verb, a;
    // "press" keeps this default of one frame, while "hold" and "wait" must give a number or the
    // step fails.
    int n = 1;
    // Blank steps are allowed, so a script may end with ';'.
    if (!(words >> verb)) continue;
    bool ok = true;
    if (verb == "wait") {
      ok = static_cast<bool>(words >> n) && Frames(n);
    } else if (verb == "hold" || verb == "press") {
      ok = static_cast<bool>(words >> a);
      if (ok && verb == "hold") ok = static_cast<bool>(words >> n);
      ok = ok && Key(a, true) && Frames(n) && Key(a, false);
    } else if (verb == "down" || verb == "up") {
      ok = static_cast<bool>(words >> a) && Key(a, verb == "down");
    } else {
      ok = false;
    }
    if (!ok) {
      // If the loop is not running, the earlier reason is kept in brackets behind the failing
      // step.
      why_ = "script step \"" + step + "\" failed" + (started_ ? "" : " (" + why_ + ")");
      return false;
    }
  }
  return true;
}

void PlayScript::ScriptDraws(std::vector<std::int32_t> values) {
  seeded_.reset();
  scripted_ = std::make_unique<ScriptedDraws>(std::move(values));
}

const std::vector<std::uint32_t>& PlayScript::Screen() {
  // Reads back at most once per frame count, so many Pixel() calls between frames cost one read.
  // Starting at -1 makes the first call read even before any frame has run.
  if (screen_frame_ != frames_) {
    g_game->dx_gr->ReadFrame(screen_, &screen_w_, &screen_h_);
    screen_frame_ = frames_;
  }
  return screen_;
}

std::uint32_t PlayScript::Pixel(int x, int y) {
  // Must precede the range check, because Screen() is what fills in the width and height.
  const std::vector<std::uint32_t>& s = Screen();
  if (x < 0 || y < 0 || x >= screen_w_ || y >= screen_h_) return 0;
  return s[static_cast<std::size_t>(y) * screen_w_ + x];
}

}  // namespace testsupport
