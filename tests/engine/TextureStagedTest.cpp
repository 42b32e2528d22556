// The staged start-up loading and the reloads of CReSur on a real data
// folder: the step count, a failing picture repeating its step, the loading
// running once per run, the difference reloads and the leader picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "engine/CFontDX.h"
#include "engine/CReSur.h"
#include "platform/Text16.h"
#include "tests/engine/TextureFixture.h"

namespace texturetest {
namespace {

class TextureStaged : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    if (HasFatalFailure()) return;
    WritePicture("null0000.png", 8, 8, {{0, 0, 0}, {255, 255, 255}}, [](int, int) { return 1u; });
    WritePicture("pic.png", 16, 16, {{0, 0, 0}, {250, 20, 20}}, [](int, int) { return 1u; });
    WritePicture("hero.png", 16, 16, {{0, 0, 0}, {20, 250, 20}}, [](int, int) { return 1u; });
    for (int i = 0; i < kFileNameCount; ++i) SetWanted(i, u"null0000.png");
    for (int i : {0, 6, 7, 15, 120, 423}) SetWanted(i, u"pic.png");
    // Character 41 is the first party member present.
    PartyOrder& party = world().State.PartyOrder;
    party.PartyIds[0] = 40;
    party.PartyIds[1] = 41;
    party.Absent[40] = 1;
    SetWanted(24 + 41, u"hero.png");
    // Ten characters a page keep the 96 pages quick to make.
    for (int i = 0; i < kGlyphTableUsed; i += 40) world().Data.GlyphTable[i] = static_cast<char16_t>(0x4E00 + i % 500);
  }
  // Step 0, then the latch as the other 95 steps leave it, without making
  // their pages (the full run has a test of its own).
  void LoadStepZeroAndSkipTheRest() {
    CReSur resur;
    ASSERT_TRUE(resur.ReloadTextures(0));
    ReSurLatches().StagedStep = CReSur::kStagedSteps;
    ASSERT_TRUE(resur.ReloadTextures(0));
    ASSERT_EQ(0, world().State.PictureReloadPending);
  }
  // The loaded names as a finished staged loading leaves them.
  void MarkAllLoaded() {
    PictureNameTable& names = world().Tables.PictureNameTable;
    for (int i = 0; i < CReSur::kStagedPictureEnd; ++i) std::copy(names.Wanted[i], names.Wanted[i] + kFileNameUnits, names.Loaded[i]);
  }
  const char16_t* Loaded(int entry) { return world().Tables.PictureNameTable.Loaded[entry]; }
  int Step() const { return ReSurLatches().StagedStep; }
};

TEST_F(TextureStaged, NinetySixStepsThenOneCallThatEndsIt) {
  ASSERT_EQ(1, world().State.PictureReloadPending);
  CReSur resur;
  int calls = 0;
  while (world().State.PictureReloadPending == 1 && calls < 200) {
    ASSERT_TRUE(resur.ReloadTextures(0)) << calls;
    ++calls;
    if (calls == 1) {
      // Step 0: pictures 0-9, the two ASCII sheets over 6 and 7, page 424.
      for (int i = 0; i < 10; ++i) EXPECT_EQ(std::u16string(u""), std::u16string(Loaded(i + 10)));
      EXPECT_TRUE(gr().HasTexture(0));
      EXPECT_TRUE(gr().HasTexture(6));
      EXPECT_TRUE(gr().HasTexture(424));
      EXPECT_FALSE(gr().HasTexture(425));
      EXPECT_FALSE(gr().HasTexture(15));
    }
  }
  EXPECT_EQ(97, calls);
  EXPECT_EQ(96, Step());
  // A page for every page of characters (the table's first 55); the rest
  // hold none and get no texture.
  for (int slot = 424; slot < 520; ++slot) EXPECT_EQ(gr().HasTexture(slot), slot < 479) << slot;
  // Named pictures were loaded, the null picture never was.
  for (int i : {0, 15, 120, 423}) EXPECT_TRUE(gr().HasTexture(i)) << i;
  EXPECT_FALSE(gr().HasTexture(1));
  EXPECT_TRUE(text16::Length(Loaded(1)) > 0);  // its name is still copied
  EXPECT_TRUE(gr().HasTexture(184));           // the leader
  EXPECT_EQ(std::u16string(u"hero.png"), std::u16string(Loaded(24 + 41)));
  EXPECT_TRUE(messages().boxes().empty());
}

// The step-0 glyph page read back against pages made at known sizes.
TEST_F(TextureStaged, FontChoiceSetsTheGlyphSizesAndStepZeroMakesTheAsciiSheets) {
  auto page_pixels = [&](int slot) {
    gr().ClearSprites();
    Quad(slot, 0, 0, 512, 512, 0, 0, 512, 512);
    PresentAndRead();
    std::vector<bool> lit;
    for (int y = 0; y < 100; ++y)
      for (int x = 0; x < 500; ++x) lit.push_back(Lit(x, y));
    return lit;
  };
  CReSur resur;
  ASSERT_TRUE(resur.ReloadTextures(0));
  std::vector<bool> staged = page_pixels(424);
  CFontDX font;
  ASSERT_TRUE(font.MakeGlyphPage(26, 9, 1, 424));
  EXPECT_TRUE(staged == page_pixels(424));
  ASSERT_TRUE(font.MakeGlyphPage(28, 18, 0, 424));
  std::vector<bool> wide = page_pixels(424);
  EXPECT_FALSE(staged == wide);
  // Slots 6 and 7 hold the sheets, not the red picture named for them.
  gr().ClearSprites();
  Quad(6, 0, 0, 512, 512, 0, 0, 512, 512);
  Quad(7, 512, 0, 512, 512, 0, 0, 512, 512);
  PresentAndRead();
  int white6 = 0, white7 = 0, red = 0;
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 512; ++x) {
      white6 += White(Pixel(x, y));
      white7 += White(Pixel(512 + x, y));
      red += R(Pixel(x, y)) > 200 && G(Pixel(x, y)) < 50;
    }
  EXPECT_GT(white6, 200);
  EXPECT_GT(white7, 200);
  EXPECT_EQ(0, red);
  // With another choice the sheets stay as loaded: picture 6 is the red one.
  ResetReSurLatches();
  sys().FontChoice = 0;
  ASSERT_TRUE(resur.ReloadTextures(0));
  gr().ClearSprites();
  Quad(6, 0, 0, 512, 512, 0, 0, 512, 512);
  PresentAndRead();
  EXPECT_GT(R(Pixel(5, 5)), 200);
  EXPECT_LT(G(Pixel(5, 5)), 50);
  EXPECT_TRUE(page_pixels(424) == wide);  // 28 x 18, face 0
}

TEST_F(TextureStaged, AFailingPictureRepeatsItsStep) {
  SetWanted(15, u"missing.png");
  CReSur resur;
  ASSERT_TRUE(resur.ReloadTextures(0));
  for (int i = 0; i < 3; ++i) {
    EXPECT_FALSE(resur.ReloadTextures(0));
    EXPECT_EQ(1, Step());
  }
  ASSERT_EQ(3u, messages().boxes().size());
  EXPECT_EQ(text16::ToUtf8(DataFile("missing.png").c_str()) + " ファイルが見つかりません", messages().texts()[2]);
  EXPECT_FALSE(gr().HasTexture(425));
  // Once the file is there the step goes through.
  WritePicture("missing.png", 4, 4, {{0, 0, 0}, {1, 2, 3}}, [](int, int) { return 1u; });
  EXPECT_TRUE(resur.ReloadTextures(0));
  EXPECT_EQ(2, Step());
  EXPECT_TRUE(gr().HasTexture(15));
  EXPECT_TRUE(gr().HasTexture(425));
}

TEST_F(TextureStaged, TheLoadingRunsOncePerRun) {
  LoadStepZeroAndSkipTheRest();
  CReSur resur;
  // A world reset asks again: the next call clears the request and loads
  // nothing, though a picture is gone from disk and its texture released.
  world().ResetWorld();
  ASSERT_EQ(1, world().State.PictureReloadPending);
  std::filesystem::remove(data().file("pic.png"));
  gr().ReleaseTexture(0);
  EXPECT_TRUE(resur.ReloadTextures(0));
  EXPECT_EQ(0, world().State.PictureReloadPending);
  EXPECT_EQ(96, Step());
  EXPECT_FALSE(gr().HasTexture(0));
  EXPECT_FALSE(gr().HasTexture(425));
  EXPECT_TRUE(gr().HasTexture(424));
  EXPECT_TRUE(messages().boxes().empty());
  // Mode 0 with nothing pending reloads only the leader.
  EXPECT_TRUE(resur.ReloadTextures(0));
  EXPECT_TRUE(messages().boxes().empty());
}

TEST_F(TextureStaged, ARebuiltDeviceGetsEverythingBackInOneCall) {
  LoadStepZeroAndSkipTheRest();
  CReSur resur;
  // The shell's recovery: every texture gone with the device, the request
  // set, one mode-0 call.
  gr().ReleaseAll();
  ASSERT_EQ(kGrInitOk, gr().Init());
  ASSERT_FALSE(gr().HasTexture(424));
  world().State.PictureReloadPending = 1;
  EXPECT_TRUE(resur.ReloadTextures(0));
  EXPECT_EQ(0, world().State.PictureReloadPending);
  for (int slot : {0, 6, 7, 15, 120, 184, 423, 424, 478}) EXPECT_TRUE(gr().HasTexture(slot)) << slot;
  // The pages past the table's characters get no texture, then as before.
  for (int slot : {479, 519}) EXPECT_FALSE(gr().HasTexture(slot)) << slot;
  EXPECT_TRUE(messages().boxes().empty());
}

TEST_F(TextureStaged, ARebuiltDeviceIsToldByAnyPageTheLoadingMade) {
  // Page 0 holds no character, so it never has a texture; page 1 does.
  for (int n = 0; n < CFontDX::kPageChars; ++n) world().Data.GlyphTable[n] = 0;
  CReSur resur;
  ASSERT_TRUE(resur.ReloadTextures(0));
  ASSERT_TRUE(resur.ReloadTextures(0));
  ReSurLatches().StagedStep = CReSur::kStagedSteps;
  ASSERT_TRUE(resur.ReloadTextures(0));
  ASSERT_FALSE(gr().HasTexture(424));
  ASSERT_TRUE(gr().HasTexture(425));
  // On the same device a new request loads nothing again.
  const std::uint64_t page1 = gr().SlotStamp(425);
  world().State.PictureReloadPending = 1;
  EXPECT_TRUE(resur.ReloadTextures(0));
  EXPECT_EQ(page1, gr().SlotStamp(425));
  // On a rebuilt one everything comes back in the one call.
  gr().ReleaseAll();
  ASSERT_EQ(kGrInitOk, gr().Init());
  world().State.PictureReloadPending = 1;
  EXPECT_TRUE(resur.ReloadTextures(0));
  for (int slot : {0, 15, 425, 478}) EXPECT_TRUE(gr().HasTexture(slot)) << slot;
  EXPECT_FALSE(gr().HasTexture(424));
  EXPECT_TRUE(messages().boxes().empty());
}

TEST_F(TextureStaged, MapAndCommonReloadsLoadOnlyWhatChanged) {
  CReSur resur;
  // While the staged loading runs, modes 2 and 3 load nothing but the leader.
  SetWanted(170, u"pic.png");
  EXPECT_TRUE(resur.ReloadTextures(2));
  EXPECT_FALSE(gr().HasTexture(170));
  EXPECT_EQ(0, Step());
  LoadStepZeroAndSkipTheRest();
  MarkAllLoaded();
  // A changed map picture is loaded by mode 2; unchanged ones are left, and
  // the common list is not its business.
  SetWanted(170, u"hero.png");
  SetWanted(200, u"hero.png");
  EXPECT_TRUE(resur.ReloadTextures(2));
  EXPECT_TRUE(gr().HasTexture(170));
  EXPECT_EQ(std::u16string(u"hero.png"), std::u16string(Loaded(170)));
  EXPECT_FALSE(gr().HasTexture(171));
  EXPECT_FALSE(gr().HasTexture(200));
  EXPECT_EQ(std::u16string(u"null0000.png"), std::u16string(Loaded(200)));
  // Mode 3 takes the common list; names past the pictures never land on the
  // glyph pages.
  SetWanted(430, u"hero.png");
  EXPECT_TRUE(resur.ReloadTextures(3));
  EXPECT_TRUE(gr().HasTexture(200));
  EXPECT_EQ(std::u16string(u"hero.png"), std::u16string(Loaded(200)));
  EXPECT_NE(std::u16string(u"hero.png"), std::u16string(Loaded(430)));
  // A failing picture stops the reload with the loader's message.
  SetWanted(171, u"gone.png");
  EXPECT_FALSE(resur.ReloadTextures(2));
  ASSERT_EQ(1u, messages().boxes().size());
  EXPECT_TRUE(resur.ReloadTextures(2));  // now the names agree
}

TEST_F(TextureStaged, LeaderPictureIsReadOncePerNameAndFollowsTheLeader) {
  WritePicture("rogue.png", 16, 16, {{0, 0, 0}, {250, 20, 20}}, [](int, int) { return 1u; });
  PartyOrder& party = world().State.PartyOrder;
  party.PartyIds[2] = 42;
  SetWanted(24 + 42, u"rogue.png");
  auto shown = [&] {
    gr().ClearSprites();
    Quad(kSlotLeader, 0, 0, 64, 64, 0, 0, 16, 16);
    PresentAndRead();
    return Pixel(8, 8);
  };
  CReSur resur;
  ASSERT_TRUE(resur.ReloadLeaderSprite());
  const std::uint64_t first = gr().SlotStamp(kSlotLeader);
  EXPECT_GT(G(shown()), 200);
  // While the name stays the leader's the picture is kept, not read again:
  // the file may even be gone.
  std::filesystem::remove(data().file("hero.png"));
  EXPECT_TRUE(resur.ReloadLeaderSprite());
  EXPECT_TRUE(resur.ReloadTextures(0));
  EXPECT_EQ(first, gr().SlotStamp(kSlotLeader));
  EXPECT_GT(G(shown()), 200);
  EXPECT_EQ(std::u16string(u"hero.png"), std::u16string(Loaded(24 + 41)));
  // Another leader: its picture replaces the first.
  party.Absent[41] = 1;
  EXPECT_TRUE(resur.ReloadLeaderSprite());
  const std::uint32_t rogue = shown();
  EXPECT_GT(R(rogue), 200);
  EXPECT_LT(G(rogue), 50);
  // Back to the first leader: a new name for the slot, so its file is read
  // again, and now it is missing.
  party.Absent[41] = 0;
  EXPECT_FALSE(resur.ReloadLeaderSprite());
  ASSERT_EQ(1u, messages().boxes().size());
  EXPECT_FALSE(gr().HasTexture(kSlotLeader));
  // A picture put into the slot by anything else is replaced by the
  // leader's again.
  SetWanted(24 + 41, u"rogue.png");
  ASSERT_TRUE(resur.ReloadLeaderSprite());
  FillSlot(kSlotLeader, 0x001F);
  ASSERT_TRUE(resur.ReloadLeaderSprite());
  EXPECT_GT(R(shown()), 200);
  // Nobody present: nothing to load.
  for (int c = 0; c < kCharacterCount; ++c) party.Absent[c] = 1;
  EXPECT_TRUE(resur.ReloadLeaderSprite());
  // A party id outside the table (a damaged save) counts as nobody.
  party.PartyIds[0] = 4000;
  party.Absent[40] = 0;
  EXPECT_TRUE(resur.ReloadLeaderSprite());
  EXPECT_EQ(1u, messages().boxes().size());
}

TEST_F(TextureStaged, AFileNamedByManyEntriesIsReadOncePerLoading) {
  CReSur resur;
  ASSERT_TRUE(resur.ReloadTextures(0));  // step 0 reads pic.png for entry 0
  std::filesystem::remove(data().file("pic.png"));
  // Step 1 names it again for entry 15: given the texture made for entry 0.
  ASSERT_TRUE(resur.ReloadTextures(0));
  EXPECT_TRUE(messages().boxes().empty());
  EXPECT_TRUE(gr().HasTexture(15));
  EXPECT_EQ(std::u16string(u"pic.png"), std::u16string(Loaded(15)));
  gr().ClearSprites();
  Quad(15, 0, 0, 64, 64, 0, 0, 16, 16);
  PresentAndRead();
  EXPECT_GT(R(Pixel(8, 8)), 200);
  // Releasing one of the two slots leaves the other's picture in place.
  gr().ReleaseTexture(0);
  EXPECT_TRUE(gr().HasTexture(15));
  PresentAndRead();
  EXPECT_GT(R(Pixel(8, 8)), 200);
}

}  // namespace
}  // namespace texturetest
