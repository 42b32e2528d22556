// The battle's command input: the members who can act, the command window,
// the spell and item lists, the help window, the target choice with its
// scope, and the pages of the result box. It draws nothing; the battle
// windows draw what it leaves in MenuStateBlock.
#include <algorithm>

#include "battle/rules/BattleTypes.h"
#include "engine/CXa2.h"
#include "engine/System.h"
#include "menus/Menu.h"
#include "world/BattleSceneEntity.h"
#include "world/MapSceneEntity.h"

namespace {

// A cursor moves only when its repeat counter equals this value. The move sets the counter to 0,
// and StepKeyRepeat brings it on afterwards.
constexpr std::int32_t kRepeat = kKeyRepeatBattle;
// Tested against DirectionBits, while the letters below are tested against ButtonBits. The values
// overlap, so a mask means nothing for the other field.
constexpr std::int32_t kUp = 1, kDown = 2, kLeft = 4, kRight = 8;
constexpr std::int32_t kZ = 1, kX = 2, kA = 4, kS = 8;
// Entries the cursor can scroll through, whether filled or not. Less the 18 on show, both leave a
// multiple of 3 (285 and 102), so scrolling by rows lands exactly on the last page.
constexpr int kItemListEntries = 303;
constexpr int kSpellListEntries = 120;

// Target kinds: three on the enemies' side, three on the party's.
enum TargetKindId { kEnemyRestore = 0, kEnemyRevive, kEnemyPlain, kMemberRestore, kMemberRevive, kMemberPlain };

// Both ends are included.
bool Between(std::int32_t v, std::int32_t lo, std::int32_t hi) { return v >= lo && v <= hi; }
int Clamp(std::int32_t n, int lo, int hi) { return std::clamp<std::int32_t>(n, lo, hi); }

// An id out of range reads the nearest end record instead of memory outside the table. Item below
// does the same.
const MagicRecord& Magic(const MapSceneEntity& w, std::int32_t id) {
  return w.Data.MagicRecords[Clamp(id, 0, kMagicRecordSlots - 1)];
}
const ItemRecord& Item(const MapSceneEntity& w, std::int32_t id) {
  return w.Data.ItemRecords[Clamp(id, 0, kItemRecordSlots - 1)];
}

}  // namespace

// One set of latches for all CMenuIcDXBtl objects. BattleFrame makes a new object every frame, so
// anything that must last longer than a frame belongs here or in the scene state, not in a member.
CMenuIcDXBtl::InputLatches& CMenuIcDXBtl::InputLatch() {
  static InputLatches latches;
  return latches;
}
void CMenuIcDXBtl::ResetInputLatches() { InputLatch() = InputLatches{}; }

void CMenuIcDXBtl::PlayWindowSound() {
  // With no sound engine the windows work on in silence.
  if (xa2) xa2->PlaySe(0);
}

bool CMenuIcDXBtl::MemberCanEnter(int s) const {
  // The same conditions as the walk over the members in StepCommandWindow: that one goes forward
  // to the next member who can act, this serves the way back. s must be a valid slot.
  const PartyBattler& m = battle_scene->Party[s];
  return m[PartyBattler::DownFlag] != 1 && m[PartyBattler::Escaped] != 1 && m[PartyBattler::Absent] != 1 &&
         m[PartyBattler::Ailments + Ailment::Confusion] != 1 && m[PartyBattler::Ailments + Ailment::Sleep] != 1 &&
         m[PartyBattler::Ailments + Ailment::Paralysis] != 1 && m[PartyBattler::Ailments + Ailment::Stone] != 1;
}

void CMenuIcDXBtl::UpdateCommandInput() {
  if (!map_scene || !battle_scene || !system) return;
  // Goes first, and the states are read after it, so a press of Z that picks Magic or Item (5 to
  // 9) starts the list window opening in this very frame.
  StepCommandWindow();
  const std::int32_t c = map_scene->MenuStateBlock.MainMenuState;
  if (c == 9 || c == 10 || c == 11) StepListWindow();
  const std::int32_t l = map_scene->MenuStateBlock.PageWindowState;
  // The help is stepped only while the list is in one of these two states; once the list leaves
  // them, the help stays as it is.
  if (l == 4 || l == 8) StepHelpWindow();
  if (map_scene->MenuStateBlock.TargetWindowState >= 1) StepResultBox();
  const std::int32_t c2 = map_scene->MenuStateBlock.MainMenuState;
  if (c2 == 4 || c2 == 6) StepTargetChoice();
  StepCommandCursor();
  StepListCursors();
}

// ---------------------------------------------------------------------------
// The command window

void CMenuIcDXBtl::StepCommandWindow() {
  // Steps MainMenuState: 0 and 1 open the window, 2 waits, 5 takes a command, 9 and 10 hold a
  // list, 11 leaves it, 15 and 6 lead to the target choice in 4, 7 goes back a member, 8 closes
  // and 16 passes on. The waiting states want keys released, so one press is not taken twice.
  MapSceneEntity& w = *map_scene;
  WorldState& st = w.State;
  MenuStateBlock& mb = w.MenuStateBlock;
  BattleSceneEntity& b = *battle_scene;
  BattleControl& ctl = b.Control;
  const InputState& in = system->Input;
  const bool z = in.ButtonBits & kZ, x = in.ButtonBits & kX;
  const int party = Clamp(st.PartyOrder.PartySize, 0, kPartySlots);
  // e and c are references: assigning to them moves the shared entry slot and menu state. h and
  // list are copies from before this frame's list and help steps.
  std::int32_t& e = ctl[BattleControl::EntrySlot];
  e = Clamp(e, 0, kPartySlots - 1);
  std::int32_t& c = mb.MainMenuState;
  const std::int32_t h = mb.ConfirmBoxState;
  const std::int32_t list = mb.PageWindowState;
  const bool help_up = Between(h, 1, 16);

  // Ends the round of input. CommandsEntered keeps the window from opening again, and the cleared
  // flags make the target choice build its candidates afresh next time.
  auto declare_entered = [&] {
    e = 0;
    st.CommandsEntered = 1;
    for (int f = 0; f < BattleControl::kTargetListFlagCount; ++f) ctl[BattleControl::TargetListFlags + f] = 0;
    st.MagicListOpen = 0;
    st.ItemListOpen = 0;
  };

  if ((c == 0 || c == 1) && st.CommandsEntered == 0) {
    if (c == 0) PlayWindowSound();
    c = 1;
    mb.TalkState = -1;
    // Eight frames of growth, then one more that sees 8 and moves on to state 2.
    if (mb.MainMenuCounter < 8) ++mb.MainMenuCounter;
    else c = 2;
    // Walks from e to the next member who can act. With slot 1 asleep and slot 2 well, e goes from
    // 1 to 2. The loop is bounded by the party's size, so it ends even when nobody can act.
    for (int n = 0; n < party; ++n) {
      PartyBattler& m = b.Party[e];
      const bool out = m[PartyBattler::DownFlag] == 1 || m[PartyBattler::Escaped] == 1;
      const bool held = m[PartyBattler::Ailments + Ailment::Confusion] == 1 ||
                        m[PartyBattler::Ailments + Ailment::Sleep] == 1 ||
                        m[PartyBattler::Ailments + Ailment::Paralysis] == 1 ||
                        m[PartyBattler::Ailments + Ailment::Stone] == 1;
      const bool absent = m[PartyBattler::Absent] == 1;
      // The fallen, escaped and absent are given NoAction. A member who is present but confused,
      // asleep, paralysed or in Stone is passed over with the command kind left as it was.
      if (out || (!held && absent) || (held && absent)) st.PartyCommandKind[e] = BattleCommand::NoAction;
      else if (!held) break;  // this member can act
      if (e < party - 1) {
        ++e;
      } else {
        // Nobody is left who can enter a command, so the window shuts and the round counts as
        // entered.
        mb.MainMenuCounter = 0;
        declare_entered();
        break;
      }
    }
    // Cleared for all first, so that the mark follows e and one member at most carries it.
    for (auto& m : b.Party) m[PartyBattler::EnteringCommands] = 0;
    if (e <= 4) b.Party[e][PartyBattler::EnteringCommands] = 1;
    mb.PartyCursor = 0;
    st.MagicListOpen = 0;
    st.ItemListOpen = 0;
    return;
  }

  const std::int32_t k = st.PartyCommandKind[e];
  // The command and the open flag must agree, so a flag left by the other kind of list does not
  // count.
  const bool magic_list = k == BattleCommand::Magic && st.MagicListOpen == 1;
  const bool item_list = k == BattleCommand::Item && st.ItemListOpen == 1;
  PartyBattler& me = b.Party[e];

  // Takes the list window down by one step a frame from here, because StepListWindow does not run
  // in the states that call this.
  auto shrink_list = [&] {
    if (!(magic_list || item_list)) return;
    if (mb.PageWindowCounter > 0) --mb.PageWindowCounter;
    if (mb.PageWindowCounter == 0) mb.PageWindowState = kWindowClosedWaiting;
  };

  if (!z && !x && c == 2) {
    c = 5;
  } else if (!z && c == 6) {
    // Attack turned target selection on when it was chosen; a spell or item does so only now,
    // after its entry has been picked.
    if (magic_list || item_list) st.TargetSelectActive = 1;
    c = 4;
  } else if (!z && !x && c == 9) {
    // Only now, with both keys up, does the list count as open. The drawing hides the party's
    // lines by the same flags.
    if (k == BattleCommand::Magic) st.MagicListOpen = 1;
    if (k == BattleCommand::Item) st.ItemListOpen = 1;
    c = 10;
  } else if (!z && !x && c == 15) {
    // An entry is chosen; this waits for the keys to be released before going on to the targets.
    if (list != 8) c = 6;
  } else if (!z && !x && c == 11) {
    if (list != 8) c = 5;
  } else if (x && !z && !help_up && c == 10) {
    if (list == 4) {
      // StepListWindow closes an active list only when both flags are 0, so clearing the flag here
      // is what lets the window go. It runs in state 11 later in the same frame.
      if (k == BattleCommand::Magic) st.MagicListOpen = 0;
      if (k == BattleCommand::Item) st.ItemListOpen = 0;
      c = 11;
    }
  } else if (x && !z && c == 4 && h != 4 && h != 8) {
    // X goes back one stage: to the list if the target was for a spell or item, otherwise to the
    // commands.
    if (magic_list || item_list) {
      c = 9;
      st.TargetSelectActive = 0;
    } else if (k == BattleCommand::Attack && st.TargetSelectActive == 1) {
      st.TargetSelectActive = 0;
      c = 2;
    } else {
      c = 5;
    }
  } else if (z && !x && c == 5) {
    const std::int32_t chosen = mb.PartyCursor;
    st.PartyCommandKind[e] = chosen;
    // These are the settings for Attack: selection on, then the target choice, starting on one
    // enemy. The branches below replace them for commands that need no target or need a list
    // first.
    st.TargetSelectActive = 1;
    c = 6;
    mb.BuySellCursor = 1;  // one enemy
    if (Between(chosen, BattleCommand::Row, BattleCommand::NoAction) || chosen == BattleCommand::Guard) {
      st.TargetSelectActive = 0;
      // Row, Guard and the others in this range have nothing to aim at and go straight to closing
      // the window.
      c = 8;
    } else if (chosen == BattleCommand::Magic || chosen == BattleCommand::Item) {
      st.TargetSelectActive = 0;
      c = 9;
    }
    // Magic is refused under Silence, or when Mp and En are both used up: the state falls back to
    // 5 and another command can be chosen. One of the two above 0 is enough to open the list; each
    // spell's own cost is checked later.
    if (chosen == BattleCommand::Magic &&
        (me[PartyBattler::Ailments + Ailment::Silence] == 1 || (me[PartyBattler::Mp] <= 0 && me[PartyBattler::En] <= 0)))
      c = me[PartyBattler::Ailments + Ailment::Confusion] == 1 ? 8 : 5;
  } else if (z && !x && !help_up && c == 10 && list == 4) {
    const int party_size = party;
    const int enemy_slots = Clamp(st.PartyOrder.EnemySlotCount, 0, kEnemySlots);
    const bool party_standing = st.StandingPartyCount == party_size;
    const bool enemies_standing = st.StandingEnemyCount == enemy_slots;
    std::int32_t& scope = mb.BuySellCursor;
    // Reviving wants somebody down: on whichever side has the fallen.
    auto revive = [&](std::int32_t id) {
      // With nobody fallen on either side the choice is refused and the list stays up. With fallen
      // enemies only, the scope goes to one enemy; with fallen members only, to one member.
      if (party_standing) {
        if (enemies_standing) return;
        c = 15;
        scope = 1;
      } else if (enemies_standing) {
        c = 15;
        scope = 2;
      } else if (id != 0) {
        // Both sides have someone down, so the scope already set stands and the player may change
        // sides.
        c = 15;
      }
    };
    if (k == BattleCommand::Magic) {
      const std::int32_t id = me[PartyBattler::MagicId];
      const MagicRecord& r = Magic(w, id);
      // Turns the spell's code into the starting scope as StepTargetChoice reads it: 0 all
      // enemies, 1 one enemy, 2 one member, 3 the whole party, 4 both sides. A spell with code 8
      // thus starts on the whole party.
      switch (r[MagicRecord::TargetScope]) {
        case 7: case 12: scope = 1; break;
        case 2: case 4: case 6: case 10: scope = 2; break;
        case 3: case 5: case 8: case 11: scope = 3; break;
        case 9: case 13: scope = 0; break;
        case 14: scope = 4; break;
        default: scope = 1; break;
      }
      // Both costs must be covered. If not, nothing happens and the list stays up, as it does for
      // types 0, 26 and 27 and for an empty entry with id 0.
      if (me[PartyBattler::Mp] >= r[MagicRecord::MpCost] && me[PartyBattler::En] >= r[MagicRecord::EnCost]) {
        const std::int32_t type = r[MagicRecord::Type];
        if (type == 11) revive(id);
        else if (type == 0 || type == 26 || type == 27) {
        } else if (id != 0) c = 15;
      }
    } else if (k == BattleCommand::Item) {
      const std::int32_t id = me[PartyBattler::ItemId];
      const ItemRecord& r = Item(w, id);
      // 1 starts on one member, 2 on the whole party; other values leave the scope alone.
      if (r[ItemRecord::BattleTarget] == 1) scope = 2;
      else if (r[ItemRecord::BattleTarget] == 2) scope = 3;
      // Types 0, 1 and 14 to 18 cannot be used from this list, and Z leaves it as it is.
      const std::int32_t type = r[ItemRecord::Type];
      if (type == 12) revive(id);
      else if (type == 0 || type == 1 || Between(type, 14, 18)) {
      } else if (id != 0) c = 15;
    } else if (k == BattleCommand::Attack) {
      scope = 1;
    }
  } else if (x && c == 5 && h != 4 && h != 8) {
    c = 7;
  } else if (c == 7 && !x) {
    shrink_list();
    // Goes back to the nearest earlier member who can act: from slot 3 with slot 2 asleep it lands
    // on slot 1. It stops at slot 0 even if that member cannot act, and the opening step then
    // walks forward again. From slot 0 the window just starts over.
    if (e >= 1) {
      --e;
      for (int n = 0; n < party && e > 0; ++n) {
        const int id = st.PartyOrder.PartyIds[e];
        const bool absent = id >= 0 && id < kCharacterCount && st.PartyOrder.Absent[id] == 1;
        if (MemberCanEnter(e) && !absent) break;
        --e;
      }
    }
    if (e == 0) st.CommandsEntered = 0;
    st.TargetSelectActive = 0;
    // The member returned to may already be standing ready or casting from the earlier choice; the
    // stance goes back with the command.
    st.BattleStance[e] = BattleStanceKind::Idle;
    // The window's counter has not been lowered on this path, so if it stands at 8 the next frame
    // goes from 0 straight to 2 without growing again.
    c = 0;
    mb.TalkState = 0;
    mb.PageCursor = 0;
  } else if ((z && c == 4 && !help_up) || c == 8) {
    // Runs on every frame of state 8, so the list and the command window shrink together. The list
    // flags stay set meanwhile, as shrink_list depends on them; they are cleared when the window
    // next opens or the round ends.
    shrink_list();
    st.TargetSelectActive = 0;
    // Spells from kSwungMagicFirst upward take the Ready stance, like commands that are not
    // spells.
    st.BattleStance[e] = st.MagicListOpen == 1 && me[PartyBattler::MagicId] < ActionPhase::kSwungMagicFirst
                             ? BattleStanceKind::Casting
                             : BattleStanceKind::Ready;
    c = 8;
    // From 8 this takes eight frames, the one in which Z was pressed included, and then waits in
    // 16 for Z to be released.
    if (mb.MainMenuCounter > 0) --mb.MainMenuCounter;
    if (mb.MainMenuCounter == 0) c = 16;
  } else if (!z && c == 16) {
    // The next slot may hold someone who cannot act; the opening step passes over it. After the
    // last slot the round is entered.
    if (e < party - 1) ++e;
    else declare_entered();
    c = 0;
    mb.TalkState = 0;
    mb.PageCursor = 0;
  }
}

// ---------------------------------------------------------------------------
// The list and help windows

void CMenuIcDXBtl::StepListWindow() {
  MenuStateBlock& mb = map_scene->MenuStateBlock;
  const WorldState& st = map_scene->State;
  const InputState& in = system->Input;
  const bool z = in.ButtonBits & kZ, x = in.ButtonBits & kX;
  // l and n are references to the window's state and size. The cycle is closed, opening, waiting
  // for release, active, closing, waiting for release, closed.
  std::int32_t& l = mb.PageWindowState;
  std::int32_t& n = mb.PageWindowCounter;
  // A list being given up stays shut: reopened while Z is still held, it
  // would be left up over the commands with no list to choose from, and the
  // help could then open over it and never close.
  if (l == kWindowClosed && mb.MainMenuState == 11) return;
  if (l == kWindowClosed) {
    PlayWindowSound();
    // The next test sees the new state, so growth starts in this same frame.
    l = kWindowOpening;
  }
  if (l == kWindowOpening) {
    if (n < 8) ++n;
    if (n >= 8) l = kWindowOpenWaiting;
  } else if (!z && l == kWindowOpenWaiting) {
    // Z must be let go first, so that the press which chose the command is not taken for a choice
    // in the list.
    l = kWindowActive;
  } else if (x && l == kWindowActive && !Between(mb.ConfirmBoxState, 1, 16) && st.MagicListOpen == 0 &&
             st.ItemListOpen == 0) {
    PlayWindowSound();
    // Reached once StepCommandWindow has cleared the open flags, and not while the help is up, so
    // X closes the help before the list.
    l = kWindowClosing;
  } else if (l == kWindowClosing) {
    if (n > 0) --n;
    if (n == 0) l = kWindowClosedWaiting;
  } else if (!x && l == kWindowClosedWaiting) {
    // The next list starts with its cursor at the top left. The scroll positions are left alone,
    // so it shows the same entries as before.
    mb.RowCursor = 0;
    mb.ColumnCursor = 0;
    l = kWindowClosed;
  }
}

void CMenuIcDXBtl::StepHelpWindow() {
  MenuStateBlock& mb = map_scene->MenuStateBlock;
  const WorldState& st = map_scene->State;
  const InputState& in = system->Input;
  const bool a = in.ButtonBits & kA, x = in.ButtonBits & kX;
  const std::int32_t c = mb.MainMenuState;
  std::int32_t& h = mb.ConfirmBoxState;
  std::int32_t& n = mb.ConfirmBoxCounter;
  // In the states of the target choice the help cannot be opened, but one that is already up can
  // still be closed.
  const bool targeting = c == 4 || c == 6;
  // The help opens over an active list only: opened while the list closes,
  // it would be left half open once the list (and with it this step) is gone.
  // Once the command is done (8) the list shrinks away while still marked
  // active, so not then either.
  if (a && !targeting && c != 8 && h == kWindowClosed && mb.PageWindowState == kWindowActive) {
    PlayWindowSound();
    h = kWindowOpening;
  }
  if (h == kWindowOpening) {
    if (n < 8) ++n;
    if (n >= 8) h = kWindowOpenWaiting;
  } else if (!a && h == kWindowOpenWaiting) {
    // The A that opened the help has to be released before another press can close it.
    h = kWindowActive;
  } else if ((a || x) && h == kWindowActive && (st.MagicListOpen == 1 || st.ItemListOpen == 1)) {
    // Also during target choice: help opened in the frame the entry was
    // chosen would otherwise hold it, as Z and X both wait for it to close.
    PlayWindowSound();
    h = kWindowClosing;
    ResetTypewriter();
  } else if (h == kWindowClosing) {
    if (n > 0) --n;
    if (n == 0) h = kWindowClosedWaiting;
    ResetTypewriter();
  } else if (!a && !x && h == kWindowClosedWaiting) {
    // Both keys must be up before the window counts as closed; otherwise an A held through the
    // closing would open it again at once.
    h = kWindowClosed;
  }
}

// ---------------------------------------------------------------------------
// The result box

void CMenuIcDXBtl::StepResultBox() {
  MenuStateBlock& mb = map_scene->MenuStateBlock;
  const WorldState& st = map_scene->State;
  BattleControl& ctl = battle_scene->Control;
  InputLatches& latch = InputLatch();
  const bool z = system->Input.ButtonBits & kZ;
  // r is the page of the box, p the further page of new spells within it, and f the frames the
  // present page has been up.
  std::int32_t& r = mb.TargetWindowState;
  std::int32_t& p = mb.UseBarState;
  std::int32_t& f = ctl[BattleControl::ResultBoxFrame];
  ++f;
  // A press counts once: the latch is set when a page turns and falls only in a frame without Z,
  // so holding the key does not run through the pages.
  const bool pressed = z && latch.ResultPressLatch == 0;
  const std::int32_t spells =
      st.LevelUpNotices.NewSpellCount[Clamp(st.LevelUpNotices.DisplayCursor, 0, kCharacterCount - 1)];

  if (p == 0) {
    // A page turns on a new press or by itself when f reaches 180.
    if (pressed || f >= 180) {
      bool levels = false, drops = false;
      for (int s = 0; s < kPartySlots; ++s) levels |= st.ResultBoxFlags[s] != 0;
      for (int e = 0; e < kEnemySlots; ++e) drops |= st.ResultBoxFlags[kPartySlots + e] != 0;
      std::int32_t next;
      // 8 is the end value. It is taken on page 1 after a flight or defeat, when there are neither
      // level-ups nor drops, after the drop page when nobody gained a level, or when
      // DrawBattleWindows has marked the last member. With drops and two level-ups the pages go 1,
      // 2, 3, 4 and then 8.
      if (r == 1 && (ctl[BattleControl::PartyDefeated] == 1 || st.FledFlag == 1)) next = 8;
      else if (!levels && !drops) next = 8;
      else if (!levels && drops && r >= 2) next = 8;
      else if (st.ResultBoxState == 2) next = 8;
      else {
        next = std::min(r + 1, 8);
        if (spells > 5) p = 1;
      }
      r = next;
      latch.ResultPressLatch = 1;
      f = 0;
    } else if (!z) {
      latch.ResultPressLatch = 0;
    }
    return;
  }
  // Page p begins with the 6p-th new spell, so it holds only if there are that many. With 7 spells
  // page 1 holds; after it p is 2, 7 is below 12, and the next call leaves the spell pages.
  if (spells >= 6 * p) {
    if (pressed || f >= 180) {
      ++p;
      f = 0;
      if (z) latch.ResultPressLatch = 1;
    } else if (!z) {
      latch.ResultPressLatch = 0;
    }
  } else {
    p = 0;
    // p is back at 0 here, so the box goes on with its main pages, or ends if the last member was
    // on show.
    r = st.ResultBoxState == 2 ? 8 : std::min(r + 1, 8);
    latch.ResultPressLatch = 0;
    f = 0;
  }
}

// ---------------------------------------------------------------------------
// Target choice

int CMenuIcDXBtl::TargetKind() const {
  const MapSceneEntity& w = *map_scene;
  const WorldState& st = w.State;
  const BattleSceneEntity& b = *battle_scene;
  const int e = Clamp(b.Control[BattleControl::EntrySlot], 0, kPartySlots - 1);
  const std::int32_t k = st.PartyCommandKind[e];
  const PartyBattler& me = b.Party[e];
  // Both records are read whatever the command is, as the ids are clamped. A type counts only when
  // the command matches, so an old spell id does not affect an Item command.
  const std::int32_t spell = Magic(w, me[PartyBattler::MagicId])[MagicRecord::Type];
  const std::int32_t item = Item(w, me[PartyBattler::ItemId])[ItemRecord::Type];
  const bool restore = (k == BattleCommand::Magic && spell == 12) || (k == BattleCommand::Item && item == 13);
  const bool revive = (k == BattleCommand::Magic && spell == 11) || (k == BattleCommand::Item && item == 12);
  // Only scope 2 points at the party. Scopes 0, 3 and 4 fall to the enemies' kinds, which does no
  // harm to them as they use no cursor.
  const bool members = w.MenuStateBlock.BuySellCursor == 2;
  bool someone_down = false;
  if (members) {
    for (int s = 0; s < Clamp(st.PartyOrder.PartySize, 0, kPartySlots); ++s)
      someone_down |= b.Party[s][PartyBattler::DownFlag] == 1 && b.Party[s][PartyBattler::Escaped] != 1 &&
                      b.Party[s][PartyBattler::Absent] != 1;
  } else {
    for (int s = 0; s < kEnemySlots; ++s)
      someone_down |= b.Enemies[s][EnemyBattler::Dead] == 1 && b.Enemies[s][EnemyBattler::Fled] != 1 &&
                      b.Enemies[s][EnemyBattler::Absent] != 1;
  }
  const int base = members ? kMemberRestore : kEnemyRestore;
  if (k != BattleCommand::Attack && restore) return base;
  // The revive kind needs a fallen target on that side. Without one the plain kind is returned, so
  // the cursor still has the standing to move over.
  if (k != BattleCommand::Attack && revive && someone_down) return base + 1;
  return base + 2;
}

void CMenuIcDXBtl::StepTargetChoice() {
  MapSceneEntity& w = *map_scene;
  WorldState& st = w.State;
  MenuStateBlock& mb = w.MenuStateBlock;
  BattleSceneEntity& b = *battle_scene;
  BattleControl& ctl = b.Control;
  InputLatches& latch = InputLatch();
  const InputState& in = system->Input;
  const bool up = in.DirectionBits & kUp, down = in.DirectionBits & kDown;
  const bool left = in.DirectionBits & kLeft, right = in.DirectionBits & kRight;
  const int party = Clamp(st.PartyOrder.PartySize, 0, kPartySlots);
  const int e = Clamp(ctl[BattleControl::EntrySlot], 0, kPartySlots - 1);
  PartyBattler& me = b.Party[e];
  std::int32_t& scope = mb.BuySellCursor;
  // Taken with the scope as it was when the frame began. The toggle below may change the side, so
  // the highlights ask again.
  const int kind = TargetKind();
  const bool member_kind = kind >= kMemberRestore;
  // On the enemies' side all slots are looked at and the flags sort out the empty ones; the party
  // stops at its real size.
  const int slots = member_kind ? party : kEnemySlots;

  // a. The target cursor.
  if (mb.PageRepeat == kRepeat && (scope == 1 || scope == 2)) {
    // Each kind has its own pair of flags, candidates and cursor: kind 3 uses flags 6 and 7.
    std::int32_t* flags = &ctl[BattleControl::TargetListFlags + 2 * kind];
    std::int32_t* cand = latch.Candidates[kind];
    std::int32_t& cursor = latch.TargetCursor[kind];
    // Candidates are gathered only when both flags are down. Until they are cleared the list and
    // the cursor stay, so the cursor keeps its place between frames.
    if (st.CommandsEntered == 0 && flags[0] == 0 && flags[1] == 0) {
      for (int s = 0; s < kEnemySlots; ++s) cand[s] = 0;
      for (int s = 0; s < slots; ++s) {
        if (member_kind) {
          const PartyBattler& m = b.Party[s];
          const bool there = m[PartyBattler::Escaped] != 1 && m[PartyBattler::Absent] != 1;
          const bool is_down = m[PartyBattler::DownFlag] == 1;
          // Restore takes anyone present. For the others the equality does the sorting: revive
          // wants the fallen, plain wants those not down. A fallen member under the plain kind
          // compares false with true and is left out.
          cand[s] = there && (kind == kMemberRestore || (kind == kMemberRevive) == is_down);
        } else {
          const EnemyBattler& x = b.Enemies[s];
          const bool there = x[EnemyBattler::Fled] != 1 && x[EnemyBattler::Absent] != 1;
          const bool is_down = x[EnemyBattler::Dead] == 1;
          cand[s] = there && (kind == kEnemyRestore || (kind == kEnemyRevive) == is_down);
        }
      }
      // Starts on the lowest candidate, or on slot 0 if there is none.
      cursor = 0;
      for (int s = 0; s < slots; ++s)
        if (cand[s]) {
          cursor = s;
          break;
        }
      flags[0] = flags[1] = 1;
    }
    // Using one kind makes the other two of its side rebuild when used.
    const int side = member_kind ? kMemberRestore : kEnemyRestore;
    for (int other = side; other < side + 3; ++other)
      if (other != kind) {
        ctl[BattleControl::TargetListFlags + 2 * other] = 0;
        ctl[BattleControl::TargetListFlags + 2 * other + 1] = 0;
      }
    // The ends of the candidate list, used for wrapping. With no candidates leading stays -1 and
    // the keys do nothing.
    int leading = -1, last = -1;
    for (int s = 0; s < slots; ++s)
      if (cand[s]) {
        if (leading < 0) leading = s;
        last = s;
      }
    if (leading >= 0 && (up || down)) {
      // With candidates 0, 2 and 5, Up from 0 wraps to 5, and Down from 2 passes over 3 and 4 to
      // reach 5. The bounds in both loops keep the cursor inside the slots.
      if (up) {
        if (cursor == leading) cursor = last;
        else {
          cursor = std::max(cursor - 1, 0);
          for (int n = 0; n < slots && !cand[cursor] && cursor > 0; ++n) --cursor;
        }
      } else {
        if (cursor == last) cursor = leading;
        else {
          cursor = std::min(cursor + 1, slots - 1);
          for (int n = 0; n < slots && !cand[cursor] && cursor < slots - 1; ++n) ++cursor;
        }
      }
      mb.PageRepeat = 0;
    }
    if (member_kind) {
      // Stored even when no key is pressed, so a target is set if Z is pressed at once.
      me[PartyBattler::MemberTarget] = cursor;
      me[PartyBattler::OwnSide] = 1;
    } else {
      me[PartyBattler::EnemyTarget] = cursor;
      me[PartyBattler::OwnSide] = 0;
    }
  }

  // b. The scope toggle.
  if (mb.BuySellRepeat == kRepeat && (left || right)) {
    const std::int32_t k = st.PartyCommandKind[e];
    const MagicRecord& spell = Magic(w, me[PartyBattler::MagicId]);
    const ItemRecord& item = Item(w, me[PartyBattler::ItemId]);
    const bool magic = k == BattleCommand::Magic, use_item = k == BattleCommand::Item;
    const std::int32_t scope_kind = spell[MagicRecord::TargetScope];
    const std::int32_t target = item[ItemRecord::BattleTarget];
    const bool revive =
        (magic && spell[MagicRecord::Type] == 11) || (use_item && item[ItemRecord::Type] == 12);
    const bool party_down = st.StandingPartyCount < party;
    const bool enemies_down = st.StandingEnemyCount < Clamp(st.PartyOrder.EnemySlotCount, 0, kEnemySlots);
    auto in_kinds = [&](std::initializer_list<int> kinds) {
      return magic && std::find(kinds.begin(), kinds.end(), scope_kind) != kinds.end();
    };
    if (revive && party_down != enemies_down) {
      // Only one side has somebody to revive: the scope stays on it.
    } else if (k == BattleCommand::Attack || in_kinds({2, 6, 7}) || (use_item && target == 1)) {
      // The scopes lie in a row: all enemies, one enemy, one member, the whole party. These
      // spells, items and Attack move between the two middle ones.
      scope = left ? std::max(scope - 1, 1) : std::min(scope + 1, 2);
    } else if (in_kinds({3, 8, 9}) || (use_item && target == 2)) {
      // A step of 3 goes from one end of the row to the other, 0 to 3 or back, so these always
      // take a whole side.
      scope = left ? std::max(scope - 3, 0) : std::min(scope + 3, 3);
    } else if (in_kinds({4, 5, 10, 11, 12, 13})) {
      if (st.ActivePartyCount >= 1 && st.ActiveEnemyCount >= 1) {
        // These may use the whole row, but a side with a single active battler gives up its "all"
        // end: with one active enemy, Left stops at 1.
        if (left) scope = std::max(scope - 1, st.ActiveEnemyCount == 1 ? 1 : 0);
        else scope = std::min(scope + 1, st.ActivePartyCount == 1 ? 2 : 3);
      }
    } else if (in_kinds({14})) {
      scope = 4;
    }
    mb.BuySellRepeat = 0;
  }

  // c. The auto-repeat of both axes.
  StepKeyRepeat(mb.BuySellRepeat, latch.RepeatB, kRepeat, left, right, false, false);
  StepKeyRepeat(mb.PageRepeat, latch.RepeatA, kRepeat, up, down, false, false);

  // d. Highlights and the all-target flag.
  for (auto& m : b.Party) m[PartyBattler::Highlighted] = 0;
  for (auto& x : b.Enemies) x[EnemyBattler::Highlighted] = 0;
  // Used for marking whole sides. Unlike the candidate lists above, it also leaves out those in
  // Stone.
  auto enemy_standing = [&](int s) {
    const EnemyBattler& x = b.Enemies[s];
    return x[EnemyBattler::Dead] != 1 && x[EnemyBattler::Ailments + Ailment::Stone] != 1 &&
           x[EnemyBattler::Fled] != 1 && x[EnemyBattler::Absent] != 1;
  };
  auto member_standing = [&](int s) {
    const PartyBattler& m = b.Party[s];
    return m[PartyBattler::DownFlag] != 1 && m[PartyBattler::Ailments + Ailment::Stone] != 1 &&
           m[PartyBattler::Escaped] != 1 && m[PartyBattler::Absent] != 1;
  };
  const int scope_kind_now = TargetKind();  // the scope may have changed the side
  switch (scope) {
    case 0:
      for (int s = 0; s < kEnemySlots; ++s) b.Enemies[s][EnemyBattler::Highlighted] = enemy_standing(s);
      me[PartyBattler::AllTargets] = 1;
      me[PartyBattler::OwnSide] = 0;
      break;
    case 1:
      me[PartyBattler::AllTargets] = 0;
      me[PartyBattler::OwnSide] = 0;
      // Uses the cursor of the kind as it is after the toggle; the clamp keeps the index inside
      // this side's slots.
      b.Enemies[Clamp(latch.TargetCursor[scope_kind_now], 0, kEnemySlots - 1)][EnemyBattler::Highlighted] = 1;
      break;
    case 2:
      me[PartyBattler::AllTargets] = 0;
      me[PartyBattler::OwnSide] = 1;
      b.Party[Clamp(latch.TargetCursor[scope_kind_now], 0, kPartySlots - 1)][PartyBattler::Highlighted] = 1;
      break;
    case 3:
      for (int s = 0; s < party; ++s) b.Party[s][PartyBattler::Highlighted] = member_standing(s);
      me[PartyBattler::AllTargets] = 1;
      me[PartyBattler::OwnSide] = 1;
      break;
    case 4:
      for (int s = 0; s < party; ++s) b.Party[s][PartyBattler::Highlighted] = member_standing(s);
      for (int s = 0; s < kEnemySlots; ++s) b.Enemies[s][EnemyBattler::Highlighted] = enemy_standing(s);
      me[PartyBattler::AllTargets] = 1;
      // Scope 0 leaves the same pair of values, so AllTargets and OwnSide alone do not tell both
      // sides from all enemies.
      me[PartyBattler::OwnSide] = 0;
      break;
    default:
      break;
  }
}

// ---------------------------------------------------------------------------
// The command cursor and the list cursors

void CMenuIcDXBtl::StepCommandCursor() {
  MenuStateBlock& mb = map_scene->MenuStateBlock;
  if (mb.MainMenuState != 5 || Between(mb.PartyColumnState, 1, 16)) return;
  const InputState& in = system->Input;
  const bool up = in.DirectionBits & kUp, down = in.DirectionBits & kDown;
  if (mb.PartyRepeat == kRepeat && (up || down)) {
    // Adding 5 is one step back modulo 6 without going negative: Up from 0 gives 5.
    mb.PartyCursor = up ? (mb.PartyCursor + 5) % 6 : (mb.PartyCursor + 1) % 6;
    mb.PartyRepeat = 0;
  }
  // The target choice, this cursor and the list cursors share the two repeat latches. They run in
  // different menu states, so no two of them use a latch in the same frame.
  StepKeyRepeat(mb.PartyRepeat, InputLatch().RepeatA, kRepeat, up, down, false, false);
}

void CMenuIcDXBtl::StepListCursors() {
  MapSceneEntity& w = *map_scene;
  WorldState& st = w.State;
  MenuStateBlock& mb = w.MenuStateBlock;
  const std::int32_t c = mb.MainMenuState;
  if ((c != 9 && c != 10) || !Between(mb.PageWindowState, 1, 16) || (mb.PartyCursor != 1 && mb.PartyCursor != 3))
    return;
  const InputState& in = system->Input;
  const bool up = in.DirectionBits & kUp, down = in.DirectionBits & kDown;
  const bool left = in.DirectionBits & kLeft, right = in.DirectionBits & kRight;
  // With S held, Left and Right turn whole pages instead of changing the column.
  const bool page = in.ButtonBits & kS;
  const bool items = mb.PartyCursor == 3;
  const int e = Clamp(battle_scene->Control[BattleControl::EntrySlot], 0, kPartySlots - 1);
  const int id = Clamp(st.PartyOrder.PartyIds[e], 0, kCharacterCount - 1);
  // A reference, so scrolling writes straight to the stored position: one for the items, one per
  // character for the spells.
  std::int32_t& top = items ? st.BattleItemListTop : st.BattleMagicListTop[id];
  const std::int32_t most = (items ? kItemListEntries : kSpellListEntries) - 18;
  InputLatches& latch = InputLatch();

  if (mb.RowRepeat == kRepeat && (up || down)) {
    std::int32_t& row = mb.RowCursor;
    if (up) {
      if (row == 0) {
        // Up from the first row of the first page wraps to the last row of the last page.
        // Elsewhere on the first row the list scrolls by one row of three and the cursor stays.
        if (top == 0) {
          top = most;
          row = 5;
        } else if (top >= 3) {
          top -= 3;
        }
      } else {
        --row;
      }
    } else {
      if (row == 5) {
        // Down from the last row of the last page wraps to the very start.
        if (top >= most) {
          top = 0;
          row = 0;
        } else {
          top += 3;
        }
      } else {
        ++row;
      }
    }
    mb.RowRepeat = 0;
  }
  StepKeyRepeat(mb.RowRepeat, latch.RepeatB, kRepeat, up, down, false, false);

  if (mb.ColumnRepeat == kRepeat && (left || right)) {
    if (page) {
      // Paging stops at both ends instead of wrapping. For items the last top is 285: from 249 a
      // page leads to 267, and from there or beyond to 285.
      top = left ? std::max(top - 18, 0) : (top < most - 18 ? top + 18 : most);
    } else {
      std::int32_t& col = mb.ColumnCursor;
      // The column wraps within its row: Left from 0 gives 2, and the row does not change.
      col = left ? (col + 2) % 3 : (col + 1) % 3;
    }
    mb.ColumnRepeat = 0;
  }
  StepKeyRepeat(mb.ColumnRepeat, latch.RepeatA, kRepeat, left, right, false, false);
}
