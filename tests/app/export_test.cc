// The block export (F1) through the whole program, judged by the bytes it
// leaves on disk: new, overwritten and appended targets, leaving, read-only
// and unusable names, the remembered name, a full disk, and the
// critical-error prompt during an export.
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "run_fixture.h"

namespace kivo {
namespace {

// The name part of the new file an export writes before it takes its
// target's place.
constexpr char kNewFile[] = ".$$$";

class ExportTest : public RunTest {
 protected:
  void open(const std::string& text = numbered(30)) {
    m.write_file("t.txt", text);
    start({"t.txt"});
    ASSERT_TRUE(m.waiting());
  }
  // Marks lines 2 and 3 (the marker starts on line 4).
  void mark_lines_2_to_3() { m.press("Up Up F7 Down F8"); }
  // F1 and a target name typed over the remembered one.
  void export_to(const std::string& name) {
    m.press("F1");
    m.type(name);
    m.press("Enter");
  }
  // The text in the bottom box, without its padding.
  std::string box_text() const {
    const std::string s = cells(23, 5, 72);
    return s.substr(0, s.find_last_not_of(' ') + 1);
  }
  bool exists(const char* name) const { return std::filesystem::exists(m.file(name)); }
};

TEST_F(ExportTest, ANewTargetGetsTheBlockWithTheFilesOwnLineEnds) {
  open();
  mark_lines_2_to_3();
  const std::string page = m.screen();
  m.press("F1");
  EXPECT_EQ(cells(23, 2, 76), "\xBA  Enter Filename:" + std::string(57, ' ') + "\xBA");
  EXPECT_NE(m.row(24).find("< Enter target filename, then press <CR> >"), std::string::npos);
  EXPECT_EQ(m.cursor_state().row, 23);
  EXPECT_EQ(m.cursor_state().col, 21);
  m.type("out.txt");
  m.press("Enter");
  EXPECT_EQ(m.read_file("out.txt"), "line 02\nline 03\n");
  EXPECT_EQ(m.screen(), page);
  EXPECT_EQ(m.read_file("t.txt"), numbered(30));
}

TEST_F(ExportTest, ABlockThatDeletionsLeftReachingPastTheEndWritesOnlyFileLines) {
  open(numbered(10));
  m.press("End Up Up F7 Down Down F8");  // lines 8 to 10
  m.press("Up Del Del");                 // lines 9 and 10 go; the marks stay
  export_to("out.txt");
  EXPECT_EQ(m.read_file("out.txt"), "line 08\n");
}

// A block with no line to write is refused in a box before a name is asked
// for: no target is opened, created or touched.
TEST_F(ExportTest, AnEmptyOrReversedBlockIsRefusedWithTheTargetUntouched) {
  struct Case {
    const char* what;
    const char* keys;
  };
  const Case cases[] = {
      {"reversed marks", "Down F7 Up Up F8"},                // start line 5, stop line 3
      {"every line of the block deleted", "End F7 F8 Del"},  // line 10 alone
  };
  const std::string refusal =
      "The marked block is empty: mark its first line with F7 and its last with F8";
  m.write_file("o.txt", "old\n");
  const auto old_time = std::filesystem::file_time_type::clock::now() - std::chrono::hours(24);
  std::filesystem::last_write_time(m.file("o.txt"), old_time);
  open(numbered(10));
  // The target name is remembered: a refusal must not use it either.
  m.press("F7 F8");
  export_to("o.txt");
  m.press("e");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    m.press(c.keys);
    const std::string page = m.screen();
    const int changes = m.file_changes();
    m.press("F1");
    EXPECT_NE(m.row(11).find(refusal), std::string::npos) << m.screen();
    EXPECT_EQ(m.row(11).find("Enter Filename"), std::string::npos);
    m.press("Space");
    EXPECT_EQ(m.screen(), page);
    EXPECT_EQ(m.file_changes(), changes);
    EXPECT_EQ(m.read_file("o.txt"), "old\n");
    EXPECT_EQ(std::filesystem::last_write_time(m.file("o.txt")), old_time);
    EXPECT_FALSE(exists(kNewFile));
  }
}

TEST_F(ExportTest, WithNothingMarkedTheFirstLineGoesOutAndTheNameIsOfferedAgain) {
  open();
  export_to("out.txt");
  EXPECT_EQ(m.read_file("out.txt"), "line 01\n");
  m.press("Down F7 F8 F1");  // a block of one line: line 5
  EXPECT_EQ(box_text(), "Enter Filename: out.txt");
  m.press("Enter");
  EXPECT_EQ(box_text(), "O)verwrite, A)ppend or E)xit?");
  m.press("a");
  EXPECT_EQ(m.read_file("out.txt"), "line 01\nline 05\n");
}

TEST_F(ExportTest, AnExistingTargetIsReplacedAppendedToOrLeftByteForByte) {
  const std::string old = "old\r\nno final line end\x1a";
  struct Case {
    const char* keys;
    std::string bytes;
  } cases[] = {
      {"o", "line 02\nline 03\n"},
      {"O", "line 02\nline 03\n"},
      {"a", old + "line 02\nline 03\n"},
      {"x Esc Enter e", old},      // only o, a and e answer
      {"Ctrl-F4 Ctrl-F8 e", old},  // extended keys whole, though their codes are "a" and "e"
      {"E", old},
  };
  for (const Case& c : cases) {
    HeadlessMachine run;
    run.set_env("HOME", run.dir().c_str());
    run.write_file("t.txt", numbered(30));
    run.write_file("out.txt", old);
    run.start(kivo_main, {"t.txt"});
    run.press("Up Up F7 Down F8 F1");
    run.type("out.txt");
    run.press("Enter");
    run.press(c.keys);
    EXPECT_EQ(run.read_file("out.txt"), c.bytes) << c.keys;
    EXPECT_TRUE(run.waiting()) << c.keys;
  }
}

TEST_F(ExportTest, EscAtTheNamePromptCreatesNothingAndChangesNothing) {
  m.write_file("old.txt", "kept\r\n");
  open();
  m.press("F1");
  m.type("new.txt");
  m.press("Esc");
  EXPECT_FALSE(exists("new.txt"));
  EXPECT_EQ(m.screen().find("Enter Filename"), std::string::npos);
  m.press("F1");
  m.type("old.txt");
  m.press("Esc");
  EXPECT_EQ(m.read_file("old.txt"), "kept\r\n");
}

TEST_F(ExportTest, TheEndLineCanEndTheBlockAndOnlyFileLinesGoOut) {
  open("one\ntwo\n");  // the marker row comes down to the end-of-file line
  m.press("F8");
  EXPECT_EQ(m.row(0).substr(38, 12), "Stop:     3 ");
  export_to("out.txt");
  EXPECT_EQ(m.read_file("out.txt"), "one\ntwo\n");
}

TEST_F(ExportTest, AReadOnlyTargetAsksToTryAgainWithTheNameThatFailed) {
  m.write_file("ro.txt", "read only\n");
  ASSERT_EQ(chmod(m.file("ro.txt").c_str(), 0444), 0);
  open();
  export_to("ro.txt");
  EXPECT_EQ(box_text(), "Invalid filename.  Try again?  Y/N");
  m.press("Y");
  EXPECT_EQ(box_text(), "Enter Filename: ro.txt");
  m.type("rw.txt");  // the first character typed replaces the name
  m.press("Enter");
  EXPECT_EQ(m.read_file("rw.txt"), "line 01\n");
  EXPECT_EQ(m.read_file("ro.txt"), "read only\n");

  export_to("ro.txt");
  m.press("n");
  EXPECT_EQ(m.read_file("ro.txt"), "read only\n");
  EXPECT_TRUE(m.waiting());
}

TEST_F(ExportTest, AnEmptyNameOrAMissingDirectoryCannotBeOpened) {
  open();
  m.press("F1 Enter");
  EXPECT_EQ(box_text(), "Invalid filename.  Try again?  Y/N");
  m.press("y");
  m.type("nodir\\out.txt");
  m.press("Enter");
  EXPECT_EQ(box_text(), "Invalid filename.  Try again?  Y/N");
  m.press("n");
  EXPECT_FALSE(exists("nodir"));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m.dir()),
                          std::filesystem::directory_iterator()),
            1);  // t.txt alone
}

TEST_F(ExportTest, ExportingOntoTheViewedFileReplacesItOnDiskOnly) {
  open();
  mark_lines_2_to_3();
  const std::string page = m.screen();
  export_to("t.txt");
  m.press("o");
  EXPECT_EQ(m.read_file("t.txt"), "line 02\nline 03\n");
  EXPECT_EQ(m.screen(), page);
  m.press("End");  // the marker is on page row 2
  EXPECT_EQ(rows(3, 2), "►line 30\n ********** End of File **********\n");
}

TEST_F(ExportTest, AFullDiskIsReportedAndTheOldContentStays) {
  m.write_file("out.txt", "old\r\n");
  open();
  const std::string page = m.screen();
  m.fail_host_call(HostCall::kWrite, ENOSPC, 1, "out.txt");
  export_to("out.txt");
  m.press("a");
  EXPECT_EQ(cells(11, 5, 53), "File Output Error.  Touch space bar to continue . . .");
  EXPECT_EQ(m.read_file("out.txt"), "old\r\n");
  m.press("Space");
  EXPECT_EQ(m.screen(), page);

  // A file created is written under a name of its own first: the fault
  // strikes there, and no part of the new file is left.
  m.fail_host_call(HostCall::kWrite, ENOSPC, 1, kNewFile);
  export_to("new.txt");
  EXPECT_EQ(cells(11, 5, 17), "File Output Error");
  EXPECT_FALSE(exists("new.txt"));
  EXPECT_EQ(m.names(), std::vector<std::string>({"out.txt", "t.txt"}));
}

TEST_F(ExportTest, AFailedCloseIsAnOutputErrorToo) {
  open();
  m.fail_host_call(HostCall::kClose, EIO, 1, kNewFile);
  export_to("out.txt");
  // EIO is a device fault: the prompt first, then the report of its failure.
  EXPECT_EQ(cells(8, 20, 34), "Critical Error: General Failure   ");
  m.press("a");
  EXPECT_EQ(cells(11, 5, 17), "File Output Error");
  EXPECT_FALSE(exists("out.txt"));
}

TEST_F(ExportTest, AWriteFaultIsRetriedThroughThePromptAndThePageRepainted) {
  open();
  mark_lines_2_to_3();
  const std::string page = m.screen();
  m.fail_host_call(HostCall::kWrite, EIO, 1, kNewFile);
  export_to("out.txt");
  EXPECT_EQ(cells(8, 20, 27), "Critical Error: Write Fault");
  EXPECT_EQ(cells(10, 20, 8), "Drive: C");
  EXPECT_EQ(cells(12, 20, 22), "Abort Retry Ignore ?  ");
  m.press("r");
  EXPECT_EQ(m.read_file("out.txt"), "line 02\nline 03\n");
  EXPECT_EQ(m.screen(), page);
}

TEST_F(ExportTest, ATargetWhoseAttributesCannotBeReadIsNotCreatedOver) {
  m.write_file("keep.txt", "precious\n");
  open();
  m.fail_host_call(HostCall::kStat, EIO, 1, "keep.txt");
  export_to("keep.txt");
  EXPECT_EQ(cells(8, 20, 31), "Critical Error: General Failure");
  m.press("a");  // fail the call
  EXPECT_EQ(box_text(), "Invalid filename.  Try again?  Y/N");
  m.press("n");
  EXPECT_EQ(m.read_file("keep.txt"), "precious\n");
}

// Ignoring lets the export go on, but what was skipped is lost: the export
// is reported as failed, never passed off as done.
TEST_F(ExportTest, ADeviceFaultNamesTheDeviceAndIgnoringItIsReportedAsAnOutputError) {
  open();
  m.fail_host_call(HostCall::kWrite, EIO, 1, "/dev/null");
  export_to("/dev/null");
  m.press("o");
  EXPECT_EQ(cells(8, 20, 27), "Critical Error: Write Fault");
  EXPECT_EQ(cells(10, 20, 16), "Device: null    ");
  m.press("i");
  EXPECT_EQ(cells(11, 5, 17), "File Output Error");
  m.press("Space");
  EXPECT_TRUE(m.waiting());
}

TEST(ExportUnderOldDos, AbortingAWriteFaultEndsTheProgram) {
  HeadlessMachine::Options options;
  options.dos_version = {2, 11};
  HeadlessMachine m(options);
  m.set_env("HOME", m.dir().c_str());
  m.write_file("t.txt", "one\n");
  m.start(kivo_main, {"t.txt"});
  m.fail_host_call(HostCall::kWrite, EIO, 1, kNewFile);
  m.press("F1");
  m.type("out.txt");
  m.press("Enter");
  EXPECT_EQ(m.cells(8, 20, 27), "Critical Error: Write Fault");
  m.press("a");
  ASSERT_TRUE(m.ended());
  EXPECT_EQ(m.exit_status(), kCriticalEndStatus);
}

}  // namespace
}  // namespace kivo
