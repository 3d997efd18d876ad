// Files that fail the viewer while it runs, through the whole program: a
// file to append, merge or choose that is gone or unreadable, a read fault
// ignored at the critical-error box, an export whose overwrite fails (a
// full disk, an I/O error) or that appends beside another writer, the
// terminal as a file, and F2 that cannot save. The text in memory, the old
// file on disk and the viewer all stay; every failure is told.
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "run_fixture.h"

namespace kivo {
namespace {

constexpr uid_t kOtherUser = 65534;  // nobody

class FileTroubleTest : public RunTest {
 protected:
  // The text of the box on rows 10 to 12, without its padding.
  std::string box_text() const {
    const std::string s = cells(11, 5, 71);
    return s.substr(0, s.find_last_not_of(' ') + 1);
  }
  std::string bottom_text() const {
    const std::string s = cells(23, 5, 71);
    return s.substr(0, s.find_last_not_of(' ') + 1);
  }
  std::string line_count() const { return cells(0, 57, 5); }
  void export_to(const std::string& name) {
    m.press("F1");
    m.type(name);
    m.press("Enter");
  }
};

TEST_F(FileTroubleTest, AppendMergeAndChooseReportAFileThatCannotBeOpenedAndKeepTheText) {
  struct Case {
    const char* key;
    bool vanished;  // otherwise unreadable
    const char* reason;
  };
  for (const Case& c :
       {Case{"a", true, "No such file or directory"}, Case{"m", true, "No such file or directory"},
        Case{"c", true, "No such file or directory"}, Case{"a", false, "Permission denied"},
        Case{"m", false, "Permission denied"}, Case{"c", false, "Permission denied"}}) {
    HeadlessMachine run;
    run.set_env("HOME", run.dir().c_str());
    run.write_file("t.txt", numbered(30));
    run.write_file("other.txt", "other\n");
    run.start(kivo_main, {"t.txt", "other.txt"});
    run.press("Enter Del");  // t.txt, and a deletion that must not be lost
    const std::string page = run.screen();
    ASSERT_EQ(run.cells(1, 1, 7), "line 01") << c.key;
    if (c.vanished) {
      std::filesystem::remove(run.file("other.txt"));
    } else {
      // As root reads any file, the refusal a user meets is made here.
      run.fail_host_call(HostCall::kOpen, EACCES, 1, "other.txt");
    }
    run.press(c.key);
    run.press("Down Enter");  // other.txt in the pick list
    const std::string box = run.cells(11, 5, 71);
    EXPECT_EQ(box.substr(0, box.find_last_not_of(' ') + 1),
              std::string("Cannot open other.txt: ") + c.reason)
        << c.key;
    EXPECT_NE(run.row(12).find("< Press Space Bar To Continue >"), std::string::npos) << c.key;
    run.press("Space");
    EXPECT_TRUE(run.waiting()) << c.key;
    EXPECT_EQ(run.screen(), page) << c.key;  // the text, its count and name as they were
    run.press("Alt-X");
    EXPECT_EQ(run.exit_status(), 0) << c.key;
  }
}

// Ignoring a read fault ends the read there; the load says it is partial,
// as a load cut short by the line limit does, and keeps what it read.
TEST_F(FileTroubleTest, AnIgnoredReadFaultIsAPartialLoadThatSaysSo) {
  std::string text;
  for (int i = 1; i <= 9000; ++i) text += "line " + std::to_string(i) + " of the file\n";
  m.write_file("big.txt", text);
  m.fail_host_call(HostCall::kRead, EIO, 1, "big.txt", 1);  // the second 64 KB read
  start({"big.txt"});
  EXPECT_EQ(cells(8, 20, 26), "Critical Error: Read Fault");
  m.press("Up F1 Alt-F2 i");  // extended keys do not answer the box
  EXPECT_EQ(box_text(), "Read error, partial file loaded.  Touch space bar to continue...");
  m.press("Space");
  // 65,535 bytes of lines of 19 to 22 characters: the lines whole in them.
  const int kept = std::stoi(line_count());
  EXPECT_GT(kept, 3000);
  EXPECT_LT(kept, 3400);
  m.press("End");
  EXPECT_NE(m.screen().find("********** End of File **********"), std::string::npos);
  EXPECT_TRUE(m.waiting());
}

TEST_F(FileTroubleTest, AFailedOverwriteLeavesTheOldBytesModeAndOwner) {
  struct Case {
    const char* what;
    int error;
    const char* answers;  // at the critical-error box
  };
  const std::string old = "the old content\r\nkept whole\r\n";
  for (const Case& c : {Case{"full disk", ENOSPC, ""}, Case{"I/O error aborted", EIO, "Up a"},
                        Case{"I/O error ignored", EIO, "F1 i"}}) {
    HeadlessMachine run;
    run.set_env("HOME", run.dir().c_str());
    run.write_file("t.txt", numbered(9000));
    run.write_file("keep.txt", old);
    ASSERT_EQ(chmod(run.file("keep.txt").c_str(), 0640), 0);
    const bool root = geteuid() == 0;
    if (root) ASSERT_EQ(chown(run.file("keep.txt").c_str(), kOtherUser, kOtherUser), 0);
    run.start(kivo_main, {"t.txt"});
    run.press("Home F7 End F8 F1");  // lines 4 to 9,000: 98 KB
    run.type("keep.txt");
    run.press("Enter");
    run.fail_host_call(HostCall::kWrite, c.error, 1, "", 1);  // the second block written
    run.press("o");
    if (c.answers[0] != '\0') {
      EXPECT_EQ(run.cells(8, 20, 27), "Critical Error: Write Fault") << c.what;
      run.press(c.answers);
    }
    EXPECT_EQ(run.cells(11, 5, 17), "File Output Error") << c.what;
    run.press("Space");
    EXPECT_EQ(run.read_file("keep.txt"), old) << c.what;
    struct stat s {};
    ASSERT_EQ(stat(run.file("keep.txt").c_str(), &s), 0);
    EXPECT_EQ(s.st_mode & 07777, 0640u) << c.what;
    if (root) EXPECT_EQ(s.st_uid, kOtherUser) << c.what;
    EXPECT_EQ(run.names(), (std::vector<std::string>{"keep.txt", "t.txt"})) << c.what;
  }
}

TEST_F(FileTroubleTest, AnOverwriteKeepsModeAndOwnerAndAFileWithOtherNamesIsWrittenInPlace) {
  m.write_file("keep.txt", "old\n");
  ASSERT_EQ(chmod(m.file("keep.txt").c_str(), 0604), 0);
  const bool root = geteuid() == 0;
  if (root) ASSERT_EQ(chown(m.file("keep.txt").c_str(), kOtherUser, kOtherUser), 0);
  m.write_file("linked.txt", "old\n");
  ASSERT_EQ(link(m.file("linked.txt").c_str(), m.file("other-name.txt").c_str()), 0);
  open(numbered(5));
  export_to("keep.txt");
  m.press("o");
  EXPECT_EQ(m.read_file("keep.txt"), "line 01\n");
  struct stat s {};
  ASSERT_EQ(stat(m.file("keep.txt").c_str(), &s), 0);
  EXPECT_EQ(s.st_mode & 07777, 0604u);
  if (root) EXPECT_EQ(s.st_uid, kOtherUser);
  export_to("linked.txt");
  m.press("o");
  EXPECT_EQ(m.read_file("other-name.txt"), "line 01\n");  // still one file
}

// Another program appending to the same file while the export appends
// (here before each of the export's writes): every line of both stays.
TEST_F(FileTroubleTest, AppendingBesideAnotherWriterLosesNoLine) {
  m.write_file("log.txt", "first line of the log\n");
  open(numbered(8000));  // 72 KB: two writes
  const int writer = ::open(m.file("log.txt").c_str(), O_WRONLY | O_APPEND);
  ASSERT_GE(writer, 0);
  int written = 0;
  m.before_host_writes([&](const std::string& path) {
    if (path.find("log.txt") == std::string::npos) return;
    const std::string line = "writer line " + std::to_string(written++) + "\n";
    ASSERT_EQ(::write(writer, line.data(), line.size()), static_cast<ssize_t>(line.size()));
  });
  m.press("Home F7 End F8");
  export_to("log.txt");
  m.press("a");
  m.before_host_writes(nullptr);
  ::close(writer);
  ASSERT_GE(written, 2);
  std::string log = m.read_file("log.txt");
  for (int i = 0; i < written; ++i) {
    const std::string line = "writer line " + std::to_string(i) + "\n";
    const size_t at = log.find(line);
    ASSERT_NE(at, std::string::npos) << line;
    log.erase(at, line.size());
  }
  std::string block;  // from line 4, where the marker stands at the top
  for (int i = 4; i <= 8000; ++i) {
    char line[32];
    std::snprintf(line, sizeof line, "line %02d\n", i);
    block += line;
  }
  const std::string expected = "first line of the log\n" + block;
  EXPECT_TRUE(log == expected) << log.size() << " bytes, not " << expected.size();
}

// A pseudo-terminal of the test's stands for the terminal kivo draws on.
class TerminalFileTest : public FileTroubleTest {
 protected:
  void SetUp() override {
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) {
      GTEST_SKIP() << "no pseudo-terminals here: " << std::strerror(errno);
    }
    name_ = ptsname(master_);
    slave_ = ::open(name_.c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(slave_, 0);
    m.use_terminal(slave_);
  }
  void TearDown() override {
    if (slave_ >= 0) ::close(slave_);
    if (master_ >= 0) ::close(master_);
  }
  int master_ = -1, slave_ = -1;
  std::string name_;
};

TEST_F(TerminalFileTest, TheTerminalIsNoFileToView) {
  start({name_});
  EXPECT_TRUE(m.ended());
  EXPECT_EQ(m.exit_status(), 1);
  EXPECT_EQ(m.err(), "File Error, Source File: Is the terminal kivo draws on\n");

  HeadlessMachine run;
  run.set_env("HOME", run.dir().c_str());
  run.use_terminal(slave_);
  run.write_file("t.txt", numbered(3));
  run.start(kivo_main, {"t.txt", name_});
  run.press("Enter c Down Enter");
  const std::string box = run.cells(11, 5, 71);
  EXPECT_EQ(box.substr(0, box.find_last_not_of(' ') + 1),
            "Cannot open " + name_ + ": Is the terminal kivo draws on");
}

TEST_F(TerminalFileTest, TheTerminalIsNoFileToExportTo) {
  open(numbered(3));
  export_to(name_);
  EXPECT_EQ(box_text(), "Cannot export to " + name_ + ": Is the terminal kivo draws on");
  m.press("Space");
  EXPECT_EQ(bottom_text(), "Invalid filename.  Try again?  Y/N");
  m.press("n");
  EXPECT_TRUE(m.waiting());
  // Nothing reached the terminal.
  ASSERT_EQ(fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK), 0);
  char buf[16];
  EXPECT_EQ(::read(master_, buf, sizeof buf), -1);
  EXPECT_EQ(errno, EAGAIN);
}

TEST_F(FileTroubleTest, F2ThatCannotSaveSaysWhyAndOneThatCanSaysNothing) {
  m.set_env("KIVO", "/nodir/k.cfg");
  open(numbered(30));
  const std::string page = m.screen();
  m.press("F2");
  EXPECT_EQ(box_text(), "Settings not saved: No such file or directory");
  m.press("Space");
  EXPECT_EQ(m.screen(), page);

  m.set_env("KIVO", nullptr);
  HeadlessMachine run;
  run.set_env("HOME", run.dir().c_str());
  run.write_file("t.txt", numbered(30));
  run.start(kivo_main, {"t.txt"});
  const std::string before = run.screen();
  run.press("F2");
  EXPECT_EQ(run.screen(), before);
  EXPECT_EQ(run.read_file("KIVO.CFG").size(), 164u);
}

}  // namespace
}  // namespace kivo
