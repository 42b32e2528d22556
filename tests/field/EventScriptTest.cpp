// The event script on a world with no map loaded: the page states each
// story flag sets, a chest's reward with a full bag, and exits and doors
// held through their fade, also when the next map fails to load.
#include <gtest/gtest.h>

#include "engine/CDx_Gr.h"
#include "engine/Game.h"
#include "engine/System.h"
#include "field/CEvent001.h"
#include "field/EventTables.h"
#include "field/MapChange.h"
#include "menus/Menu.h"
#include "tests/support/TestSupport.h"
#include "world/MapSceneEntity.h"

namespace {

class EventScript : public ::testing::Test {
 protected:
  void SetUp() override {
    g_game = new Game();
    g_game->dx_gr->system = g_game->system;
    field::ResetEventLatches();
    field::ResetHeldExit();
    ResetTalkLatches();
    st().ShortEventWait = 30;
    st().LongEventWait = 51;
  }
  void TearDown() override {
    field::ResetEventLatches();
    field::ResetHeldExit();
    g_game->DeleteObjects();
    delete g_game;
    g_game = nullptr;
  }
  MapSceneEntity& world() { return *g_game->map_scene; }
  WorldState& st() { return world().State; }
  FieldObjectPage& page(int object) { return world().FieldObjects[object].Pages[0]; }
  int Run() {
    CEvent001 events;
    return events.Run();
  }
  testsupport::MessageCapture boxes;
};

TEST_F(EventScript, PageStatesFollowTheStoryFlags) {
  struct Expect {
    int flag, value, map, object;
    int sheet, noShadow, motion, eventSwitch, trigger;  // -1: left as it was
  } cases[] = {
      {19, 0, 901, 5, 86, 0, 0, 1, 0},  {19, 0, 901, 9, 1, 1, 0, 0, 1},   {19, 1, 901, 6, 1, 0, -1, 0, 1},
      {19, 1, 901, 8, 86, 0, 0, 1, 0},  {19, 1, 901, 9, 15, 0, 0, 1, 0},  {20, 1, 916, 2, 1, 1, 0, 0, 1},
      {22, 1, 911, 1, 1, 1, -1, 0, 1},  {22, 1, 904, 3, 64, 0, 0, 0, 1},  {22, 1, 904, 4, 67, 0, 0, 0, 1},
      {22, 1, 904, 5, 74, 0, 1, 1, 0},  {22, 1, 904, 36, 128, 1, 0, 1, 0}, {22, 0, 904, 35, 1, 1, 0, 0, 0},
      {22, 0, 904, 5, 1, 1, 0, 0, 1},
  };
  for (const Expect& c : cases) {
    SCOPED_TRACE(testing::Message() << "flag " << c.flag << " = " << c.value << ", map " << c.map << ", object "
                                    << c.object);
    st().CurrentMap = c.map;
    st().EventFlags[c.flag] = c.value;
    FieldObjectPage& pg = page(c.object);
    for (int f = 0; f < 11; ++f) pg[f] = 77;
    EXPECT_EQ(Run(), 1);
    EXPECT_EQ(pg[FieldObjectPage::Sheet], c.sheet);
    EXPECT_EQ(pg[FieldObjectPage::NoShadow], c.noShadow);
    EXPECT_EQ(pg[FieldObjectPage::MotionMode], c.motion < 0 ? 77 : c.motion);
    EXPECT_EQ(pg[FieldObjectPage::EventSwitch], c.eventSwitch);
    EXPECT_EQ(pg[FieldObjectPage::TriggerKind], c.trigger);
    EXPECT_EQ(pg[FieldObjectPage::Facing], c.map == 904 && c.object == 36 ? 0 : 77);
    // Another map takes nothing of the row.
    st().EventFlags[c.flag] = 1 - c.value;
    for (int f = 0; f < 11; ++f) pg[f] = 77;
    st().CurrentMap = c.map + 100;  // and another map writes nothing at all
    Run();
    EXPECT_EQ(pg[FieldObjectPage::Sheet], 77);
    st().EventFlags[c.flag] = 0;
  }
  // Opened chests show their opened frame on their own map only.
  for (int r = 0; r < field::kChestPageCount; ++r) {
    const field::ChestPageRow& c = field::kChestPages[r];
    st().CurrentMap = c.map;
    page(c.object)[FieldObjectPage::AnimationKind] = 0;
    Run();
    EXPECT_EQ(page(c.object)[FieldObjectPage::AnimationKind], 0);
    st().EventFlags[c.flag] = 1;
    Run();
    EXPECT_EQ(page(c.object)[FieldObjectPage::AnimationKind], 1) << "flag " << c.flag;
    st().EventFlags[c.flag] = 0;
  }
}

// One frame of the field's talk handling around the script.
class ChestFrames : public EventScript {
 protected:
  void Frame(int buttons) {
    g_game->system->Input.ButtonBits = buttons;
    Run();
    CMenuIcDX menu;
    MenuStateBlock& ms = world().MenuStateBlock;
    if ((buttons & 3) == 0 && ms.TalkState == 16) ms.TalkState = 0;
    if (ms.TalkState >= 1 && ms.TalkState <= 16) menu.DrawMessageWindow();
  }
  // Opens chest object 36 of map 910 (flag 94, item 23) with a press and
  // reads its page through; the talk number shown.
  int OpenChest() {
    st().CurrentMap = 910;
    page(36)[FieldObjectPage::EventSwitch] = 1;
    world().Data.TalkTextState.TalkPartner = 36;
    st().PlayerBlocked = 1;
    Frame(1);
    const int shown = world().Data.TalkTextState.MessageNumber;
    for (int i = 0; i < 40; ++i) Frame(0);
    Frame(1);
    for (int i = 0; i < 12; ++i) Frame(1);
    for (int i = 0; i < 3; ++i) Frame(0);
    return shown;
  }
  Inventory& bag() { return world().Data.Inventory; }
};

TEST_F(ChestFrames, AChestGivesOnceOntoItsStackEvenPastNinetyNine) {
  bag().Count = 1;
  bag().Entries[0].ItemId = 23;
  bag().Quantities[0] = 99;
  EXPECT_EQ(OpenChest(), 70);
  EXPECT_EQ(bag().Quantities[0], 100);
  EXPECT_EQ(bag().Count, 1);
  EXPECT_EQ(st().EventFlags[94], 1);
  EXPECT_EQ(page(36)[FieldObjectPage::AnimationKind], 1);
  EXPECT_EQ(world().MenuStateBlock.TalkState, 0);
  // Opened: pressing again gives nothing.
  OpenChest();
  EXPECT_EQ(bag().Quantities[0], 100);
}

TEST_F(ChestFrames, AFindNeedingAnEntryPastWhatASaveKeepsLeavesTheChestShut) {
  // Every entry a save keeps is taken, none by the chest's item.
  bag().Count = SaveSlotImage::kInventoryItems;
  for (int i = 0; i < bag().Count; ++i) {
    bag().Entries[i] = InventoryEntry{i, 24 + i};
    bag().Quantities[i] = 1;
  }
  EXPECT_EQ(OpenChest(), field::kChestFullTalk);
  EXPECT_EQ(bag().Count, SaveSlotImage::kInventoryItems);
  EXPECT_EQ(st().EventFlags[94], 0);
  EXPECT_EQ(page(36)[FieldObjectPage::AnimationKind], 0);
}

TEST_F(ChestFrames, GoldStopsAtTheMostMoneyCanHold) {
  st().Money = 999999000;
  world().FieldObjects[37].Pages[0][FieldObjectPage::EventSwitch] = 1;
  st().CurrentMap = 910;
  world().Data.TalkTextState.TalkPartner = 37;
  st().PlayerBlocked = 1;
  Frame(1);
  for (int i = 0; i < 40; ++i) Frame(0);
  Frame(1);
  for (int i = 0; i < 12; ++i) Frame(1);
  EXPECT_EQ(st().EventFlags[95], 1);
  EXPECT_EQ(st().Money, 999999999);
}

TEST_F(EventScript, AnExitHeldThroughItsFadeWhateverTheKeysAndAFailedDoorGivesEverythingBack) {
  // Map 901's door 39 leads to 904; there are no map files here, so the
  // load fails.
  st().CurrentMap = 901;
  st().PlayerInputEnabled = 1;
  world().FieldObjects[0][FieldObject::MapX] = 480;
  world().Data.TalkTextState.TalkPartner = 39;
  Run();
  EXPECT_EQ(st().EventWaitCounter, 1);
  EXPECT_EQ(page(39)[FieldObjectPage::AnimationKind], 2);
  // The touch is over at once (the player let go of the key): the door
  // still finishes.
  world().Data.TalkTextState.TalkPartner = 0;
  for (int i = 0; i < 28; ++i) Run();
  EXPECT_EQ(st().EventWaitCounter, 29);
  EXPECT_EQ(page(39)[FieldObjectPage::AnimationKind], 0);
  EXPECT_EQ(st().FieldMapState.FadeOutRequest, 1);
  EXPECT_EQ(st().PlayerInputEnabled, 0);
  st().FieldMapState.FadeLevel = 255;
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(st().CurrentMap, 901);
  EXPECT_EQ(world().FieldObjects[0][FieldObject::MapX], 480);
  EXPECT_EQ(st().EventWaitCounter, 0);
  EXPECT_EQ(st().PlayerInputEnabled, 1);
  EXPECT_EQ(st().FieldMapState.FadeInRequest, 1);
  EXPECT_EQ(st().FieldMapState.FadeOutRequest, 0);
  EXPECT_FALSE(boxes.texts().empty());
  // Standing on the failed door starts nothing again.
  world().Data.TalkTextState.TalkPartner = 39;
  st().FieldMapState.FadeLevel = 0;
  Run();
  EXPECT_EQ(st().EventWaitCounter, 0);
  EXPECT_EQ(st().FieldMapState.FadeOutRequest, 0);

  // A plain exit (901's 40-44) is latched on the first touch too.
  world().Data.TalkTextState.TalkPartner = 42;
  Run();
  world().Data.TalkTextState.TalkPartner = 0;
  Run();
  EXPECT_EQ(st().FieldMapState.FadeOutRequest, 1);
  EXPECT_EQ(st().PlayerInputEnabled, 0);
  st().FieldMapState.FadeLevel = 255;
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(st().CurrentMap, 901);
  EXPECT_EQ(st().PlayerInputEnabled, 1);
}

}  // namespace
