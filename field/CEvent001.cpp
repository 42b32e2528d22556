// The event script: the story's page states, exits and doors, talks,
// chests, shops, the inn, the join question, the scripted battles and the
// ending, walked from the tables of field/EventTables.cpp.
#include "field/CEvent001.h"
#include <limits>

#include "engine/CXa2.h"
#include "engine/Game.h"
#include "engine/System.h"
#include "field/EventTables.h"
#include "field/FieldState.h"
#include "field/MapChange.h"
#include "menus/Menu.h"
#include "world/MapSceneEntity.h"

namespace field {
namespace {
// Lives outside CEvent001, so an event can stretch over many frames and over several CEvent001
// objects. Empty braces still apply the member defaults, so exitRow starts at -1 (no exit held)
// rather than 0, which would be a valid row.
EventLatches g_latches = {};
}  // namespace
EventLatches& EventLatchSet() { return g_latches; }
void ResetEventLatches() { g_latches = EventLatches{}; }
}  // namespace field

namespace {

using namespace field;

// The save file keeps this many inventory entries; more would be lost.
constexpr int kInventoryKept = SaveSlotImage::kInventoryItems;
// Ceiling for Money when a chest pays out gold.
constexpr std::int32_t kMaxMoney = 999999999;

// A row without a condition passes at once. The kNoFlag test has to come first, since it keeps
// that marker from being used as an index into flags.
bool Holds(const EventFlags& flags, const FlagCondition& c) {
  return c.flag == kNoFlag || flags[c.flag] == c.value;
}

}  // namespace

// Without a g_game the pointers stay null, and Run then returns 1 before touching anything.
CEvent001::CEvent001() {
  if (g_game) {
    xa2 = g_game->xa2;
    system = g_game->system;
    map_scene = g_game->map_scene;
    battle_scene = g_game->battle_scene;
  }
}

// Tests whether the key is down now, not whether it was just pressed, so a press held across
// frames keeps answering true. Events that end on a Z press have to allow for that.
bool CEvent001::ZHeld() const { return (system->Input.ButtonBits & 1) != 0; }

// Object 0 and numbers outside the table count as switched off. The switch is read from the
// current page, so Run must have applied the page states before asking.
bool CEvent001::SwitchOn(int object) const {
  if (object <= 0 || object >= kFieldObjectCount) return false;
  return map_scene->FieldObjects[object].Pages[CurrentPage(*map_scene)][FieldObjectPage::EventSwitch] == 1;
}

int CEvent001::LeaveMap() {
  // The old map's layers stay until the loader has made the new map's, so
  // a map that fails to load leaves the player on a whole map.
  map_scene->State.ObjectInitPending = 1;
  map_scene->State.MapSetupPending = 1;
  return 1;
}

// Merely records the request and clears the random-battle mark. RunBattleEvent then waits for
// EventBattleLatch to learn that the battle is over.
void CEvent001::StartBattle(int kind, int formation) {
  WorldState& st = map_scene->State;
  st.BattleKind = kind;
  st.RandomBattleFlag = 0;
  st.FormationIndex = formation;
}

// The menu object lasts for one call, so nothing about the window can be remembered in it. Callers
// follow the window's progress through MenuStateBlock.TalkState, which they test again after this
// call.
void CEvent001::TalkWindow(int message, unsigned pages, int ask, int quick) {
  CMenuIcDX menu;
  menu.system = system;
  menu.map_scene = map_scene;
  menu.Menu::map_scene = map_scene;
  menu.TalkWindow(message, static_cast<int>(pages), ask, quick);
}

// Decides whether an event may run this frame. Once run is latched the keys no longer matter, and
// the event goes on until its own code clears the latch. A fresh start needs Z down, no talk
// window in progress and a blocked player.
bool CEvent001::Trigger(EventLatch& l) {
  if (l.run == 1) return true;
  const WorldState& st = map_scene->State;
  if (ZHeld() && map_scene->MenuStateBlock.TalkState == 0 && st.PlayerBlocked == 1) {
    // No event starts between the end of an encounter countdown and its battle.
    if (st.EncounterReady == 1) return false;
    l.run = 1;
    return true;
  }
  return false;
}

// Called each frame while an exit is held. Returns 1 while the door or the fade is still under way
// and after a successful change, and 0 when ChangeMap failed; Run passes that 0 on to its caller.
int CEvent001::RunExit(int row) {
  const ExitRow& e = kExits[row];
  WorldState& st = map_scene->State;
  FieldMapState& f = st.FieldMapState;
  EventLatches& L = EventLatchSet();
  if (e.door) {
    map_scene->MenuStateBlock.TalkState = 0;
    map_scene->MenuStateBlock.MainMenuState = 0;
    // With a ShortEventWait of 20, the door has animation kind 2 on counts 1 to 8 and kind 0 from
    // count 9, and the fade is first requested on count 19. The second assignment overrides the
    // first within the same frame.
    if (st.EventWaitCounter < st.ShortEventWait) st.EventWaitCounter += 1;
    FieldObjectPage& pg = map_scene->FieldObjects[e.first].Pages[CurrentPage(*map_scene)];
    if (st.EventWaitCounter >= 1) pg[FieldObjectPage::AnimationKind] = 2;
    if (st.EventWaitCounter >= st.ShortEventWait / 2 - 1) pg[FieldObjectPage::AnimationKind] = 0;
    if (st.EventWaitCounter < st.ShortEventWait - 1) return 1;
  }
  // Requested again on each frame until the level reaches 255; the map is not swapped before that,
  // so the change stays hidden behind the full fade.
  f.FadeOutRequest = 1;
  f.FadeInRequest = 0;
  st.PlayerInputEnabled = 0;
  if (f.FadeLevel != 255) return 1;

  // Both are cleared before the change: the rest of Run then sees no touched object, and a failed
  // change is not attempted again from the old latch.
  touched_ = 0;
  L.exitRow = -1;
  const MapTarget target{e.targetMap, e.x, e.y, e.facing, e.countdownMap};
  const bool ok = ChangeMap(*map_scene, target, L.exitObject);
  // A door's wait ends either way: on failure the player stands again on
  // the map as it was, with input and the screen back.
  if (e.door) st.EventWaitCounter = 0;
  if (!ok) return 0;
  LeaveMap();
  map_scene->Data.TalkTextState.TalkPartner = 0;
  return 1;
}

// TalkState is 0 both before the window opens and after it has shut; the window latch tells the
// two apart. The second test must follow TalkWindow, which may have closed the window in this very
// frame.
void CEvent001::RunTalk(EventLatch& l, int talk, int pages, int quick) {
  if (!Trigger(l)) return;
  std::int32_t& S = map_scene->MenuStateBlock.TalkState;
  if (S == 0 && l.window == 0) {
    l.window = 1;
    S = 1;
  }
  TalkWindow(talk, static_cast<unsigned>(pages), 0, quick);
  if (S == 0 && l.window == 1) {
    l.window = 0;
    l.run = 0;
  }
}

// An item already carried can be taken even with a full list, because it joins its stack. A new
// one needs a free entry among those the save keeps. AddItem applies the same rule, so the two
// must change together.
bool CEvent001::CanTakeItem(int item) const {
  const Inventory& inv = map_scene->Data.Inventory;
  for (int i = 0; i < inv.Count && i < kListCapacity; ++i)
    if (inv.Entries[i].ItemId == item) return true;
  return inv.Count >= 0 && inv.Count < kInventoryKept;
}

bool CEvent001::AddItem(int item) {
  Inventory& inv = map_scene->Data.Inventory;
  for (int i = 0; i < inv.Count && i < kListCapacity; ++i)
    if (inv.Entries[i].ItemId == item) {
      // A find goes onto its stack even past 99; the field menu's upkeep
      // brings the stack back to 99.
      if (inv.Quantities[i] < std::numeric_limits<std::int32_t>::max()) inv.Quantities[i] += 1;
      return true;
    }
  // A new item goes at the end: with Count 5 it fills index 5, gets Slot 5, and Count becomes 6. A
  // negative Count is refused before it can serve as an index.
  if (inv.Count < 0 || inv.Count >= kInventoryKept) return false;
  inv.Entries[inv.Count].Slot = inv.Count;
  inv.Entries[inv.Count].ItemId = item;
  inv.Quantities[inv.Count] = 1;
  inv.Count += 1;
  return true;
}

// The talk is chosen once, when the window opens, and kept in shown. The same value later decides
// whether the find is handed over, so text and reward cannot disagree.
void CEvent001::RunChest(int row) {
  const ChestRow& c = kChests[row];
  EventLatch& l = EventLatchSet().chests[row];
  if (!Trigger(l)) return;
  std::int32_t& S = map_scene->MenuStateBlock.TalkState;
  if (S == 0 && l.window == 0) {
    l.window = 1;
    S = 1;
    // A find that would need an entry past those a save keeps leaves the
    // chest shut and says so, rather than be lost at the next save.
    l.shown = c.item == 0 || CanTakeItem(c.item) ? c.talk : kChestFullTalk;
  }
  TalkWindow(l.shown, 1, 0, 0);
  // Clearing window and run in this block makes the reward a single one. After the full-inventory
  // talk the chest's flag stays 0, so the player can come back with more room.
  if (S == 16 && l.window == 1) {
    l.window = 0;
    if (l.shown == c.talk) {
      map_scene->FieldObjects[c.object].Pages[CurrentPage(*map_scene)][FieldObjectPage::AnimationKind] = 1;
      map_scene->State.EventFlags[c.flag] = 1;
      if (c.item != 0) {
        AddItem(c.item);
      } else {
        std::int32_t& money = map_scene->State.Money;
        // Compares against the remaining room so the sum cannot overflow. With 999,999,900 held
        // and 500 found, the limit is 999,999,499, so the money is set to 999,999,999.
        money = money > kMaxMoney - c.gold ? kMaxMoney : money + c.gold;
      }
    }
    l.run = 0;
  }
}

// Runs in three phases: greeting, open shop, farewell. ShopOpen and shopDone mark the phase, and
// the window latch stays set through all three, so the greeting is not opened a second time.
void CEvent001::RunShop(int row) {
  const ShopRow& shop = kShops[row];
  EventLatch& l = EventLatchSet().shops[row];
  if (!Trigger(l)) return;
  WorldState& st = map_scene->State;
  MenuStateBlock& ms = map_scene->MenuStateBlock;
  std::int32_t& S = ms.TalkState;
  if (S == 0 && l.window == 0) {
    l.window = 1;
    S = 1;
  }
  if (st.ShopOpen == 0 && l.shopDone == 0) TalkWindow(shop.greeting, 1, 0, 0);
  // TalkState back at 0 after the step above means the greeting has shut, which opens the shop in
  // the same frame.
  if (S == 0 && l.window == 1 && l.shopDone == 0 && st.ShopOpen == 0) st.ShopOpen = 1;
  if (st.ShopOpen != 0) {
    st.ShopGoodsCount = shop.count;
    // Fills all 15 places, with zeros past the shop's own count, so no goods of a previously
    // visited shop remain.
    for (int i = 0; i < 15; ++i) st.ShopGoods[i] = i < shop.count ? shop.goods[i] : 0;
    // A ShopState of 16 ends the shopping phase. Setting TalkState to 1 opens the farewell, which
    // gets its first step just below in this frame.
    if (ms.ShopState == 16) {
      st.ShopOpen = 0;
      l.shopDone = 1;
      S = 1;
    }
  }
  if (l.shopDone == 1) {
    TalkWindow(kShopFarewellTalk, 1, 0, 0);
    // Trigger wants PlayerBlocked at 1, so a Z still held at the farewell's end cannot restart the
    // event until the player is blocked again.
    st.PlayerBlocked = 0;
    if (S == 0) {
      l.shopDone = 0;
      l.window = 0;
      l.run = 0;
    }
  }
}

// An event's yes/no question: its window opened once the talk window is
// free (and `may_open`), then asked; true on the frame it is answered, the
// talk window open again for the reply.
bool CEvent001::Ask(EventLatch& l, int talk, unsigned pages, bool may_open) {
  MenuStateBlock& ms = map_scene->MenuStateBlock;
  std::int32_t& S = ms.TalkState;
  // The opening happens once per event. If the talk window is busy or may_open is false, opened
  // stays 0 and the attempt is repeated next frame.
  if (l.opened == 0 && may_open && S == 0) {
    S = 1;
    ms.PartyColumnState = 1;
    map_scene->State.QuestionPending = 1;
    l.opened = 1;
  }
  if (l.answered != 0) return false;
  TalkWindow(talk, pages, 1, 0);
  // 16 is the state in which QuestionAnswer may be read. The caller must do so on this frame,
  // because later calls return false at the answered test.
  if (S != 16) return false;
  l.answered = 1;
  S = 1;
  return true;
}

// The reply's window has shut: the talk and menu windows closed, their
// cursors home.
void CEvent001::CloseReply(EventLatch& l) {
  // Sets closed but keeps the other latches: the caller still needs the branch or answer to choose
  // how the event ends, and resets the latch itself.
  MenuStateBlock& ms = map_scene->MenuStateBlock;
  ms.TalkState = 0;
  ms.MainMenuState = 0;
  ms.PageCursor = 0;
  ms.PartyCursor = 0;
  ms.PartyColumnState = 0;
  l.closed = 1;
}

// Goes through question, reply and ending. A paid stay ends with a fade, three long waits and a
// fade back; a refused or unaffordable one ends when Z is released. Having exactly the price is
// enough to pay.
void CEvent001::RunInn() {
  WorldState& st = map_scene->State;
  MenuStateBlock& ms = map_scene->MenuStateBlock;
  FieldMapState& f = st.FieldMapState;
  EventLatch& l = EventLatchSet().inn;
  if (!Trigger(l)) return;
  std::int32_t& S = ms.TalkState;
  enum { kDeclined = 0, kPaid = 1, kShort = 2 };
  if (Ask(l, kInnQuestionTalk, 1, true))
    l.branch = st.QuestionAnswer != 1 ? kDeclined : st.Money < kInnPrice ? kShort : kPaid;
  if (l.answered == 1 && l.closed == 0) {
    const int talk = l.branch == kPaid ? kInnPaidTalk : l.branch == kShort ? kInnShortTalk : kInnDeclinedTalk;
    TalkWindow(talk, 1, 0, 0);
    // The reply stays up for many frames, so once keeps the payment, the sound and the healing
    // from repeating.
    if (l.branch == kPaid && l.once == 0) {
      l.once = 1;
      if (xa2) xa2->PlaySe(1);
      st.Money -= kInnPrice;
      const PartyOrder& party = st.PartyOrder;
      for (int s = 0; s < party.PartySize && s < kPartySlots; ++s) {
        const int id = party.PartyIds[s];
        // Party places without a valid character number are skipped, as they would index outside
        // Characters.
        if (id < 0 || id >= kCharacterCount) continue;
        CharacterRecord& ch = map_scene->Characters[id];
        ch[CharacterRecord::Hp] = ch[CharacterRecord::MaxHp];
        ch[CharacterRecord::En] = ch[CharacterRecord::MaxEn];
        ch[CharacterRecord::Mp] = ch[CharacterRecord::MaxMp];
        for (int a = 0; a < kAilmentCount; ++a) ch[CharacterRecord::Ailments + a] = 0;
      }
    }
    st.QuestionPending = 0;
    st.PlayerInputEnabled = 0;
    if (S == 16) {
      CloseReply(l);
      if (l.branch == kPaid) {
        f.FadeOutRequest = 1;
        f.FadeInRequest = 0;
        st.QuestionAnswer = 0;
      }
      return;
    }
  }
  if (l.closed == 1) {
    if (l.branch == kPaid) {
      // With a LongEventWait of 60, each wait takes 59 frames, so the sleep lasts 177 frames
      // before the fade-in is requested. Input returns once the fade level is back at 0.
      if (l.counts < 3) {
        if (st.EventWaitCounter < st.LongEventWait) st.EventWaitCounter += 1;
        if (st.EventWaitCounter >= st.LongEventWait - 1) {
          st.EventWaitCounter = 0;
          l.counts += 1;
          if (l.counts == 3) {
            f.FadeInRequest = 1;
            f.FadeOutRequest = 0;
          }
        }
      } else if (f.FadeLevel == 0) {
        st.PlayerInputEnabled = 1;
        l = EventLatch{};
      }
    } else if (!ZHeld()) {
      // Reached only after Z is let go. TalkState is already 0 here, so ending sooner would let
      // the same held press ask the question again.
      st.PlayerInputEnabled = 1;
      l = EventLatch{};
    }
  }
}

// A yes ends the event as soon as the reply closes, because kJoinFlag then stops Run from calling
// it. A no leaves the flag at 0, so it waits for Z to be released before the question can come up
// again.
void CEvent001::RunJoin() {
  WorldState& st = map_scene->State;
  MenuStateBlock& ms = map_scene->MenuStateBlock;
  EventLatch& l = EventLatchSet().join;
  if (!Trigger(l)) return;
  std::int32_t& S = ms.TalkState;
  if (Ask(l, kJoinQuestionTalk, kJoinQuestionPages, true)) l.answer = st.QuestionAnswer == 1 ? 1 : 0;
  if (l.answered == 1 && l.closed == 0) {
    if (l.answer == 1) {
      if (l.once == 0) {
        l.once = 1;
        if (xa2) xa2->PlaySe(15);
        if (st.EventFlags[kJoinFlag] == 0) {
          PartyOrder& party = st.PartyOrder;
          // Goes over all party places, not just one newcomer: whoever is listed there with a
          // valid number stops being absent.
          for (int s = 0; s < kPartySlots; ++s) {
            const int id = party.PartyIds[s];
            if (id >= 0 && id < kCharacterCount) party.Absent[id] = 0;
          }
        }
      }
      TalkWindow(kJoinYesTalk, 1, 0, 0);
    } else {
      TalkWindow(kJoinNoTalk, 1, 0, 0);
    }
    st.QuestionPending = 0;
    if (S == 16) {
      CloseReply(l);
      if (l.answer == 1) {
        st.PlayerInputEnabled = 1;
        st.EventFlags[kJoinFlag] = 1;
        l = EventLatch{};
      }
      return;
    }
  }
  if (l.closed == 1 && !ZHeld()) l = EventLatch{};
}

void CEvent001::RunBattleEvent(int row) {
  const BattleEventRow& b = kBattleEvents[row];
  WorldState& st = map_scene->State;
  MenuStateBlock& ms = map_scene->MenuStateBlock;
  TalkTextState& talk = map_scene->Data.TalkTextState;
  EventLatch& l = EventLatchSet().battles[row];
  if (!Trigger(l)) return;
  std::int32_t& S = ms.TalkState;
  // The question is held back while a battle kind is still set.
  if (Ask(l, b.question, 1, st.BattleKind == 0)) l.answer = st.QuestionAnswer == 1 ? 1 : 0;
  if (l.answered == 0) return;
  // Declining clears the battle's marks and the latch in one frame. TalkState is left at 16, not
  // 0, so Trigger cannot start the event again until that state has been reset.
  if (l.answer == 0) {
    st.QuestionPending = 0;
    S = 16;
    ms.MainMenuState = 16;
    ms.PartyColumnState = 0;
    ms.PartyCursor = 0;
    st.QuestionAnswer = 0;
    st.PlayerInputEnabled = 1;
    st.EventBattleLatch = 0;
    st.FledFlag = 0;
    st.DefeatFlag = 0;
    talk.TalkOpen = 0;
    l = EventLatch{};
    return;
  }
  if (l.once == 0) {
    l.once = 1;
    // Cleared before the start, so that a 1 left by an earlier battle is not taken for the end of
    // this one.
    st.EventBattleLatch = 0;
    st.PlayerInputEnabled = 0;
    StartBattle(b.kind, b.formation);
  }
  st.QuestionPending = 0;
  if (st.EventBattleLatch != 1) return;
  // The outcome is read once and kept in branch; fleeing counts as a defeat. TalkState 1 opens the
  // result talk.
  if (l.result == 0) {
    l.result = 1;
    S = 1;
    l.branch = st.FledFlag == 1 || st.DefeatFlag == 1 ? 1 : 0;
  }
  TalkWindow(l.branch == 1 ? b.lost : b.won, 1, 0, 0);
  if (S != 16) return;
  // Copied out because the latch is reset below, before the defeat branch needs the outcome.
  const bool lost = l.branch == 1;
  if (!lost) {
    AddItem(b.item);
    st.EventFlags[b.flag] = 1;
  }
  S = 16;
  ms.MainMenuState = 16;
  st.QuestionAnswer = 0;
  ms.PartyColumnState = 0;
  ms.PartyCursor = 0;
  st.EventBattleLatch = 0;
  st.PlayerInputEnabled = 1;
  talk.TalkOpen = 0;
  l = EventLatch{};
  // A defeat leaves the event's flag at 0, fades out and asks for scene 2. The two outcome marks
  // are cleared so they cannot decide a later battle.
  if (lost) {
    st.QuestionPending = 0;
    st.FieldMapState.FadeOutRequest = 1;
    st.FieldMapState.FadeInRequest = 0;
    st.FieldMapState.SceneRequest = 2;
    st.FledFlag = 0;
    st.DefeatFlag = 0;
  }
}

void CEvent001::RunEnding() {
  EventLatch& l = EventLatchSet().ending;
  if (!Trigger(l)) return;
  std::int32_t& S = map_scene->MenuStateBlock.TalkState;
  if (S == 0 && l.window == 0) {
    l.window = 1;
    S = 1;
  }
  TalkWindow(kEndingTalk, 1, 0, 1);
  // This talk, run with quick set, is over at state 8, unlike the chest and reply talks, which end
  // at 16. The latch is reset before the fade and the change to scene 1 are requested.
  if (S == 8 && l.window == 1) {
    l = EventLatch{};
    FieldMapState& f = map_scene->State.FieldMapState;
    f.FadeOutRequest = 1;
    f.FadeInRequest = 0;
    f.SceneRequest = 1;
  }
}

int CEvent001::Run() {
  if (!system || !map_scene) return 1;
  WorldState& st = map_scene->State;
  EventFlags& flags = st.EventFlags;
  // Kept as a copy, so that a map change made by RunExit shows up as a difference further down.
  const int map = st.CurrentMap;
  const int page = CurrentPage(*map_scene);
  FieldObject* objects = map_scene->FieldObjects;

  touched_ = map_scene->Data.TalkTextState.TalkPartner;

  for (int r = 0; r < kChestPageCount; ++r) {
    const ChestPageRow& c = kChestPages[r];
    if (c.map == map && flags[c.flag] == 1) objects[c.object].Pages[page][FieldObjectPage::AnimationKind] = 1;
  }
  // Rows are applied in table order, so where two matching rows set the same field the later one
  // wins. A kDash entry leaves the field as it was. This comes before the events because SwitchOn
  // reads the switch written here.
  for (int r = 0; r < kPageStateCount; ++r) {
    const PageStateRow& row = kPageStates[r];
    if (row.map != map || !Holds(flags, row.condition)) continue;
    for (int k = 0; k < row.objectCount; ++k) {
      FieldObjectPage& pg = objects[row.objects[k]].Pages[page];
      const int values[6] = {row.sheet, row.noShadow, row.facing, row.motion, row.eventSwitch, row.trigger};
      const int fields[6] = {FieldObjectPage::Sheet,       FieldObjectPage::NoShadow,
                             FieldObjectPage::Facing,      FieldObjectPage::MotionMode,
                             FieldObjectPage::EventSwitch, FieldObjectPage::TriggerKind};
      for (int i = 0; i < 6; ++i)
        if (values[i] != kDash) pg[fields[i]] = values[i];
    }
  }

  // Exits: the first one touched is carried through to its map change,
  // whatever the keys do meanwhile.
  EventLatches& L = EventLatchSet();
  // A change that failed meanwhile (the exit is held) is over; a change to
  // another map is too.
  if (L.exitRow >= 0 && (L.exitMap != map || ExitHeld(*map_scene, L.exitObject))) L.exitRow = -1;
  // A row covers a range of objects, first to last, and the first matching row is taken. The
  // object itself is stored too, since the hold after a failed change is checked per object.
  if (L.exitRow < 0 && touched_ > 0) {
    for (int r = 0; r < kExitCount; ++r) {
      const ExitRow& e = kExits[r];
      if (e.map == map && touched_ >= e.first && touched_ <= e.last && !ExitHeld(*map_scene, touched_)) {
        L.exitRow = r;
        L.exitMap = map;
        L.exitObject = touched_;
        break;
      }
    }
  }
  if (L.exitRow >= 0 && RunExit(L.exitRow) == 0) return 0;

  // Read after the exits, because RunExit sets touched_ to 0 when it changes the map.
  const int v = touched_;
  // After a change, page and the rows picked by map belong to the map just left, so no event may
  // run on them.
  if (st.CurrentMap != map) return 1;
  // A shop once begun runs to its farewell whoever the player faces now:
  // one who turned from the keeper on the frame the greeting or the shop
  // shut would leave the keeper's event half done, and the shop would open
  // at the next touch without a Z.
  for (int r = 0; r < kShopCount; ++r)
    if (kShops[r].map == map && kShops[r].object != v && L.shops[r].run == 1) RunShop(r);
  if (v <= 0 || v >= kFieldObjectCount) return 1;

  for (int r = 0; r < kTalkCount; ++r) {
    const TalkRow& t = kTalks[r];
    if (t.map == map && t.object == v && Holds(flags, t.condition) && SwitchOn(v))
      RunTalk(L.talks[r], t.talk, t.pages, 0);
  }
  // An opened chest drops out through its flag. RunChest ends its latch in the frame that sets the
  // flag, so nothing is left half done.
  for (int r = 0; r < kChestCount; ++r) {
    const ChestRow& c = kChests[r];
    if (c.map == map && c.object == v && flags[c.flag] == 0 && SwitchOn(v)) RunChest(r);
  }
  for (int r = 0; r < kShopCount; ++r) {
    const ShopRow& s = kShops[r];
    if (s.map == map && s.object == v && Holds(flags, s.condition) && SwitchOn(v)) RunShop(r);
  }
  if (map == kInnMap && v == kInnObject && SwitchOn(v)) RunInn();
  if (map == kJoinMap && v == kJoinObject && flags[kJoinFlag] == 0 && SwitchOn(v)) RunJoin();
  for (int r = 0; r < kBattleEventCount; ++r) {
    const BattleEventRow& b = kBattleEvents[r];
    if (b.map == map && b.object == v && flags[b.flag] == 0 && SwitchOn(v)) RunBattleEvent(r);
  }
  if (map == kEndingMap && v == kEndingObject && flags[kEndingFlag] == 1 && SwitchOn(v)) RunEnding();
  return 1;
}
