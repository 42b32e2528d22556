// The event script of the field maps, run once per field frame.
#pragma once
#include <cstdint>

class System;
class MapSceneEntity;
class BattleSceneEntity;
class CXa2;

namespace field {

// One event's latches (their roles as the script names them).
struct EventLatch {
  std::int32_t run = 0;       // from the trigger to the event's end
  std::int32_t window = 0;    // the event opened the talk window and has not seen it closed
  std::int32_t shopDone = 0;  // the shop closed; the farewell runs
  std::int32_t answered = 0;  // the question talk closed; the answer is acted on
  std::int32_t opened = 0;    // once: the opening
  std::int32_t once = 0;      // once: a payment, a sound, a battle's start
  std::int32_t answer = 0;    // the answer read when the question closed
  std::int32_t branch = 0;    // what the answer led to
  std::int32_t closed = 0;    // the answer's talk has closed
  std::int32_t result = 0;    // the result talk has started (battles)
  std::int32_t counts = 0;    // the inn's sleep: long waits counted
  std::int32_t shown = 0;     // the talk a chest opened with
};

// Every event's latches, kept between frames; not saved, not cleared by
// the world resets.
struct EventLatches {
  EventLatch talks[16];
  EventLatch chests[16];
  EventLatch shops[8];
  EventLatch battles[2];
  EventLatch inn, join, ending;
  // The exit touched first, held until its map change is done (-1 none),
  // and the map it was touched on.
  std::int32_t exitRow = -1;
  std::int32_t exitMap = 0;
  std::int32_t exitObject = 0;
};
EventLatches& EventLatchSet();
void ResetEventLatches();  // for tests

}  // namespace field

class CEvent001 {
 public:
  CEvent001();
  virtual ~CEvent001() = default;

  CXa2* xa2 = nullptr;
  System* system = nullptr;
  MapSceneEntity* map_scene = nullptr;
  BattleSceneEntity* battle_scene = nullptr;

  // 1 normally; 0 when a map load for an exit fails.
  int Run();
  // Marks the map as left: objects and the map entry are set up again.
  int LeaveMap();
  void StartBattle(int kind, int formation);
  // The talk window's step for the script (the same as CMenuIcDX's).
  void TalkWindow(int message, unsigned pages, int ask, int quick);
  void RunInn();

 private:
  int touched_ = 0;  // the touched object of this frame
  int RunExit(int row);
  bool Trigger(field::EventLatch& l);
  bool ZHeld() const;
  bool SwitchOn(int object) const;
  void RunTalk(field::EventLatch& l, int talk, int pages, int quick);
  bool Ask(field::EventLatch& l, int talk, unsigned pages, bool may_open);
  void CloseReply(field::EventLatch& l);
  void RunChest(int row);
  void RunShop(int row);
  void RunJoin();
  void RunBattleEvent(int row);
  void RunEnding();
  bool AddItem(int item);
  bool CanTakeItem(int item) const;
};
