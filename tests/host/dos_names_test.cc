// The names the machine gives a DOS program for host files: the PC's
// characters for UTF-8, aliases for names DOS cannot hold (in the directory
// search, in opening and in the command line), drives for long paths, the
// real names shown back, and the read-only attribute as the PC means it.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "host/pc_names.h"
#include "host/testing/headless.h"

namespace kivo {
namespace {

using Names = std::vector<std::string>;

const std::string kLogStart = "2026-12-24T10-00-00_payments-service_eu-west-1_worker-";
const std::string kCafe = "caf\xC3\xA9.txt";  // café.txt on the host

class DosNamesTest : public ::testing::Test {
 protected:
  // Every name find first and next report for the pattern.
  Names find(const std::string& pattern) {
    Names names;
    DiskTransferArea dta;
    m.dos_set_dta(&dta);
    for (int err = m.dos_find_first(pattern.c_str(), 0); err == 0; err = m.dos_find_next()) {
      names.emplace_back(reinterpret_cast<const char*>(&dta.bytes[kDtaNameOffset]));
    }
    return names;
  }
  // The bytes of the file the DOS name opens, or the error.
  std::string read(const std::string& dos_name) {
    const DosResult r = m.dos_open(dos_name.c_str(), DosAccess::kRead);
    if (!r.ok()) return "error " + std::to_string(r.error);
    char buf[64];
    const DosResult n = m.dos_read(r.value, buf, sizeof buf);
    m.dos_close(r.value);
    return std::string(buf, static_cast<size_t>(n.value));
  }

  HeadlessMachine m;
};

TEST_F(DosNamesTest, TheSearchGivesThePcsCharactersAndAliasesThatOpenTheirFiles) {
  m.write_file(kLogStart + "7_access.log", "seven");
  m.write_file(kLogStart + "8_access.log", "eight");
  m.write_file("2026-1~1.log", "a real name like an alias");
  m.write_file(kCafe, "cafe");
  m.write_file("\xE6\x97\xA5\xE6\x9C\xAC.txt", "nihon");  // 日本.txt
  m.write_file("back\\slash", "slash");
  // In byte order of the host names; "2026-1~1.log" is taken, so the
  // aliases go on from ~2.
  EXPECT_EQ(find("*.*"), (Names{"2026-1~2.log", "2026-1~3.log", "2026-1~1.log", "back_s~1",
                                "caf\x82.txt", "__~1.txt"}));
  EXPECT_EQ(read("2026-1~2.LOG"), "seven");  // letter case does not matter
  EXPECT_EQ(read("2026-1~3.log"), "eight");
  EXPECT_EQ(read("2026-1~1.log"), "a real name like an alias");
  EXPECT_EQ(read("caf\x82.txt"), "cafe");
  EXPECT_EQ(read("__~1.txt"), "nihon");
  EXPECT_EQ(read("back_s~1"), "slash");
  // The same aliases for the rest of the run, and either name matches.
  EXPECT_EQ(find("*worker-8*"), (Names{"2026-1~3.log"}));
  EXPECT_EQ(find("2026-1~3.*"), (Names{"2026-1~3.log"}));
  EXPECT_EQ(find("CAF\x82*"), (Names{"caf\x82.txt"}));
  // The real names, for showing.
  EXPECT_EQ(m.dos_long_name("2026-1~3.log"), kLogStart + "8_access.log");
  EXPECT_EQ(m.dos_long_name("C:__~1.txt"), "C:??.txt");
  EXPECT_EQ(m.dos_long_name("caf\x82.txt"), "caf\x82.txt");
  EXPECT_EQ(m.dos_long_name("sub\\notes.txt"), "sub\\notes.txt");
}

TEST_F(DosNamesTest, NamesAreWrittenOnTheHostInUtf8AndAliasesWorkInEveryPart) {
  const std::string dir = std::string(70, 'd');
  m.make_directory(dir);
  m.write_file(dir + "/inner.txt", "inner");
  DosResult r = m.dos_create("caf\x82 cr\x8Ame.txt");  // typed as the PC's characters
  ASSERT_TRUE(r.ok());
  m.dos_close(r.value);
  EXPECT_TRUE(std::filesystem::exists(m.file("caf\xC3\xA9 cr\xC3\xA8me.txt")));
  EXPECT_EQ(m.host_path("caf\x82"), m.file(kCafe.substr(0, 5)));
  // A directory's alias, made by a search of its own directory, or at the
  // first name that looks like one.
  EXPECT_EQ(read("dddddd~1\\inner.txt"), "inner");
  EXPECT_EQ(find("dddddd~1\\*"), (Names{"inner.txt"}));
  EXPECT_EQ(m.dos_long_name("dddddd~1\\inner.txt"), dir + "\\inner.txt");
  EXPECT_EQ(read("dddddd~9\\inner.txt"), "error " + std::to_string(ENOENT));
}

TEST_F(DosNamesTest, TheCommandLineGetsAliasesForNamesAndDrivesForLongDirectories) {
  const std::string dir = m.dir() + "/" + std::string(70, 'd');
  const std::string other = m.dir() + "/" + std::string(70, 'e');
  std::filesystem::create_directory(dir);
  std::filesystem::create_directory(other);
  const std::string long_name = kLogStart + "7_access.log";
  m.write_file(long_name, "");
  m.write_file(kCafe, "");
  m.write_file("a.txt", "");
  m.write_file("b.txt", "");
  m.write_file("a:b", "");
  const std::string own61(kHeldNameChars, 'n');
  struct Case {
    std::string host;
    std::string dos;
  };
  for (const Case& c : {
           Case{"a.txt", "a.txt"},
           Case{kCafe, "caf\x82.txt"},
           Case{long_name, "2026-1~1.log"},
           Case{"missing-" + std::string(70, 'm') + ".txt", "missin~1.txt"},
           Case{"a:b", "a_b~1"},        // a file of that name
           Case{"c:a.txt", "c:a.txt"},  // none: DOS's drive prefix
           Case{"sub\\x.txt", "sub\\x.txt"},
           Case{dir + "/x.log", "D:\\x.log"},
           Case{dir + "/" + own61, "D:\\" + own61},
           Case{dir + "/" + long_name, "D:\\2026-1~1.log"},
           Case{other + "/y.log", "E:\\y.log"},
           Case{dir + "/z.log", "D:\\z.log"},
       }) {
    EXPECT_EQ(m.program_arguments({c.host}), Names{c.dos}) << c.host;
  }
  EXPECT_EQ(m.host_path("D:\\z.log"), dir + "/z.log");
  // Patterns stay patterns, and their matches get the same treatment.
  EXPECT_EQ(m.program_arguments({"*.txt", "2026*"}),
            (Names{"a.txt", "b.txt", "caf\x82.txt", "2026-1~1.log"}));
  m.make_directory("sub");
  m.write_file("sub/" + own61, "");
  EXPECT_EQ(m.program_arguments({"sub/n*"}), Names{"F:\\" + own61});  // 65 with "sub/"
}

TEST_F(DosNamesTest, PathsBeyondTheLastDriveLetterGetAliasesForTheirDirectories) {
  Names files;
  for (char d = 'a'; d <= 'x'; ++d) files.push_back("/" + std::string(69, d) + "/f.txt");
  const Names dos = m.program_arguments(files);  // 24 directories, 23 letters
  EXPECT_EQ(dos[0], "D:\\f.txt");
  EXPECT_EQ(dos[22], "Z:\\f.txt");
  EXPECT_EQ(dos[23], "/xxxxxx~1/f.txt");
  EXPECT_EQ(m.host_path(dos[23]), files[23]);
}

TEST_F(DosNamesTest, TheEnvironmentIsReadInThePcsCharacters) {
  m.set_env("KIVO", ("/home/jos\xC3\xA9/" + kCafe).c_str());
  m.set_env("NAME", "\xE6\x97\xA5");
  EXPECT_STREQ(m.dos_getenv("KIVO"), "/home/jos\x82/caf\x82.txt");
  EXPECT_STREQ(m.dos_getenv("NAME"), "?");
  EXPECT_EQ(m.dos_getenv("UNSET"), nullptr);
}

// The read-only attribute is a file nobody may write: another user's file
// that this user may read is not read-only, though writing it fails.
TEST_F(DosNamesTest, AnotherUsersReadableFileIsNotReadOnly) {
  if (geteuid() != 0) GTEST_SKIP() << "needs the superuser, to be another user";
  m.write_file("theirs.txt", "theirs");
  m.write_file("locked.txt", "locked");
  ASSERT_EQ(chmod(m.dir().c_str(), 0755), 0);
  ASSERT_EQ(chmod(m.file("theirs.txt").c_str(), 0644), 0);
  ASSERT_EQ(chmod(m.file("locked.txt").c_str(), 0444), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // As nobody: every failed check is an exit status of its own.
    if (setgid(65534) != 0 || setuid(65534) != 0) _exit(10);
    if (m.dos_get_attributes("theirs.txt").value != kAttrArchive) _exit(11);
    if (m.dos_get_attributes("locked.txt").value != (kAttrArchive | kAttrReadOnly)) _exit(12);
    if (m.dos_open("theirs.txt", DosAccess::kWrite).error != EACCES) _exit(13);
    if (read("theirs.txt") != "theirs") _exit(14);
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
}  // namespace kivo
