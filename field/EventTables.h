// What the story does on each field map: the page states that follow the
// event flags, the exits and doors, the talks, the chests, the shops and
// the special events. One row per entry; the event script walks them.
#pragma once
#include <cstdint>

namespace field {

constexpr int kNoFlag = -1;
constexpr int kDash = -1;  // a page field the row does not write

// A flag condition: flag == value, or none when flag is kNoFlag.
struct FlagCondition {
  int flag = kNoFlag;
  int value = 0;
};

// Opened chests: field 7 := 1 of the object while the flag is 1 on the map.
struct ChestPageRow {
  int flag, map, object;
};

// People and props: page fields 0, 1, 2, 3, 5 and 8 (kDash: not written).
struct PageStateRow {
  FlagCondition condition;
  int map;
  int objects[4];
  int objectCount;
  int sheet, noShadow, facing, motion, eventSwitch, trigger;
};

struct ExitRow {
  int map;
  int first, last;  // the objects first..last
  int targetMap;
  int x, y;          // map pixels
  int facing;        // -1 keeps the player's facing
  int countdownMap;  // -1 leaves CountdownMap
  bool door;
};

struct TalkRow {
  int map, object;
  FlagCondition condition;
  int talk, pages;
};

struct ChestRow {
  int map, object, flag, talk;
  int item;  // 0: the reward is gold
  int gold;
};

struct ShopRow {
  int map, object;
  FlagCondition condition;
  int greeting;
  int goods[15];
  int count;
};

struct BattleEventRow {
  int map, object, flag;
  int question, kind, formation, won, lost, item;
};

extern const ChestPageRow kChestPages[];
extern const int kChestPageCount;
extern const PageStateRow kPageStates[];
extern const int kPageStateCount;
extern const ExitRow kExits[];
extern const int kExitCount;
extern const TalkRow kTalks[];
extern const int kTalkCount;
extern const ChestRow kChests[];
extern const int kChestCount;
extern const ShopRow kShops[];
extern const int kShopCount;
extern const BattleEventRow kBattleEvents[];
extern const int kBattleEventCount;

// The farewell of every shop.
constexpr int kShopFarewellTalk = 4;

// The inn of map 902.
constexpr int kInnMap = 902, kInnObject = 32, kInnPrice = 15;
constexpr int kInnQuestionTalk = 1, kInnPaidTalk = 7, kInnDeclinedTalk = 8, kInnShortTalk = 9;

// The join question of map 911.
constexpr int kJoinMap = 911, kJoinObject = 1, kJoinFlag = 22;
constexpr int kJoinQuestionTalk = 92, kJoinQuestionPages = 2, kJoinYesTalk = 94, kJoinNoTalk = 95;

// The ending on map 901, once the battle of map 913 is won.
constexpr int kEndingMap = 901, kEndingObject = 9, kEndingFlag = 19, kEndingTalk = 81;

// Said by a chest whose find would need an inventory entry past those a save
// keeps; the chest stays shut.
constexpr int kChestFullTalk = 69;

}  // namespace field
