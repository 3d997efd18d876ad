// Special files named on the command line: a directory, a file the user
// may not read, an endless device, a socket, and a file whose reads fail
// as some /proc files' do. Each gives a clear message, the line-limit
// message or the critical-error box, and the run always ends.
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

#include "run_fixture.h"
#include "ui/dialogs.h"

namespace kivo {
namespace {

using UnusualFilesTest = RunTest;

TEST_F(UnusualFilesTest, ADirectoryLeavesNoNameAndThePickListOpensEmpty) {
  std::filesystem::create_directory(m.file("logs"));
  start({"logs"});
  ASSERT_TRUE(m.waiting());
  m.press("Esc");
  ASSERT_TRUE(m.ended());
  EXPECT_EQ(m.exit_status(), 1);
}

TEST_F(UnusualFilesTest, AFileThatMayNotBeReadIsReportedOnTheDosScreen) {
  m.write_file("locked.txt", "secret\n");
  m.fail_host_call(HostCall::kOpen, EACCES, 1, "locked.txt");
  start({"locked.txt"});
  ASSERT_TRUE(m.ended());
  EXPECT_EQ(m.exit_status(), 1);
  EXPECT_EQ(m.err(), "File Error, Source File: Permission denied\n");
}

TEST_F(UnusualFilesTest, DevZeroStopsAtTheLineLimitWithThePartialLoadMessage) {
  start({"/dev/zero"});
  ASSERT_TRUE(m.waiting());
  EXPECT_NE(m.screen().find(texts::kLineLimit), std::string::npos) << m.screen();
  m.press("Space d");  // the file statistics
  EXPECT_NE(m.screen().find(std::to_string(kMaxFileLines)), std::string::npos) << m.screen();
  m.press("Space Alt-X");
  ASSERT_TRUE(m.ended());
  EXPECT_EQ(m.exit_status(), 0);
}

TEST_F(UnusualFilesTest, ASocketIsAnsweredThroughTheCriticalErrorBox) {
  const std::string path = m.file("s.sock");
  const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(fd, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  ASSERT_LT(path.size(), sizeof addr.sun_path);
  std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
  ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  start({"s.sock"});
  ASSERT_TRUE(m.waiting());
  EXPECT_NE(m.screen().find("Critical Error"), std::string::npos) << m.screen();
  m.press("i");  // ignore: the open fails
  ASSERT_TRUE(m.ended()) << m.screen();
  EXPECT_EQ(m.exit_status(), 1);
  EXPECT_NE(m.err().find("File Error, Source File: "), std::string::npos);
  close(fd);
}

TEST_F(UnusualFilesTest, AReadThatFailsWithAnIoErrorIsAnsweredThroughTheCriticalErrorBox) {
  m.write_file("status", "a\nb\n");
  m.fail_host_call(HostCall::kRead, EIO, 1, "status");
  start({"status"});
  ASSERT_TRUE(m.waiting());
  EXPECT_NE(m.screen().find("Critical Error"), std::string::npos) << m.screen();
  m.press("r");  // the retry reads the file
  ASSERT_TRUE(m.waiting());
  EXPECT_EQ(rows(1, 2), " a\n b\n");
  m.press("Alt-X");
  EXPECT_EQ(m.exit_status(), 0);
}

}  // namespace
}  // namespace kivo
