// A new game on the demo data through the play-script harness, with the
// moves the event tests share: standing the player on a tile, walking onto
// an exit, pushing against someone and pressing Z, answering a question.
#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "engine/Game.h"
#include "engine/System.h"
#include "field/CBGIcDX.h"
#include "field/FieldState.h"
#include "field/MapChange.h"
#include "menus/Menu.h"
#include "tests/support/PlayScript.h"
#include "world/MapSceneEntity.h"

namespace eventplay {

class EventPlay : public ::testing::Test {
 protected:
  void SetUp() override {
    testsupport::PlayOptions o;
    o.sound = false;
    o.present = false;
    o.seed_by_second = seed_by_second_;
    o.seed = seed_;
    play_ = std::make_unique<testsupport::PlayScript>(o);
    ASSERT_TRUE(play_->started()) << play_->why();
  }
  testsupport::PlayScript& play() { return *play_; }
  MapSceneEntity& world() { return play_->world(); }
  WorldState& st() { return world().State; }
  MenuStateBlock& ms() { return world().MenuStateBlock; }
  FieldObject& player() { return world().FieldObjects[0]; }
  void Run(const std::string& s) { ASSERT_TRUE(play_->Run(s)) << play_->why(); }
  bool Until(const std::function<bool()>& p, int frames) { return play_->WaitUntil(p, frames); }

  // The player stands on tile (x, y) of this map, facing as given.
  void PutPlayer(int x, int y, int facing) {
    ASSERT_TRUE(Until([&] { return field::AtRest(player()) && st().EventWaitCounter == 0; }, 120));
    player()[FieldObject::MapX] = 48 * x;
    player()[FieldObject::MapY] = 48 * y;
    player()[FieldObject::Facing] = facing;
    CBGIcDX bg;
    bg.map_scene = &world();
    for (int j = 0; j < kFieldObjectCount; ++j) bg.PlaceObject(j);
    play().Frames(2);
  }
  // Holds a direction until the map is `map` and the new map is entered.
  void WalkTo(const std::string& key, int map) {
    play().Key(key, true);
    const bool reached = Until([&] { return st().CurrentMap == map; }, 400);
    play().Key(key, false);
    ASSERT_TRUE(reached) << "still on map " << st().CurrentMap;
    ASSERT_TRUE(Until([&] { return st().MapSetupPending == 0 && st().FieldMapState.FadeLevel == 0 &&
                                   st().PlayerInputEnabled == 1; },
                      300));
  }
  // Pushes against the one standing beyond `key` and presses Z.
  void TalkTo(const std::string& key, int object) {
    Run("hold " + key + " 4");
    ASSERT_EQ(world().Data.TalkTextState.TalkPartner, object);
    Run("press Z");
    ASSERT_TRUE(Until([&] { return ms().TalkState == 4; }, 40)) << "talk state " << ms().TalkState;
  }
  void WaitPage() {
    ASSERT_TRUE(Until([&] { return world().Data.TalkTextState.CompletionFlag == 1; }, 400));
  }
  void WaitTalkClosed() { ASSERT_TRUE(Until([&] { return ms().TalkState == 0; }, 60)); }
  // Answers the open question with row 1 (yes).
  void AnswerYes() {
    WaitPage();
    ASSERT_TRUE(Until([&] { return ms().PartyColumnState == 4; }, 60));
    Run("press Down; wait 1");
    ASSERT_EQ(st().QuestionAnswer, 1);
    Run("press Z");
  }
  // From below the first of the pair of map 911: their question's two
  // pages read, yes, their thanks read; both are in the party.
  void JoinThePair() {
    TalkTo("Up", 1);
    EXPECT_EQ(world().Data.TalkTextState.MessageNumber, 92);
    WaitPage();
    Run("press Z");  // the second page
    AnswerYes();
    ASSERT_TRUE(Until([&] { return world().Data.TalkTextState.MessageNumber == 94 && ms().TalkState == 4; }, 80));
    WaitPage();
    Run("press Z");
    WaitTalkClosed();
    EXPECT_EQ(st().EventFlags[22], 1);
    EXPECT_EQ(st().PartyOrder.Absent[43], 0);
    EXPECT_EQ(st().PartyOrder.Absent[44], 0);
  }
  // A night at the inn from the tile below the innkeeper: the question
  // answered yes (the box shot as `shot` when given), the thanks read on,
  // and the night's fade to black and back until the player moves again.
  void StayAtInn(const char* shot = nullptr) {
    PutPlayer(20, 9, 0);
    TalkTo("Up", 32);
    WaitPage();
    ASSERT_TRUE(Until([&] { return ms().PartyColumnState == 4; }, 60));
    if (shot) Shot(shot);
    Run("press Down; wait 1; press Z");
    ASSERT_TRUE(Until([&] { return world().Data.TalkTextState.MessageNumber == 7 && ms().TalkState == 4; }, 80));
    WaitPage();
    Run("press Z");
    ASSERT_TRUE(Until([&] { return st().FieldMapState.FadeLevel == 255; }, 120));
    ASSERT_TRUE(Until([&] { return st().FieldMapState.FadeLevel == 0 && st().PlayerInputEnabled == 1; }, 400));
  }
  // The frame on screen as a PPM when TAMSI_SCREENSHOTS names a folder.
  void Shot(const char* name) {
    const char* dir = std::getenv("TAMSI_SCREENSHOTS");
    if (!dir || !*dir) return;
    play().SetPresenting(true);
    play().Frames(1);
    const auto& px = play().Screen();
    std::FILE* f = std::fopen((std::string(dir) + "/" + name + ".ppm").c_str(), "wb");
    if (!f) return;
    std::fprintf(f, "P6 1280 720 255\n");
    for (std::uint32_t p : px) {
      const unsigned char rgb[3] = {static_cast<unsigned char>(p >> 16), static_cast<unsigned char>(p >> 8),
                                    static_cast<unsigned char>(p)};
      std::fwrite(rgb, 1, 3, f);
    }
    std::fclose(f);
    play().SetPresenting(false);
  }
  // New game from the title, in the town with the screen clear.
  void NewGame() {
    ASSERT_TRUE(Until([&] { return ms().PartyColumnState == kWindowActive; }, 300));
    Run("press Z");
    ASSERT_TRUE(Until([&] { return st().SceneId == kSceneField && st().MapSetupPending == 0 &&
                                   st().FieldMapState.FadeLevel == 0; },
                      300));
  }
  // Straight onto a map as its exits would bring the player there.
  void GoTo(int map, int x, int y, int facing) {
    ASSERT_TRUE(field::ChangeMap(world(), {map, 48 * x, 48 * y, facing, map}, 0));
    st().ObjectInitPending = 1;
    st().MapSetupPending = 1;
    st().FieldMapState.FadeInRequest = 1;
    ASSERT_TRUE(Until([&] { return st().MapSetupPending == 0 && st().FieldMapState.FadeLevel == 0; }, 300));
  }
  int Count(int item) {
    const Inventory& bag = world().Data.Inventory;
    for (int i = 0; i < bag.Count; ++i)
      if (bag.Entries[i].ItemId == item) return bag.Quantities[i];
    return 0;
  }
  std::unique_ptr<testsupport::PlayScript> play_;
  bool seed_by_second_ = false;  // set before SetUp
  std::uint32_t seed_ = testsupport::PlayOptions{}.seed;  // set before SetUp
};

}  // namespace eventplay
