// The numbers the battle's rules share: the party's commands, the kinds of an
// enemy action-table entry, and the length of an action's timeline.
#pragma once
#include <cstdint>

// One per party slot (WorldState::PartyCommandKind).
struct BattleCommand {
  enum : std::int32_t { Attack = 0, Magic, Guard, Item, Row, Escape, NoAction };
};

// The kind of an action-table entry (CObjectIcDXBtl::SetEnemyAction).
struct EnemyActionKind {
  enum : std::int32_t { Attack = 0, MagicOne, MagicAll, ItemOne, ItemAll, Guard, Escape, NoAction };
};

// An action runs through phases 0-11 counted in ticks; phase 12 means over.
struct ActionPhase {
  static constexpr std::int32_t kOver = 12;
  static constexpr std::int32_t kPhaseFrames = 8;
  static constexpr std::int32_t kStrikeFrames = 4;  // phases 4 and 5 of a blow
  static constexpr std::int32_t kStepFrames = 2;    // one step of a walk
  static constexpr std::int32_t kWalkSteps = 48;    // a Row or a run away
  // Spells from this id on are swung like a weapon.
  static constexpr std::int32_t kSwungMagicFirst = 87;
};

// A battler stance (WorldState::BattleStance).
struct BattleStanceKind {
  enum : std::int32_t { Idle = 0, Ready = 1, Casting = 2 };
};
