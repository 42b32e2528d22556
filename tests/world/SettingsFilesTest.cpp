// Game.ini and dir.txt on disk: the byte layout read and written back, short
// and odd files, and writes that fail without harming the old file.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "engine/Shell.h"
#include "engine/System.h"
#include "platform/FileIo.h"
#include "platform/Text16.h"
#include "tests/support/TestSupport.h"
#include "world/CLoadFile.h"

namespace {

// Checks CLoadFile against real files in a temporary folder, with a System object at the other end
// of the transfer. The fixture points files at its own sys, and a test that needs a clean target
// puts another System there before reading. For Game.ini, ReadGameIni followed by DeriveSettings
// fills the run-time fields, and WriteGameIni turns the object back into 40 bytes; dir.txt needs
// no second step. The failure tests put good files in place first and compare their bytes
// afterwards.
class Settings : public ::testing::Test {
 protected:
  void SetUp() override { files.system = &sys; }
  // The limit is set through a free function and outlives the fixture, so a test that left it on
  // would make later writes fail; 0 lifts it.
  void TearDown() override { platform::SetWriteLimitForTests(0); }
  std::u16string Path(const char16_t* name) { return dir.game_path() + name; }

  testsupport::TempDir dir;
  System sys;
  CLoadFile files;
};

// A canonical settings file: every byte as the writer would produce it.
std::string CanonicalIni() {
  // The table fills bytes 0 to 35 and the last four stay zero. The tests rely on these offsets:
  // floats at 5 and 9, timer 18, frame skip 20, sound 21, pad map 24 to 33, volume steps 34 and
  // 35.
  std::string b(40, '\0');
  const unsigned char bytes[36] = {
      7,    8,    1,    1,    9,                 // option bytes A (2: full screen, 3: vsync)
      0x00, 0x00, 0x80, 0x3E,                    // 0.25f
      0x00, 0x00, 0x60, 0xC0,                    // -3.5f
      2,    3,    4,    1,    1,                 // option bytes B 0-4
      2,    2,    1,    2,    1,    1,           // timer 2, pacing 2, skip, sound 2, font 1, quality
      1,    0,    3,    9,    4,    5,    6,    7, 8, 200,  // pad map 0-9
      3,    10,                                  // volume steps
  };
  for (int i = 0; i < 36; ++i) b[i] = static_cast<char>(bytes[i]);
  return b;
}

// (What the defaults then give is ShellSettings.NoGameIniGivesTheDocumentedDefaults.)
TEST_F(Settings, MissingGameIniKeepsTheDefaults) {
  const System fresh;
  // 7 is not a multiple of 500, so no volume step could produce it; finding it again means the
  // failed read left the field alone.
  sys.BgmVolume = 7;
  EXPECT_FALSE(files.ReadGameIni(Path(u"Game.ini").c_str()));
  EXPECT_EQ(std::memcmp(sys.OptionBytesA, fresh.OptionBytesA, sizeof fresh.OptionBytesA), 0);
  EXPECT_EQ(std::memcmp(sys.OptionBytesB, fresh.OptionBytesB, sizeof fresh.OptionBytesB), 0);
  EXPECT_FLOAT_EQ(sys.TexelInsetSetting, fresh.TexelInsetSetting);
  EXPECT_EQ(sys.BgmVolume, 7);
}

TEST_F(Settings, GameIniIsReadByItsByteMapAndWrittenBackByteForByte) {
  const std::string original = CanonicalIni();
  dir.write("Game.ini", original);
  ASSERT_TRUE(files.ReadGameIni(Path(u"Game.ini").c_str()));
  DeriveSettings(sys);
  EXPECT_EQ(sys.OptionBytesA[0], 7);
  EXPECT_EQ(sys.OptionBytesA[4], 9);
  EXPECT_FLOAT_EQ(sys.TexelInset, 0.25f);
  EXPECT_FLOAT_EQ(sys.SecondFloatSetting, -3.5f);
  EXPECT_EQ(sys.FullScreenToggleRequest, 1);
  EXPECT_EQ(sys.TimerMode, 2);
  EXPECT_EQ(sys.PacingPattern, 2);
  EXPECT_EQ(sys.FrameSkip, 1);
  EXPECT_EQ(sys.SoundMode, 2);
  EXPECT_EQ(sys.Input.PadMap[0], 1);
  EXPECT_EQ(sys.Input.PadMap[9], 200);
  EXPECT_EQ(sys.Input.PadMap[10], 0);  // only entries 0-9 come from the file
  // One step is worth 500: byte 34 holds 3, giving 1500, and byte 35 holds 10, giving 5000.
  EXPECT_EQ(sys.BgmVolume, 1500);
  EXPECT_EQ(sys.SeVolume, 5000);

  ASSERT_TRUE(files.WriteGameIni(Path(u"Game.ini").c_str()));
  EXPECT_EQ(dir.read("Game.ini"), original);
}

// The four new values all differ from the canonical bytes (vsync 1 to 0, timer 2 to 3, skip 1 to
// 0, music step 3 to 9), so a writer that merely repeated the bytes it had read would fail.
TEST_F(Settings, WriterTakesTheRunTimeValuesOfItsFourFields) {
  dir.write("Game.ini", CanonicalIni());
  ASSERT_TRUE(files.ReadGameIni(Path(u"Game.ini").c_str()));
  DeriveSettings(sys);
  sys.VSync = 0;  // as the configuration page leaves them
  sys.TimerMode = 3;
  sys.FrameSkip = 0;
  sys.BgmVolume = 4500;
  ASSERT_TRUE(files.WriteGameIni(Path(u"Game.ini").c_str()));
  const std::string out = dir.read("Game.ini");
  ASSERT_EQ(out.size(), 40u);
  EXPECT_EQ(out[3], 0);
  EXPECT_EQ(out[18], 3);
  EXPECT_EQ(out[20], 0);
  EXPECT_EQ(out[34], 9);
  EXPECT_EQ(out[22], 1);  // the font choice is always 1 after start-up
  EXPECT_EQ(out.substr(36), std::string(4, '\0'));
}

// A file that ends early is still a successful read, and the missing bytes count as 0, not as the
// defaults.
TEST_F(Settings, ShortGameIniReadsTheRestAsZero) {
  dir.write("Game.ini", CanonicalIni().substr(0, 21));  // up to the frame-skip byte
  ASSERT_TRUE(files.ReadGameIni(Path(u"Game.ini").c_str()));
  DeriveSettings(sys);
  EXPECT_EQ(sys.TimerMode, 2);
  EXPECT_EQ(sys.FrameSkip, 1);
  EXPECT_EQ(sys.SoundMode, 0);   // byte 21 missing: 0, no sound
  EXPECT_EQ(sys.FontQuality, 0);
  EXPECT_EQ(sys.Input.PadMap[0], 0);
  EXPECT_EQ(sys.BgmVolume, 0);

  // Even an empty file returns true and gives zeros, where a missing file returns false and keeps
  // the defaults.
  System empty;
  files.system = &empty;
  dir.write("Empty.ini", "");
  ASSERT_TRUE(files.ReadGameIni(Path(u"Empty.ini").c_str()));
  DeriveSettings(empty);
  EXPECT_EQ(empty.VSync, 0);
  EXPECT_EQ(empty.PacingPattern, 0);
  EXPECT_FLOAT_EQ(empty.TexelInset, 0.0f);
}

// Values no writer produces: steps past the page's 20 and floats that are
// not numbers come back as the game can use them.
TEST_F(Settings, GameIniWithExtremeValuesReadsAsUsableSettings) {
  // The floats go in as bit patterns, so that NaN and infinity reach the file exactly; inset and
  // second are the values expected back.
  struct Case {
    const char* what;
    std::uint32_t inset_bits, second_bits;
    unsigned char music, effects;
    float inset, second;
    int bgm, se;
  };
  const System fresh;
  // Steps 20 and 21 both give 10000, as 20 * 500 is the ceiling. NaN and infinity fall back to the
  // defaults held in fresh, while the largest finite floats pass unchanged.
  const Case cases[] = {
      {"steps 255", 0x3E800000u, 0xC0600000u, 255, 255, 0.25f, -3.5f, 10000, 10000},
      {"steps 21 and 20", 0x3E800000u, 0xC0600000u, 21, 20, 0.25f, -3.5f, 10000, 10000},
      {"steps 0", 0x3E800000u, 0xC0600000u, 0, 0, 0.25f, -3.5f, 0, 0},
      {"quiet NaN floats", 0x7FC00000u, 0xFFC00001u, 3, 10, fresh.TexelInsetSetting, fresh.SecondFloatSetting, 1500, 5000},
      {"infinite floats", 0x7F800000u, 0xFF800000u, 3, 10, fresh.TexelInsetSetting, fresh.SecondFloatSetting, 1500, 5000},
      {"largest finite floats", 0x7F7FFFFFu, 0xFF7FFFFFu, 3, 10, 3.4028235e38f, -3.4028235e38f, 1500, 5000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string ini = CanonicalIni();
    for (int i = 0; i < 4; ++i) {
      // Lowest byte first: 0x3E800000 becomes 00 00 80 3E at bytes 5 to 8, as in CanonicalIni.
      ini[5 + i] = static_cast<char>(c.inset_bits >> (8 * i));
      ini[9 + i] = static_cast<char>(c.second_bits >> (8 * i));
    }
    ini[34] = static_cast<char>(c.music);
    ini[35] = static_cast<char>(c.effects);
    dir.write("Game.ini", ini);
    System s;
    files.system = &s;
    ASSERT_TRUE(files.ReadGameIni(Path(u"Game.ini").c_str()));
    DeriveSettings(s);
    EXPECT_EQ(s.TexelInsetSetting, c.inset);
    EXPECT_EQ(s.TexelInset, c.inset);
    EXPECT_EQ(s.SecondFloatSetting, c.second);
    EXPECT_EQ(s.BgmVolume, c.bgm);
    EXPECT_EQ(s.SeVolume, c.se);
  }
  // The loop's System objects are gone by now, so the pointer returns to the fixture's own.
  files.system = &sys;
}

TEST_F(Settings, DirTxtRoundTrip) {
  ASSERT_TRUE(files.WriteDirTxt(Path(u"dir.txt").c_str()));
  // Two mark bytes and five two-byte units make 12, with no terminator. The length is passed
  // because the text contains zero bytes, and the literal is split because \xFE would otherwise
  // take the d as another hex digit.
  EXPECT_EQ(dir.read("dir.txt"), std::string("\xFF\xFE" "d\0a\0t\0a\0\\\0", 12));

  // These characters have a nonzero high byte, so a writer or reader that dropped it would be
  // noticed.
  text16::Copy(sys.DataFolderName, u"データ\\");
  ASSERT_TRUE(files.WriteDirTxt(Path(u"dir.txt").c_str()));
  System back;
  files.system = &back;
  ASSERT_TRUE(files.ReadDirTxt(Path(u"dir.txt").c_str()));
  EXPECT_EQ(std::u16string(back.DirTxtText), u"データ\\");
  EXPECT_EQ(std::u16string(back.DataFolderName), u"データ\\");
}

TEST_F(Settings, OddDirTxtFilesReadWithoutHarm) {
  struct Case {
    std::string bytes;
    std::u16string text;
  };
  const Case cases[] = {
      {std::string("d\0a\0t\0a\0", 8), u"ata"},         // no byte-order mark: its two bytes are lost
      {std::string("\xFF\xFE" "a\0b\0c", 7), u"abc"},  // odd length: the half unit reads as its low byte
      {std::string("\xFF"), u""},
      {std::string(), u""},
  };
  for (const Case& c : cases) {
    dir.write("dir.txt", c.bytes);
    System s;
    files.system = &s;
    ASSERT_TRUE(files.ReadDirTxt(Path(u"dir.txt").c_str()));
    EXPECT_EQ(std::u16string(s.DirTxtText), c.text);
  }
  // More than 80 units: the first 80 are kept.
  std::string longer("\xFF\xFE", 2);
  for (int i = 0; i < 200; ++i) longer += std::string("x\0", 2);
  dir.write("dir.txt", longer);
  System s;
  files.system = &s;
  ASSERT_TRUE(files.ReadDirTxt(Path(u"dir.txt").c_str()));
  EXPECT_EQ(std::u16string(s.DirTxtText), std::u16string(80, u'x'));
  EXPECT_EQ(std::u16string(s.DataFolderName), std::u16string(80, u'x'));
}

TEST_F(Settings, MissingDirTxtIsFalseAndChangesNothing) {
  EXPECT_FALSE(files.ReadDirTxt(Path(u"dir.txt").c_str()));
  EXPECT_EQ(std::u16string(sys.DataFolderName), u"data\\");
  EXPECT_EQ(sys.DirTxtText[0], 0);
}

TEST_F(Settings, DirTxtWriterStopsAt159Units) {
  for (int i = 0; i < 159; ++i) sys.DataFolderName[i] = u'y';
  sys.DataFolderName[159] = 0;
  ASSERT_TRUE(files.WriteDirTxt(Path(u"dir.txt").c_str()));
  // 2 + 318 = 320 bytes. The reader keeps only 80 units, so a name this long does not come back
  // whole.
  EXPECT_EQ(dir.read("dir.txt").size(), 2u + 159 * 2);
}

TEST_F(Settings, FailedWritesLeaveTheOldFilesByteIdentical) {
  const std::string old_ini = CanonicalIni();
  const std::string old_dir("\xFF\xFE" "o\0l\0d\0", 8);
  dir.write("Game.ini", old_ini);
  dir.write("dir.txt", old_dir);
  // A disk that fills up part-way.
  platform::SetWriteLimitForTests(10);
  EXPECT_FALSE(files.WriteGameIni(Path(u"Game.ini").c_str()));
  EXPECT_FALSE(files.WriteDirTxt(Path(u"dir.txt").c_str()));
  // Lifted before the next write, so that one fails for its missing folder and not for the limit.
  platform::SetWriteLimitForTests(0);
  EXPECT_EQ(dir.read("Game.ini"), old_ini);
  EXPECT_EQ(dir.read("dir.txt"), old_dir);
  // A folder that does not exist.
  EXPECT_FALSE(files.WriteGameIni(Path(u"gone\\Game.ini").c_str()));
  // Nothing but the two files is left behind.
  int entries = 0;
  // A temporary file left by a failed write would show up as a third entry.
  for (auto& e : std::filesystem::directory_iterator(dir.path())) {
    (void)e;
    ++entries;
  }
  EXPECT_EQ(entries, 2);
}

TEST_F(Settings, ReadOnlyFolderRefusesTheWriteAndKeepsTheOldFile) {
  if (geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders; the full-disk case covers this";
  const std::string old_ini = CanonicalIni();
  dir.write("Game.ini", old_ini);
  // Game.ini itself stays writable; the mode only forbids creating, renaming or removing names in
  // the folder. A writer that opened the old file in place would therefore succeed and fail this
  // test.
  ASSERT_EQ(chmod(dir.path().c_str(), 0555), 0);
  EXPECT_FALSE(files.WriteGameIni(Path(u"Game.ini").c_str()));
  EXPECT_FALSE(files.WriteDirTxt(Path(u"dir.txt").c_str()));
  // Write permission has to return before the temporary folder can be emptied. The two checks
  // above are EXPECT, which does not leave the test early, so this line is reached.
  chmod(dir.path().c_str(), 0755);
  EXPECT_EQ(dir.read("Game.ini"), old_ini);
}

}  // namespace
