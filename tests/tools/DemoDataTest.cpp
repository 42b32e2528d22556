// The demo tables as the game reads them: built into a scratch folder from
// tools/content, then loaded with the game's own loaders.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "engine/System.h"
#include "field/EventTables.h"
#include "platform/Text16.h"
#include "tests/support/TestSupport.h"
#include "tools/lib/DemoData.h"
#include "world/CLoadFile.h"
#include "world/MapSceneEntity.h"
#include "world/TextFormats.h"

namespace {

class DemoTablesTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new testsupport::TempDir;
    built_ = BuildDemoTables(dir_->path());
    map_ = new MapSceneEntity;
    map_->Init();
    sys_ = new System;
    text16::Copy(sys_->DataPath, dir_->game_path().c_str());
    CLoadFile f;
    f.system = sys_;
    f.map_scene = map_;
    loaded_ = f.LoadItemRecords() && f.LoadMagicRecords() && f.LoadItemTexts() &&
              f.LoadMagicTexts() && f.LoadTalkTexts() && f.LoadItemNames() && f.LoadMagicNames() &&
              f.LoadMonsterNames() && f.LoadSystemMessages() && f.LoadCharacterNames();
  }
  static void TearDownTestSuite() {
    delete sys_;
    delete map_;
    delete dir_;
  }

  template <int W, int N>
  static std::string Name(const NameTable<W, N>& t, int k) {
    return text16::ToUtf8(t.Name(k), TextLineLength(t.Lengths, k, W));
  }
  // The shown part of a six-line text: from unit 6 to its last line end.
  static std::string Shown(const char16_t* text) {
    std::u16string s(text + 6, text + kTextUnits);
    return text16::ToUtf8(s.substr(0, s.rfind(u"\r\n") + 2).c_str());
  }

  static testsupport::TempDir* dir_;
  static MapSceneEntity* map_;
  static System* sys_;
  static bool built_, loaded_;
};
testsupport::TempDir* DemoTablesTest::dir_ = nullptr;
MapSceneEntity* DemoTablesTest::map_ = nullptr;
System* DemoTablesTest::sys_ = nullptr;
bool DemoTablesTest::built_ = false;
bool DemoTablesTest::loaded_ = false;

TEST_F(DemoTablesTest, BuildsAndLoads) {
  ASSERT_TRUE(built_);
  EXPECT_TRUE(loaded_);
}

TEST_F(DemoTablesTest, ItemsHaveNamesPricesAndDescriptions) {
  const DataTables& d = map_->Data;
  EXPECT_EQ(Name(d.ItemNameTable, 1), "薬草");
  const ItemRecord& herb = d.ItemRecords[1];
  EXPECT_EQ(herb[ItemRecord::Index], 1);
  EXPECT_EQ(herb[ItemRecord::Type], 2);
  EXPECT_EQ(herb[ItemRecord::Value], 30);
  EXPECT_EQ(herb[ItemRecord::Price], 8);
  EXPECT_EQ(herb[ItemRecord::UsedUp], 1);
  // Item k's description is text k + 1.
  EXPECT_EQ(Shown(d.ItemTextTable[2]), "傷にぬる苦い草。\r\nＨＰを３０回復する。\r\n\r\n\r\n\r\n");
  const ItemRecord& sword = d.ItemRecords[22];
  EXPECT_EQ(Name(d.ItemNameTable, 22), "銅の剣");
  EXPECT_EQ(sword[ItemRecord::Type], 14);
  EXPECT_EQ(sword[ItemRecord::CannotEquip + 41], 1);
  EXPECT_EQ(sword[ItemRecord::CannotEquip + 44], 1);
  EXPECT_EQ(sword[ItemRecord::CannotEquip + 40], 0);
  const ItemRecord& key = d.ItemRecords[300];
  EXPECT_EQ(key[ItemRecord::NoDiscard], 2);
  EXPECT_EQ(key[ItemRecord::SaleFlag], 2);
  EXPECT_EQ(Name(d.ItemNameTable, 303), "王家の紋章");
  // An unused id is an empty entry.
  EXPECT_EQ(d.ItemRecords[200][ItemRecord::Type], 0);
  EXPECT_EQ(Name(d.ItemNameTable, 200), "");
}

TEST_F(DemoTablesTest, SpellsOfTheStartingPartyExist) {
  const DataTables& d = map_->Data;
  // Every spell a party member can learn has a name and a cost.
  for (int c = 40; c <= 44; ++c) {
    const CharacterRecord& ch = map_->Characters[c];
    for (int k = 0; k < kLearningListLength && ch[CharacterRecord::LearnSpell + k] != 0; ++k) {
      int s = ch[CharacterRecord::LearnSpell + k];
      EXPECT_NE(Name(d.MagicNameTable, s), "") << "spell " << s;
      const MagicRecord& m = d.MagicRecords[s];
      EXPECT_GT(m[MagicRecord::Type], 0) << "spell " << s;
      EXPECT_GT(m[MagicRecord::MpCost] + m[MagicRecord::EnCost], 0) << "spell " << s;
    }
  }
  EXPECT_EQ(Name(d.MagicNameTable, 1), "いやしの光");
  EXPECT_EQ(d.MagicRecords[9][MagicRecord::Type], 27);  // the return spell acts on the whole party
  EXPECT_EQ(d.MagicRecords[9][MagicRecord::TargetScope], 3);
  EXPECT_EQ(d.MagicRecords[11][MagicRecord::ElementCode], 2);
  EXPECT_EQ(d.MagicRecords[120][MagicRecord::Index], 120);
  EXPECT_EQ(Shown(d.MagicTextTable[2]).rfind("仲間ひとりの傷をいやす\r\n", 0), 0u);
}

// The flag fields hold only the values the game tests for, so a number that
// slipped into the wrong column shows.
TEST_F(DemoTablesTest, ItemFlagsHoldOnlyTheirValues) {
  const DataTables& d = map_->Data;
  for (int k = 1; k <= 303; ++k) {
    const ItemRecord& r = d.ItemRecords[k];
    if (Name(d.ItemNameTable, k).empty()) continue;
    EXPECT_TRUE(r[ItemRecord::BattleTarget] == 1 || r[ItemRecord::BattleTarget] == 2) << k;
    EXPECT_TRUE(r[ItemRecord::NoDiscard] == 0 || r[ItemRecord::NoDiscard] == 2) << k;
    EXPECT_LE(r[ItemRecord::SaleFlag], 2) << k;
    EXPECT_LE(r[ItemRecord::UsedUp], 1) << k;
    for (int f = ItemRecord::AttackCode; f <= ItemRecord::ImmuneCode; ++f) EXPECT_LE(r[f], 25) << k;
  }
  // The necklace that wards off every ailment is immune to code 25.
  EXPECT_EQ(d.ItemRecords[95][ItemRecord::ImmuneCode], 25);
}

// A weapon's picture number picks its drawing and pose style on the weapon
// sheet, its sub-kind the icon of the item lists; both follow what it is.
TEST_F(DemoTablesTest, WeaponsLookLikeWhatTheyAre) {
  struct Family {
    const char* word;
    int firstPicture, lastPicture;  // drawings of the weapon sheet
    int firstSubKind, lastSubKind;  // icons: sub-kinds 8-9 axes, 10-11 spears, 12-13 bows, 14-15 staves
  };
  const Family families[] = {{"斧", 16, 23, 8, 9},  {"槍", 32, 39, 10, 11}, {"やり", 32, 39, 10, 11},
                             {"弓", 48, 50, 12, 13}, {"杖", 24, 31, 14, 15}};
  const DataTables& d = map_->Data;
  int weapons = 0;
  for (int k = 1; k <= 303; ++k) {
    const ItemRecord& r = d.ItemRecords[k];
    if (r[ItemRecord::Type] != 14) continue;
    ++weapons;
    const std::string name = Name(d.ItemNameTable, k);
    const int picture = r[ItemRecord::WeaponPicture], sub = r[ItemRecord::SubKind];
    const Family* f = nullptr;
    for (const Family& g : families)
      if (name.find(g.word) != std::string::npos) f = &g;
    if (f) {
      EXPECT_TRUE(picture >= f->firstPicture && picture <= f->lastPicture) << name << " picture " << picture;
      EXPECT_NE(picture, 35) << name;  // not a thrust picture
      EXPECT_TRUE(sub >= f->firstSubKind && sub <= f->lastSubKind) << name << " sub-kind " << sub;
    } else if (name.find("金槌") != std::string::npos) {
      EXPECT_TRUE(picture >= 24 && picture <= 31) << name;  // maces are drawn with the staves
    } else {
      // Swords, daggers and claws: swung, with the sword icon.
      EXPECT_TRUE(picture <= 15 || (picture >= 40 && picture <= 47)) << name << " picture " << picture;
      EXPECT_TRUE(sub == 2 || sub == 3 || (sub >= 5 && sub <= 7)) << name << " sub-kind " << sub;
    }
  }
  EXPECT_GT(weapons, 30);
}

// The battle command input turns a spell's scope kind into its first target
// choice: 7 and 12 one enemy; 2, 4, 6, 10 one member; 3, 5, 8, 11 all
// members; 9 and 13 all enemies; 14 everybody; anything else one enemy.
TEST_F(DemoTablesTest, SpellScopesReachTheTargetsTheirTextsName) {
  auto firstChoice = [](int kind) {
    switch (kind) {
      case 2: case 4: case 6: case 10: return 2;
      case 3: case 5: case 8: case 11: return 3;
      case 9: case 13: return 0;
      case 14: return 4;
      default: return 1;
    }
  };
  const DataTables& d = map_->Data;
  int allEnemies = 0;
  for (int s = 1; s <= 120; ++s) {
    const std::string text = Shown(d.MagicTextTable[s + 1]);
    const int choice = firstChoice(d.MagicRecords[s][MagicRecord::TargetScope]);
    if (text.find("敵全体") != std::string::npos) {
      EXPECT_EQ(choice, 0) << "spell " << s;
      ++allEnemies;
    }
    if (text.find("敵ひとり") != std::string::npos) {
      EXPECT_EQ(choice, 1) << "spell " << s;
    }
    if (text.find("仲間全員") != std::string::npos) {
      EXPECT_EQ(choice, 3) << "spell " << s;
    }
  }
  EXPECT_GT(allEnemies, 20);
  EXPECT_EQ(firstChoice(d.MagicRecords[36][MagicRecord::TargetScope]), 4);  // "全員の強化と弱体を"
}

TEST_F(DemoTablesTest, NamesMessagesAndTalks) {
  const DataTables& d = map_->Data;
  EXPECT_EQ(Name(d.MonsterNameTable, 1), "スライム");
  // The two scripted battles' opponents carry the names their talks use.
  EXPECT_EQ(Name(d.MonsterNameTable, 81), "影の男");
  EXPECT_EQ(Name(d.MonsterNameTable, 82), "古の守護竜");
  EXPECT_EQ(Name(d.MonsterNameTable, 85), "");
  EXPECT_EQ(Name(d.MonsterNameTable, 86), "");
  EXPECT_EQ(Name(d.CharacterNameTable, 40), "ソラ");
  EXPECT_EQ(Name(d.CharacterNameTable, 0), "村長ゴダイ");
  EXPECT_EQ(Name(d.SystemMessageTable, 12), "▼");
  EXPECT_EQ(Name(d.SystemMessageTable, 15), "いいえ");
  EXPECT_EQ(Name(d.SystemMessageTable, 16), "はい");
  EXPECT_EQ(Name(d.SystemMessageTable, 119), "おしまい");
  // Talk pages: the speaker's line, then the text.
  EXPECT_EQ(Shown(d.TalkTextTable[24]).rfind("村長ゴダイ\r\nおお、ソラ。", 0), 0u);
  EXPECT_EQ(Shown(d.TalkTextTable[2047]), "\r\n\r\n\r\n\r\n\r\n");
}

// The map scripts call talks and items by number: every one of them must be
// there, the goods with a price, the inn's question with its price.
TEST_F(DemoTablesTest, TalksAndItemsTheMapScriptsUseExist) {
  const DataTables& d = map_->Data;
  for (int t : {1, 2, 3, 4, 5, 7, 8, 9, 18, 19, 22, 23, 24, 25, 26, 27, 29, 57, 58, 70, 71, 72, 73,
                74, 75, 76, 77, 78, 79, 80, 81, 82, 83, 84, 85, 86, 87, 88, 89, 91, 92, 93, 94, 95,
                97, 98, 99, 100}) {
    // Past the speaker's line there is text.
    const std::string page = Shown(d.TalkTextTable[t]);
    EXPECT_GT(page.size(), page.find("\r\n") + 2 + 8) << "talk " << t;
  }
  EXPECT_NE(Shown(d.TalkTextTable[1]).find("１５ゴールド"), std::string::npos);
  for (int i : {1, 2, 3, 6, 7, 8, 9, 15, 17, 19}) EXPECT_GT(d.ItemRecords[i][ItemRecord::Price], 0) << "item " << i;
  // Equipment: the six of each row 21-26, 31-36, ... 101-106.
  for (int family : {20, 30, 40, 50, 60, 70, 80, 90, 100})
    for (int i = family + 1; i <= family + 6; ++i) {
      EXPECT_NE(Name(d.ItemNameTable, i), "") << "item " << i;
      EXPECT_GT(d.ItemRecords[i][ItemRecord::Price], 0) << "item " << i;
      EXPECT_GE(d.ItemRecords[i][ItemRecord::Type], 14) << "item " << i;
    }
  for (int i : {23, 29, 30, 33, 39, 49, 59, 69, 75, 78, 87, 98, 108, 118, 147}) {
    EXPECT_NE(Name(d.ItemNameTable, i), "") << "item " << i;
    EXPECT_GE(d.ItemRecords[i][ItemRecord::Type], 14) << "item " << i;
  }
}

// A chest's talk names what the script puts in the bag: the item's own
// name, or the gold in full-width digits.
TEST_F(DemoTablesTest, EveryChestSaysWhatItGives) {
  const DataTables& d = map_->Data;
  for (int k = 0; k < field::kChestCount; ++k) {
    const field::ChestRow& c = field::kChests[k];
    std::string what;
    if (c.item != 0) {
      what = Name(d.ItemNameTable, c.item) + "を手に入れた";
    } else {
      for (char ch : std::to_string(c.gold)) what += text16::ToUtf8(std::u16string(1, static_cast<char16_t>(u'０' + (ch - '0'))).c_str());
      what += "ゴールドを手に入れた";
    }
    EXPECT_NE(Shown(d.TalkTextTable[c.talk]).find(what), std::string::npos)
        << "map " << c.map << " chest " << c.object << " talk " << c.talk << " does not say " << what;
  }
}

// Whoever speaks a talk is called as the name list calls them (the boy
// once spoke as 少年タロ while the list called him a woodcutter); only the
// nameless villager and shopkeeper are not in it.
TEST_F(DemoTablesTest, EverySpeakerIsCalledAsTheNameListCallsThem) {
  const DataTables& d = map_->Data;
  std::set<std::string> names = {"村人", "店の主人"};
  for (int c = 0; c < 48; ++c) names.insert(Name(d.CharacterNameTable, c));
  int speakers = 0;
  for (int t = 0; t < 2048; ++t) {
    const std::string page = Shown(d.TalkTextTable[t]);
    const std::string speaker = page.substr(0, page.find("\r\n"));
    if (speaker.empty()) continue;
    ++speakers;
    EXPECT_TRUE(names.count(speaker)) << "talk " << t << " is spoken by " << speaker;
  }
  EXPECT_GT(speakers, 40);
}

TEST_F(DemoTablesTest, NoNameSpillsAndEveryTextHasSixLines) {
  // A line of W - 1 or more units would have left a negative or missing length.
  const DataTables& d = map_->Data;
  for (int k = 1; k <= 303; ++k) EXPECT_GE(d.ItemNameTable.Lengths[k], 0) << k;
  for (int k = 1; k <= 120; ++k) EXPECT_GE(d.MagicNameTable.Lengths[k], 0) << k;
  for (int k = 1; k <= 351; ++k) EXPECT_GE(d.MonsterNameTable.Lengths[k], 0) << k;
  for (int k = 1; k <= 119; ++k) EXPECT_GE(d.SystemMessageTable.Lengths[k], 0) << k;
  for (int k = 0; k < 48; ++k) EXPECT_GT(d.CharacterNameTable.Lengths[k], 0) << k;
  auto lineEnds = [](const char16_t* t) {
    int n = 0;
    for (int i = 1; i < kTextUnits; ++i) n += t[i - 1] == u'\r' && t[i] == u'\n';
    return n;
  };
  for (int k = 0; k < kTalkTextCount; ++k) ASSERT_EQ(lineEnds(d.TalkTextTable[k]), 6) << k;
  for (int k = 0; k < kItemTextCount; ++k) ASSERT_EQ(lineEnds(d.ItemTextTable[k]), 6) << k;
  for (int k = 0; k < kMagicTextCount; ++k) ASSERT_EQ(lineEnds(d.MagicTextTable[k]), 6) << k;
}

TEST(DemoContentTest, MalformedContentIsRefused) {
  testsupport::TempDir content, out;
  std::string good = DemoContentDir();
  auto copy = [&](const char* f) {
    std::ifstream in(good + f, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    content.write(f, ss.str());
  };
  for (const char* f : {"items.txt", "magic.txt", "monsters.txt", "system.txt", "talks.txt"}) copy(f);
  // A name too long for its slot (W - 2 = 8 units for characters), a line
  // with too many fields, a character no glyph page has, an id given twice.
  content.write("characters.txt", "0 | とても長すぎる名前です\n");
  setenv("TAMSI_CONTENT_DIR", content.path().c_str(), 1);
  EXPECT_FALSE(BuildDemoTables(out.path()));
  content.write("characters.txt", "0 | ソラ | extra\n");
  EXPECT_FALSE(BuildDemoTables(out.path()));
  content.write("characters.txt", "0 | ソラ♪\n");  // no glyph page holds U+266A
  EXPECT_FALSE(BuildDemoTables(out.path()));
  content.write("characters.txt", "0 | ソラ\n0 | リオ\n");
  EXPECT_FALSE(BuildDemoTables(out.path()));
  content.write("characters.txt", "0 | ソラ\n47 | リオ\n");
  EXPECT_TRUE(BuildDemoTables(out.path()));
  unsetenv("TAMSI_CONTENT_DIR");
}

// Interface texts drawn where little room is left are held to it, and the
// shop's prompt, drawn right after the price, starts with the money's unit.
TEST(DemoContentTest, InterfaceTextsKeepToTheirRoom) {
  testsupport::TempDir content, out;
  for (const char* f : {"items.txt", "magic.txt", "monsters.txt", "characters.txt", "talks.txt", "system.txt"}) {
    std::ifstream g(DemoContentDir() + f, std::ios::binary);
    std::stringstream t;
    t << g.rdbuf();
    content.write(f, t.str());
  }
  setenv("TAMSI_CONTENT_DIR", content.path().c_str(), 1);
  EXPECT_TRUE(BuildDemoTables(out.path()));
  for (const char* bad : {"11 | ゴールド\n17 | ゴールドでよろしいですか？\n", "11 | Ｇ\n17 | よろしいですか？\n",
                          "11 | Ｇ\n17 | Ｇでよろしいですか？\n24 | ＋つよくなる\n"}) {
    content.write("system.txt", bad);
    EXPECT_FALSE(BuildDemoTables(out.path())) << bad;
  }
  content.write("system.txt", "11 | Ｇ\n17 | Ｇでよろしいですか？\n24 | ＋\n");
  EXPECT_TRUE(BuildDemoTables(out.path()));
  unsetenv("TAMSI_CONTENT_DIR");
}

// A monster's name is refused when it calls its look something else: another
// kind, a creature no sheet draws, another colour, or no kind at all; and a
// look no sheet draws is refused.
TEST(DemoContentTest, MonsterNamesMustSayWhatTheirLookShows) {
  testsupport::TempDir content, out;
  std::ifstream in(DemoContentDir() + "characters.txt", std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  for (const char* f : {"items.txt", "magic.txt", "system.txt", "talks.txt"}) {
    std::ifstream g(DemoContentDir() + f, std::ios::binary);
    std::stringstream t;
    t << g.rdbuf();
    content.write(f, t.str());
  }
  content.write("characters.txt", ss.str());
  setenv("TAMSI_CONTENT_DIR", content.path().c_str(), 1);
  struct Case {
    const char* row;
    bool good;
  };
  for (const Case& c : {Case{"3 | green mushroom | つのウサギ", false}, Case{"3 | green mushroom | 毒キノコのヘビ", false},
                        Case{"3 | green mushroom | 赤キノコ", false}, Case{"3 | green mushroom | ぷるぷる", false},
                        Case{"3 | green dragon | 大イノシシ", false}, Case{"3 | gold mushroom | キノコ", false},
                        Case{"3 | mushroom | キノコ", false}, Case{"81 | person | 影のスライム", false},
                        Case{"3 | green mushroom | 緑キノコ", true}, Case{"81 | person | 影の男", true}}) {
    content.write("monsters.txt", std::string(c.row) + "\n");
    std::vector<DemoMonster> monsters;
    EXPECT_EQ(ReadDemoMonsters(monsters), c.good) << c.row;
    EXPECT_EQ(BuildDemoTables(out.path()), c.good) << c.row;
  }
  unsetenv("TAMSI_CONTENT_DIR");
}

}  // namespace

namespace {

// The whole set into a fresh folder, as the program makes it: dir.txt and
// every file the start-up load and the opening map open.
TEST(DemoDataSetTest, BuildsEveryFileTheStartUpOpens) {
  testsupport::TempDir dir;
  ASSERT_TRUE(BuildDemoData(dir.path()));
  // dir.txt: the mark and "data\" with no line end.
  EXPECT_EQ(dir.read("dir.txt"), std::string("\xFF\xFE" "d\0a\0t\0a\0\\\0", 12));
  for (const char* f :
       {"sys/item0003.dat", "sys/magi0001.dat", "sys/item0001.txt", "sys/magi0001.txt",
        "ogg/ogg_0000.txt", "scn/talk0000.txt", "grp/grp_0003.txt", "scn/scn000_1.txt",
        "scn/scn000_2.txt", "sys/item0000.txt", "sys/magi0000.txt", "sys/mons0000.txt",
        "sys/sys_0000.txt", "sys/name0003.txt", "sys/stat0002.dat", "scn/scn901_0.txt",
        "scn/scn901_1.txt", "null0000.png", "VLGothic/VL-Gothic-Regular.ttf"})
    EXPECT_TRUE(std::filesystem::is_regular_file(dir.file("data/") + f)) << f;
  EXPECT_EQ(std::filesystem::file_size(dir.file("data/sys/item0003.dat")), 304u * 256u);
  EXPECT_EQ(std::filesystem::file_size(dir.file("data/sys/magi0001.dat")), 121u * 256u);
}

}  // namespace
