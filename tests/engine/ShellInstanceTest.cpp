// The single-instance lock between two processes: who holds it, the mark
// of the holder's window, and a lock left by a process that died.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/Instance.h"
#include "tests/support/TestSupport.h"

namespace {

class ShellInstance : public ::testing::Test {
 protected:
  void SetUp() override { setenv("XDG_RUNTIME_DIR", dir.path().c_str(), 1); }
  void TearDown() override {
    platform::ReleaseInstanceLock();
    if (holder > 0) {
      kill(holder, SIGKILL);
      waitpid(holder, nullptr, 0);
    }
  }
  // Another process takes the lock, marks its window as told, and waits.
  void StartHolder(bool window) {
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    holder = fork();
    if (holder == 0) {
      close(ready[0]);
      bool got = platform::AcquireInstanceLock("Tamsi");
      if (got) platform::MarkInstanceWindow(window);
      char c = got ? 'y' : 'n';
      if (write(ready[1], &c, 1) != 1) _exit(1);
      pause();
      _exit(0);
    }
    close(ready[1]);
    char c = 0;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    close(ready[0]);
    ASSERT_EQ(c, 'y');
  }

  testsupport::TempDir dir;
  pid_t holder = -1;
};

TEST_F(ShellInstance, ASecondProcessSeesTheLockAndTheWindowMark) {
  StartHolder(true);
  EXPECT_FALSE(platform::AcquireInstanceLock("Tamsi"));
  EXPECT_TRUE(platform::InstanceWindowExists("Tamsi"));
}

TEST_F(ShellInstance, HeldLockWithoutAWindowLetsTheStartGoOn) {
  StartHolder(false);
  EXPECT_FALSE(platform::AcquireInstanceLock("Tamsi"));
  EXPECT_FALSE(platform::InstanceWindowExists("Tamsi"));
}

TEST_F(ShellInstance, LockOfADeadProcessIsFreeAgain) {
  StartHolder(true);
  kill(holder, SIGKILL);
  waitpid(holder, nullptr, 0);
  holder = -1;
  EXPECT_TRUE(platform::AcquireInstanceLock("Tamsi"));
  // Taking it clears the dead holder's window mark.
  EXPECT_FALSE(platform::InstanceWindowExists("Tamsi"));
}

// What is found under the lock's name is written into only when it is a
// plain file: a link planted there leads nowhere.
TEST_F(ShellInstance, ALinkInPlaceOfTheLockFileIsNotFollowed) {
  dir.write("victim.txt", "keep");
  ASSERT_EQ(symlink(dir.file("victim.txt").c_str(), platform::InstanceLockPath("Tamsi")), 0);
  EXPECT_TRUE(platform::AcquireInstanceLock("Tamsi"));  // the game still starts
  platform::MarkInstanceWindow(true);
  platform::ReleaseInstanceLock();
  EXPECT_EQ(dir.read("victim.txt"), "keep");
}

}  // namespace
