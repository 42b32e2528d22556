// The loop's device check and loss recovery on a real GL device, with the
// losses the GPU layer can be told to report.
#include <gtest/gtest.h>

#include "engine/CDx_Gr.h"
#include "engine/Game.h"
#include "engine/Shell.h"
#include "engine/System.h"
#include "platform/Gpu.h"
#include "platform/MainWindow.h"
#include "tests/support/GlTest.h"
#include "tests/support/TestSupport.h"
#include "world/MapSceneEntity.h"

namespace {

class ShellDevice : public testsupport::GlTest {
 protected:
  void TearDown() override {
    platform::GpuDevice::SimulateLossForTests(platform::GpuStatus::Ok);
    testsupport::GlTest::TearDown();
  }
};

TEST_F(ShellDevice, HungOrResetDeviceIsRebuiltAndReportedOnce) {
  for (auto status : {platform::GpuStatus::Hung, platform::GpuStatus::Reset}) {
    testsupport::MessageCapture boxes;
    platform::GpuDevice::SimulateLossForTests(status);
    CheckDevice(*gr());
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text, u"失敗しました。");
    EXPECT_EQ(boxes.boxes()[0].caption, u"Message");
    EXPECT_TRUE(gr()->HasDevice());
    EXPECT_EQ(gr()->CheckDevice(), kDeviceOk);
    CheckDevice(*gr());
    EXPECT_EQ(boxes.boxes().size(), 1u);
  }
}

TEST_F(ShellDevice, AnyOtherLossIsReportedEveryFrame) {
  testsupport::MessageCapture boxes;
  platform::GpuDevice::SimulateLossForTests(platform::GpuStatus::Removed);
  for (int frame = 0; frame < 3; ++frame) CheckDevice(*gr());
  EXPECT_EQ(boxes.boxes().size(), 3u);
  platform::GpuDevice::SimulateLossForTests(platform::GpuStatus::Ok);
  CheckDevice(*gr());
  EXPECT_EQ(boxes.boxes().size(), 3u);
}

// The recovery on a Game of its own, on the GL window.
class ShellRecovery : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string why;
    ASSERT_NE(testsupport::GlWindow(&why), nullptr) << why;
    g_game = new Game();
    game().dx_gr->system = game().system;
    game().dx_gr->map_scene = game().map_scene;
    game().system->DeviceLost = 1;
  }
  void TearDown() override { ReleaseGame(); }
  Game& game() { return *g_game; }
};

// No data folder: the new device is made, the pictures cannot come back,
// and the loop is told to end.
TEST_F(ShellRecovery, EndsTheRunWhenThePicturesCannotBeReloaded) {
  testsupport::MessageCapture boxes;
  ASSERT_EQ(game().dx_gr->Init(), kGrInitOk);
  game().map_scene->State.PictureReloadPending = 0;
  EXPECT_FALSE(RecoverDevice(game()));
  EXPECT_TRUE(game().dx_gr->HasDevice());
  EXPECT_EQ(game().system->DeviceLost, 1);
  ReleaseGame();
  EXPECT_EQ(g_game, nullptr);
}

TEST_F(ShellRecovery, WithoutAWindowShowsTheGraphicsMessage) {
  testsupport::MessageCapture boxes;
  SDL_Window* window = platform::MainWindow();
  platform::SetMainWindow(nullptr);
  EXPECT_FALSE(RecoverDevice(game()));
  platform::SetMainWindow(window);
  ASSERT_EQ(boxes.boxes().size(), 1u);
  EXPECT_EQ(boxes.boxes()[0].text, u"DirectGraphicsの初期化に失敗しました。");
  EXPECT_EQ(game().map_scene->State.PictureReloadPending, 1);
}

}  // namespace
