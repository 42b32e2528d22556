// Set-up, failure and device-loss paths of the sprite renderer.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

#include "platform/MainWindow.h"
#include "tests/support/GlTest.h"
#include "tests/support/TestSupport.h"

namespace {

class RendererDevice : public testsupport::GlTest {};

TEST_F(RendererDevice, LostDevicesAreReportedAndRebuilt) {
  struct Case {
    platform::GpuStatus loss;
    std::int32_t check;
  };
  for (Case c : {Case{platform::GpuStatus::Hung, kDeviceHung}, Case{platform::GpuStatus::Reset, kDeviceReset},
                 Case{platform::GpuStatus::Removed, kDeviceRemoved}}) {
    SCOPED_TRACE(static_cast<int>(c.loss));
    // Cleared by hand so that the 1 left by the previous round cannot pass for a new loss.
    sys()->DeviceLost = 0;
    gr()->Present();
    EXPECT_EQ(sys()->DeviceLost, 0);
    EXPECT_EQ(gr()->CheckDevice(), kDeviceOk);

    platform::GpuDevice::SimulateLossForTests(c.loss);
    // CheckDevice reports the loss at once, while the DeviceLost flag is checked only after the
    // next Present.
    EXPECT_EQ(gr()->CheckDevice(), c.check);
    gr()->Present();
    EXPECT_EQ(sys()->DeviceLost, 1);
    EXPECT_EQ(gr()->CheckDevice(), c.check);  // stays until rebuilt

    // The shell's recovery: release everything, build anew.
    FillSlot16(3, 16, 0x7FFF);
    gr()->ReleaseAll();
    EXPECT_FALSE(gr()->HasTexture(3));
    // Having no device gives the same code as a removed one, so this code alone does not tell the
    // two apart.
    EXPECT_EQ(gr()->CheckDevice(), kDeviceRemoved);  // no device at all
    ASSERT_EQ(gr()->Init(), kGrInitOk);
    EXPECT_EQ(gr()->CheckDevice(), kDeviceOk);
  }
  // The rebuilt device draws.
  FillSlot16(3, 512, 0x7C00);
  // Slot 3 was filled again because textures do not outlive ReleaseAll. The quad covers (0, 0) to
  // (10, 10), so the pixel read at (5, 5) lies well inside it.
  SpriteParams p = Quad(3, 0, 0, 10, 10, 16, 16, 0xFFFFFFFF);
  gr()->SetSprite(&p);
  sys()->DeviceLost = 0;
  PresentAndRead();
  EXPECT_EQ(sys()->DeviceLost, 0);
  EXPECT_GT(testsupport::ChanR(Pixel(5, 5)), 240);
}

TEST_F(RendererDevice, PresentsWithAndWithoutVsync) {
  // Switches both ways on one device, with no rebuild between.
  for (int vsync : {1, 0, 1}) {
    sys()->VSync = vsync;
    gr()->Present();
    EXPECT_EQ(sys()->DeviceLost, 0);
  }
}

// Runs Init from another folder, where the shader files may be missing.
std::int32_t InitIn(CDx_Gr* gr, const std::string& dir) {
  char old[4096];
  // The helper's own failures are positive numbers, so they cannot pass for one of Init's negative
  // errors.
  if (!getcwd(old, sizeof old)) return 999;
  if (chdir(dir.c_str()) != 0) return 998;
  std::int32_t r = gr->Init();
  // The working folder belongs to the whole process; left changed, later Init calls would look for
  // their shaders in the wrong place.
  if (chdir(old) != 0) return 997;
  return r;
}

TEST_F(RendererDevice, MissingShaderFileFailsWithMinusOne) {
  testsupport::TempDir none;
  gr()->ReleaseAll();
  EXPECT_EQ(InitIn(gr(), none.path()), kGrShaderFileMissing);
  gr()->ReleaseAll();

  // Only the pixel shader missing: the same.
  testsupport::TempDir half;
  // Read from the working folder, so the tests must be started where the shader files lie.
  std::ifstream vs("SampleVS.cso", std::ios::binary);
  half.write("SampleVS.cso", std::string(std::istreambuf_iterator<char>(vs), {}));
  EXPECT_EQ(InitIn(gr(), half.path()), kGrShaderFileMissing);
  gr()->ReleaseAll();

  // Present and the texture makers do nothing harmful without a device.
  gr()->Present();
  platform::DibSection dib;
  // The source bitmap is valid, so the 0 below comes from the missing device.
  ASSERT_TRUE(dib.Create(16, 16, 16));
  EXPECT_EQ(gr()->CreateTextureFromDib16(1, &dib, 16, 16), 0);
  EXPECT_EQ(gr()->Init(), kGrInitOk);
}

TEST_F(RendererDevice, ShaderThatDoesNotBuildFailsNegative) {
  testsupport::TempDir bad;
  // Both files exist, so Init gets past finding them and fails on their content, which must give a
  // different code from a missing file.
  bad.write("SampleVS.cso", "this is not a shader");
  bad.write("SamplePS.cso", "nor this");
  gr()->ReleaseAll();
  std::int32_t r = InitIn(gr(), bad.path());
  EXPECT_LT(r, 0);
  EXPECT_NE(r, kGrShaderFileMissing);
  gr()->ReleaseAll();
}

TEST_F(RendererDevice, NoMainWindowFailsNegative) {
  // Kept so the window can be put back before the last Init, which must then succeed without a
  // ReleaseAll after the failed one.
  SDL_Window* w = platform::MainWindow();
  gr()->ReleaseAll();
  platform::SetMainWindow(nullptr);
  EXPECT_LT(gr()->Init(), 0);
  platform::SetMainWindow(w);
  EXPECT_EQ(gr()->Init(), kGrInitOk);
}

}  // namespace
