// The play-script harness: the real game, in this process, on a freshly
// built demo program folder, run frame by frame through the main loop's own
// frame function, with keys fed from a short script.
//
//   testsupport::PlayScript play;              // starts up as the program does
//   ASSERT_TRUE(play.started()) << play.why();
//   ASSERT_TRUE(play.WaitUntil([&] { return play.world().MenuStateBlock.PartyColumnState == 4; }, 200));
//   play.Run("hold Down 1; wait 2; press Z; wait 20");
//   EXPECT_EQ(play.world().State.SceneId, kSceneField);
//   std::uint32_t px = play.Pixel(640, 360);  // the frame last presented
//
// Script steps, separated by ';' or new lines:
//   hold KEY N [frames]  KEY down for N frames, then up
//   press KEY            the same as hold KEY 1
//   down KEY / up KEY    KEY goes down or up; no frame runs
//   wait N [frames]      N frames with the keys as they are
// KEY is one of Z X A S C V D F Up Down Left Right.
//
// What is real: the renderer (offscreen GL, pixels read back), the demo data
// set on disk, the start-up load, the scenes, the sound code on SDL's dummy
// audio driver. What is not: the clock (a fake one, so no frame waits in real
// time) and the random source (seeded; ScriptDraws swaps in a script).
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/TestSupport.h"

class Game;
class System;
class MapSceneEntity;
class BattleSceneEntity;
class SeededDraws;
class ScriptedDraws;
namespace platform {
class FakeClock;
}
struct FrameTiming;

namespace testsupport {

struct PlayOptions {
  bool sound = true;          // sound effects and music on the dummy driver
  std::uint32_t seed = 1234;  // of the random source
  // The seed moves on with each second of the fake clock, as the game's own
  // seed moves with the time of day: draws repeat only within one second.
  // Off, they repeat for the whole run.
  bool seed_by_second = false;
  // Runs on the program folder (ending with '/') before start-up, e.g. to
  // put save files or a Game.ini beside the program.
  std::function<void(const std::string& folder)> before_start;
  // Draw and present every frame. Off, frames run as the loop runs a frame
  // whose drawing is skipped (the software renderer is most of a frame's
  // time); turn it on with SetPresenting before reading pixels.
  bool present = true;
};

class PlayScript {
 public:
  explicit PlayScript(PlayOptions options = {});
  ~PlayScript();  // the game's own ordered release
  PlayScript(const PlayScript&) = delete;
  PlayScript& operator=(const PlayScript&) = delete;

  bool started() const { return started_; }
  const std::string& why() const { return why_; }

  Game& game();
  System& sys();
  MapSceneEntity& world();
  BattleSceneEntity& battle();
  // The program folder ('/'-ended) and as the game spells it.
  const std::string& folder() const { return dir_.path(); }
  std::u16string game_folder() const { return dir_.game_path(); }
  const MessageCapture& messages() const { return *messages_; }

  // One frame of the main loop (message step included); false once the
  // loop would end. frames() counts the frames run.
  bool Frame();
  bool Frames(int n);
  // Runs after every frame from now on, whoever runs the frames (the
  // by-keys helpers included); empty to stop.
  void AfterEachFrame(std::function<void()> check) { after_frame_ = std::move(check); }
  int frames() const { return frames_; }
  // Runs the script; false (and why() says which step) on a bad step or a
  // loop that ended.
  bool Run(const std::string& script);
  // Frames until pred() holds (checked before each frame); false when it
  // still does not after max_frames.
  bool WaitUntil(const std::function<bool()>& pred, int max_frames);

  // Keys by script name ("Z", "Down"); false for an unknown name.
  bool Key(const std::string& name, bool down);

  // The random source: the harness's seed, or this script from now on.
  void ScriptDraws(std::vector<std::int32_t> values);

  void SetPresenting(bool on) { present_ = on; }
  bool presenting() const { return present_; }

  // The frame last presented, 0xAARRGGBB, top-left origin.
  std::uint32_t Pixel(int x, int y);
  const std::vector<std::uint32_t>& Screen();

 private:
  TempDir dir_;
  std::unique_ptr<MessageCapture> messages_;
  std::unique_ptr<platform::FakeClock> clock_;
  std::unique_ptr<FrameTiming> timing_;
  std::unique_ptr<SeededDraws> seeded_;
  std::unique_ptr<ScriptedDraws> scripted_;
  std::vector<std::uint32_t> screen_;
  int screen_w_ = 0, screen_h_ = 0, screen_frame_ = -1;
  std::u16string font_path_;
  bool started_ = false;
  bool present_ = true;
  std::uint32_t seed_ = 0;
  bool seed_by_second_ = false;
  std::string why_;
  int frames_ = 0;
  std::function<void()> after_frame_;
};

}  // namespace testsupport
