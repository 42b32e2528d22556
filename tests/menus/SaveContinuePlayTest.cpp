// Saving on the field and continuing from the title, on the demo data with
// the real game: the party comes back where it saved, with its play time,
// money, items and equipment. Also the screenshots of the save grid and the
// configuration page, written under /tmp for looking at.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "engine/Game.h"
#include "engine/System.h"
#include "menus/Menu.h"
#include "tests/menus/QueuedQuads.h"
#include "tests/support/FieldMenuByKeys.h"
#include "tests/support/PlayScript.h"
#include "world/MapSceneEntity.h"

namespace {

using testsupport::PlayOptions;
using testsupport::PlayScript;

class SaveContinuePlay : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetFieldMenuLatches();
    ResetQuitSaveLatches();
    PlayOptions o;
    o.present = false;
    play_ = std::make_unique<PlayScript>(std::move(o));
    ASSERT_TRUE(play_->started()) << play_->why();
    WaitForTitleMenu();
    Run("press Z");  // New game
    ASSERT_TRUE(play_->WaitUntil([&] { return state().SceneId == kSceneField; }, 200));
    Run("wait 60");
    ASSERT_EQ(state().FieldMapState.FadeLevel, 0);
  }
  void WaitForTitleMenu() {
    ASSERT_TRUE(play_->WaitUntil([&] { return menu().PartyColumnState == kWindowActive; }, 300)) << play_->why();
  }
  void Run(const std::string& script) { ASSERT_TRUE(play_->Run(script)) << play_->why(); }
  void Press(const std::string& key) { Run("press " + key + "; wait 12"); }
  // The field menu opened on page p.
  void OpenPage(int p) { ASSERT_TRUE(testsupport::OpenFieldMenuPageByKeys(*play_, p)); }
  void Shot(const char* name) {
    play_->SetPresenting(true);
    Run("wait 2");
    const std::vector<std::uint32_t>& s = play_->Screen();
    ASSERT_EQ(s.size(), 1280u * 720u);
    const std::string path = std::string("/tmp/") + name;
    EXPECT_TRUE(testsupport::WritePng(path, s, 1280, 720)) << path;
    std::printf("screenshot: %s\n", path.c_str());
    play_->SetPresenting(false);
  }
  MapSceneEntity& world() { return play_->world(); }
  MenuStateBlock& menu() { return world().MenuStateBlock; }
  WorldState& state() { return world().State; }
  CharacterRecord& ch(int c) { return world().Characters[c]; }

  std::unique_ptr<PlayScript> play_;
};

struct Snapshot {
  std::int32_t map, x, y, money;
  std::uint32_t frames;
  std::vector<std::pair<int, int>> items;
  std::vector<int> equipment;
  bool operator==(const Snapshot&) const = default;
};

TEST_F(SaveContinuePlay, SavedInSlotThreeQuitAndContinuedFromIt) {
  // Something to carry: money, three items and a weapon on the leader.
  state().Money = 777;
  Inventory& inv = world().Data.Inventory;
  inv.Count = 3;
  inv.Entries[0] = {0, 1};
  inv.Quantities[0] = 4;
  inv.Entries[1] = {1, 2};
  inv.Quantities[1] = 1;
  inv.Entries[2] = {2, 3};
  inv.Quantities[2] = 9;
  ch(40)[CharacterRecord::Weapon] = 5;
  play_->sys().PlayFrames = 100000;

  auto snap = [&] {
    Snapshot s{state().CurrentMap, world().FieldObjects[0][FieldObject::MapX],
               world().FieldObjects[0][FieldObject::MapY], state().Money, play_->sys().PlayFrames, {}, {}};
    for (int e = 0; e < inv.Count; ++e) s.items.push_back({inv.Entries[e].ItemId, inv.Quantities[e]});
    for (int c : {40, 41, 42})
      for (int k = 0; k < CharacterRecord::kEquipmentCount; ++k)
        s.equipment.push_back(ch(c)[CharacterRecord::Equipment + k]);
    return s;
  };
  ASSERT_TRUE(testsupport::SaveInSlotByKeys(*play_, 3));  // slot 3: row 1, column 1
  Snapshot saved = snap();
  // The time as it stood when the file was written, earlier in that frame.
  EXPECT_LE(saved.frames - world().SaveSlots[3].PlayFrames, 1u);
  saved.frames = world().SaveSlots[3].PlayFrames;
  Run("wait 12");
  EXPECT_TRUE(play_->messages().boxes().empty()) << ::testing::PrintToString(play_->messages().texts());
  // The grid shows the new save: the leader's face in slot 3's cell.
  EXPECT_TRUE(menutest::HasQuadAt(*play_->game().dx_gr, 496 + 440, 4 + 90, 32, 80));
  Shot("tamsi-save-grid.png");

  // Quit: the page's question, yes, and the fade to the title.
  ASSERT_TRUE(testsupport::QuitToTitleByKeys(*play_));
  EXPECT_EQ(state().Money, 0);
  EXPECT_EQ(inv.Count, 0);

  // Continue from slot 3.
  ASSERT_TRUE(testsupport::ContinueFromSlotByKeys(*play_, 3));
  Snapshot back = snap();
  EXPECT_GE(back.frames, saved.frames);
  EXPECT_LE(back.frames, saved.frames + 2);
  back.frames = saved.frames;
  EXPECT_EQ(back, saved);
  EXPECT_TRUE(play_->messages().boxes().empty()) << ::testing::PrintToString(play_->messages().texts());
}

TEST_F(SaveContinuePlay, ConfigurationPageScreenshot) {
  OpenPage(6);
  ASSERT_EQ(menu().PageWindowState, kWindowActive);
  for (int i = 0; i < 4; ++i) Press("Down");
  for (int i = 0; i < 12; ++i) Press("Right");  // music 12 of 20
  ASSERT_EQ(play_->sys().ConfigValues[4], 12);
  for (int i = 0; i < 6; ++i) Press("Down");
  Press("Right");  // window skin 1
  EXPECT_EQ(state().WindowSkin, 1);
  Shot("tamsi-config-page.png");
}

}  // namespace
