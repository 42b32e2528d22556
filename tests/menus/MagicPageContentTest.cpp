// The demo builder's check on the return spell: on the field it works only
// under the ids that always act on the whole party, so content that gives it
// another id is refused rather than shipping a spell that never works.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/support/TestSupport.h"
#include "tools/lib/DemoData.h"

namespace {

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

TEST(MagicPageContent, AReturnSpellUnderAnIdThatActsOnOneMemberIsRefused) {
  testsupport::TempDir content, out;
  const std::string good = DemoContentDir();
  for (const char* f : {"items.txt", "characters.txt", "monsters.txt", "system.txt", "talks.txt"})
    content.write(f, ReadAll(good + f));
  std::string magic = ReadAll(good + "magic.txt");
  setenv("TAMSI_CONTENT_DIR", content.path().c_str(), 1);
  content.write("magic.txt", magic);
  EXPECT_TRUE(BuildDemoTables(out.path()));

  // Spell 10 (one member, a cure) made a return spell.
  const std::string line10 = "10 | しびれとり | 2 5 8 1 2 0 |";
  const std::size_t at = magic.find(line10);
  ASSERT_NE(at, std::string::npos);
  magic.replace(at, line10.size(), "10 | しびれとり | 3 27 0 0 2 0 |");
  content.write("magic.txt", magic);
  EXPECT_FALSE(BuildDemoTables(out.path()));
  unsetenv("TAMSI_CONTENT_DIR");
}

}  // namespace
