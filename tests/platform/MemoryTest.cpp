// Memory from the system and the clear that leaves unwritten pages alone:
// every byte asked for is zero afterwards, nothing outside is touched, and a
// page that was never written does not become resident.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/Memory.h"

namespace {

constexpr std::size_t kPage = 4096;

// Pages of [p, p + pages x 4096) that are the process's own (written), by
// /proc/self/pagemap: a page never written is either absent or the shared
// zero page, which is never marked as mapped by this process alone. -1 when
// the kernel does not say.
int OwnPages(const void* p, std::size_t pages) {
  std::FILE* f = std::fopen("/proc/self/pagemap", "rb");
  if (!f) return -1;
  int own = 0;
  const std::uintptr_t first = reinterpret_cast<std::uintptr_t>(p) / kPage;
  for (std::size_t i = 0; i < pages; ++i) {
    std::uint64_t e = 0;
    if (std::fseek(f, static_cast<long>((first + i) * 8), SEEK_SET) != 0 || std::fread(&e, 8, 1, f) != 1) {
      std::fclose(f);
      return -1;
    }
    const bool present = (e >> 63) & 1, exclusive = (e >> 56) & 1;
    if (present && exclusive) ++own;
  }
  std::fclose(f);
  return own;
}

struct ZeroedPages {
  explicit ZeroedPages(std::size_t pages)
      : bytes(pages * kPage), p(static_cast<std::uint8_t*>(platform::AllocateZeroedPages(bytes))) {}
  ~ZeroedPages() { platform::FreeZeroedPages(p, bytes); }
  std::size_t bytes;
  std::uint8_t* p;
};

TEST(ClearWrittenPages, ZeroesExactlyTheBytesAskedForWhereverTheyLie) {
  // Starts and lengths around page boundaries: inside one page, across one,
  // whole pages with ragged ends, exactly aligned.
  struct Case {
    std::size_t start, length;
  };
  const Case cases[] = {{0, 0},          {5, 1},           {100, 3000},          {4000, 200},
                        {4095, 2},       {0, kPage},       {1, 3 * kPage},       {kPage - 1, 2 * kPage + 2},
                        {kPage, 5 * kPage}, {17, 7 * kPage - 30}, {3 * kPage + 8, kPage - 8}};
  ZeroedPages mem(10);
  ASSERT_NE(mem.p, nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.start << " + " << c.length);
    // Every byte written, then some pages zero again, as a used table has
    // pages it never filled.
    std::memset(mem.p, 0xA5, mem.bytes);
    std::memset(mem.p + 2 * kPage, 0, 2 * kPage);
    platform::ClearWrittenPages(mem.p + c.start, c.length);
    for (std::size_t i = 0; i < mem.bytes; ++i) {
      const bool inside = i >= c.start && i < c.start + c.length;
      const bool zero_before = i >= 2 * kPage && i < 4 * kPage;
      ASSERT_EQ(mem.p[i], inside || zero_before ? 0 : 0xA5) << "byte " << i;
    }
  }
}

TEST(ClearWrittenPages, PagesNeverWrittenStayUnresident) {
  constexpr std::size_t kPages = 64;
  ZeroedPages mem(kPages);
  ASSERT_NE(mem.p, nullptr);
  const int before = OwnPages(mem.p, kPages);
  if (before < 0) GTEST_SKIP() << "the kernel does not show which pages are resident";
  EXPECT_EQ(before, 0) << "fresh pages from the system";
  mem.p[5 * kPage + 9] = 1;
  mem.p[40 * kPage] = 2;
  platform::ClearWrittenPages(mem.p + 3, mem.bytes - 3);
  for (std::size_t i = 0; i < mem.bytes; ++i) ASSERT_EQ(mem.p[i], 0) << i;
  // The two written pages and the first, whose head is not asked for and
  // is cleared by a plain write; none of the other 61.
  EXPECT_EQ(OwnPages(mem.p, kPages), 3);
  platform::ClearWrittenPages(mem.p, mem.bytes);
  EXPECT_EQ(OwnPages(mem.p, kPages), 3) << "clearing zeros again writes nothing new";
}

}  // namespace
