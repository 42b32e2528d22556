/*
 * Loads a game from a temporary copy of the demo data, writes a battle's opening state straight
 * into it and steps it through the game's own battle frame. The constructor works in stages, and
 * the first to fail records its reason and leaves the bench not ok. The setters share one world
 * state: Begin clears CommandsEntered, so it has to come before EnterCommands, and Command fills a
 * slot without marking the round as ready.
 */
#include "tests/battle/BattleBench.h"

#include "battle/rules/BattleTypes.h"
#include "engine/CDx_Gr.h"
#include "engine/CReSur.h"
#include "engine/Game.h"
#include "engine/System.h"
#include "platform/Text16.h"
#include "tests/world/DataLoadDemoSet.h"
#include "tools/lib/DemoMaps.h"
#include "world/BattleSceneEntity.h"
#include "world/MapSceneEntity.h"

BattleBench::BattleBench() {
  if (!demoset::CopyInto(dir_.path())) {
    why_ = "the demo data set could not be built";
    return;
  }
  game_ = std::make_unique<Game>();
  g_game = game_.get();
  // The start-up load reads and decodes the pictures but makes no textures
  // without a renderer; the battle frame then queues into a renderer that
  // has no device.
  delete game_->dx_gr;
  game_->dx_gr = nullptr;
  text16::Join(game_->system->DataPath, dir_.game_path().c_str(), u"data\\");
  game_->system->SoundMode = 0;
  ResetReSurLatches();
  // Lives until the constructor returns, so it spans the load steps below and their early exits.
  testsupport::MessageCapture boxes;
  MapSceneEntity& w = *game_->map_scene;
  if (!game_->LoadGameData()) {
    why_ = "the start-up load failed";
    return;
  }
  w.ResetForNewGame();
  if (!game_->LoadStartStats() || !game_->RecalcParty()) {
    why_ = "the start statistics did not load";
    return;
  }
  w.FieldObjects[0][FieldObject::MapX] = 48 * kDemoStartTileX;
  w.FieldObjects[0][FieldObject::MapY] = 48 * kDemoStartTileY;
  if (!w.LoadMapByNumber(901)) {
    why_ = "map 901 did not load";
    return;
  }
  // Made only after the loads have succeeded, so a bench that failed part-way keeps a null dx_gr.
  game_->dx_gr = new CDx_Gr();
  ok_ = true;
}

BattleBench::~BattleBench() {
  // game_ is null when the demo set could not be copied. g_game stays set while the objects are
  // deleted; the Game itself goes after this body, before dir_, because members are destroyed in
  // reverse order of declaration.
  if (game_) {
    game_->map_scene->ReleaseLayerBuffer();
    game_->DeleteObjects();
  }
  g_game = nullptr;
  ResetReSurLatches();
}

MapSceneEntity& BattleBench::world() { return *game_->map_scene; }
BattleSceneEntity& BattleBench::battle() { return *game_->battle_scene; }

void BattleBench::SetParty(const std::array<int, 5>& ids) {
  WorldState& st = world().State;
  st.PartyOrder.PartySize = 5;
  st.PartyOrder.EnemySlotCount = 6;
  for (int s = 0; s < 5; ++s) {
    st.PartyOrder.PartyIds[s] = ids[s];
    // Absent is indexed by character id, not by slot: with id 40 in slot 0 this clears Absent[40].
    // The stats are derived before the pools are filled, so HP, EN and MP copy the maxima as they
    // stand afterwards.
    st.PartyOrder.Absent[ids[s]] = 0;
    game_->DeriveStats(ids[s]);
    CharacterRecord& c = world().Characters[ids[s]];
    c[CharacterRecord::Hp] = c[CharacterRecord::MaxHp];
    c[CharacterRecord::En] = c[CharacterRecord::MaxEn];
    c[CharacterRecord::Mp] = c[CharacterRecord::MaxMp];
    c[CharacterRecord::BackRow] = 0;
  }
}

void BattleBench::Begin(int formation, bool random, int map) {
  WorldState& st = world().State;
  st.SceneId = kSceneBattle;
  st.BattleSetupDone = 0;
  st.CommandsEntered = 0;
  st.RandomBattleFlag = random ? 1 : 0;
  st.CurrentMap = map;
  st.FormationIndex = formation;
}

void BattleBench::Command(int slot, const Order& o) {
  WorldState& st = world().State;
  PartyBattler& m = battle().Party[slot];
  st.PartyCommandKind[slot] = o.command;
  m[PartyBattler::EnemyTarget] = o.enemy_target;
  m[PartyBattler::MemberTarget] = o.member_target;
  m[PartyBattler::OwnSide] = o.own_side;
  m[PartyBattler::AllTargets] = o.all_targets;
  m[PartyBattler::MagicId] = o.magic_id;
  m[PartyBattler::ItemId] = o.item_id;
  // Commands other than Attack and Magic, such as Item or Escape, take the idle stance.
  st.BattleStance[slot] = o.command == BattleCommand::Attack  ? BattleStanceKind::Ready
                          : o.command == BattleCommand::Magic ? BattleStanceKind::Casting
                                                              : BattleStanceKind::Idle;
}

void BattleBench::EnterCommands() { world().State.CommandsEntered = 1; }

int BattleBench::Frame() { return game_->BattleFrame(); }

int BattleBench::RunUntil(const std::function<bool()>& done, int max_frames) {
  // A condition that already holds still costs one frame and returns 1; a max_frames of 0 runs
  // nothing and returns -1.
  for (int n = 1; n <= max_frames; ++n) {
    Frame();
    if (done()) return n;
  }
  return -1;
}

// The end of the round is under way, or it has run (its clock has ticked and
// the commands are wanted again).
bool BattleBench::RoundOver() {
  // CommandsEntered is also 0 before the first commands come in, so the second case needs a
  // non-zero tick or step as proof that a round has run.
  const BattleControl& c = battle().Control;
  return c[BattleControl::EndOfRound] == 1 || (world().State.CommandsEntered == 0 &&
                                               (c[BattleControl::EndOfRoundTick] != 0 || c[BattleControl::EndOfRoundStep] != 0));
}
