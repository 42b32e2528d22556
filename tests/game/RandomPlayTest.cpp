// Random play: the real game on the demo data through the play-script
// harness, driven by weighted random keys (arrows held, Z, X, A, S, keys
// together, rapid taps), walks to random reachable tiles, people and exits,
// New game and Continue, and save / quit / Continue cycles. After every frame the figures a player
// relies on are checked; after every stretch of play, ordinary keys must
// free the field again (or bring up the title menu) within a bounded number
// of frames.
//
// Everything is decided by one seed (the keys and the game's random
// source), so a seed replays its run exactly. Without TAMSI_PLAY_SECONDS the
// test replays the kept seeds under tests/game/randomplay/ and one fixed
// seed for a short run; with it, it also plays fresh seeds (printed, varied
// per run unless TAMSI_PLAY_SEED fixes the first) until that many seconds
// of wall-clock time are used, and a seed that fails is kept there.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "battle/rules/BattleClasses.h"
#include "battle/screen/BattleEffects.h"
#include "engine/CObjectIcDX.h"
#include "engine/System.h"
#include "field/CBGIcDX.h"
#include "field/CEvent001.h"
#include "field/EventTables.h"
#include "field/FieldState.h"
#include "field/MapChange.h"
#include "menus/Menu.h"
#include "tests/support/BattleByKeys.h"
#include "tests/support/FieldMenuByKeys.h"
#include "tests/support/FieldWalk.h"
#include "tests/support/PlayScript.h"
#include "world/CLoadFile.h"
#include "world/BattleSceneEntity.h"
#include "world/MapSceneEntity.h"

namespace {

namespace fs = std::filesystem;
using testsupport::PlayScript;

constexpr int kTile = 48;
constexpr int kCollisionLayer = 17;
constexpr int kBlocksAll = 1;
constexpr std::int32_t kMaxMoney = 999999999;
constexpr std::int32_t kMaxExperience = 999999999;
constexpr std::int32_t kMaxQuantity = 99;
// Frames of ordinary keys within which the field must be free again; a
// battle fought by Z alone takes most of them.
constexpr int kRecoveryFrames = 24000;
constexpr int kLongestRecovery = 5 * kRecoveryFrames;
constexpr int kBattleFrames = 20000;
// The short run of the plain test suite.
constexpr std::uint32_t kFixedSeed = 20270102;
constexpr int kFixedFrames = 6000;
// A fresh seed's run, in frames of the game.
constexpr int kSessionFrames = 40000;

const char* const kButtons[] = {"Z", "X", "A", "S"};
const char* const kArrows[] = {"Up", "Down", "Left", "Right"};

std::string KeptSeedsDir() { return std::string(TAMSI_SOURCE_DIR) + "/tests/game/randomplay/"; }

void ResetGameLatches() {
  CBGIcDX::ResetLatches();
  CObjectIcDX::ResetWalkLatches();
  field::ResetLatches();
  field::ResetHeldExit();
  field::ResetEventLatches();
  CMenuIcDX::ResetShopLatches();
  CMenuIcDXBtl::ResetInputLatches();
  ResetTalkLatches();
  ResetFieldMenuLatches();
  ResetQuitSaveLatches();
  CObjectIcDXBtl40::ResetLatches();
  ResetBattleEffectLatches();
}

std::set<std::int32_t> KnownMaps() {
  std::set<std::int32_t> maps;
  for (int i = 0; i < field::kExitCount; ++i) {
    maps.insert(field::kExits[i].map);
    maps.insert(field::kExits[i].targetMap);
  }
  return maps;
}

bool Standable(const FieldMapState& m, int x, int y) {
  if (!m.LayerBuffer || x < 0 || y < 0 || x >= m.MapWidth || y >= m.MapHeight) return false;
  return m.LayerBuffer[(static_cast<std::size_t>(kCollisionLayer) * m.MapHeight + y) * m.MapWidth + x] != kBlocksAll;
}

// The figures a player relies on; empty when all hold.
std::string CheckFigures(const MapSceneEntity& w, const std::set<std::int32_t>& maps) {
  std::ostringstream why;
  const WorldState& st = w.State;
  // The title and the pictures hold no game of their own.
  if (st.SceneId != kSceneField && st.SceneId != kSceneBattle) return "";
  const PartyOrder& party = st.PartyOrder;
  if (party.PartySize < 0 || party.PartySize > kPartySlots) why << "party size " << party.PartySize << "; ";
  std::set<std::int32_t> seen;
  for (int s = 0; s < party.PartySize && s < kPartySlots; ++s) {
    const std::int32_t c = party.PartyIds[s];
    if (c < 0 || c >= kCharacterCount) {
      why << "party slot " << s << " holds character " << c << "; ";
      continue;
    }
    if (!seen.insert(c).second) why << "character " << c << " twice in the party; ";
    const CharacterRecord& ch = w.Characters[c];
    const struct {
      const char* name;
      int value, max;
    } figures[] = {{"HP", CharacterRecord::Hp, CharacterRecord::MaxHp},
                   {"EN", CharacterRecord::En, CharacterRecord::MaxEn},
                   {"MP", CharacterRecord::Mp, CharacterRecord::MaxMp}};
    for (const auto& f : figures)
      if (ch[f.value] < 0 || ch[f.value] > ch[f.max])
        why << "character " << c << " " << f.name << " " << ch[f.value] << " of " << ch[f.max] << "; ";
    if (ch[CharacterRecord::Experience] < 0 || ch[CharacterRecord::Experience] > kMaxExperience)
      why << "character " << c << " experience " << ch[CharacterRecord::Experience] << "; ";
  }
  if (st.Money < 0 || st.Money > kMaxMoney) why << "money " << st.Money << "; ";
  if (st.SceneId == kSceneField) {
    const Inventory& bag = w.Data.Inventory;
    if (bag.Count < 0 || bag.Count > kListCapacity) why << "bag count " << bag.Count << "; ";
    for (int i = 0; i < bag.Count && i < kListCapacity; ++i)
      // A chest's find goes onto its stack even past 99, until the field
      // menu's upkeep brings it back.
      if (bag.Quantities[i] < 1 || bag.Quantities[i] > kMaxQuantity + field::kChestCount)
        why << "bag entry " << i << " (item " << bag.Entries[i].ItemId << ") count " << bag.Quantities[i] << "; ";
    if (maps.count(st.CurrentMap) == 0) why << "unknown map " << st.CurrentMap << "; ";
    const FieldObject& p = w.FieldObjects[0];
    if (field::AtRest(p) && st.MapSetupPending == 0 && st.FieldMapState.LayerBuffer) {
      const int x = p[FieldObject::MapX], y = p[FieldObject::MapY];
      if (x % kTile != 0 || y % kTile != 0)
        why << "player at rest off the grid at (" << x << ", " << y << ") on map " << st.CurrentMap << "; ";
      else if (!Standable(st.FieldMapState, x / kTile, y / kTile) ||
               !Standable(st.FieldMapState, x / kTile + 1, y / kTile))
        why << "player at rest in a wall at tile (" << x / kTile << ", " << y / kTile << ") on map "
            << st.CurrentMap << "; ";
    }
  }
  return why.str();
}

bool FieldFree(const MapSceneEntity& w) {
  const WorldState& st = w.State;
  const MenuStateBlock& ms = w.MenuStateBlock;
  return st.SceneId == kSceneField && ms.MainMenuState == 0 && ms.TalkState == 0 && ms.ShopState == 0 &&
         st.ShopOpen == 0 && st.PlayerInputEnabled == 1 && st.MapSetupPending == 0 && st.EventWaitCounter == 0 &&
         st.FieldMapState.FadeLevel == 0 && field::AtRest(w.FieldObjects[0]);
}

bool TitleMenuUp(const MapSceneEntity& w) {
  return w.State.SceneId == kSceneTitle && w.MenuStateBlock.PartyColumnState == kWindowActive;
}

std::string Where(const MapSceneEntity& w) {
  const WorldState& st = w.State;
  const MenuStateBlock& ms = w.MenuStateBlock;
  std::ostringstream s;
  s << "scene " << st.SceneId << " map " << st.CurrentMap << " at (" << w.FieldObjects[0][FieldObject::MapX] << ", "
    << w.FieldObjects[0][FieldObject::MapY] << ") talk " << ms.TalkState << " menu " << ms.MainMenuState
    << " column " << ms.PartyColumnState << " page " << ms.PageWindowState << " target " << ms.TargetWindowState
    << " shop " << ms.ShopState << "/" << st.ShopOpen << " input " << st.PlayerInputEnabled << " fade "
    << static_cast<int>(st.FieldMapState.FadeLevel) << " wait " << st.EventWaitCounter << " cursors page "
    << ms.PageCursor << " member " << ms.PartyCursor << " row " << ms.RowCursor << " box " << ms.ConfirmBoxState
    << " lists " << st.MagicListOpen << "/" << st.ItemListOpen << " entered " << st.CommandsEntered;
  return s.str();
}

// The save bytes that a save made now would hold, but for the play time.
constexpr int kPlayTimeFirst = 30772, kPlayTimeEnd = 30779;
std::string FirstDifference(const std::string& saved, const std::string& now) {
  if (saved.size() != now.size()) return "sizes " + std::to_string(saved.size()) + " and " + std::to_string(now.size());
  for (std::size_t i = 0; i < saved.size(); ++i) {
    if (i >= kPlayTimeFirst && i < kPlayTimeEnd) continue;
    if (saved[i] == now[i]) continue;
    std::ostringstream s;
    s << "byte " << i;
    if (i < 29184) s << " (character " << i / 608 << ", byte " << i % 608 << " of its block)";
    s << ": saved " << (saved[i] & 0xFF) << ", after Continue " << (now[i] & 0xFF);
    return s.str();
  }
  return "";
}

std::string SaveName(int slot) {
  char name[16];
  std::snprintf(name, sizeof name, "save%04d.dat", slot + 1);
  return name;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// One run of the game from start-up, decided by its seed.
class Session {
 public:
  Session(std::uint32_t seed, int frames) : seed_(seed), frame_limit_(frames), rng_(seed), maps_(KnownMaps()) {}

  // False with why() on the first broken figure, soft-lock, failed
  // comparison or harness failure.
  bool Play(const std::function<bool()>& out_of_time) {
    ResetGameLatches();
    testsupport::PlayOptions o;
    o.seed = seed_;
    o.seed_by_second = true;
    o.present = false;
    o.sound = true;
    play_ = std::make_unique<PlayScript>(std::move(o));
    if (!play_->started()) return Fail("start-up: " + play_->why());
    play_->AfterEachFrame([this] {
      if (!why_.empty()) return;
      const std::string broken = CheckFigures(play_->world(), maps_);
      if (!broken.empty()) why_ = "frame " + std::to_string(play_->frames()) + ": " + broken + Where(play_->world());
    });
    while (why_.empty() && play_->frames() < frame_limit_ && !out_of_time()) {
      Step();
      if (why_.empty()) Recover();
    }
    play_->AfterEachFrame(nullptr);
    const bool ok = why_.empty();
    play_.reset();
    return ok;
  }
  const std::string& why() const { return why_; }
  int frames_run() const { return frames_; }

 private:
  MapSceneEntity& w() { return play_->world(); }
  int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }
  int Between(int a, int b) { return std::uniform_int_distribution<int>(a, b)(rng_); }
  bool Chance(double p) { return std::uniform_real_distribution<double>(0, 1)(rng_) < p; }
  bool Fail(const std::string& why) {
    if (why_.empty()) why_ = why;
    return false;
  }
  bool Frame() {
    if (!play_->Frame()) return Fail("the main loop ended: " + play_->why());
    frames_ = play_->frames();
    return why_.empty();
  }
  void ReleaseAll() {
    for (const char* k : kButtons) play_->Key(k, false);
    for (const char* k : kArrows) play_->Key(k, false);
  }
  void Fight() { testsupport::FightByKeys(*play_, kBattleFrames); }

  // One stretch of play, chosen by where the game stands.
  void Step() {
    if (TitleMenuUp(w())) {
      StartFromTitle();
      return;
    }
    if (FieldFree(w())) {
      // Keys up for a moment first, as after any stretch: the helpers'
      // first presses must not run into the key repeat of the last arrow.
      if (!play_->Run("wait 3")) return (void)Fail(play_->why());
      if (!FieldFree(w())) return RandomKeys();
      const int roll = Pick(100);
      if (roll < 40) return RandomKeys();
      if (roll < 58) return WalkToTile();
      if (roll < 76) return WalkToPerson();
      if (roll < 84) return WalkOntoExit();
      if (roll < 92) return SaveQuitContinue();
      return RandomKeys();
    }
    RandomKeys();
  }

  // Weighted random keys for a stretch of frames.
  void RandomKeys() {
    const int length = Between(60, 600);
    int arrows_until = 0, arrows = 0;  // bits: Up 1, Down 2, Left 4, Right 8
    int button_until[4] = {0, 0, 0, 0};
    int rapid_until = 0, rapid_key = -1, rapid_period = 1;
    static constexpr double kStart[4] = {0.06, 0.04, 0.015, 0.01};  // Z X A S
    auto duration = [&] {
      const int r = Pick(100);
      return r < 50 ? 1 : r < 85 ? Between(2, 5) : Between(6, 90);
    };
    for (int n = 0; n < length && why_.empty(); ++n) {
      if (n >= arrows_until) {
        const int r = Pick(100);
        if (r < 30) arrows = 0;
        else if (r < 75) arrows = 1 << Pick(4);
        else if (r < 95) arrows = (1 << Pick(2)) | (4 << Pick(2));  // a diagonal
        else arrows = Pick(2) == 0 ? 3 : 12;                        // opposite arrows together
        const int d = Pick(100);
        arrows_until = n + (d < 30 ? Between(1, 3) : d < 80 ? Between(4, 48) : Between(49, 240));
      }
      for (int b = 0; b < 4; ++b)
        if (n >= button_until[b] && Chance(kStart[b])) button_until[b] = n + duration();
      // Keys together, on the same frame.
      if (Chance(0.01)) button_until[0] = button_until[2] = n + duration();  // Z + A
      if (Chance(0.005)) button_until[0] = button_until[1] = n + duration();  // Z + X
      if (Chance(0.005)) button_until[1] = button_until[2] = n + duration();  // X + A
      if (n >= rapid_until && Chance(0.006)) {
        rapid_until = n + Between(20, 80);
        rapid_key = Pick(8);  // Z X A S, then the arrows
        rapid_period = Between(1, 2);
      }
      for (int b = 0; b < 4; ++b) play_->Key(kButtons[b], n < button_until[b]);
      for (int a = 0; a < 4; ++a) play_->Key(kArrows[a], (arrows >> a) & 1);
      if (n < rapid_until && rapid_key >= 0) {
        const bool down = (n / rapid_period) % 2 == 0;
        play_->Key(rapid_key < 4 ? kButtons[rapid_key] : kArrows[rapid_key - 4], down);
      }
      if (!Frame()) break;
    }
    ReleaseAll();
  }

  // New game, or Continue from a slot this run saved.
  void StartFromTitle() {
    MenuStateBlock& ms = w().MenuStateBlock;
    // Keys up for a moment first: an arrow let go only this frame still
    // counts as held by the menu's key repeat.
    ReleaseAll();
    if (!play_->Run("wait 3")) Fail(play_->why());
    // The load grid closed and the cursor on New game, as the helpers expect.
    for (int i = 0; i < 3 && ms.PageWindowState != 0 && why_.empty(); ++i)
      if (!play_->Run("press X; wait 12")) Fail(play_->why());
    for (int i = 0; i < 4 && ms.PartyCursor != 0 && why_.empty(); ++i)
      if (!play_->Run("press Up; wait 2")) Fail(play_->why());
    if (!why_.empty() || !TitleMenuUp(w()) || ms.PartyCursor != 0) return;
    if (!saved_.empty() && Chance(0.5)) {
      auto it = saved_.begin();
      std::advance(it, Pick(static_cast<int>(saved_.size())));
      // Random keys on the save page may have saved over it since.
      it->second = ReadFile(play_->folder() + SaveName(it->first));
      if (auto r = testsupport::ContinueFromSlotByKeys(*play_, it->first); !r)
        Fail(std::string("Continue: ") + r.message() + ": " + Where(w()) + " pending " +
             std::to_string(w().State.PictureReloadPending) + " frame " + std::to_string(play_->frames()));
      else
        CompareWithSave(it->first);
      return;
    }
    if (!play_->Run("press Z")) Fail(play_->why());
  }

  void WalkToTile() {
    const FieldMapState& m = w().State.FieldMapState;
    for (int tries = 0; tries < 20; ++tries) {
      const int x = Pick(m.MapWidth - 1), y = Pick(m.MapHeight);
      if (!Standable(m, x, y) || !Standable(m, x + 1, y)) continue;
      // Unreachable goals and walks cut short by events are part of play.
      (void)testsupport::WalkByKeys(*play_, x, y, [&] { Fight(); });
      return;
    }
  }

  // Onto one of this map's ways out (a door or the edge of the map), then
  // random keys on the map it leads to.
  void WalkOntoExit() {
    std::vector<int> exits;
    for (int i = 0; i < field::kExitCount; ++i)
      if (field::kExits[i].map == w().State.CurrentMap)
        for (int j = field::kExits[i].first; j <= field::kExits[i].last; ++j) exits.push_back(j);
    if (exits.empty()) return RandomKeys();
    const FieldObject& o = w().FieldObjects[exits[static_cast<std::size_t>(Pick(static_cast<int>(exits.size())))]];
    (void)testsupport::WalkByKeys(*play_, o[FieldObject::MapX] / kTile, o[FieldObject::MapY] / kTile,
                                  [&] { Fight(); }, true);
    RandomKeys();
  }

  // To the tile below someone standing on this map, facing them, and Z.
  void WalkToPerson() {
    const int page = field::CurrentPage(w());
    std::vector<int> people;
    for (int j = 1; j < kFieldObjectCount; ++j) {
      const FieldObject& o = w().FieldObjects[j];
      if (o[FieldObject::Absent] == 0 && o.Pages[page][FieldObjectPage::TriggerKind] == 0 &&
          o.Pages[page][FieldObjectPage::Sheet] > 1)
        people.push_back(j);
    }
    if (people.empty()) return RandomKeys();
    const FieldObject& o = w().FieldObjects[people[static_cast<std::size_t>(Pick(static_cast<int>(people.size())))]];
    const int x = o[FieldObject::MapX] / kTile, y = o[FieldObject::MapY] / kTile + 1;
    if (!testsupport::WalkByKeys(*play_, x, y, [&] { Fight(); })) return;
    if (!play_->Run("hold Up 2; wait 2; press Z; wait 30")) Fail(play_->why());
  }

  // A save in a random slot, back to the title, Continue from that slot:
  // the game continued must be the one saved.
  void SaveQuitContinue() {
    const int slot = Pick(16);
    if (auto r = testsupport::SaveInSlotByKeys(*play_, slot); !r) return (void)Fail(std::string("save: ") + r.message());
    const std::string saved = ReadFile(play_->folder() + SaveName(slot));
    if (saved.size() != 65536)
      return (void)Fail("the save in " + SaveName(slot) + " holds " + std::to_string(saved.size()) + " bytes");
    saved_[slot] = saved;
    if (auto r = testsupport::QuitToTitleByKeys(*play_); !r) return (void)Fail(std::string("quit: ") + r.message());
    if (auto r = testsupport::ContinueFromSlotByKeys(*play_, slot); !r)
      return (void)Fail(std::string("Continue: ") + r.message());
    CompareWithSave(slot);
  }

  // What a save made now would write, against the file saved.
  void CompareWithSave(int slot) {
    CLoadFile files;
    files.system = &play_->sys();
    files.map_scene = &w();
    const std::u16string path = play_->game_folder() + u"check.dat";
    if (!files.WriteSave(path.c_str(), slot)) return (void)Fail("the comparison save could not be written");
    const std::string diff = FirstDifference(saved_[slot], ReadFile(play_->folder() + "check.dat"));
    if (!diff.empty()) Fail("Continue from slot " + std::to_string(slot) + " differs from the save: " + diff);
  }

  // Ordinary keys until the field is free or the title menu is up: X
  // tapped in the field menu and the shop, Z tapped in a talk and in battle,
  // and outside battle an arrow held, as a player walks away.
  void RecoveryKeys(const char* arrow, int n) {
    const MapSceneEntity& m = w();
    const MenuStateBlock& ms = m.MenuStateBlock;
    const bool battle = m.State.SceneId == kSceneBattle;
    const bool window = ms.MainMenuState >= 1 || ms.ShopState >= 1 || m.State.ShopOpen != 0;
    const bool talk = !window && ms.TalkState >= 1;
    // X does not close the settings page on its pad-button rows: up first.
    const bool pad_rows = !battle && ms.MainMenuState == kWindowActive && ms.PageCursor == 6 &&
                          ms.PageWindowState == kWindowActive && ms.RowCursor >= 6 && ms.RowCursor <= 9;
    if (pad_rows) {
      for (const char* a : kArrows) play_->Key(a, a == kArrows[0] && n % 8 < 2);
      play_->Key("X", false);
      play_->Key("Z", false);
      return;
    }
    if (battle) {
      // Z for each command as it comes; X backs out of a choice that Z
      // cannot confirm (a spell short of MP: the windows stay as they are),
      // and back on the commands Down moves the cursor on before the next Z.
      constexpr std::int32_t kChoosingCommand = 5;
      constexpr int kStuckFrames = 30;
      const std::int32_t state = ms.MainMenuState * 100 + ms.PageWindowState;
      same_state_frames_ = state == last_state_ ? same_state_frames_ + 1 : 0;
      last_state_ = state;
      // Only while commands are being chosen: in a list or choosing a target.
      const bool choosing = w().State.CommandsEntered == 0 && (ms.MainMenuState == 4 || ms.MainMenuState == 10);
      const bool back = choosing && same_state_frames_ >= kStuckFrames && same_state_frames_ < kStuckFrames + 2;
      if (same_state_frames_ >= kStuckFrames + 8) same_state_frames_ = 0;
      if (back) backed_out_ = true;
      const bool next = backed_out_ && !back && ms.MainMenuState == kChoosingCommand;
      if (next && n % 2 == 1) backed_out_ = false;
      for (const char* a : kArrows) play_->Key(a, a == kArrows[1] && next && n % 2 == 0);
      play_->Key("X", back);
      play_->Key("Z", !back && !next && n % 2 == 0);
      return;
    }
    if (arrow) play_->Key(arrow, true);
    play_->Key("X", window && n % 8 < 2);
    play_->Key("Z", talk && n % 8 < 2);
  }
  // The battlers' HP, which move while a battle goes on, however slowly.
  std::int64_t BattleFigures() {
    std::int64_t sum = 0;
    for (const PartyBattler& p : play_->battle().Party) sum = sum * 31 + p[PartyBattler::Hp];
    for (const EnemyBattler& e : play_->battle().Enemies) sum = sum * 31 + e[EnemyBattler::Hp];
    return sum;
  }
  void Recover() {
    ReleaseAll();
    const char* arrow = Chance(0.25) ? nullptr : kArrows[Pick(4)];
    // A battle counts as stuck only once its figures stop moving; a long
    // one may take several times the frames.
    int since_progress = 0;
    std::int64_t figures = 0;
    const std::int32_t map = w().State.CurrentMap;
    for (int n = 0; n < kLongestRecovery && since_progress < kRecoveryFrames && why_.empty(); ++n, ++since_progress) {
      if (FieldFree(w()) || TitleMenuUp(w())) {
        ReleaseAll();
        return;
      }
      // Walked off the map: the arrow has done its work. Held on, it can
      // walk back and forth for ever between two stairs that face each
      // other, through a battle at every few steps, never at rest.
      if (arrow && w().State.CurrentMap != map) {
        play_->Key(arrow, false);
        arrow = nullptr;
      }
      if (w().State.SceneId == kSceneBattle) {
        const std::int64_t now = BattleFigures();
        if (now != figures) since_progress = 0;
        figures = now;
      }
      RecoveryKeys(arrow, n);
      if (!Frame()) return;
    }
    if (!why_.empty()) return;
    const std::string where = Where(w());
    // Would the keys alone have done (the arrow let go)? Said, for whoever mends it.
    ReleaseAll();
    bool freed = false;
    for (int n = 0; n < 2000 && !freed && play_->Frame(); ++n) {
      RecoveryKeys(nullptr, n);
      freed = FieldFree(w()) || TitleMenuUp(w());
    }
    ReleaseAll();
    Fail("no way out after " + std::to_string(kRecoveryFrames) + " frames of ordinary keys" +
         (since_progress < kRecoveryFrames ? " (a battle still going after " + std::to_string(kLongestRecovery) +
                                                 ")"
                                           : std::string()) +
         (arrow ? std::string(" (") + arrow + " held)" : std::string()) + ": " + where +
         (freed ? "; the same keys with the arrow let go then freed it" : ""));
  }

  std::uint32_t seed_;
  int frame_limit_;
  std::mt19937 rng_;
  std::set<std::int32_t> maps_;
  std::unique_ptr<PlayScript> play_;
  std::map<int, std::string> saved_;  // slot -> the bytes saved there
  bool backed_out_ = false;           // in battle, X has just backed out
  std::int32_t last_state_ = -1;      // the battle windows' states, last frame
  int same_state_frames_ = 0;         // frames they have stayed so
  std::string why_;
  int frames_ = 0;
};

struct Kept {
  std::string file;
  std::uint32_t seed;
  int frames;
};

std::vector<Kept> KeptSeeds() {
  std::vector<Kept> kept;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(KeptSeedsDir(), ec)) {
    std::ifstream in(e.path());
    std::string line;
    Kept k{e.path().filename().string(), 0, 0};
    // Only the "seed" and "frames" lines count: the reason after '#' may
    // hold those words too.
    while (std::getline(in, line)) {
      std::istringstream fields(line);
      std::string word;
      fields >> word;
      if (word == "seed") fields >> k.seed;
      else if (word == "frames") fields >> k.frames;
    }
    if (k.frames > 0) kept.push_back(k);
  }
  return kept;
}

void Keep(std::uint32_t seed, int frames, const std::string& why) {
  std::error_code ec;
  fs::create_directories(KeptSeedsDir(), ec);
  std::ofstream out(KeptSeedsDir() + "seed-" + std::to_string(seed) + ".txt");
  out << "seed " << seed << "\nframes " << frames << "\n# " << why << "\n";
}

TEST(RandomPlay, OrdinaryKeysNeverBreakTheGameOrLeaveItStuck) {
  const char* budget_env = std::getenv("TAMSI_PLAY_SECONDS");
  const int budget = budget_env ? std::atoi(budget_env) : 0;
  const auto start = std::chrono::steady_clock::now();
  auto out_of_time = [&] {
    return budget > 0 && std::chrono::steady_clock::now() - start >= std::chrono::seconds(budget);
  };
  auto never = [] { return false; };

  // The kept seeds first, whole; then the fixed one.
  for (const Kept& k : KeptSeeds()) {
    Session s(k.seed, k.frames);
    const bool ok = s.Play(never);
    std::printf("random play: kept seed %u (%s), %d frames: %s\n", k.seed, k.file.c_str(), s.frames_run(),
                ok ? "ok" : s.why().c_str());
    EXPECT_TRUE(ok) << "kept seed " << k.seed << ": " << s.why();
  }
  if (budget <= 0) {
    Session s(kFixedSeed, kFixedFrames);
    const bool ok = s.Play(never);
    std::printf("random play: seed %u, %d frames: %s\n", kFixedSeed, s.frames_run(), ok ? "ok" : s.why().c_str());
    EXPECT_TRUE(ok) << "seed " << kFixedSeed << ": " << s.why();
    return;
  }

  const char* seed_env = std::getenv("TAMSI_PLAY_SEED");
  std::uint32_t seed = seed_env ? static_cast<std::uint32_t>(std::strtoul(seed_env, nullptr, 10))
                                : static_cast<std::uint32_t>(std::random_device{}());
  int runs = 0;
  long frames = 0;
  while (!out_of_time()) {
    std::printf("random play: seed %u\n", seed);
    std::fflush(stdout);
    Session s(seed, kSessionFrames);
    const bool ok = s.Play(out_of_time);
    ++runs;
    frames += s.frames_run();
    std::printf("random play: seed %u, %d frames: %s\n", seed, s.frames_run(), ok ? "ok" : s.why().c_str());
    if (!ok) {
      Keep(seed, s.frames_run(), s.why());
      ADD_FAILURE() << "seed " << seed << " (kept in " << KeptSeedsDir() << "): " << s.why();
    }
    ++seed;
  }
  std::printf("random play: %d runs, %ld frames in %d s\n", runs, frames, budget);
}

}  // namespace
