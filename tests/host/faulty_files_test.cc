// The fault-injecting host files: chosen calls fail as a failing disk's
// would, and everything else reaches the files below.
#include "host/testing/faulty_files.h"

#include <fcntl.h>
#include <gtest/gtest.h>

#include <cerrno>

#include "host/testing/headless.h"

namespace kivo {
namespace {

// A failed close on Linux has released the descriptor all the same; the
// fault does too, so that a test of a failing close leaks nothing and sees
// what a retry would meet.
TEST(FaultyFiles, AFailedCloseReleasesTheDescriptor) {
  HeadlessMachine m;  // for its private directory
  m.write_file("t.txt", "x");
  PosixFiles posix;
  FaultyFiles faulty(posix);
  int fd = -1;
  ASSERT_EQ(faulty.open(m.file("t.txt"), HostOpen::kRead, fd), 0);
  faulty.fail(HostCall::kClose, EIO, 1, "t.txt");
  EXPECT_EQ(faulty.close(fd), EIO);
  EXPECT_EQ(fcntl(fd, F_GETFD), -1);
  EXPECT_EQ(errno, EBADF);
  EXPECT_EQ(faulty.calls(HostCall::kClose), 1);
}

TEST(FaultyFiles, RulesCountDownAndMatchThePathTheFileWasOpenedWith) {
  HeadlessMachine m;
  m.write_file("a.txt", "abc");
  m.write_file("b.txt", "def");
  PosixFiles posix;
  FaultyFiles faulty(posix);
  int a = -1, b = -1;
  ASSERT_EQ(faulty.open(m.file("a.txt"), HostOpen::kRead, a), 0);
  ASSERT_EQ(faulty.open(m.file("b.txt"), HostOpen::kRead, b), 0);
  faulty.fail(HostCall::kRead, EIO, 2, "b.txt");
  char buf[4];
  size_t got = 0;
  EXPECT_EQ(faulty.read(a, buf, 3, got), 0);
  EXPECT_EQ(faulty.read(b, buf, 3, got), EIO);
  EXPECT_EQ(faulty.read(b, buf, 3, got), EIO);
  EXPECT_EQ(faulty.read(b, buf, 3, got), 0);
  EXPECT_EQ(got, 3u);
  EXPECT_EQ(faulty.calls(HostCall::kRead), 4);
  EXPECT_EQ(faulty.changes(), 0);
  EXPECT_EQ(faulty.close(a), 0);
  EXPECT_EQ(faulty.close(b), 0);
}

}  // namespace
}  // namespace kivo
