#include "tests/support/BattleByKeys.h"

#include <functional>
#include <string>
#include <vector>

#include "battle/rules/BattleTypes.h"
#include "menus/Menu.h"
#include "tests/support/PlayScript.h"
#include "world/BattleSceneEntity.h"
#include "world/MapSceneEntity.h"

namespace testsupport {

namespace {

// The one key pressed on a frame of the battle, or nothing.
using KeyChoice = std::function<std::string()>;

BattleOutcome Fight(PlayScript& play, int max_frames, const KeyChoice& choose) {
  BattleOutcome out;
  WorldState& st = play.world().State;
  bool entered = false;
  std::string held;
  for (int n = 0; n < max_frames; ++n) {
    if (st.SceneId != kSceneBattle) {
      out.left = true;
      break;
    }
    // A key goes down on even frames and up on odd ones: every press is
    // fresh, and each one moves a cursor by a single step.
    if (n % 2 == 0) {
      held = choose();
      if (!held.empty()) play.Key(held, true);
    } else if (!held.empty()) {
      play.Key(held, false);
      held.clear();
    }
    if (!play.Frame()) break;
    ++out.frames;
    // Read while the battle lasts: its state is cleared when it ends.
    if (st.SceneId == kSceneBattle) {
      int felled = 0;
      for (const EnemyBattler& e : play.battle().Enemies)
        if (e[EnemyBattler::Absent] == 0 && e[EnemyBattler::Fled] == 0 && e[EnemyBattler::Dead] == 1) ++felled;
      out.felled = felled;
    }
    const bool now = st.CommandsEntered == 1;
    if (now && !entered) ++out.turns;
    entered = now;
  }
  if (!held.empty()) play.Key(held, false);
  if (!out.left && st.SceneId != kSceneBattle) out.left = true;
  return out;
}

bool Between(std::int32_t v, std::int32_t lo, std::int32_t hi) { return v >= lo && v <= hi; }

// What one member is to do this turn.
struct Plan {
  std::int32_t command = BattleCommand::Attack;
  int entry = -1;   // spell list or inventory entry
  int target = -1;  // party slot, or -1 for the command's own choice
};

class Player {
 public:
  explicit Player(PlayScript& play) : play_(play) {}

  std::string Key(BattleOutcome& out) {
    MapSceneEntity& w = play_.world();
    WorldState& st = w.State;
    MenuStateBlock& mb = w.MenuStateBlock;
    BattleSceneEntity& b = play_.battle();
    if (st.CommandsEntered == 1) {
      for (int& r : reserved_) r = 0;
      for (bool& h : healed_) h = false;
      planned_ = -1;
      return "Z";
    }
    const int e = b.Control[BattleControl::EntrySlot];
    if (!Between(e, 0, kPartySlots - 1)) return "Z";
    const std::int32_t c = mb.MainMenuState;
    if (c == 5 && !Between(mb.PartyColumnState, 1, 16)) {
      if (planned_ != e) {
        plan_ = Choose(e);
        planned_ = e;
        if (plan_.command != BattleCommand::Attack) ++out.heals;
      }
      if (mb.PartyCursor != plan_.command) return "Down";
      return "Z";
    }
    if (planned_ != e) return "Z";
    if (c == 10 && mb.PageWindowState == kWindowActive && !Between(mb.ConfirmBoxState, 1, 16) && plan_.entry >= 0) {
      const int id = st.PartyOrder.PartyIds[e];
      const std::int32_t top =
          plan_.command == BattleCommand::Item ? st.BattleItemListTop : st.BattleMagicListTop[id];
      if (plan_.entry < top) return "Up";
      if (plan_.entry >= top + 18) return "Down";
      const int row = (plan_.entry - top) / 3, col = (plan_.entry - top) % 3;
      if (mb.RowCursor < row) return "Down";
      if (mb.RowCursor > row) return "Up";
      if (mb.ColumnCursor < col) return "Right";
      if (mb.ColumnCursor > col) return "Left";
      return "Z";
    }
    if (c == 4 && plan_.target >= 0 && mb.BuySellCursor == 2 &&
        b.Party[e][PartyBattler::MemberTarget] != plan_.target)
      return "Down";
    return "Z";
  }

 private:
  // The member of slot s can be healed: with the party, standing.
  bool Standing(int s) const {
    const PartyBattler& m = play_.battle().Party[s];
    return m[PartyBattler::Absent] != 1 && m[PartyBattler::Escaped] != 1 && m[PartyBattler::DownFlag] != 1 &&
           m[PartyBattler::Hp] > 0 && m[PartyBattler::Ailments + Ailment::Stone] != 1;
  }

  Plan Choose(int e) {
    MapSceneEntity& w = play_.world();
    WorldState& st = w.State;
    BattleSceneEntity& b = play_.battle();
    const PartyBattler& me = b.Party[e];
    Plan attack;
    const int id = st.PartyOrder.PartyIds[e];
    const bool can_cast = me[PartyBattler::Ailments + Ailment::Silence] != 1 && Between(id, 0, kCharacterCount - 1);
    // The known spell of this effect type and scope the member can pay for
    // whose power is the highest, or -1.
    auto best_spell = [&](std::int32_t type, bool all) {
      int best = -1;
      std::int32_t best_power = 0;
      const int count = can_cast ? w.Data.LearnedSkills.Counts[id] : 0;
      for (int j = 0; j < count && j < kListCapacity; ++j) {
        const std::int32_t spell = w.Data.LearnedSkills.Lists[id][j].SpellId;
        if (!Between(spell, 1, kMagicRecordSlots - 1)) continue;
        const MagicRecord& r = w.Data.MagicRecords[spell];
        const std::int32_t scope = r[MagicRecord::TargetScope];
        const bool on_all = scope == 3 || scope == 8 || scope == 11;
        const bool on_one = scope == 2 || scope == 4 || scope == 6 || scope == 10;
        if (r[MagicRecord::Type] != type || r[MagicRecord::MpCost] > me[PartyBattler::Mp] ||
            r[MagicRecord::EnCost] > me[PartyBattler::En] || !(all ? on_all : on_one))
          continue;
        if (best < 0 || r[MagicRecord::Power] > best_power) {
          best = j;
          best_power = r[MagicRecord::Power];
        }
      }
      return best;
    };
    // A fallen member comes back first.
    for (int s = 0; s < kPartySlots; ++s) {
      const PartyBattler& m = b.Party[s];
      if (m[PartyBattler::Absent] == 1 || m[PartyBattler::Escaped] == 1 || m[PartyBattler::DownFlag] != 1 ||
          healed_[s])
        continue;
      const int j = best_spell(11, false);
      if (j < 0) break;
      healed_[s] = true;
      return {BattleCommand::Magic, j, s};
    }
    // The lowest member under 60% of their HP, and how many are that low.
    int low = -1, lows = 0;
    for (int s = 0; s < kPartySlots; ++s) {
      const PartyBattler& m = b.Party[s];
      if (!Standing(s) || healed_[s] || 5 * m[PartyBattler::Hp] >= 3 * m[PartyBattler::MaxHp]) continue;
      ++lows;
      if (low < 0 || m[PartyBattler::Hp] * b.Party[low][PartyBattler::MaxHp] <
                         b.Party[low][PartyBattler::Hp] * m[PartyBattler::MaxHp])
        low = s;
    }
    if (low < 0) return attack;
    // Spells: on everybody when two or more are low, else on the lowest.
    if (lows >= 2) {
      const int j = best_spell(1, true);
      if (j >= 0) {
        for (bool& h : healed_) h = true;
        return {BattleCommand::Magic, j, -1};
      }
    }
    if (const int j = best_spell(1, false); j >= 0) {
      healed_[low] = true;
      return {BattleCommand::Magic, j, low};
    }
    // Items: the strongest healing item on hand for one member.
    const Inventory& inv = w.Data.Inventory;
    Plan best;
    std::int32_t best_value = 0;
    for (int j = 0; j < inv.Count && j < kListCapacity; ++j) {
      const std::int32_t item = inv.Entries[j].ItemId;
      if (!Between(item, 1, kItemRecordSlots - 1) || inv.Quantities[j] <= reserved_[j]) continue;
      const ItemRecord& r = w.Data.ItemRecords[item];
      if (r[ItemRecord::Type] != 2 || r[ItemRecord::BattleTarget] != 1) continue;
      if (r[ItemRecord::Value] > best_value) {
        best_value = r[ItemRecord::Value];
        best = {BattleCommand::Item, j, low};
      }
    }
    if (best.entry >= 0) {
      ++reserved_[best.entry];
      healed_[low] = true;
      return best;
    }
    return attack;
  }

  PlayScript& play_;
  Plan plan_;
  int planned_ = -1;  // the entry slot plan_ was made for
  std::vector<int> reserved_ = std::vector<int>(kListCapacity, 0);  // uses planned this turn, by entry
  bool healed_[kPartySlots] = {};
};

}  // namespace

BattleOutcome FightByKeys(PlayScript& play, int max_frames) {
  return Fight(play, max_frames, [] { return std::string("Z"); });
}

BattleOutcome FightLikeAPlayer(PlayScript& play, int max_frames) {
  Player player(play);
  BattleOutcome out;
  BattleOutcome fought = Fight(play, max_frames, [&] { return player.Key(out); });
  fought.heals = out.heals;
  return fought;
}

}  // namespace testsupport
