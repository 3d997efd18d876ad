// The machine's services for replacing a file whole, on the real file
// system: where a name leads through its links (owners, shared directories,
// loops), a new file made beside the final target under a name of its own,
// put in place with the old file's mode and owner or removed, and only it;
// appending at the end at every write beside another writer; the terminal
// in use recognised under its names.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include "host/testing/headless.h"

namespace kivo {
namespace {

constexpr uid_t kOtherUser = 65534;  // nobody

namespace fs = std::filesystem;

// A directory of the test's outside the machine's, removed however the test
// ends.
struct RemovedAtEnd {
  std::string path;
  ~RemovedAtEnd() {
    std::error_code ec;
    fs::remove_all(path, ec);
  }
};

// The names of a directory, in byte order.
std::vector<std::string> names_in(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

bool root() {
  return geteuid() == 0;
}

struct stat status_of(const std::string& path) {
  struct stat s {};
  EXPECT_EQ(::lstat(path.c_str(), &s), 0) << path;
  return s;
}

// Writes through a handle of the machine, whole.
void put(HeadlessMachine& m, int h, const std::string& bytes) {
  const DosResult r = m.dos_write(h, bytes.data(), static_cast<uint16_t>(bytes.size()));
  ASSERT_TRUE(r.ok());
  ASSERT_EQ(r.value, static_cast<int32_t>(bytes.size()));
}

TEST(Replacement, ANewFileBesideTakesThePlaceWithTheOldModeAndOwner) {
  HeadlessMachine m;
  m.write_file("t.cfg", "old");
  ASSERT_EQ(chmod(m.file("t.cfg").c_str(), 0640), 0);
  if (root()) ASSERT_EQ(chown(m.file("t.cfg").c_str(), kOtherUser, kOtherUser), 0);
  DosTarget target;
  const DosResult r = m.dos_create_beside("t.cfg", target);
  ASSERT_TRUE(r.ok()) << std::strerror(r.error);
  EXPECT_TRUE(target.exists);
  EXPECT_EQ(target.status.kind, FileKind::kRegular);
  EXPECT_TRUE(target.status.replaceable);
  // A name of its own, beside the old file, which is untouched meanwhile.
  const std::vector<std::string> names = names_in(m.dir());
  ASSERT_EQ(names.size(), 2u);
  EXPECT_TRUE(std::regex_match(names[0], std::regex("[0-9A-F]{8}\\.\\$\\$\\$"))) << names[0];
  // Nobody else reads what it holds while it is written.
  EXPECT_EQ(status_of(m.file(names[0])).st_mode & 07777, 0600u);
  put(m, r.value, "new");
  EXPECT_EQ(m.read_file("t.cfg"), "old");
  EXPECT_EQ(m.dos_commit(r.value), 0);
  const DosResult placed = m.dos_put_in_place(r.value);
  ASSERT_TRUE(placed.ok()) << std::strerror(placed.error);
  EXPECT_EQ(m.read_file("t.cfg"), "new");
  EXPECT_EQ(names_in(m.dir()), std::vector<std::string>{"t.cfg"});
  const struct stat s = status_of(m.file("t.cfg"));
  EXPECT_EQ(s.st_mode & 07777, 0640u);
  if (root()) {
    EXPECT_EQ(s.st_uid, kOtherUser);
    EXPECT_EQ(s.st_gid, kOtherUser);
  }
  EXPECT_EQ(m.dos_put_in_place(r.value).error, EBADF);  // the handle is gone

  // With no file to replace, the new one gets a new file's mode.
  const mode_t mask = umask(027);
  const DosResult made = m.dos_create_beside("new.cfg", target);
  ASSERT_TRUE(made.ok());
  EXPECT_FALSE(target.exists);
  ASSERT_TRUE(m.dos_put_in_place(made.value).ok());
  EXPECT_EQ(status_of(m.file("new.cfg")).st_mode & 07777, 0640u);
  umask(mask);
}

TEST(Replacement, AFileWithOtherNamesIsNoFileANewOneCanStandIn) {
  HeadlessMachine m;
  m.write_file("a.txt", "x");
  ASSERT_EQ(link(m.file("a.txt").c_str(), m.file("b.txt").c_str()), 0);
  DosTarget target;
  ASSERT_EQ(m.dos_target_status("a.txt", target), 0);
  EXPECT_EQ(target.status.links, 2u);
  EXPECT_FALSE(target.status.replaceable);
  ASSERT_EQ(m.dos_target_status("/dev/null", target), 0);
  EXPECT_EQ(target.status.kind, FileKind::kCharDevice);
  EXPECT_FALSE(target.status.replaceable);
}

// The new file stands beside the file a link leads to, so that renaming it
// there never crosses into another file system (EXDEV), and the link stays.
TEST(Replacement, ThroughALinkTheNewFileStandsBesideTheFinalTarget) {
  HeadlessMachine m;
  const std::string other_fs = "/dev/shm";
  struct stat here {};
  struct stat there {};
  const bool foreign = ::stat(m.dir().c_str(), &here) == 0 &&
                       ::stat(other_fs.c_str(), &there) == 0 && here.st_dev != there.st_dev;
  const std::string dir =
      foreign ? other_fs + "/kivo-replacement-" + std::to_string(getpid()) : m.file("elsewhere");
  if (!foreign) std::printf("(%s is on the same file system: no EXDEV case)\n", other_fs.c_str());
  fs::create_directory(dir);
  const RemovedAtEnd removed{dir};
  std::ofstream(dir + "/real.cfg") << "old";
  ASSERT_EQ(symlink((dir + "/real.cfg").c_str(), m.file("step.cfg").c_str()), 0);
  ASSERT_EQ(symlink("step.cfg", m.file("k.cfg").c_str()), 0);

  DosTarget target;
  const DosResult r = m.dos_create_beside("k.cfg", target);
  ASSERT_TRUE(r.ok()) << std::strerror(r.error);
  EXPECT_TRUE(target.through_link);
  EXPECT_TRUE(target.links_owned);
  EXPECT_EQ(names_in(dir).size(), 2u);  // real.cfg and the new file
  put(m, r.value, "new");
  ASSERT_TRUE(m.dos_put_in_place(r.value).ok());
  std::ifstream in(dir + "/real.cfg");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "new");
  EXPECT_TRUE(fs::is_symlink(m.file("k.cfg")));
  EXPECT_EQ(names_in(dir), std::vector<std::string>{"real.cfg"});
}

TEST(Replacement, ClosingInsteadRemovesOnlyTheFileItMade) {
  HeadlessMachine m;
  m.write_file("t.cfg", "old");
  DosTarget target;
  DosResult r = m.dos_create_beside("t.cfg", target);
  ASSERT_TRUE(r.ok());
  put(m, r.value, "half");
  EXPECT_EQ(m.dos_close(r.value), 0);
  EXPECT_EQ(names_in(m.dir()), std::vector<std::string>{"t.cfg"});
  EXPECT_EQ(m.read_file("t.cfg"), "old");

  // Someone gave the new file's name to a file of theirs meanwhile: it stays.
  r = m.dos_create_beside("t.cfg", target);
  ASSERT_TRUE(r.ok());
  std::string made;
  for (const std::string& n : names_in(m.dir())) {
    if (n != "t.cfg") made = n;
  }
  ASSERT_EQ(rename(m.file(made).c_str(), m.file("moved").c_str()), 0);
  m.write_file(made, "theirs");
  EXPECT_EQ(m.dos_close(r.value), 0);
  EXPECT_EQ(m.read_file(made), "theirs");
}

TEST(Replacement, AFailedCloseOrRenameLeavesTheTargetAndNoNewFile) {
  struct Case {
    HostCall call;
    int error;
    int renaming;  // what value tells: the data was whole
  };
  for (const Case& c : {Case{HostCall::kClose, ENOSPC, 0}, Case{HostCall::kRename, EIO, 1}}) {
    HeadlessMachine m;
    m.write_file("t.cfg", "old");
    DosTarget target;
    const DosResult r = m.dos_create_beside("t.cfg", target);
    ASSERT_TRUE(r.ok());
    put(m, r.value, "new");
    m.fail_host_call(c.call, c.error);
    const DosResult placed = m.dos_put_in_place(r.value);
    EXPECT_EQ(placed.error, c.error);
    EXPECT_EQ(placed.value, c.renaming);
    EXPECT_EQ(m.read_file("t.cfg"), "old");
    EXPECT_EQ(names_in(m.dir()), std::vector<std::string>{"t.cfg"});
  }
  // A read-only file is not replaced, as DOS would not delete it.
  HeadlessMachine m;
  m.write_file("t.cfg", "old");
  m.make_read_only("t.cfg");
  DosTarget target;
  const DosResult r = m.dos_create_beside("t.cfg", target);
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(m.dos_put_in_place(r.value).error, EACCES);
  EXPECT_EQ(m.read_file("t.cfg"), "old");
  EXPECT_EQ(names_in(m.dir()), std::vector<std::string>{"t.cfg"});
  // No directory to make it in.
  EXPECT_EQ(m.dos_create_beside("nodir/t.cfg", target).error, ENOENT);
}

TEST(TargetStatus, TellsWhoseLinksLeadWhereAndWhetherOthersWriteTheDirectory) {
  HeadlessMachine m;
  m.write_file("mine.cfg", "x");
  ASSERT_EQ(symlink("mine.cfg", m.file("to-mine").c_str()), 0);
  ASSERT_EQ(symlink("nothing-yet.cfg", m.file("dangling").c_str()), 0);
  ASSERT_EQ(symlink("loop-b", m.file("loop-a").c_str()), 0);
  ASSERT_EQ(symlink("loop-a", m.file("loop-b").c_str()), 0);
  fs::create_directory(m.file("shared"));
  ASSERT_EQ(chmod(m.file("shared").c_str(), 01777), 0);

  DosTarget t;
  ASSERT_EQ(m.dos_target_status("mine.cfg", t), 0);
  EXPECT_TRUE(t.exists && t.status.owned && !t.through_link && !t.shared_directory);
  ASSERT_EQ(m.dos_target_status("to-mine", t), 0);
  EXPECT_TRUE(t.exists && t.through_link && t.links_owned);
  ASSERT_EQ(m.dos_target_status("dangling", t), 0);
  EXPECT_TRUE(!t.exists && t.through_link);
  ASSERT_EQ(m.dos_target_status("absent.cfg", t), 0);
  EXPECT_TRUE(!t.exists && !t.through_link);
  EXPECT_EQ(m.dos_target_status("loop-a", t), ELOOP);
  EXPECT_EQ(m.dos_target_status("nodir/x.cfg", t), ENOENT);
  ASSERT_EQ(m.dos_target_status("shared\\x.cfg", t), 0);
  EXPECT_TRUE(t.shared_directory);

  if (!root()) {
    std::printf("(not the superuser: the other user's link and directory cases are left out)\n");
    return;
  }
  // A link of another user's, and a directory another user owns (which
  // that user may write, whatever its mode).
  ASSERT_EQ(lchown(m.file("to-mine").c_str(), kOtherUser, kOtherUser), 0);
  ASSERT_EQ(m.dos_target_status("to-mine", t), 0);
  EXPECT_FALSE(t.links_owned);
  fs::create_directory(m.file("theirs"));
  ASSERT_EQ(chmod(m.file("theirs").c_str(), 0755), 0);
  ASSERT_EQ(chown(m.file("theirs").c_str(), kOtherUser, kOtherUser), 0);
  m.write_file("theirs/x.cfg", "x");
  ASSERT_EQ(chown(m.file("theirs/x.cfg").c_str(), kOtherUser, kOtherUser), 0);
  ASSERT_EQ(m.dos_target_status("theirs\\x.cfg", t), 0);
  EXPECT_TRUE(t.shared_directory && t.exists && !t.status.owned);
}

// A handle moved to the end writes at the end at every write, as O_APPEND
// does: another program's lines written between its writes all stay.
TEST(Append, AHandleMovedToTheEndWritesWhereverTheEndIsThen) {
  for (const HeadlessDisk disk : {HeadlessDisk::kTemporaryDirectory, HeadlessDisk::kMemory}) {
    HeadlessMachine::Options options;
    options.disk = disk;
    HeadlessMachine m(options);
    m.write_file("log.txt", "start\n");
    const DosResult mine = m.dos_open("log.txt", DosAccess::kWrite);
    ASSERT_TRUE(mine.ok());
    ASSERT_TRUE(m.dos_seek(mine.value, 0, 2).ok());
    // The other writer: a handle of its own moved to the end the same way.
    const DosResult other = m.dos_open("log.txt", DosAccess::kWrite);
    ASSERT_TRUE(other.ok());
    ASSERT_TRUE(m.dos_seek(other.value, 0, 2).ok());
    std::string expected = "start\n";
    for (int i = 0; i < 50; ++i) {
      const std::string theirs = "their line " + std::to_string(i) + "\n";
      const std::string ours = "our line " + std::to_string(i) + "\n";
      put(m, other.value, theirs);
      put(m, mine.value, ours);
      expected += theirs + ours;
    }
    // Moved anywhere else, the handle writes there again.
    ASSERT_TRUE(m.dos_seek(mine.value, 0, 0).ok());
    put(m, mine.value, "START");
    expected.replace(0, 5, "START");
    m.dos_close(mine.value);
    m.dos_close(other.value);
    EXPECT_EQ(m.read_file("log.txt"), expected);
  }
}

TEST(Append, AnotherProcessesAppendsMeanwhileAllStay) {
  HeadlessMachine m;
  m.write_file("log.txt", "");
  const int theirs = ::open(m.file("log.txt").c_str(), O_WRONLY | O_APPEND);
  ASSERT_GE(theirs, 0);
  const DosResult mine = m.dos_open("log.txt", DosAccess::kWrite);
  ASSERT_TRUE(m.dos_seek(mine.value, 0, 2).ok());
  for (int i = 0; i < 100; ++i) {
    ASSERT_EQ(::write(theirs, "t\n", 2), 2);
    put(m, mine.value, "m\n");
  }
  ::close(theirs);
  m.dos_close(mine.value);
  std::string expected;
  for (int i = 0; i < 100; ++i) expected += "t\nm\n";
  EXPECT_EQ(m.read_file("log.txt"), expected);
}

// A pseudo-terminal of the test's own stands for the terminal the machine
// draws on.
TEST(Terminal, TheTerminalInUseIsRecognisedUnderEveryNameAndNoOtherIs) {
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  const int other = posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0 || other < 0 || grantpt(master) != 0 || unlockpt(master) != 0 ||
      grantpt(other) != 0 || unlockpt(other) != 0) {
    std::printf("(no pseudo-terminals here: %s)\n", std::strerror(errno));
    GTEST_SKIP();
  }
  const std::string name = ptsname(master), other_name = ptsname(other);
  const int slave = ::open(name.c_str(), O_RDWR | O_NOCTTY);
  ASSERT_GE(slave, 0);
  HeadlessMachine m;
  DosFileStatus st;
  ASSERT_EQ(m.dos_file_status(name.c_str(), st), 0);
  EXPECT_FALSE(st.terminal);  // not until the machine draws on it
  m.use_terminal(slave);
  ASSERT_EQ(symlink(name.c_str(), m.file("alias").c_str()), 0);
  const std::string by_descriptor = "/dev/fd/" + std::to_string(slave);
  for (const std::string& n : {name, std::string("alias"), by_descriptor}) {
    ASSERT_EQ(m.dos_file_status(n.c_str(), st), 0) << n;
    EXPECT_TRUE(st.terminal) << n;
  }
  for (const std::string& n : {other_name, std::string("/dev/null")}) {
    ASSERT_EQ(m.dos_file_status(n.c_str(), st), 0) << n;
    EXPECT_FALSE(st.terminal) << n;
  }
  ::close(slave);
  ::close(master);
  ::close(other);
}

}  // namespace
}  // namespace kivo
