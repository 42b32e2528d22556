// Game::LoadGameData on the demo data set the builder makes: the full load
// with every table checked at a few entries, and the load order, one missing
// file at a time.
#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "engine/CDx_Gr.h"
#include "engine/COggVStm.h"
#include "engine/CXa2.h"
#include "engine/CReSur.h"
#include "engine/Game.h"
#include "engine/System.h"
#include "platform/Text16.h"
#include "tests/support/SoundFixture.h"
#include "tests/support/TestSupport.h"
#include "tests/world/DataLoadDemoSet.h"
#include "tools/lib/DemoPictures.h"
#include "tools/lib/DemoSounds.h"
#include "world/CLoadFile.h"
#include "world/MapSceneEntity.h"
#include "world/TextFormats.h"

namespace {

// Runs the game's start-up load without a renderer and with sound off, on a private linked copy of
// the demo set. SetUp builds the Game, points its data path into the copy and resets the
// process-wide state the load uses (g_game and the ReSur latches); TearDown undoes this. The tests
// then call LoadGameData and judge it by the tables filled, the message boxes captured and how far
// the staged step moved. The sound and missing-file fixtures below build on this one.
class GameDataLoadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(demoset::CopyInto(dir_.path()));
    game_ = std::make_unique<Game>();
    // No renderer here: pictures are still read and decoded, but make no
    // textures.
    delete game_->dx_gr;
    // Cleared because the Game lives on: a later look at the pointer, TearDown's DeleteObjects
    // included, must find null and not the address of a deleted object.
    game_->dx_gr = nullptr;
    g_game = game_.get();
    // The path keeps its closing backslash, since names such as sys\item0003.dat are appended to
    // it directly. GamePath builds the same text, so the paths in message boxes can be compared
    // unit for unit.
    text16::Join(game_->system->DataPath, dir_.game_path().c_str(), u"data\\");
    game_->system->SoundMode = 0;
    ResetReSurLatches();
  }
  // The map's layer buffer and the Game's objects go while g_game still points at the Game. The
  // pointer is cleared before game_ itself is destroyed, which happens only with the fixture's
  // members.
  void TearDown() override {
    game_->map_scene->ReleaseLayerBuffer();
    game_->DeleteObjects();
    g_game = nullptr;
    ResetReSurLatches();
  }

  // The path for the host's file calls, with '/' between folders; GamePath gives the same file in
  // the game's backslash form.
  std::string Data(const std::string& name) const { return dir_.path() + "data/" + name; }
  std::u16string GamePath(const char16_t* name) const {
    return dir_.game_path() + u"data\\" + name;
  }
  // W and N are deduced from the table. The text is cut by its recorded length because a slot
  // keeps the line's CR LF behind the name and need not end in a zero.
  template <int W, int N>
  static std::string Name(const NameTable<W, N>& t, int k) {
    return text16::ToUtf8(t.Name(k), TextLineLength(t.Lengths, k, W));
  }

  MapSceneEntity& map() { return *game_->map_scene; }

  // Declared before game_, so it is destroyed after it and the folder object outlives the Game
  // that reads from it.
  testsupport::TempDir dir_;
  std::unique_ptr<Game> game_;
};

TEST_F(GameDataLoadTest, FullLoadFillsEveryTable) {
  testsupport::MessageCapture boxes;
  // These three start away from 0, so that the zeros checked at the end show a reset by the load
  // and not merely untouched values.
  map().State.CurrentMap = 5;
  map().State.CountdownMap = 5;
  game_->system->BgmTrack = 3;
  // The time is only printed; no limit is set on it, so a slow machine cannot fail the test.
  auto t0 = std::chrono::steady_clock::now();
  ASSERT_TRUE(game_->LoadGameData()) << ::testing::PrintToString(boxes.texts());
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0);
  std::printf("start-up load of the demo set without sound: %lld ms\n", static_cast<long long>(ms.count()));
  EXPECT_TRUE(boxes.boxes().empty());
  const DataTables& d = map().Data;
  const LookupTables& t = map().Tables;

  // Formulas.
  EXPECT_DOUBLE_EQ(t.TrigTable.Cos[0], 1.0);
  // A full turn is 256 entries: entry 64 is a quarter turn with sine 1, entry 128 a half turn with
  // cosine -1.
  EXPECT_DOUBLE_EQ(t.TrigTable.Sin[64], 1.0);
  EXPECT_NEAR(t.TrigTable.Cos[128], -1.0, 1e-12);
  // The three values agree with twice a running sum of squares: 2 * 1 = 2, 2 * (1 + 4) = 10, and 2
  // * (1 + 4 + ... + 81) = 2 * 285 = 570.
  EXPECT_EQ(d.LevelTable.B[2], 2);
  EXPECT_EQ(d.LevelTable.B[3], 10);
  EXPECT_EQ(d.LevelTable.B[10], 570);
  EXPECT_EQ(d.GlyphTable[0], u' ');
  EXPECT_EQ(d.GlyphTable[96], u'\u2160');
  // The last used entry and the one behind it are checked together, so a table one entry too short
  // or too long shows up.
  EXPECT_EQ(d.GlyphTable[kGlyphTableUsed - 1], u'\uFFEF');
  EXPECT_EQ(d.GlyphTable[kGlyphTableUsed], 0);

  // Live monsters from the compiled-in base values: monster 19 is level 5.
  const MonsterRecord& m = map().Monsters[19];
  const std::int32_t* b = map().State.MonsterBaseTable[19];
  EXPECT_EQ(m[MonsterRecord::Level], b[0]);
  // Hit points are taken from the base row as they stand, not multiplied by the level, and the
  // monster starts with all of them.
  EXPECT_EQ(m[MonsterRecord::MaxHp], b[18]);
  EXPECT_EQ(m[MonsterRecord::Hp], b[18]);
  // The product is halved, not the level: at level 5 a base of 7 would give 35 / 2 = 17, while 7 *
  // (5 / 2) would give 14.
  EXPECT_EQ(m[MonsterRecord::MaxEn], b[3] * b[0] / 2);
  EXPECT_EQ(m[MonsterRecord::MaxMp], b[4] * b[0]);
  EXPECT_EQ(m[MonsterRecord::Attack], b[1] * b[0]);
  EXPECT_EQ(m[MonsterRecord::Defence], b[3] * b[0]);
  EXPECT_EQ(m[MonsterRecord::SpeedByLevel], b[2] * b[0]);
  EXPECT_EQ(m[MonsterRecord::DropItem], b[16]);
  EXPECT_EQ(m[MonsterRecord::DropPercent], b[17]);

  // Tables from files.
  EXPECT_EQ(d.ItemRecords[1][ItemRecord::Price], 8);
  EXPECT_EQ(d.MagicRecords[9][MagicRecord::Type], 27);
  EXPECT_EQ(Name(d.ItemNameTable, 1), "薬草");
  EXPECT_EQ(Name(d.MagicNameTable, 11), "火の粉");
  EXPECT_EQ(Name(d.MonsterNameTable, 20), "呪われた古木");
  EXPECT_EQ(Name(d.SystemMessageTable, 16), "はい");
  EXPECT_EQ(Name(d.CharacterNameTable, 41), "リオ");
  EXPECT_EQ(d.TalkTextTable[1][6], u'宿');
  EXPECT_EQ(d.ItemTextTable[2][6], u'傷');
  EXPECT_EQ(d.MagicTextTable[12][6], u'敵');
  // Picture lists: the base, map and common lists each at their entries.
  for (int i = 0; i < 424; ++i)
    EXPECT_EQ(std::u16string(t.PictureNameTable.Wanted[i]), DemoPictureName(i)) << "picture " << i;
  // The base list fills entries 0-159, the map list 160-183 and the common list those from 184 on.
  // The demo names end at 423, so this entry must still be empty.
  EXPECT_EQ(t.PictureNameTable.Wanted[424][0], 0);
  // Step 8 and the leading staged step.
  EXPECT_EQ(map().State.CurrentMap, 0);
  EXPECT_EQ(map().State.CountdownMap, 0);
  EXPECT_EQ(game_->system->BgmTrack, 0);
  // One staged step has run and advanced the counter from the 0 set by the latch reset; picture 0
  // is then recorded as loaded under the name that was wanted.
  EXPECT_EQ(ReSurLatches().StagedStep, 1);
  EXPECT_EQ(text16::ToUtf8(t.PictureNameTable.Loaded[0], kFileNameUnits),
            text16::ToUtf8(t.PictureNameTable.Wanted[0], kFileNameUnits));
  // The sound list is not read with sound off.
  EXPECT_EQ(t.SoundNameTable.Names[0][0], 0);
}

// The sound step on the real files: every effect decoded, every track
// opened with its loop points, the music thread started.
class GameDataSoundTest : public GameDataLoadTest {
 protected:
  // The base SetUp comes first because it creates the Game and turns sound off. Mode, volumes and
  // the System pointer are then set before Init, and the stream table, shared by the whole
  // process, is marked closed before any load opens a track.
  void SetUp() override {
    GameDataLoadTest::SetUp();
    System& s = *game_->system;
    s.SoundMode = 2;
    s.SeVolume = s.BgmVolume = 10000;
    game_->xa2->system = &s;
    COggVStm::MarkAllStreamsClosed();
    ASSERT_TRUE(game_->xa2->Init());
  }
  // The audio object is released and the streams closed while the Game still exists; the base
  // TearDown deletes its objects.
  void TearDown() override {
    game_->xa2->Release();
    COggVStm::CloseAllStreams();
    GameDataLoadTest::TearDown();
  }
  // A member, so it is in place before SetUp calls Init and remains until TearDown is through.
  testsupport::ManualAudio manual_;
};

TEST_F(GameDataSoundTest, LoadsEffectsAndOpensEveryTrack) {
  testsupport::MessageCapture boxes;
  auto t0 = std::chrono::steady_clock::now();
  ASSERT_TRUE(game_->LoadGameData()) << ::testing::PrintToString(boxes.texts());
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0);
  std::printf("start-up load of the demo set with sound: %lld ms\n", static_cast<long long>(ms.count()));
  const auto& names = map().Tables.SoundNameTable.Names;
  // One list holds both kinds of sound: entries 0-63 are the tracks, 64-95 the effects, so effect
  // 31 stands at 64 + 31 = 95.
  EXPECT_EQ(std::u16string(names[0]), DemoTrackName(0));
  EXPECT_EQ(std::u16string(names[63]), DemoTrackName(63));
  EXPECT_EQ(std::u16string(names[64]), DemoEffectName(0));
  EXPECT_EQ(std::u16string(names[95]), DemoEffectName(31));
  CXa2& xa2 = *game_->xa2;
  for (int g = 0; g < kSeCount; ++g) {
    EXPECT_NE(xa2.se_voices[g], nullptr) << g;
    EXPECT_GT(xa2.se_buffers[g].AudioBytes, 0u) << g;
  }
  for (int t = 0; t < 64; ++t) {
    EXPECT_EQ(g_oggStreams[t].open, 1) << t;
    EXPECT_EQ(game_->system->LoopStart[t], DemoTrackLoop(t).loopStart) << t;
    EXPECT_EQ(game_->system->LoopLength[t], DemoTrackLoop(t).loopLength) << t;
  }
  EXPECT_NE(xa2.bgm_voice, nullptr);
  EXPECT_NE(xa2.thread, nullptr);
}

TEST_F(GameDataSoundTest, AMissingOrDamagedEffectOrTrackFailsTheLoadAndIsNamed) {
  // The decoder only prints to the standard error stream: the load shows no
  // box of its own, and the shell's start-up failure names the file.
  struct Case {
    const char* what;
    std::u16string file;
    int keep;  // bytes kept of the file; -1 removes it, -2 replaces it by text
  };
  const Case cases[] = {
      {"missing effect", DemoEffectName(3), -1},
      {"effect cut to 100 bytes", DemoEffectName(30), 100},
      {"effect cut to nothing", DemoEffectName(0), 0},
      {"track that is no Ogg stream", DemoTrackName(7), -2},
  };
  EXPECT_EQ(CLoadFile::StartupFailureMessage(), u"ゲームの初期化に失敗しました。");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::u16string path = GamePath(c.file.c_str());
    const std::string native = text16::ToNativePath(path.c_str());
    ASSERT_EQ(std::rename(native.c_str(), (native + ".away").c_str()), 0);
    if (c.keep >= 0) {
      std::ifstream in(native + ".away", std::ios::binary);
      std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      std::ofstream(native, std::ios::binary) << bytes.substr(0, static_cast<std::size_t>(c.keep));
    } else if (c.keep == -2) {
      std::ofstream(native, std::ios::binary) << "not a sound at all";
    }
    {
      testsupport::MessageCapture boxes;
      EXPECT_FALSE(game_->LoadGameData());
      EXPECT_TRUE(boxes.boxes().empty()) << ::testing::PrintToString(boxes.texts());
    }
    // Renaming over an existing file replaces it, so this also removes the damaged file, if the
    // case made one.
    std::rename((native + ".away").c_str(), native.c_str());
    // This holds in each round because no earlier round got past the sound step either, so the
    // talk texts have never been read.
    EXPECT_EQ(map().Data.TalkTextTable[0][6], 0);  // the load stopped there
    EXPECT_EQ(CLoadFile::StartupFailureMessage(), u"ゲームの初期化に失敗しました。 " + path);
    // Closes whatever tracks this round opened, so that the next case starts from closed streams.
    COggVStm::CloseAllStreams();
  }
  // A later load that fails elsewhere names no sound file.
  testsupport::MessageCapture boxes;
  // The talk texts are read after the sounds, so this load gets through the sound step and the
  // file name kept from the last case must be gone.
  const std::string list = text16::ToNativePath(GamePath(u"scn\\talk0000.txt").c_str());
  ASSERT_EQ(std::rename(list.c_str(), (list + ".away").c_str()), 0);
  EXPECT_FALSE(game_->LoadGameData());
  std::rename((list + ".away").c_str(), list.c_str());
  EXPECT_EQ(CLoadFile::StartupFailureMessage(), u"ゲームの初期化に失敗しました。");
}

// Unlike a missing track, a missing loop file does show a box, with the path of the .sli file. The
// music thread must not have been started by then.
TEST_F(GameDataSoundTest, MissingLoopFileNamesItsPath) {
  std::u16string sli = GamePath(DemoTrackName(5).c_str()) + u".sli";
  std::string native = text16::ToNativePath(sli.c_str());
  ASSERT_EQ(std::rename(native.c_str(), (native + ".away").c_str()), 0);
  testsupport::MessageCapture boxes;
  EXPECT_FALSE(game_->LoadGameData());
  std::rename((native + ".away").c_str(), native.c_str());
  ASSERT_EQ(boxes.boxes().size(), 1u);
  EXPECT_EQ(boxes.boxes()[0].text, sli + u" ファイルが見つかりません");
  EXPECT_EQ(game_->xa2->thread, nullptr);
}

// One file of the load missing at a time: its message, the failure box that
// follows it, and a load that stops there.
struct MissingCase {
  const char16_t* file;
  const char16_t* failure;  // the "Error" box after the missing-file one, or null
  // 2 only for the sound list, which is not read with sound off; the other files are read either
  // way.
  int soundMode;
};
// Found by GoogleTest through the argument's type; it prints the file name in place of the
// struct's raw bytes.
void PrintTo(const MissingCase& c, std::ostream* os) { *os << text16::ToUtf8(c.file); }

class GameDataMissingTest : public GameDataLoadTest,
                            public ::testing::WithParamInterface<MissingCase> {};

TEST_P(GameDataMissingTest, MissingFileStopsTheLoad) {
  const MissingCase& c = GetParam();
  std::string native = Data(text16::ToUtf8(c.file));
  // The case names use the game's backslashes, which the host's rename would take as part of a
  // file name.
  for (auto& ch : native)
    if (ch == '\\') ch = '/';
  std::string away = native + ".away";
  ASSERT_EQ(std::rename(native.c_str(), away.c_str()), 0) << native;
  game_->system->SoundMode = c.soundMode;
  bool ok;
  std::vector<testsupport::MessageCapture::Box> seen;
  {
    // The boxes are copied out because the capture ends with this block, while the checks come
    // after the file is back in place.
    testsupport::MessageCapture boxes;
    ok = game_->LoadGameData();
    seen = boxes.boxes();
  }
  std::rename(away.c_str(), native.c_str());
  EXPECT_FALSE(ok);
  ASSERT_EQ(seen.size(), c.failure ? 2u : 1u);
  EXPECT_EQ(seen[0].text, GamePath(c.file) + u" ファイルが見つかりません");
  EXPECT_EQ(seen[0].caption, u"Message");
  if (c.failure) {
    EXPECT_EQ(seen[1].text, c.failure);
    EXPECT_EQ(seen[1].caption, u"Error");
  }
  // Nothing after the failing step ran: the character names come last.
  EXPECT_EQ(map().Data.CharacterNameTable.Lengths[0], 0);
}

INSTANTIATE_TEST_SUITE_P(
    LoadOrder, GameDataMissingTest,
    ::testing::Values(MissingCase{u"sys\\item0003.dat", nullptr, 0},
                      MissingCase{u"sys\\magi0001.dat", nullptr, 0},
                      MissingCase{u"sys\\item0001.txt", nullptr, 0},
                      MissingCase{u"sys\\magi0001.txt", nullptr, 0},
                      MissingCase{u"ogg\\ogg_0000.txt", nullptr, 2},
                      MissingCase{u"scn\\talk0000.txt", nullptr, 0},
                      MissingCase{u"grp\\grp_0003.txt", u"失敗しました。1", 0},
                      MissingCase{u"scn\\scn000_1.txt", u"失敗しました。2", 0},
                      MissingCase{u"scn\\scn000_2.txt", u"失敗しました。3", 0},
                      MissingCase{u"sys\\item0000.txt", nullptr, 0},
                      MissingCase{u"sys\\magi0000.txt", nullptr, 0},
                      MissingCase{u"sys\\mons0000.txt", nullptr, 0},
                      MissingCase{u"sys\\sys_0000.txt", nullptr, 0},
                      MissingCase{u"sys\\name0003.txt", nullptr, 0}),
    [](const ::testing::TestParamInfo<MissingCase>& info) {
      // GoogleTest allows only letters, digits and underscores here, so sys\item0003.dat becomes
      // sys_item0003_dat. The cast matters because isalnum is undefined for negative char values.
      std::string n;
      for (char c : text16::ToUtf8(info.param.file)) n += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
      return n;
    });

// A failed load takes nothing back: tables read before the failing file keep their contents, and
// only the later steps are missing.
TEST_F(GameDataLoadTest, StepsBeforeAFailureStayLoaded) {
  std::string names = Data("sys/name0003.txt");
  ASSERT_EQ(std::rename(names.c_str(), (names + ".away").c_str()), 0);
  testsupport::MessageCapture boxes;
  bool ok = game_->LoadGameData();
  std::rename((names + ".away").c_str(), names.c_str());
  EXPECT_FALSE(ok);
  EXPECT_EQ(map().Data.ItemRecords[1][ItemRecord::Price], 8);
  EXPECT_EQ(Name(map().Data.SystemMessageTable, 12), "▼");
  // The glyph table and the staged picture step come after the names.
  EXPECT_EQ(map().Data.GlyphTable[0], 0);
  EXPECT_EQ(ReSurLatches().StagedStep, 0);
}

TEST_F(GameDataLoadTest, MissingPictureOfTheFirstStagedStep) {
  // Which file picture 0 is comes from the demo's own list.
  char16_t first[kFixedNameUnits] = {};
  {
    // make_unique zeroes the array, so entries the list does not reach read as empty names.
    auto names = std::make_unique<char16_t[][kFixedNameUnits]>(160);
    ASSERT_TRUE(TextFormatFixed(GamePath(u"grp\\grp_0003.txt").c_str(), names.get(), 160, 0, 159));
    // Stops at the first name that is not null0000.png. If entries 0 and 1 hold that name, entry 2
    // is copied and the loop ends at i = 3.
    for (int i = 0; i < 10 && !first[0]; ++i)
      if (text16::ToUtf8(names[i], kFixedNameUnits) != "null0000.png") text16::Copy(first, names[i]);
  }
  ASSERT_NE(first[0], 0) << "no picture among the first ten";
  std::string native = text16::ToNativePath(GamePath(first).c_str());
  ASSERT_EQ(std::rename(native.c_str(), (native + ".away").c_str()), 0);
  testsupport::MessageCapture boxes;
  bool ok = game_->LoadGameData();
  std::rename((native + ".away").c_str(), native.c_str());
  EXPECT_FALSE(ok);
  // First the box for the missing file, then the numbered failure box; 4 follows the 1 to 3 of the
  // three picture lists.
  ASSERT_EQ(boxes.boxes().size(), 2u) << ::testing::PrintToString(boxes.texts());
  EXPECT_EQ(boxes.boxes()[0].text, GamePath(first) + u" ファイルが見つかりません");
  EXPECT_EQ(boxes.boxes()[1].text, u"失敗しました。4");
  EXPECT_EQ(boxes.boxes()[1].caption, u"Error");
  EXPECT_EQ(ReSurLatches().StagedStep, 0);  // the step runs again next time
}

}  // namespace
