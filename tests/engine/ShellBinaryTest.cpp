// The built game on a real program folder: a missing dir.txt, the single
// instance, the exit writes when the window is asked to close or the game
// is sent SIGTERM or SIGINT, and a message box that an end request or a
// killed game takes down.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/TestSupport.h"
#include "tests/support/Xvfb.h"
#include "tools/lib/DemoData.h"

namespace fs = std::filesystem;

namespace {

class ProgramFolder {
 public:
  ProgramFolder() {
    fs::copy_file(TAMSI_BINARY_DIR "/tamsi", dir.file("tamsi"));
    fs::create_directories(dir.file("run"));
  }
  // The shader files the renderer reads from the current folder.
  void AddShaders() {
    for (const char* name : {"SampleVS.cso", "SamplePS.cso"})
      if (fs::exists(std::string(TAMSI_BINARY_DIR "/") + name))
        fs::copy_file(std::string(TAMSI_BINARY_DIR "/") + name, dir.file(name));
  }
  // Starts the game in its folder with its own runtime folder (so the
  // instance lock is private to the test); with_display false also takes
  // the display away.
  pid_t Start(const std::string& log, bool with_display) {
    pid_t pid = fork();
    if (pid == 0) {
      setpgid(0, 0);  // its own group, so that a message box it forks goes with it
      if (chdir(dir.path().c_str()) != 0) _exit(126);
      setenv("XDG_RUNTIME_DIR", dir.file("run").c_str(), 1);
      setenv("SDL_AUDIODRIVER", "dummy", 1);
      for (const auto& [k, v] : env) setenv(k.c_str(), v.c_str(), 1);
      // The system's GL and D-Bus libraries keep allocations past exit (some
      // from modules already unloaded, which no suppression can name); the
      // in-process tests check our own leaks.
      setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
      if (!with_display) unsetenv("DISPLAY");
      std::string out = dir.file(log);
      if (!freopen(out.c_str(), "w", stdout) || !freopen(out.c_str(), "a", stderr)) _exit(125);
      execl("./tamsi", "tamsi", static_cast<char*>(nullptr));
      _exit(127);
    }
    return pid;
  }
  std::string LockFile() const { return dir.file("run/Tamsi.lock"); }
  // Extra environment for the game's next starts.
  std::vector<std::pair<std::string, std::string>> env;

  testsupport::TempDir dir;
};

// Waits for the process to end; -1 when it did not within the time.
int WaitExit(pid_t pid, int timeout_ms) {
  for (int waited = 0; waited <= timeout_ms; waited += 20) {
    int status;
    if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return -1;
}

void Kill(pid_t pid) {
  kill(-pid, SIGKILL);
  waitpid(pid, nullptr, 0);
}

TEST(ShellBinary, MissingDirTxtEndsSilentlyBeforeAnyWindow) {
  ProgramFolder game;
  pid_t pid = game.Start("log.txt", false);
  int code = WaitExit(pid, 60000);
  if (code < 0) Kill(pid);
  EXPECT_EQ(code, 0);
  // No message: without a display one would have gone to the log.
  EXPECT_EQ(game.dir.read("log.txt"), "");
  EXPECT_FALSE(fs::exists(game.dir.file("Game.ini")));
  EXPECT_FALSE(fs::exists(game.dir.file("dir.txt")));
}

// Starts the first instance and waits until it has marked its window.
bool StartFirst(ProgramFolder& game, pid_t* pid) {
  *pid = game.Start("first.txt", true);
  for (int i = 0; i < 3000; ++i) {
    if (game.dir.read("run/Tamsi.lock") == "1") return true;
    if (WaitExit(*pid, 0) >= 0) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

TEST(ShellBinary, SecondStartEndsAtOnceWhileTheFirstWindowExists) {
  testsupport::XvfbDisplay display;
  ASSERT_TRUE(display.ok()) << display.error();
  ProgramFolder game;
  game.AddShaders();
  // No data folder: the first instance stops at its load failure with the
  // window up, which is all a second start looks for.
  game.dir.write("dir.txt", std::string("\xFF\xFE" "d\0a\0t\0a\0\\\0", 12));
  pid_t first;
  ASSERT_TRUE(StartFirst(game, &first)) << game.dir.read("first.txt");

  pid_t second = game.Start("second.txt", true);
  int second_code = WaitExit(second, 30000);
  if (second_code < 0) Kill(second);
  EXPECT_EQ(second_code, 0);
  EXPECT_EQ(game.dir.read("second.txt"), "");
  EXPECT_EQ(WaitExit(first, 0), -1) << "the first instance is still running";
  Kill(first);
}

TEST(ShellBinary, CloseRunsTheExitWritesOnTheDemoData) {
  testsupport::XvfbDisplay display;
  ASSERT_TRUE(display.ok()) << display.error();
  ProgramFolder game;
  game.AddShaders();
  ASSERT_TRUE(BuildDemoData(game.dir.path()));
  const std::string dirtxt = game.dir.read("dir.txt");
  // SIGTERM and SIGINT end the game as the close button does.
  for (int sig : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(strsignal(sig));
    std::remove(game.dir.file("Game.ini").c_str());
    pid_t first;
    ASSERT_TRUE(StartFirst(game, &first)) << game.dir.read("first.txt");
    // Let the loop run a moment, then ask the game to end.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    ASSERT_EQ(WaitExit(first, 0), -1) << game.dir.read("first.txt");
    kill(first, sig);
    int code = WaitExit(first, 30000);
    if (code < 0) Kill(first);
    EXPECT_EQ(code, 0) << game.dir.read("first.txt");
    const std::string ini = game.dir.read("Game.ini");
    ASSERT_EQ(ini.size(), 40u);
    EXPECT_EQ(ini[3], 1);   // vsync on, as with no Game.ini
    EXPECT_EQ(ini[22], 1);  // font choice
    EXPECT_EQ(game.dir.read("dir.txt"), dirtxt);
    EXPECT_EQ(game.dir.read("run/Tamsi.lock"), "0");
  }
}

// The processes running the game binary of this folder (the game, its box
// host and the box).
std::vector<pid_t> ProcessesOf(const std::string& binary) {
  std::vector<pid_t> out;
  std::error_code ec;
  const fs::path want = fs::canonical(binary, ec);
  for (const auto& e : fs::directory_iterator("/proc", ec)) {
    const std::string name = e.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::error_code ec2;
    const fs::path exe = fs::read_symlink(e.path() / "exe", ec2);
    if (!ec2 && exe == want) out.push_back(static_cast<pid_t>(std::stoi(name)));
  }
  return out;
}

// Whether the process runs as the game's box host (its arguments say so; a
// child forked by a library and not yet on its own program does not).
bool IsBoxHost(pid_t p) {
  std::ifstream in("/proc/" + std::to_string(p) + "/cmdline", std::ios::binary);
  const std::string args((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return args.find("--tamsi-message-box") != std::string::npos;
}

// Waits until the game's box host runs (its box is up).
bool WaitForBox(const std::string& binary, pid_t game, int timeout_ms) {
  for (int waited = 0; waited <= timeout_ms; waited += 20) {
    for (pid_t p : ProcessesOf(binary))
      if (p != game && IsBoxHost(p)) return true;
    if (WaitExit(game, 0) >= 0) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

bool NoneLeft(const std::string& binary, int timeout_ms) {
  for (int waited = 0; waited <= timeout_ms; waited += 20) {
    if (ProcessesOf(binary).empty()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  for (pid_t p : ProcessesOf(binary)) kill(p, SIGKILL);
  return false;
}

// A start-up failure's box is up (no data folder): SIGTERM or SIGINT takes
// it down and the game ends; a game killed outright takes its box along.
TEST(ShellBinary, AnEndRequestOrAKillTakesTheMessageBoxDown) {
  testsupport::XvfbDisplay display;
  ASSERT_TRUE(display.ok()) << display.error();
  for (int sig : {SIGTERM, SIGINT, SIGKILL}) {
    SCOPED_TRACE(strsignal(sig));
    ProgramFolder game;
    game.AddShaders();
    game.dir.write("dir.txt", std::string("\xFF\xFE" "d\0a\0t\0a\0\\\0", 12));
    const std::string binary = game.dir.file("tamsi");
    pid_t pid = game.Start("log.txt", true);
    ASSERT_TRUE(WaitForBox(binary, pid, 60000)) << game.dir.read("log.txt");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ASSERT_EQ(WaitExit(pid, 0), -1) << "the box waits for its OK";
    kill(pid, sig);
    const int code = WaitExit(pid, 10000);
    if (code < 0) Kill(pid);
    EXPECT_EQ(code, sig == SIGKILL ? 128 + SIGKILL : 0) << game.dir.read("log.txt");
    EXPECT_TRUE(NoneLeft(binary, 5000)) << "no box process outlives the game";
    EXPECT_EQ(game.dir.read("run/Tamsi.lock"), sig == SIGKILL ? "1" : "0");
  }
}

// The data folder's font removed: the game runs on the system's Japanese
// font; with no Japanese font on the system either, start-up stops at a
// message instead of running with invisible text.
TEST(ShellBinary, AMissingFontFallsBackToTheSystemsOrStopsWithAMessage) {
  testsupport::XvfbDisplay display;
  ASSERT_TRUE(display.ok()) << display.error();
  ProgramFolder game;
  game.AddShaders();
  ASSERT_TRUE(BuildDemoData(game.dir.path()));
  std::size_t removed = 0;
  for (const auto& e : fs::recursive_directory_iterator(game.dir.path()))
    if (e.path().filename() == "VL-Gothic-Regular.ttf") removed += fs::remove(e.path());
  ASSERT_EQ(removed, 1u);
  const std::string binary = game.dir.file("tamsi");

  pid_t pid;
  ASSERT_TRUE(StartFirst(game, &pid)) << game.dir.read("first.txt");
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  EXPECT_EQ(ProcessesOf(binary).size(), 1u) << "no message box: the system's font serves";
  kill(pid, SIGTERM);
  int code = WaitExit(pid, 30000);
  if (code < 0) Kill(pid);
  EXPECT_EQ(code, 0) << game.dir.read("first.txt");
  EXPECT_EQ(game.dir.read("Game.ini").size(), 40u) << "the loop ran and ended in order";

  // A font configuration that knows no fonts at all.
  game.dir.write("fonts.conf", "<?xml version=\"1.0\"?>\n<fontconfig><cachedir>" + game.dir.file("fc") +
                                   "</cachedir></fontconfig>\n");
  game.env = {{"FONTCONFIG_FILE", game.dir.file("fonts.conf")}};
  std::remove(game.dir.file("Game.ini").c_str());
  pid = game.Start("log.txt", true);
  ASSERT_TRUE(WaitForBox(binary, pid, 60000)) << game.dir.read("log.txt");
  kill(pid, SIGTERM);
  code = WaitExit(pid, 10000);
  if (code < 0) Kill(pid);
  EXPECT_EQ(code, 0);
  EXPECT_FALSE(fs::exists(game.dir.file("Game.ini"))) << "start-up ended before the loop";
  EXPECT_TRUE(NoneLeft(binary, 5000));
}

}  // namespace
