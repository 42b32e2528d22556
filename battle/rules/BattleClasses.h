// The battle's rule classes. Each is built on the stack from g_game by the
// battle frame and dropped at its end; all battle state lives in
// BattleSceneEntity and the world state. Nothing here draws.
#pragma once
#include <cstdint>

#include "battle/rules/BattleTypes.h"

class System;
class MapSceneEntity;
class BattleSceneEntity;
class CXa2;
class BattleRng;

// Set-up and the turn engine (battle/rules/CObjectIcDXBtl.cpp).
class CObjectIcDXBtl {
 public:
  CObjectIcDXBtl();
  virtual ~CObjectIcDXBtl() = default;

  System* system = nullptr;
  MapSceneEntity* map_scene = nullptr;
  BattleSceneEntity* battle_scene = nullptr;

  // Once per battle, while BattleSetupDone is 0.
  void SetupBattle();
  // The battle's clock, once per frame: round start, the actor's action and
  // its timeline, the turn hand-over, the poses and the attribute sets.
  void UpdateTurn();
  // Writes action slot `slot` of enemy slot `enemy` for an EnemyActionKind;
  // a kind outside 0..7 changes nothing.
  void SetEnemyAction(int enemy, int slot, int kind, int value, int own_side);
  // Where set-up stands enemy slot k (0-5) of formation f on the screen: the
  // layout table's formations leave slot 5 at (0, 0); any other formation
  // stands in the first layout, so nobody piles up at the screen's corner.
  static void EnemyScreenPosition(std::int32_t f, int k, std::int32_t& x, std::int32_t& y);

  // The entry (0-6, or 7 for the fallback) an action table of 32 ints gives,
  // drawing from the call's generator.
  static int ChooseEnemyAction(BattleRng& rng, const std::int32_t* table);
  // A battler's turn-order key for speed spd (one draw).
  static std::int32_t TurnOrderKey(BattleRng& rng, std::int32_t spd);
  // Sorts 11 {battler, key} pairs, largest key first (gaps 4 and 1).
  static void SortTurnOrder(std::int32_t* pairs);
  // The set of an AttributeCode: the attack set's (codes 1-20) or the
  // weak, resist and immune sets' (codes 2-25).
  static std::int32_t AttributeBits(std::int32_t code, bool attack_set);

  // Parts of UpdateTurn, in its order (battle/rules/CObjectIcDXBtl.cpp and
  // the poses in battle/rules/Poses.cpp). Those that draw take the
  // generator of the UpdateTurn call.
  void StartRound(BattleRng& rng);
  void InitialiseAction(BattleRng& rng);
  void UpdatePartyPoses();
  void UpdateActorPoses(BattleRng& rng);
  void RollEscape(BattleRng& rng);
  void StepTimeline();
  void EndAction();
  void UpdateAttributes();

 private:
  void PassTurn();
  bool PartyMemberInAction(int slot) const;
  bool EnemyInAction(int slot) const;
  bool PartyMemberOut(int slot) const;  // out of action for the timeline
  bool EnemyOut(int slot) const;
  bool PartyMemberCanAct(int slot) const;
  bool EnemyCanAct(int slot) const;
  int DrawPartyCandidate(BattleRng& rng) const;  // -1 when there is none
  int DrawEnemyCandidate(BattleRng& rng) const;
  bool SideOut() const;            // every member or every enemy out
  bool Stalemate() const;          // a sleeping party nothing will ever wake
  static bool EnemyTableMovesFightOn(const std::int32_t* table);
};

// Action resolution and the effect appliers (battle/rules/CObjectIcDXBtl20.cpp).
class CObjectIcDXBtl20 {
 public:
  CObjectIcDXBtl20();
  virtual ~CObjectIcDXBtl20() = default;

  CXa2* xa2 = nullptr;
  System* system = nullptr;
  MapSceneEntity* map_scene = nullptr;
  BattleSceneEntity* battle_scene = nullptr;

  void ResolveActions();

  // The effect appliers: one spell or item of the current actor on one
  // target, by the target's slot on its side. The magic appliers return 1
  // when they carried the effect type out, 0 for a type they leave alone;
  // the item appliers always 1. A single-target applier leaves its number in
  // slot 0's pop-up value of the target's side, an all-target one in the
  // target's own.
  int CastMagicPartyOnEnemy(int target);
  int CastMagicPartyOnEnemyAll(int target);
  int CastMagicPartyOnParty(int target);
  int CastMagicPartyOnPartyAll(int target);
  int CastMagicEnemyOnParty(int target);
  int CastMagicEnemyOnPartyAll(int target);
  int CastMagicEnemyOnEnemy(int target);
  int CastMagicEnemyOnEnemyAll(int target);
  int UseItemPartyOnEnemy(int target);
  int UseItemPartyOnParty(int target);
  int UseItemEnemyOnParty(int target);
  int UseItemEnemyOnEnemy(int target);

  void PlayHitSe();   // a blow lands
  void PlayItemSe();  // an item takes effect
  void PlaySe(int n);
};

// Landing of damage and effects (battle/rules/CObjectIcDXBtl21.cpp).
class CObjectIcDXBtl21 {
 public:
  CObjectIcDXBtl21();
  virtual ~CObjectIcDXBtl21() = default;

  System* system = nullptr;
  MapSceneEntity* map_scene = nullptr;
  BattleSceneEntity* battle_scene = nullptr;

  void ApplyActionEffects();
};

// End of round and settlement (battle/rules/CObjectIcDXBtl40.cpp); the
// ailment icons are drawn by battle/screen.
class CObjectIcDXBtl40 {
 public:
  CObjectIcDXBtl40();
  virtual ~CObjectIcDXBtl40() = default;

  System* system = nullptr;
  MapSceneEntity* map_scene = nullptr;
  BattleSceneEntity* battle_scene = nullptr;

  void UpdateResults();
  void DrawAilmentIcons();

  // The parts of UpdateResults, in its order.
  void UpdatePopupColours();
  void DrawActionPopups();
  void WriteBackParty();
  void RunEndOfRound(BattleRng& rng);
  void DecideBattleOver(BattleRng& rng);
  void Settle(BattleRng& rng);
  void LeaveBattle();
  void WriteStatusLines();

  // The nine characters of t (shorter texts end in code 0) from the outlined
  // ASCII sheet at (x, y), 20 pixels apart (battle/screen/AilmentIcons.cpp).
  static void DrawPopupText(const char* t, int x, int y, std::uint32_t colour);

  // The pop-up colours kept between frames (not saved, not cleared by the
  // world resets).
  struct Latches {
    std::uint32_t PopupValueColour = 0xFFFFFFFF;
    std::uint32_t DrainPopupColour = 0xFF00FF9F;
  };
  static Latches& Latch();
  static void ResetLatches();  // for tests

 private:
  bool PartyOut(int s) const;  // down, stoned, escaped or absent
  bool EnemyOut(int e) const;  // dead, stoned, fled or absent
  void DrawOverEnemy(int e, const char* t, std::uint32_t colour);
  void DrawOverMember(int s, const char* t, std::uint32_t colour);
};
