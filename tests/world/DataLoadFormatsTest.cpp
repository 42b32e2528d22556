// The three text layouts of the data folder and the packed tables, on small
// files written here. Tables are sized exactly so that the sanitizer sees any
// write or read outside them.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/System.h"
#include "platform/Text16.h"
#include "tests/support/TestSupport.h"
#include "world/CLoadFile.h"
#include "world/MapSceneEntity.h"
#include "world/TextFormats.h"

namespace {

// UTF-16 LE bytes with the mark in front.
std::string Utf16File(const std::u16string& units, bool mark = true) {
  std::string b = mark ? "\xFF\xFE" : "";
  for (char16_t u : units) {
    b += static_cast<char>(u & 0xFF);
    b += static_cast<char>(u >> 8);
  }
  return b;
}

std::u16string Slot(const std::vector<char16_t>& t, int k, int w) {
  return std::u16string(t.begin() + w * k, t.begin() + w * (k + 1));
}

class TextFormatTest : public ::testing::Test {
 protected:
  std::u16string Write(const std::string& name, const std::string& bytes) {
    dir_.write(name, bytes);
    return dir_.game_path() + text16::FromUtf8(name);
  }
  testsupport::TempDir dir_;
};

constexpr std::int32_t kUnset = 77;

TEST_F(TextFormatTest, LinesRecordLengthsAndSpillLongLines) {
  constexpr int W = 12;
  // Lines of W - 2, W - 1 and W units, then an ordinary one.
  auto path = Write("names.txt", Utf16File(u"AAAAAAAAAA\r\nBBBBBBBBBBB\r\nCCCCCCCCCCCC\r\nDD\r\n"));
  std::vector<char16_t> table(W * 8, u'.');
  std::vector<std::int32_t> lengths(8, kUnset);
  ASSERT_TRUE(TextFormatLines(path.c_str(), table.data(), table.size(), lengths.data(),
                              lengths.size(), W, 1, 6));
  EXPECT_EQ(Slot(table, 0, W), std::u16string(W, u'.'));  // entry 0 is not read
  EXPECT_EQ(lengths[0], kUnset);
  // W - 2 units: CR and LF fit the slot.
  EXPECT_EQ(Slot(table, 1, W), u"AAAAAAAAAA\r\n");
  EXPECT_EQ(lengths[1], 10);
  // W - 1 units: the CR fills the slot, the LF becomes unit 0 of the next
  // entry, whose length is -1 and which ends at once.
  EXPECT_EQ(Slot(table, 2, W), u"BBBBBBBBBBB\r");
  EXPECT_EQ(lengths[2], kUnset);
  EXPECT_EQ(table[W * 3], u'\n');
  EXPECT_EQ(Slot(table, 3, W).substr(1), std::u16string(W - 1, u'.'));
  EXPECT_EQ(lengths[3], -1);
  EXPECT_EQ(TextLineLength(lengths.data(), 3, W), 0);
  // W units: the slot is full without a length; the line end runs on.
  EXPECT_EQ(Slot(table, 4, W), u"CCCCCCCCCCCC");
  EXPECT_EQ(lengths[4], kUnset);
  EXPECT_EQ(Slot(table, 5, W).substr(0, 2), u"\r\n");
  EXPECT_EQ(lengths[5], 0);
  EXPECT_EQ(Slot(table, 6, W).substr(0, 4), u"DD\r\n");
  EXPECT_EQ(lengths[6], 2);
  EXPECT_EQ(Slot(table, 7, W), std::u16string(W, u'.'));
}

TEST_F(TextFormatTest, LinesFileOpeningWithLfStaysInsideTable) {
  constexpr int W = 4;
  auto path = Write("lf.txt", Utf16File(u"\nX\r\nY\r\n"));
  // Entry 0 is the very first unit of the table: nothing before it exists.
  std::vector<char16_t> table(W * 2, 0);
  std::vector<std::int32_t> lengths(2, kUnset);
  ASSERT_TRUE(TextFormatLines(path.c_str(), table.data(), table.size(), lengths.data(),
                              lengths.size(), W, 0, 1));
  EXPECT_EQ(Slot(table, 0, W), u"\nX\r\n");
  EXPECT_EQ(lengths[0], 2);
  EXPECT_EQ(Slot(table, 1, W), u"Y\r\n" + std::u16string(1, 0));
  EXPECT_EQ(lengths[1], 1);
}

TEST_F(TextFormatTest, LinesNeverWriteOutsideTheirBuffers) {
  constexpr int W = 6;
  // Far more lines than the table holds, and a last line that would spill.
  std::u16string text;
  for (int i = 0; i < 40; ++i) text += u"abc\r\n";
  text += u"abcdefghijklmn\r\n";
  auto path = Write("long.txt", Utf16File(text));
  std::vector<char16_t> table(W * 3, 0);
  std::vector<std::int32_t> lengths(2, kUnset);  // fewer lengths than slots
  ASSERT_TRUE(TextFormatLines(path.c_str(), table.data(), table.size(), lengths.data(),
                              lengths.size(), W, 0, 1000));
  EXPECT_EQ(lengths[0], 3);
  EXPECT_EQ(lengths[1], 3);
  EXPECT_EQ(Slot(table, 2, W).substr(0, 5), u"abc\r\n");
}

TEST_F(TextFormatTest, ShortOrMissingFilesLeaveSlotsAsTheyWere) {
  constexpr int W = 5;
  auto path = Write("short.txt", Utf16File(u"ab\r\nc"));
  std::vector<char16_t> table(W * 4, u'.');
  std::vector<std::int32_t> lengths(4, kUnset);
  ASSERT_TRUE(TextFormatLines(path.c_str(), table.data(), table.size(), lengths.data(),
                              lengths.size(), W, 0, 3));
  EXPECT_EQ(lengths[0], 2);
  EXPECT_EQ(Slot(table, 1, W), u"c....");
  EXPECT_EQ(lengths[1], kUnset);
  EXPECT_EQ(Slot(table, 2, W), u".....");

  // An empty file, a file of the mark and one odd byte, and no file at all.
  auto empty = Write("empty.txt", "");
  auto odd = Write("odd.txt", "\xFF\xFE\x41");
  std::u16string none = dir_.game_path() + u"none.txt";
  for (const auto& p : {empty, odd}) {
    std::vector<char16_t> t(W * 2, u'.');
    EXPECT_TRUE(TextFormatLines(p.c_str(), t.data(), t.size(), lengths.data(), 2, W, 0, 1));
    EXPECT_EQ(Slot(t, 0, W), u".....");
  }
  EXPECT_FALSE(TextFormatLines(none.c_str(), table.data(), table.size(), lengths.data(), 4, W, 0, 3));
  EXPECT_FALSE(TextFormatBlocks(none.c_str(), table.data(), table.size(), 0, 0));
  char16_t names[2][kFixedNameUnits];
  EXPECT_FALSE(TextFormatFixed(none.c_str(), names, 2, 0, 1));
}

std::u16string Block(const std::vector<char16_t>& t, int k) {
  return std::u16string(t.begin() + kTextBlockUnits * k, t.begin() + kTextBlockUnits * (k + 1));
}

TEST_F(TextFormatTest, BlocksEndAfterSixLineEnds) {
  // Two skipped units, then seven lines: the seventh begins the next text.
  auto path = Write("talk.txt", Utf16File(u"##L0\r\nL1\r\nL2\r\nL3\r\nL4\r\nL5\r\nL6\r\n"));
  std::vector<char16_t> texts(kTextBlockUnits * 3, u'.');
  ASSERT_TRUE(TextFormatBlocks(path.c_str(), texts.data(), texts.size(), 0, 2));
  std::u16string six = u"L0\r\nL1\r\nL2\r\nL3\r\nL4\r\nL5\r\n";
  EXPECT_EQ(Block(texts, 0).substr(0, six.size()), six);
  EXPECT_EQ(texts[six.size()], u'.');
  EXPECT_EQ(Block(texts, 1).substr(0, 5), u"L6\r\n.");
  EXPECT_EQ(Block(texts, 2), std::u16string(kTextBlockUnits, u'.'));
}

TEST_F(TextFormatTest, BlocksStopAtTheirSlotAndTable) {
  // A text without line ends runs to 800 units; the rest starts the next
  // text; a table of two texts is never passed.
  std::u16string text = u"##" + std::u16string(kTextBlockUnits + 10, u'x') + u"\r\n";
  for (int i = 0; i < 20; ++i) text += std::u16string(100, u'y');
  auto path = Write("run.txt", Utf16File(text));
  std::vector<char16_t> texts(kTextBlockUnits * 2, u'.');
  ASSERT_TRUE(TextFormatBlocks(path.c_str(), texts.data(), texts.size(), 0, 50));
  EXPECT_EQ(Block(texts, 0), std::u16string(kTextBlockUnits, u'x'));
  EXPECT_EQ(Block(texts, 1).substr(0, 13), std::u16string(10, u'x') + u"\r\ny");
  EXPECT_EQ(texts.back(), u'y');
}

std::u16string FixedRecord(const std::u16string& name, const std::u16string& end = u"\r\n") {
  std::u16string r = name;
  r.resize(16, 0);
  return r + end;
}

TEST_F(TextFormatTest, FixedNamesEndAtTheirLineEnd) {
  auto path = Write("list.txt", Utf16File(FixedRecord(u"ABCDEFGHIJKLMNOP") + FixedRecord(u"a.png") +
                                          FixedRecord(u"0123456789abcdef", u"xy") + u"tail"));
  char16_t names[6][kFixedNameUnits];
  for (auto& n : names)
    for (auto& u : n) u = u'.';
  ASSERT_TRUE(TextFormatFixed(path.c_str(), names, 5, 1, 10));  // count bounds the slots
  EXPECT_EQ(std::u16string(names[0], kFixedNameUnits), std::u16string(kFixedNameUnits, u'.'));
  // A full 16-unit name: CR LF become zeros; units 18-35 are not written.
  EXPECT_EQ(std::u16string(names[1], 16), u"ABCDEFGHIJKLMNOP");
  EXPECT_EQ(names[1][16], 0);
  EXPECT_EQ(names[1][17], 0);
  EXPECT_EQ(std::u16string(names[1] + 18, 18), std::u16string(18, u'.'));
  EXPECT_EQ(text16::ToUtf8(names[2], kFixedNameUnits), "a.png");
  // Without CR LF at units 16-17 the record is kept as it came.
  EXPECT_EQ(std::u16string(names[3], 18), u"0123456789abcdefxy");
  // A partial record at the end of the file fills what arrived.
  EXPECT_EQ(std::u16string(names[4], 5), u"tail.");
  EXPECT_EQ(std::u16string(names[5], kFixedNameUnits), std::u16string(kFixedNameUnits, u'.'));
}

// The packed item and magic tables through CLoadFile.
class PackedTableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    map_ = std::make_unique<MapSceneEntity>();
    map_->Init();
    text16::Copy(sys_.DataPath, dir_.game_path().c_str());
    files_.system = &sys_;
    files_.map_scene = map_.get();
  }
  testsupport::TempDir dir_;
  System sys_;
  std::unique_ptr<MapSceneEntity> map_;
  CLoadFile files_;
};

TEST_F(PackedTableTest, ItemRecordsFollowTheByteMap) {
  std::string rec(256 * 2, '\0');
  for (int i = 0; i < 64; ++i) rec[256 + i] = 9;  // not read
  for (int i = 0; i < 11; ++i) rec[256 + 64 + i] = static_cast<char>(200 + i);
  for (int i = 75; i < 80; ++i) rec[256 + i] = 9;
  // Value 0x01020304, price -2.
  const char value[] = {4, 3, 2, 1};
  for (int i = 0; i < 4; ++i) rec[256 + 80 + i] = value[i];
  for (int i = 0; i < 4; ++i) rec[256 + 84 + i] = static_cast<char>(i == 0 ? 0xFE : 0xFF);
  rec[256 + 96 + 0] = 1;
  rec[256 + 96 + 47] = 1;
  rec[256 + 144] = 9;
  dir_.write("sys/item0003.dat", rec);  // a short table: two records
  ASSERT_TRUE(files_.LoadItemRecords());
  const ItemRecord& r = map_->Data.ItemRecords[1];
  EXPECT_EQ(r[ItemRecord::Index], 1);
  for (int i = 0; i < 11; ++i) EXPECT_EQ(r[1 + i], 200 + i) << i;
  EXPECT_EQ(r[ItemRecord::Value], 0x01020304);
  EXPECT_EQ(r[ItemRecord::Price], -2);
  EXPECT_EQ(r[ItemRecord::CannotEquip + 0], 1);
  EXPECT_EQ(r[ItemRecord::CannotEquip + 1], 0);
  EXPECT_EQ(r[ItemRecord::CannotEquip + 47], 1);
  // Records past the end of the file read as zeros, with their index.
  const ItemRecord& last = map_->Data.ItemRecords[303];
  EXPECT_EQ(last[ItemRecord::Index], 303);
  for (int i = 1; i < ItemRecord::kFieldCount; ++i) EXPECT_EQ(last[i], 0);
  EXPECT_EQ(map_->Data.ItemRecords[304][ItemRecord::Index], 0);  // beyond the 304 loaded
}

TEST_F(PackedTableTest, MagicRecordsAndOversizedTables) {
  // Longer than the reading buffer: read only that far, record 120 intact.
  std::string rec(0x80000 + 4096, '\x07');
  for (int i = 0; i < 6; ++i) rec[120 * 256 + 64 + i] = static_cast<char>(i + 1);
  dir_.write("sys/magi0001.dat", rec);
  ASSERT_TRUE(files_.LoadMagicRecords());
  const MagicRecord& r = map_->Data.MagicRecords[120];
  EXPECT_EQ(r[MagicRecord::Index], 120);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(r[1 + i], i + 1);
  EXPECT_EQ(map_->Data.MagicRecords[0][MagicRecord::TargetScope], 7);
  EXPECT_EQ(map_->Data.MagicRecords[121][MagicRecord::TargetScope], 0);
}

TEST_F(PackedTableTest, MissingTablesShowTheirPath) {
  testsupport::MessageCapture boxes;
  EXPECT_FALSE(files_.LoadItemRecords());
  EXPECT_FALSE(files_.LoadMagicRecords());
  EXPECT_FALSE(files_.LoadMapPictureNames(u"scn\\scn123_1.txt"));
  ASSERT_EQ(boxes.boxes().size(), 3u);
  EXPECT_EQ(boxes.boxes()[0].text, dir_.game_path() + u"sys\\item0003.dat ファイルが見つかりません");
  EXPECT_EQ(boxes.boxes()[1].text, dir_.game_path() + u"sys\\magi0001.dat ファイルが見つかりません");
  EXPECT_EQ(boxes.boxes()[2].text, dir_.game_path() + u"scn\\scn123_1.txt ファイルが見つかりません");
  for (const auto& b : boxes.boxes()) EXPECT_EQ(b.caption, u"Message");
}

TEST_F(PackedTableTest, PictureListsLandAtTheirEntries) {
  std::u16string map, common;
  for (int i = 0; i < 30; ++i) map += FixedRecord(u"map" + text16::FromUtf8(std::to_string(i)) + u".png");
  for (int i = 0; i < 400; ++i) common += FixedRecord(u"c" + text16::FromUtf8(std::to_string(i)));
  dir_.write("scn/m_1.txt", Utf16File(map));
  dir_.write("scn/c_2.txt", Utf16File(common));
  ASSERT_TRUE(files_.LoadMapPictureNames(u"scn\\m_1.txt"));
  ASSERT_TRUE(files_.LoadCommonPictureNames(u"scn\\c_2.txt"));
  auto& wanted = map_->Tables.PictureNameTable.Wanted;
  EXPECT_EQ(text16::ToUtf8(wanted[159], kFixedNameUnits), "");
  EXPECT_EQ(text16::ToUtf8(wanted[160], kFixedNameUnits), "map0.png");
  EXPECT_EQ(text16::ToUtf8(wanted[183], kFixedNameUnits), "map23.png");  // the list's 24th name
  EXPECT_EQ(text16::ToUtf8(wanted[184], kFixedNameUnits), "c0");
  EXPECT_EQ(text16::ToUtf8(wanted[543], kFixedNameUnits), "c359");
  EXPECT_EQ(text16::ToUtf8(wanted[544], kFixedNameUnits), "");
}

}  // namespace
