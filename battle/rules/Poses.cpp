// The battlers' poses: the sprite width and sheet cell of every party member,
// of humanoid enemies and of the acting enemy, and the walk of a member that
// changes rows or runs away. The renderer only draws what is left here.
#include <algorithm>

#include "battle/rules/BattleClasses.h"
#include "world/BattleSceneEntity.h"
#include "world/MapSceneEntity.h"

namespace {

// The battler index counts the party members first and the enemies after them, so enemy s sits at
// party size + s, not at a fixed offset.
void SetPose(BattleControl& c, int battler, int width, int x, int y) {
  c[BattleControl::PoseWidth + battler] = width;
  c[BattleControl::PoseCellX + battler] = x;
  c[BattleControl::PoseCellY + battler] = y;
}
// Leaves the width as it was last stored; use it only where the new cell has the same width as the
// pose before it.
void SetCell(BattleControl& c, int battler, int x, int y) {
  c[BattleControl::PoseCellX + battler] = x;
  c[BattleControl::PoseCellY + battler] = y;
}

// The strike of a weapon (or of a spell swung like one) in phases 0-7;
// phases 8-11 keep the standing pose.
bool StrikeCell(std::int32_t weapon, std::int32_t picture, std::int32_t phase, int& x, int& y) {
  // On false x and y stay unset, so callers must draw only on true and otherwise keep the pose
  // already stored.
  if (phase < 0 || phase > 7) return false;
  // Phases 0-3 hold the first column, 4 and 5 take one each, and 6 and 7 share the last.
  const int column = phase <= 3 ? 0 : phase == 4 ? 1 : phase == 5 ? 2 : 3;
  if (weapon == 0) {
    static constexpr int kBare[4] = {384, 448, 448, 448};
    x = kBare[column];
    y = 336;
    return true;
  }
  // The strike runs leftwards through the sheet: phase 0 gives x = 448, phase 5 (column 2) gives
  // 320, phase 7 gives 256.
  x = 448 - 64 * column;
  if (picture >= 32 && picture <= 39 && picture != 35)
    y = 80;
  else if (picture >= 48 && picture <= 68)
    y = 160;
  else
    y = 0;
  return true;
}

// The cast of a spell or the use of an item in phases 0-7.
bool CastCell(bool item, std::int32_t phase, int& x, int& y) {
  if (phase < 0 || phase > 7) return false;
  if (item) {
    x = phase <= 3 ? 0 : 448;
    y = phase <= 3 ? 0 : 416;
    return true;
  }
  if (phase <= 3) {
    // Phases 0 to 3 alternate between two cells, x = 0, 64, 0, 64.
    x = phase % 2 ? 64 : 0;
    y = 160;
  } else {
    x = phase == 4 ? 448 : 384;
    y = 416;
  }
  return true;
}

// A standing battler by its stance.
bool StanceCell(std::int32_t stance, int& x, int& y) {
  // An unknown stance returns false, which leaves the battler in its previous pose.
  switch (stance) {
    case 0: x = 0; y = 0; return true;
    case 1: x = 192; y = 80; return true;
    case 2: x = 0; y = 160; return true;
    default: return false;
  }
}

const ItemRecord& ItemOf(const MapSceneEntity& w, std::int32_t id) {
  // An id outside the table reads record 0, so the lookup stays in bounds.
  if (id < 0 || id >= kItemRecordSlots) id = 0;
  return w.Data.ItemRecords[id];
}

}  // namespace

// Later writes override earlier ones, so the order of the tests is the priority. For a living
// member Stone beats paralysis, then sleep, the end-of-battle poses, low HP or poison, a hit, and
// last the stance. Moving a test changes which pose wins.
void CObjectIcDXBtl::UpdatePartyPoses() {
  const WorldState& st = map_scene->State;
  BattleSceneEntity& b = *battle_scene;
  BattleControl& c = b.Control;
  const std::int32_t over = c[BattleControl::BattleOverCounter];
  const int party = std::clamp<std::int32_t>(st.PartyOrder.PartySize, 0, kPartySlots);
  for (int s = 0; s < party; ++s) {
    PartyBattler& m = b.Party[s];
    const bool dead = m[PartyBattler::DownFlag] != 0;
    if (!dead) {
      int x, y;
      if (m[PartyBattler::Hit])
        SetPose(c, s, 64, 128, 80);
      else if (StanceCell(st.BattleStance[s], x, y))
        SetPose(c, s, 64, x, y);
      if (m[PartyBattler::LowHp] || m[PartyBattler::Ailments + Ailment::Poison]) SetPose(c, s, 64, 64, 80);
      if (over >= 1 && over <= 24) {
        static constexpr int kCheer[8] = {320, 416, 448, 480, 256, 288, 320, 352};
        // Each cheer cell lasts three counts, and the range 1-24 keeps step within 0-7. At 13 the
        // step is 4, where the cells move from row 256 to row 336.
        const int step = (over - 1) / 3;
        SetPose(c, s, 32, kCheer[step], step < 4 ? 256 : 336);
      } else if (over > 24) {
        // The wrap keeps the timer from overflowing. Dividing by 24 swaps the two poses every 24
        // calls.
        m[PartyBattler::PoseTimer] = (m[PartyBattler::PoseTimer] + 1) % 16000000;
        if ((m[PartyBattler::PoseTimer] / 24) % 2)
          SetCell(c, s, 0, 0);
        else
          SetPose(c, s, 64, 448, 416);
      }
      if (m[PartyBattler::Ailments + Ailment::Sleep]) SetPose(c, s, 64, 0, 80);
      if (m[PartyBattler::Ailments + Ailment::Paralysis]) SetPose(c, s, 64, 64, 80);
      if (m[PartyBattler::Ailments + Ailment::Stone]) SetPose(c, s, 64, 128, 160);
    } else {
      SetPose(c, s, 64, 128, 0);
    }
  }
}

// Writes over the same pose slots as UpdatePartyPoses, so it has to run after it; otherwise the
// standing pose would replace the acting member's strike, cast or walk.
void CObjectIcDXBtl::UpdateActorPoses(BattleRng& rng) {
  const MapSceneEntity& w = *map_scene;
  const WorldState& st = w.State;
  BattleSceneEntity& b = *battle_scene;
  BattleControl& c = b.Control;
  const std::int32_t phase = c[BattleControl::ActionPhase];
  const std::int32_t actor = c[BattleControl::CurrentActor];
  const int party = std::clamp<std::int32_t>(st.PartyOrder.PartySize, 0, kPartySlots);
  const int enemies = std::clamp<std::int32_t>(st.PartyOrder.EnemySlotCount, 0, kEnemySlots);
  const std::int32_t f = st.FormationIndex;
  // Guards the formation tables: with an index out of range no enemy counts as humanoid and the
  // size type falls back to 0.
  const bool known = f >= 0 && f < kFormationCount;
  const bool humanoid = known && st.FormationTable.KindFlags[f] == 1;

  if (actor >= 0 && actor < party) {
    PartyBattler& m = b.Party[actor];
    const std::int32_t command = st.PartyCommandKind[actor];
    const bool present = !m[PartyBattler::DownFlag] && !m[PartyBattler::Escaped] && !m[PartyBattler::Absent];
    const bool still = m[PartyBattler::Ailments + Ailment::Sleep] || m[PartyBattler::Ailments + Ailment::Paralysis] ||
                       m[PartyBattler::Ailments + Ailment::Stone];
    int x, y;
    const bool swung = command == BattleCommand::Attack ||
                       (command == BattleCommand::Magic && m[PartyBattler::MagicId] >= ActionPhase::kSwungMagicFirst);
    // Only the id that belongs to the command is kept, even when an ailment holds the member
    // still.
    if (present && command == BattleCommand::Magic) m[PartyBattler::ItemId] = 0;
    if (present && command == BattleCommand::Item) m[PartyBattler::MagicId] = 0;
    if (present && !still && swung) {
      const std::int32_t weapon = m[PartyBattler::Weapon];
      if (StrikeCell(weapon, ItemOf(w, weapon)[ItemRecord::WeaponPicture], phase, x, y)) SetPose(c, actor, 64, x, y);
    } else if (present && !still && (command == BattleCommand::Magic || command == BattleCommand::Item)) {
      if (CastCell(command == BattleCommand::Item, phase, x, y)) SetPose(c, actor, 64, x, y);
    }
    if (present && command == BattleCommand::Row) {
      static constexpr int kCellX[10] = {320, 320, 288, 288, 256, 256, 288, 288, 320, 320};
      const int k = std::clamp<std::int32_t>(c[BattleControl::RowStepCounter], 0, 9);
      // The walk covers 16 pixels, two a step, and rests from step 8 on. BackRow is the row being
      // left: at step 5 a front member stands at 10, a back member at 6.
      const int from_front = std::min(2 * k, 16);
      m[PartyBattler::RowOffsetX] = m[PartyBattler::BackRow] ? 16 - from_front : from_front;
      SetPose(c, actor, 32, kCellX[k], 256);
    }
    // An escaped member fails the present test above, so the run needs its own conditions.
    if (command == BattleCommand::Escape && !m[PartyBattler::DownFlag] && !m[PartyBattler::Absent] &&
        m[PartyBattler::Escaped] == 1) {
      static constexpr int kRunX[16] = {320, 320, 288, 288, 256, 256, 288, 288,
                                        320, 320, 352, 352, 384, 384, 352, 352};
      // The clamp ends the run at 4 * 43 = 172 pixels, plus 16 from the back row, while the cells
      // repeat every 16 steps.
      const int k = std::clamp<std::int32_t>(c[BattleControl::RunStepCounter], 0, 43);
      m[PartyBattler::RowOffsetX] = 4 * k + (m[PartyBattler::BackRow] ? 16 : 0);
      // The flip is set at step 0 alone and stays set through the later steps.
      if (k == 0) m[PartyBattler::Flip] = 1;
      SetPose(c, actor, 32, kRunX[k % 16], 256);
    }
  }

  // Called whoever is acting, and after the run block has already read Escaped for this call.
  RollEscape(rng);

  if (humanoid) {
    // The two indexes differ: stances of enemies start at the fixed kPartySlots, poses right after
    // the actual party. With two members, enemy 0 has pose 2 but stance kPartySlots. Dead enemies
    // keep their last pose.
    for (int s = 0; s < enemies; ++s) {
      const EnemyBattler& e = b.Enemies[s];
      if (e[EnemyBattler::Dead]) continue;
      int x, y;
      if (e[EnemyBattler::Hit])
        SetPose(c, party + s, 64, 128, 80);
      else if (StanceCell(st.BattleStance[kPartySlots + s], x, y))
        SetPose(c, party + s, 64, x, y);
    }
  }

  if (actor >= party && actor - party < enemies) {
    const int s = actor - party;
    EnemyBattler& e = b.Enemies[s];
    const int a = std::clamp<std::int32_t>(c[BattleControl::EnemyActionSlot], 0, kActionSlots - 1);
    const bool acts = e[EnemyBattler::ActAttack + a] || e[EnemyBattler::ActMagic + a] || e[EnemyBattler::ActItem + a];
    const bool able = !e[EnemyBattler::Dead] && !e[EnemyBattler::Ailments + Ailment::Sleep] &&
                      !e[EnemyBattler::Ailments + Ailment::Paralysis] && !e[EnemyBattler::Ailments + Ailment::Stone] &&
                      !e[EnemyBattler::Fled] && !e[EnemyBattler::Absent];
    if (acts && able) {
      const std::int32_t size = known ? st.FormationTable.SizeTypes[f][s] : 0;
      // The sprite switches to its second cell and back twice over phases 0-3; from phase 4 on
      // this leaves the cell alone. Sizes 1 and 3 have that cell at x = 128, others at 64.
      if (phase == 0 || phase == 2)
        SetCell(c, actor, size == 1 || size == 3 ? 128 : 64, 0);
      else if (phase == 1 || phase == 3)
        SetCell(c, actor, 0, 0);
      // For humanoids the strike or cast cell replaces the one just set, since both helpers
      // succeed in phases 0-7.
      if (humanoid) {
        int x, y;
        const bool magic = e[EnemyBattler::ActMagic + a] != 0;
        const bool item = e[EnemyBattler::ActItem + a] != 0;
        if (magic) e[EnemyBattler::ItemId + a] = 0;
        if (item) e[EnemyBattler::MagicId + a] = 0;
        // An attack flag wins over magic or item in the same action slot.
        if (e[EnemyBattler::ActAttack + a] || (magic && e[EnemyBattler::MagicId + a] >= ActionPhase::kSwungMagicFirst)) {
          const std::int32_t weapon = e[EnemyBattler::Weapon];
          if (StrikeCell(weapon, ItemOf(w, weapon)[ItemRecord::WeaponPicture], phase, x, y))
            SetPose(c, actor, 64, x, y);
        } else if (CastCell(item, phase, x, y)) {
          SetPose(c, actor, 64, x, y);
        }
      }
    }
  }
}
