// What the renderer leaves out to save work changes no pixel: quads that
// blend by a factor of 0 are not sent, nor quads whose pixels all sample
// texels the shader drops (blank cells of a sheet, an empty slot), the frame
// goes straight to a window of the target's size instead of through a copy,
// and only the queued quads' corners are uploaded, written in place over the
// vertex store made once. The game starts fewer software-rasteriser threads
// than the machine has processors, and the picture is the same with any
// number of them.
#include <SDL.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "engine/Game.h"
#include "menus/Menu.h"
#include "platform/Gpu.h"
#include "platform/MainWindow.h"
#include "platform/Window.h"
#include "tests/support/FieldMenuByKeys.h"
#include "tests/support/GlTest.h"
#include "tests/support/PlayScript.h"
#include "tests/support/TestSupport.h"
#include "world/MapSceneEntity.h"

namespace {

constexpr std::uint16_t kRed = 0x7C00, kGreen = 0x03E0, kWhite = 0x7FFF;

std::size_t Differing(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b) {
  if (a.size() != b.size()) return std::max(a.size(), b.size());
  std::size_t n = 0;
  for (std::size_t i = 0; i < a.size(); ++i) n += a[i] != b[i];
  return n;
}

class RendererFrameCost : public testsupport::GlTest {
 protected:
  void SetUp() override {
    GlTest::SetUp();
    if (HasFatalFailure()) return;
    MakeSlots();
  }
  void MakeSlots() {
    FillSlot16(20, 512, kRed);
    MakeSlot16(21, 512, [](int x, int y) -> std::uint16_t { return (x / 4 + y / 4) % 2 ? kWhite : 0; });
    MakeSlot16(120, 512, [](int x, int y) -> std::uint16_t { return x >= 32 && x < 48 && y < 16 ? kWhite : 0; });
    FillSlot16(600, 128, kGreen);
  }
  void Queue(SpriteParams p) { gr()->SetSprite(&p); }
  SpriteParams Fill(int x, int y, int w, int h, std::uint32_t colour, int mode = 0) {
    SpriteParams p = Quad(120, x, y, w, h, 16, 16, colour, mode);
    p.source_x = 32;
    return p;
  }
  // A frame as the scenes end theirs, with the invisible quads between
  // others of every blend state: pictures, a half fade, a special-mode
  // quad, the level-0 fade (white and tinted), a level-0 quad in the
  // special mode (which does change pixels), border masks.
  int QueueScene() {
    int invisible = 0;
    Queue(Quad(20, 0, 0, 640, 720, 16, 16, 0xFFFFFFFF));
    Queue(Quad(21, 300, 100, 500, 400, 64, 64, 0xFFFFFFFF));
    Queue(Fill(0, 0, 1280, 720, 0x00FFFFFF)), ++invisible;  // between two state-0 quads
    SpriteParams turned = Quad(600, 700, 300, 200, 100, 128, 128, 0xFFFFFFFF);
    turned.angle_z = 40;
    Queue(turned);
    Queue(Quad(21, 900, 50, 300, 300, 32, 32, 0xFF808080));
    Queue(Fill(100, 400, 600, 200, 0x80FFFFFF));
    Queue(Fill(0, 0, 1280, 720, 0x00FF2040)), ++invisible;
    Queue(Quad(600, 50, 500, 300, 150, 128, 128, 0x40FF8040, 1));
    Queue(Fill(600, 0, 500, 300, 0x00FFFFFF, 1));  // special mode: not invisible
    Queue(Fill(0, 0, 1280, 720, 0x00000000)), ++invisible;
    Queue(Fill(-256, -256, 1760, 256, 0xFFFFFFFF)), ++invisible;  // wholly above the screen
    Queue(Fill(-240, -256, 256, 1232, 0xFFFFFFFF));
    Queue(Fill(1264, -256, 256, 1232, 0xFFFFFFFF));
    return invisible;
  }
  // Draws the scene queue as configured and returns the window's picture.
  std::vector<std::uint32_t> Draw(bool skip, bool direct, bool batched, int* calls = nullptr) {
    gr()->SetSkipInvisible(skip);
    gr()->SetDirectDraw(direct);
    gr()->SetBatchedDraw(batched);
    PresentAndRead();
    if (calls) *calls = gr()->DrawCallsLastFrame();
    EXPECT_EQ(gr()->DrewDirect(), direct);
    return frame();
  }
};

TEST_F(RendererFrameCost, LeavingOutInvisibleQuadsAndTheCopyKeepsEveryPixel) {
  const int invisible = QueueScene();
  const int queued = static_cast<int>(gr()->QuadCount());
  // The reference: every quad sent, the frame copied to the window.
  int calls = 0;
  const std::vector<std::uint32_t> reference = Draw(false, false, false, &calls);
  EXPECT_EQ(calls, queued);
  std::size_t lit = std::count_if(reference.begin(), reference.end(), [](std::uint32_t v) { return v != 0; });
  ASSERT_GT(lit, reference.size() / 2);

  struct Way {
    bool skip, direct, batched;
  };
  for (const Way w : {Way{true, false, false}, Way{false, true, false}, Way{true, true, false},
                      Way{true, true, true}, Way{true, false, true}}) {
    const std::vector<std::uint32_t> got = Draw(w.skip, w.direct, w.batched, &calls);
    EXPECT_EQ(Differing(reference, got), 0u) << "skip " << w.skip << " direct " << w.direct << " batched "
                                             << w.batched;
    if (w.skip && !w.batched) {
      EXPECT_EQ(calls, queued - invisible);
    }
  }
}

// A sheet of 16 x 32 cells as the text sheets are laid out: every other cell
// blank; of the drawn ones, one holds only its top-left texel, one only its
// bottom-right texel, one a single texel in its middle.
TEST_F(RendererFrameCost, QuadsSamplingOnlyDroppedTexelsAreLeftOutAndNoPixelChanges) {
  MakeSlot16(30, 512, [](int x, int y) -> std::uint16_t {
    const int cx = x / 16, cy = y / 32, ix = x % 16, iy = y % 32;
    if ((cx + cy) % 2 == 0) return 0;  // blank cell
    if (cx == 1 && cy == 0) return ix == 0 && iy == 0 ? kWhite : 0;
    if (cx == 3 && cy == 0) return ix == 15 && iy == 31 ? kWhite : 0;
    if (cx == 5 && cy == 0) return ix == 7 && iy == 20 ? kWhite : 0;
    return (ix + iy) % 3 ? kGreen : 0;
  });
  ASSERT_EQ(gr()->ShareTexture(31, 30), 1);
  auto cell = [](int slot, int x, int y, int cx, int cy, std::uint32_t colour = 0xFFFFFFFF, int mode = 0) {
    SpriteParams p = Quad(slot, x, y, 16, 32, 16, 32, colour, mode);
    p.source_x = 16 * cx;
    p.source_y = 32 * cy;
    return p;
  };
  Queue(Quad(20, 0, 0, 1280, 720, 16, 16, 0xFF404040));  // a ground to blend over
  int blank = 0;
  // Blank cells at one texel a pixel, under every blend mode and tint, on a
  // shared slot, and flipped every way.
  for (int k = 0; k < 8; ++k) {
    Queue(cell(k % 2 ? 31 : 30, 20 + 20 * k, 20, 2 * k % 16, 0, k % 3 ? 0x80FF2040 : 0xFFFFFFFF, k % 2)), ++blank;
    SpriteParams f = cell(30, 20 + 20 * k, 60, 0, 2 * (k % 4));
    f.flip = k % 4;
    Queue(f), ++blank;
  }
  // Blank cells scaled about a pivot to fractional pixels, and stretched.
  for (int k = 0; k < 6; ++k) {
    SpriteParams p = cell(30, 200 + 60 * k, 120, 2, 2);
    p.scale_x = 0.37f + 0.61f * k;
    p.scale_y = 1.13f + 0.29f * k;
    p.pivot_x = 3.3f;
    p.pivot_y = 7.7f;
    p.flip = k % 4;
    Queue(p), ++blank;
  }
  // An empty slot, and a blank cell wholly off the screen.
  Queue(Quad(77, 300, 300, 200, 200, 64, 64, 0xFFFFFFFF)), ++blank;
  Queue(cell(30, 1300, 300, 0, 0)), ++blank;
  // Cells that each draw a single texel, at one texel a pixel, flipped (the
  // texel inset reaches over the cell's edge) and scaled.
  for (int k = 0; k < 4; ++k) {
    for (int cx : {1, 3, 5}) {
      SpriteParams p = cell(30, 400 + 40 * cx + 8 * k, 400 + 50 * k, cx, 0);
      p.flip = k;
      if (k == 3) p.scale_x = p.scale_y = 2.71f;
      Queue(p);
    }
  }
  // Drawn cells, a turned blank one (not looked into), and a source that
  // wraps past the sheet's right edge onto drawn cells.
  Queue(cell(30, 900, 500, 2, 1, 0xFFFFFFFF, 1));
  SpriteParams turned = cell(30, 950, 500, 0, 0);
  turned.angle_z = 64;
  Queue(turned);
  SpriteParams wrap = Quad(30, 1000, 500, 64, 64, 64, 64, 0xFFFFFFFF);
  wrap.source_x = 496;
  wrap.source_y = 32;
  Queue(wrap);
  const int queued = static_cast<int>(gr()->QuadCount());

  int calls = 0;
  const std::vector<std::uint32_t> reference = Draw(false, false, false, &calls);
  ASSERT_EQ(calls, queued);
  // Every single-texel cell shows.
  for (int k = 0; k < 4; ++k) {
    for (int cx : {1, 3, 5}) {
      const int x0 = 400 + 40 * cx + 8 * k, y0 = 400 + 50 * k;
      int lit = 0;
      for (int y = y0 - 60; y < y0 + 100; ++y)
        for (int x = x0 - 60; x < x0 + 60; ++x) lit += testsupport::ChanR(Pixel(x, y)) > 240;
      EXPECT_GT(lit, 0) << "cell " << cx << " way " << k;
    }
  }
  const std::vector<std::uint32_t> skipped = Draw(true, false, false, &calls);
  EXPECT_EQ(Differing(reference, skipped), 0u);
  EXPECT_EQ(calls, queued - blank);
  EXPECT_EQ(Differing(reference, Draw(true, true, true)), 0u);
}

// The shipped shaders take each quad's colour from one corner and
// interpolate its texture coordinates without perspective; every pixel comes
// out as with plain smooth interpolation of both, for turned, tilted,
// flipped, scaled and tinted quads under every blend state.
TEST_F(RendererFrameCost, TheShadersDrawEveryPixelAsSmoothInterpolationDoes) {
  auto queue = [&] {
    gr()->ClearSprites();
    QueueScene();
    for (int k = 0; k < 12; ++k) {
      SpriteParams p = Quad(k % 3 == 0 ? 600 : 21, 40 + 100 * k, 80 + 37 * (k % 5), 90, 70, 37 + 5 * k, 29 + 3 * k,
                            0xFF000000u | (0x10305070u * (k + 1) & 0xFFFFFF), k % 3);
      if (k % 4 == 1) p.colour = 0x90FFFFFF;  // a half factor
      p.source_x = 7 * k;
      p.source_y = 11 * k;
      p.scale_x = 0.73f + 0.21f * k;
      p.scale_y = 1.37f - 0.07f * k;
      p.pivot_x = 45.5f;
      p.pivot_y = 35.25f;
      p.flip = k % 4;
      p.angle_x = k % 2 ? 19 * k : 0;  // tilted out of the screen: z differs per corner
      p.angle_y = k % 3 ? 23 * k : 0;
      p.angle_z = 29 * k;
      Queue(p);
    }
  };
  queue();
  const std::vector<std::uint32_t> shipped = Draw(true, true, true);

  // The same shaders with smooth interpolation, from a folder of their own.
  testsupport::TempDir dir;
  for (const char* name : {"SampleVS.cso", "SamplePS.cso"}) {
    std::ifstream in(name, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(text.empty()) << name;
    for (const std::string word : {"flat ", "noperspective "})
      for (std::size_t at; (at = text.find(word)) != std::string::npos;) text.erase(at, word.size());
    dir.write(name, text);
  }
  const std::filesystem::path here = std::filesystem::current_path();
  std::filesystem::current_path(dir.path());
  const int init = gr()->Init();
  std::filesystem::current_path(here);
  ASSERT_EQ(init, kGrInitOk);
  MakeSlots();
  queue();
  const std::vector<std::uint32_t> smooth = Draw(true, true, true);
  EXPECT_EQ(Differing(shipped, smooth), 0u);
  std::size_t lit = std::count_if(smooth.begin(), smooth.end(), [](std::uint32_t v) { return v != 0; });
  EXPECT_GT(lit, smooth.size() / 2);
}

TEST_F(RendererFrameCost, TheVertexStoreWrittenInPlaceDrawsEveryFrameAsOnAFreshDevice) {
  // Three queues: the scene, and two full ones (every entry of the store
  // written) that differ in every quad. Each is drawn first on a device of
  // its own, whose store held nothing before.
  auto queue = [&](int which) {
    gr()->ClearSprites();
    if (which == 0) {
      QueueScene();
      return;
    }
    for (std::uint32_t i = 0; i < CDx_Gr::kMaxQuads; ++i) {
      const int x = static_cast<int>(i % 160) * 8, y = static_cast<int>(i / 160 % 90) * 8;
      const std::uint32_t colour = 0xFF000000u | ((i + 977u * which) * 2654435761u >> 8);
      Queue(Quad((i + which) % 3 ? 21 : 600, x + which, y, 8 + static_cast<int>(i / 14400) * 3, 8, 16, 16,
                 colour, static_cast<int>((i + which) % 5 == 0)));
    }
  };
  std::vector<std::uint32_t> fresh[3];
  for (int which = 0; which < 3; ++which) {
    gr()->ReleaseAll();
    ASSERT_EQ(gr()->Init(), kGrInitOk);
    gr()->SetFrameCapture(true);
    MakeSlots();
    queue(which);
    fresh[which] = Draw(true, true, true);
  }
  ASSERT_NE(Differing(fresh[0], fresh[1]), 0u);
  ASSERT_NE(Differing(fresh[1], fresh[2]), 0u);
  // On one device, each after the others, longer and shorter, and after a
  // frame with nothing queued (which uploads nothing and shows black).
  for (int which : {1, 2, 0, 2, 1, 0, -1, 2, -1, 0, 1}) {
    if (which < 0) {
      gr()->ClearSprites();
      const std::vector<std::uint32_t> empty = Draw(true, true, true);
      EXPECT_EQ(std::count(empty.begin(), empty.end(), 0u), static_cast<std::ptrdiff_t>(empty.size()));
      continue;
    }
    queue(which);
    EXPECT_EQ(Differing(fresh[which], Draw(true, true, true)), 0u) << "queue " << which;
  }
  // Drawn per quad through the target, the same pixels again.
  queue(2);
  EXPECT_EQ(Differing(fresh[2], Draw(true, false, false)), 0u);
}

TEST_F(RendererFrameCost, AWindowOfAnotherSizeStillGetsTheStretchedCopy) {
  SDL_Window* w = platform::MainWindow();
  Queue(Quad(20, 1200, 650, 80, 70, 16, 16, 0xFFFFFFFF));
  SDL_SetWindowSize(w, 640, 360);
  gr()->Present();
  EXPECT_FALSE(gr()->DrewDirect());
  SDL_SetWindowSize(w, 1280, 720);
  PresentAndRead();
  EXPECT_TRUE(gr()->DrewDirect());
  EXPECT_GT(testsupport::ChanR(Pixel(1279, 719)), 240);
}

TEST_F(RendererFrameCost, AShorterQueueShowsNothingOfTheLongerOneBefore) {
  for (int i = 0; i < 500; ++i) Queue(Quad(20, (i % 50) * 25, (i / 50) * 70, 20, 20, 16, 16, 0xFFFFFFFF));
  PresentAndRead();
  ASSERT_GT(testsupport::ChanR(Pixel(30, 75)), 240);
  gr()->ClearSprites();
  // Every corner written before is zero again, the overflow entry included.
  for (std::uint32_t i = 0; i < CDx_Gr::kMaxQuads + 3; ++i) Queue(Quad(20, 0, 0, 1, 1, 1, 1, 0xFFFFFFFF));
  gr()->ClearSprites();
  const SpriteVertex* v = gr()->Vertices();
  std::size_t nonzero = 0;
  for (std::uint32_t i = 0; i < CDx_Gr::kVertexCount; ++i) {
    const SpriteVertex zero{};
    nonzero += std::memcmp(&v[i], &zero, sizeof zero) != 0;
  }
  EXPECT_EQ(nonzero, 0u);
  Queue(Quad(600, 1000, 600, 20, 20, 16, 16, 0xFFFFFFFF));
  PresentAndRead();
  EXPECT_GT(testsupport::ChanG(Pixel(1005, 605)), 240);
  std::size_t lit = std::count_if(frame().begin(), frame().end(), [](std::uint32_t c) { return c != 0; });
  EXPECT_EQ(lit, 400u);  // the one quad of this frame, nothing else
}

// From the title: New game, and the field menu's status page opened over
// the town, the heaviest page of the game.
void OpenStatusPage(testsupport::PlayScript& play) {
  ASSERT_TRUE(play.started()) << play.why();
  MapSceneEntity& w = play.world();
  ASSERT_TRUE(play.WaitUntil([&] { return w.MenuStateBlock.PartyColumnState == kWindowActive; }, 200));
  ASSERT_TRUE(play.Run("press Z"));
  ASSERT_TRUE(play.WaitUntil([&] { return w.State.SceneId == kSceneField; }, 200));
  ASSERT_TRUE(play.Run("wait 60"));
  constexpr int kStatusPage = 3;
  ASSERT_TRUE(testsupport::OpenFieldMenuPageByKeys(play, kStatusPage));
  ASSERT_TRUE(play.Run("wait 2"));
}

// The status page (a third of its quads are blanks of the text sheets),
// drawn from one queue with every quad sent and with the blank ones left
// out: the same picture.
TEST(RendererFrameCostInGame, TheStatusPageLosesItsBlankQuadsAndNoPixel) {
  testsupport::PlayScript play;
  ASSERT_NO_FATAL_FAILURE(OpenStatusPage(play));
  CDx_Gr& gr = *play.game().dx_gr;
  ASSERT_GT(gr.QuadCount(), 1000u);
  gr.SetFrameCapture(true);
  gr.SetBatchedDraw(false);
  auto draw = [&](bool skip, int& calls) {
    gr.SetSkipInvisible(skip);
    gr.Present();
    calls = gr.DrawCallsLastFrame();
    std::vector<std::uint32_t> px;
    int width = 0, height = 0;
    EXPECT_TRUE(gr.ReadFrame(px, &width, &height));
    return px;
  };
  int all = 0, left = 0;
  const std::vector<std::uint32_t> every = draw(false, all);
  const std::vector<std::uint32_t> fewer = draw(true, left);
  // Batched, a blank between two letters of a line splits no run.
  gr.SetBatchedDraw(true);
  int runs_all = 0, runs_left = 0;
  EXPECT_EQ(Differing(every, draw(false, runs_all)), 0u) << "batched, every quad";
  EXPECT_EQ(Differing(every, draw(true, runs_left)), 0u) << "batched";
  EXPECT_LE(runs_left, runs_all);
  std::size_t lit = std::count_if(every.begin(), every.end(), [](std::uint32_t v) { return (v & 0xFFFFFF) != 0; });
  ASSERT_GT(lit, every.size() / 2);
  EXPECT_EQ(Differing(every, fewer), 0u);
  EXPECT_LT(left, all - static_cast<int>(gr.QuadCount()) / 4);
}

// The software rasteriser's threads running in this process: each is named
// llvmpipe-<n>, numbered from 0 for every context.
int RasteriserThreads() {
  std::set<std::string> names;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    std::ifstream comm(task.path() / "comm");
    std::string name;
    if (std::getline(comm, name) && name.rfind("llvmpipe-", 0) == 0) names.insert(name);
  }
  return static_cast<int>(names.size());
}

constexpr const char* kThreadsChildTest = "RendererThreads.EveryNumberOfThreadsDrawsTheSamePicture";
constexpr const char* kChildOut = "TAMSI_THREADS_FRAME_OUT";

// In a child run: the game's window made as the shell makes it (so the
// driver starts as in the game), the status page drawn, and the number of
// rasteriser threads and the picture written to the file named. Writes
// nothing when the driver is not the software one.
void DrawStatusPageInto(const char* out) {
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  ASSERT_TRUE(platform::VideoInit());
  ASSERT_NE(platform::CreateMainWindow("Tamsi", 1280, 720), nullptr) << SDL_GetError();
  testsupport::PlayScript play;
  ASSERT_NO_FATAL_FAILURE(OpenStatusPage(play));
  CDx_Gr& gr = *play.game().dx_gr;
  gr.SetFrameCapture(true);
  gr.Present();
  std::vector<std::uint32_t> px;
  int width = 0, height = 0;
  ASSERT_TRUE(gr.ReadFrame(px, &width, &height));
  for (std::uint32_t& v : px) v &= 0x00FFFFFFu;  // colour only
  using GetString = const unsigned char* (*)(unsigned);
  constexpr unsigned kGlRenderer = 0x1F01;
  const auto get_string = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  const char* renderer = get_string ? reinterpret_cast<const char*>(get_string(kGlRenderer)) : nullptr;
  if (!renderer || !std::strstr(renderer, "llvmpipe")) return;
  std::ofstream f(out, std::ios::binary);
  const std::int32_t head[3] = {RasteriserThreads(), width, height};
  f.write(reinterpret_cast<const char*>(head), sizeof head);
  f.write(reinterpret_cast<const char*>(px.data()), static_cast<std::streamsize>(px.size() * sizeof px[0]));
}

struct ChildFrame {
  bool drawn = false;
  int threads = 0;
  std::vector<std::uint32_t> pixels;
};

// This test program run again for the child part, with LP_NUM_THREADS set
// to `threads` (nullptr: not set, the game's own choice).
ChildFrame DrawInChild(const char* threads, const std::filesystem::path& dir) {
  const std::filesystem::path out = dir / (std::string("frame-") + (threads ? threads : "game"));
  const std::filesystem::path log = out.string() + ".log";
  const std::string filter = std::string("--gtest_filter=") + kThreadsChildTest;
  const pid_t pid = fork();
  if (pid == 0) {
    if (threads)
      setenv("LP_NUM_THREADS", threads, 1);
    else
      unsetenv("LP_NUM_THREADS");
    setenv(kChildOut, out.c_str(), 1);
    if (!freopen(log.c_str(), "w", stdout) || !freopen(log.c_str(), "a", stderr)) _exit(125);
    execl("/proc/self/exe", "tests_engine", filter.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  ChildFrame frame;
  int status = 0;
  EXPECT_EQ(waitpid(pid, &status, 0), pid);
  std::ifstream logged(log);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
      << "child with " << (threads ? threads : "the game's number") << ":\n"
      << std::string(std::istreambuf_iterator<char>(logged), {});
  std::ifstream f(out, std::ios::binary);
  std::int32_t head[3] = {};
  if (!f.read(reinterpret_cast<char*>(head), sizeof head)) return frame;
  frame.drawn = true;
  frame.threads = head[0];
  frame.pixels.resize(static_cast<std::size_t>(head[1]) * static_cast<std::size_t>(head[2]));
  f.read(reinterpret_cast<char*>(frame.pixels.data()),
         static_cast<std::streamsize>(frame.pixels.size() * sizeof frame.pixels[0]));
  EXPECT_TRUE(f) << "a short frame file";
  return frame;
}

// Each number of threads needs a process of its own: the driver reads it
// once, when it starts. The game's own number is at most the cap, and a
// number the user set is kept; none changes a pixel of the status page,
// drawn with no threads (all on the main thread), the game's number and
// the driver's default on this machine.
TEST(RendererThreads, EveryNumberOfThreadsDrawsTheSamePicture) {
  if (const char* out = std::getenv(kChildOut)) {
    DrawStatusPageInto(out);
    return;
  }
  testsupport::TempDir tmp;
  const std::filesystem::path dir = tmp.path();
  const int cpus = SDL_GetCPUCount();
  const int game = cpus > 1 ? std::min(cpus, platform::kRasteriserThreads) : 0;
  const std::string all = std::to_string(cpus);
  struct Case {
    const char* threads;
    int expected;
  };
  const ChildFrame reference = DrawInChild("0", dir);
  if (!reference.drawn) GTEST_SKIP() << "not Mesa's software rasteriser";
  EXPECT_EQ(reference.threads, 0);
  std::size_t lit = std::count_if(reference.pixels.begin(), reference.pixels.end(),
                                  [](std::uint32_t v) { return v != 0; });
  ASSERT_GT(lit, reference.pixels.size() / 2);
  for (const Case c : {Case{nullptr, game}, Case{"3", 3}, Case{all.c_str(), cpus}}) {
    const ChildFrame got = DrawInChild(c.threads, dir);
    const char* name = c.threads ? c.threads : "the game's own";
    ASSERT_TRUE(got.drawn) << name;
    EXPECT_EQ(got.threads, c.expected) << name;
    EXPECT_EQ(Differing(reference.pixels, got.pixels), 0u) << name;
  }
}

}  // namespace
