// The .sli loop-file reader: its line rules, as a table of files and the
// loop points they give.
#include <gtest/gtest.h>

#include "engine/CLoadSnd.h"
#include "engine/System.h"
#include "platform/Text16.h"
#include "tests/support/SoundFixture.h"
#include "tests/support/TestSupport.h"

namespace {

// bytes is the raw file content, so the encoding, the byte-order mark and the line ends are part
// of the case. start and length are what System must hold afterwards.
struct LoopCase {
  const char* what;
  std::string bytes;
  std::uint32_t start, length;
};

std::string U16(const std::u16string& s) { return testsupport::Utf16File(s); }

class MusicLoopFile : public ::testing::TestWithParam<LoopCase> {};

TEST_P(MusicLoopFile, GivesTheLoopPoints) {
  const LoopCase& c = GetParam();
  testsupport::TempDir dir;
  dir.write("t.ogg.sli", c.bytes);
  System sys;
  sys.LoopStart[9] = 111;  // stale values must not survive
  sys.LoopLength[9] = 222;
  // No stream is opened for slot 9, so the numbers are expected just as they were parsed, even
  // 4294967295.
  CLoadSnd snd(nullptr, &sys);
  ASSERT_TRUE(snd.ReadLoopFile((dir.game_path() + u"t.ogg.sli").c_str(), 9));
  EXPECT_EQ(sys.LoopStart[9], c.start) << c.what;
  EXPECT_EQ(sys.LoopLength[9], c.length) << c.what;
}

// With its semicolon the comment is 101 characters long. Its tail comes back as a line of its own,
// stands where the start line belongs and gives 0; LoopStart=5 then takes the spacer's place, and
// LoopLength=7 is still found.
const std::u16string kLong(100, u'x');

// Position counts before the key. The first line that is no comment is read as the start, and in
// these cases the length comes from the last of the one or two such lines after it. A line whose
// key does not match there gives 0, so swapped keys lose both values. 99999999999 does not fit 32
// bits and ends at 4294967295.
INSTANTIATE_TEST_SUITE_P(
    Lines, MusicLoopFile,
    ::testing::Values(
        LoopCase{"two lines", U16(u"LoopStart=100\r\nLoopLength=200\r\n"), 100, 200},
        LoopCase{"two lines, no final line end", U16(u"LoopStart=100\r\nLoopLength=200"), 100, 200},
        LoopCase{"comments before each key", U16(u";a\r\n;b\r\nLoopStart=5\r\n;c\r\nLoopLength=7\r\n;z\r\n"), 5, 7},
        LoopCase{"a spacer line between", U16(u"LoopStart=5\r\n\r\nLoopLength=7\r\n"), 5, 7},
        LoopCase{"spacer then comments", U16(u"LoopStart=5\r\nx\r\n;c\r\n;d\r\nLoopLength=7\r\n"), 5, 7},
        LoopCase{"a third line hides the length", U16(u"LoopStart=5\r\nLoopLength=7\r\nend\r\n"), 5, 0},
        LoopCase{"another key reads 0", U16(u"LoopBegin=5\r\nLoopLength=7\r\n"), 0, 7},
        LoopCase{"keys swapped", U16(u"LoopLength=7\r\nLoopStart=5\r\n"), 0, 0},
        LoopCase{"no number", U16(u"LoopStart=\r\nLoopLength=abc\r\n"), 0, 0},
        LoopCase{"key case matters", U16(u"loopstart=5\r\nLoopLength=7\r\n"), 0, 7},
        LoopCase{"only comments", U16(u";a\r\n;b\r\n"), 0, 0},
        LoopCase{"empty", U16(u""), 0, 0},
        LoopCase{"a long comment splits into a second read", U16(u";" + kLong + u"\r\nLoopStart=5\r\nLoopLength=7\r\n"), 0, 7},
        LoopCase{"no byte-order mark reads as UTF-8", "LoopStart=3\r\nLoopLength=4", 3, 4},
        LoopCase{"UTF-8 with its mark", "\xEF\xBB\xBFLoopStart=8\r\nLoopLength=9\r\n", 8, 9},
        LoopCase{"LF only", U16(u"LoopStart=1\nLoopLength=2\n"), 1, 2},
        LoopCase{"big numbers", U16(u"LoopStart=4294967295\r\nLoopLength=99999999999\r\n"), 4294967295u, 4294967295u}));

TEST(MusicLoopFileMissing, ShowsThePathAndFileNotFound) {
  testsupport::TempDir dir;
  // The capture has to be in place before the read, so that the message box is recorded.
  testsupport::MessageCapture boxes;
  System sys;
  CLoadSnd snd(nullptr, &sys);
  std::u16string path = dir.game_path() + u"none.ogg.sli";
  EXPECT_FALSE(snd.ReadLoopFile(path.c_str(), 0));
  ASSERT_EQ(boxes.boxes().size(), 1u);
  EXPECT_EQ(boxes.boxes()[0].text, path + u" ファイルが見つかりません");
  EXPECT_EQ(boxes.boxes()[0].caption, u"Message");
}

}  // namespace
