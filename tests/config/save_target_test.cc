// Where F2 may write, on the real file system: a missing file is created
// and a regular file replaced, never a device, named pipe or directory; a
// link is followed only when it and its file are the user's; in a directory
// others may write only the user's own file is replaced; a link into
// another file system, a path of any length and a user's own KIVO.$$$ all
// work out; and reading never waits on a pipe or device. Cases that need
// the superuser (mknod, files of another user) say so when skipped.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

#include "config/config_file.h"
#include "dos/dos.h"
#include "host/testing/headless.h"

namespace kivo {
namespace {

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

constexpr uid_t kOtherUser = 65534;  // nobody

bool root() {
  return geteuid() == 0;
}

// A signed record with a recognisable marker word.
Settings record() {
  Settings s;
  s.bytes.fill(0);
  std::memcpy(s.signature(), "TARNIV", 7);
  s.set_marker_word(0x0029);
  return s;
}

struct Save {
  SettingsSave result;
  int error;
};

Save save(HeadlessMachine& m, const std::string& name) {
  Settings s = record();
  int error = 0;
  const SettingsSave r = save_settings(m, name.c_str(), s, 5, &error);
  return {r, r == SettingsSave::kSaved ? 0 : error};
}

// The names in a directory that a save may have left behind.
int new_files(const std::string& dir) {
  int n = 0;
  for (const auto& e : fs::directory_iterator(dir)) {
    const std::string name = e.path().filename();
    if (name.ends_with(".$$$") && name != "KIVO.$$$") ++n;
  }
  return n;
}

TEST(SettingsRefusal, OnlyAMissingOrRegularFileOfTheUsersOwnMayBeWritten) {
  struct Case {
    const char* what;
    DosTarget target;
    int error;
  };
  const auto file = [](FileKind kind, bool owned, bool writable = true) {
    DosTarget t;
    t.exists = true;
    t.status.kind = kind;
    t.status.owned = owned;
    t.status.mode = writable ? kStatWritable : 0;
    return t;
  };
  const auto with = [](DosTarget t, bool link, bool links_owned, bool shared) {
    t.through_link = link;
    t.links_owned = links_owned;
    t.shared_directory = shared;
    return t;
  };
  DosTarget missing;
  DosTarget terminal = file(FileKind::kCharDevice, true);
  terminal.status.terminal = true;
  const Case cases[] = {
      {"missing", missing, 0},
      {"the user's file", file(FileKind::kRegular, true), 0},
      {"another user's file in the user's directory", file(FileKind::kRegular, false), 0},
      {"read-only", file(FileKind::kRegular, true, false), EACCES},
      {"directory", file(FileKind::kDirectory, true), EISDIR},
      {"character device", file(FileKind::kCharDevice, false), kErrorIsDevice},
      {"block device", file(FileKind::kBlockDevice, false), kErrorIsDevice},
      {"the terminal", terminal, kErrorIsTerminal},
      {"named pipe", file(FileKind::kFifo, true), kErrorIsPipe},
      {"socket", file(FileKind::kSocket, true), kErrorNotRegular},
      {"own link to own file", with(file(FileKind::kRegular, true), true, true, false), 0},
      {"own link to nothing yet", with(missing, true, true, false), 0},
      {"another user's link", with(file(FileKind::kRegular, true), true, false, false),
       kErrorForeignLink},
      {"another user's link to nothing", with(missing, true, false, false), kErrorForeignLink},
      {"own link to another user's file", with(file(FileKind::kRegular, false), true, true, false),
       kErrorForeignTarget},
      {"another user's file where others write",
       with(file(FileKind::kRegular, false), false, true, true), kErrorForeignFile},
      {"own file where others write", with(file(FileKind::kRegular, true), false, true, true), 0},
      {"a new file where others write", with(missing, false, true, true), 0},
  };
  for (const Case& c : cases) EXPECT_EQ(settings_refusal(c.target), c.error) << c.what;
}

TEST(SaveTarget, DevicesPipesAndDirectoriesAreNeverReplacedAndSaySo) {
  HeadlessMachine m;
  ASSERT_EQ(mkfifo(m.file("pipe.cfg").c_str(), 0600), 0);
  fs::create_directory(m.file("dir.cfg"));
  struct Case {
    std::string name;
    int error;
  } cases[] = {{"/dev/null", kErrorIsDevice}, {"pipe.cfg", kErrorIsPipe}, {"dir.cfg", EISDIR}};
  for (const Case& c : cases) {
    const Save s = save(m, c.name);
    EXPECT_EQ(s.result, SettingsSave::kRefused) << c.name;
    EXPECT_EQ(s.error, c.error) << c.name;
  }
  EXPECT_TRUE(fs::is_character_file("/dev/null"));
  EXPECT_TRUE(fs::is_fifo(m.file("pipe.cfg")));
  EXPECT_TRUE(fs::is_directory(m.file("dir.cfg")));
  EXPECT_EQ(new_files(m.dir()), 0);
  EXPECT_STREQ(error_text(kErrorIsDevice), "Is a device");

  if (!root()) {
    std::printf("(not the superuser: no device node of the test's own)\n");
    return;
  }
  // A device node in a scratch tree, as the user's own file there.
  ASSERT_EQ(mknod(m.file("null.cfg").c_str(), S_IFCHR | 0666, makedev(1, 3)), 0);
  const Save s = save(m, "null.cfg");
  EXPECT_EQ(s.error, kErrorIsDevice);
  EXPECT_TRUE(fs::is_character_file(m.file("null.cfg")));
}

// The terminal is a device like the others, named for what it is.
TEST(SaveTarget, TheTerminalIsRefusedByName) {
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) {
    std::printf("(no pseudo-terminals here: %s)\n", std::strerror(errno));
    GTEST_SKIP();
  }
  const std::string name = ptsname(master);
  const int slave = ::open(name.c_str(), O_RDWR | O_NOCTTY);
  ASSERT_GE(slave, 0);
  HeadlessMachine m;
  m.use_terminal(slave);
  EXPECT_EQ(save(m, name).error, kErrorIsTerminal);
  ::close(slave);
  ::close(master);
}

TEST(SaveTarget, ReadingNeverWaitsOnAPipeOrADevice) {
  HeadlessMachine m;
  // A pipe with no writer: a read would wait for one that never comes.
  ASSERT_EQ(mkfifo(m.file("pipe.cfg").c_str(), 0600), 0);
  Settings s;
  int16_t row = -1, style = -1;
  EXPECT_EQ(load_settings(m, "pipe.cfg", s, MarkerState{row, style}), SettingsLoad::kNoFile);
  EXPECT_EQ(load_settings(m, "/dev/zero", s, MarkerState{row, style}), SettingsLoad::kNoFile);
  EXPECT_EQ(row, -1);
}

TEST(SaveTarget, TheUsersOwnLinksAreFollowedIntoAnotherFileSystem) {
  HeadlessMachine m;
  const std::string other = "/dev/shm";
  struct stat here {};
  struct stat there {};
  const bool foreign = ::stat(other.c_str(), &there) == 0 && ::stat(m.dir().c_str(), &here) == 0 &&
                       here.st_dev != there.st_dev;
  if (!foreign)
    std::printf("(%s is no other file system here: the link stays on this one)\n", other.c_str());
  const std::string dir =
      foreign ? other + "/kivo-save-target-" + std::to_string(getpid()) : m.file("elsewhere");
  fs::create_directory(dir);
  const RemovedAtEnd removed{dir};
  const std::string real = dir + "/KIVO.CFG";
  ASSERT_EQ(symlink(real.c_str(), m.file("KIVO.CFG").c_str()), 0);
  // A link to nothing yet creates the file it names, beside which the new
  // file was made: no rename crosses file systems.
  EXPECT_EQ(save(m, "KIVO.CFG").result, SettingsSave::kSaved);
  EXPECT_EQ(fs::file_size(real), kSettingsBytes);
  std::filesystem::resize_file(real, 10);
  EXPECT_EQ(save(m, "KIVO.CFG").result, SettingsSave::kSaved);
  EXPECT_EQ(fs::file_size(real), kSettingsBytes);
  EXPECT_TRUE(fs::is_symlink(m.file("KIVO.CFG")));
  EXPECT_EQ(new_files(dir), 0);
}

TEST(SaveTarget, AnotherUsersLinkOrFileIsNotWrittenThrough) {
  if (!root()) {
    std::printf("(not the superuser: files of another user cannot be made)\n");
    GTEST_SKIP();
  }
  HeadlessMachine m;
  // The place beside the program: a directory of PATH that anyone may write.
  fs::create_directory(m.file("bin"));
  ASSERT_EQ(chmod(m.file("bin").c_str(), 0777), 0);
  m.write_file("bashrc", "the victim's own file\n");
  // Planted by another user: a link to the victim's file.
  ASSERT_EQ(symlink(m.file("bashrc").c_str(), m.file("bin/KIVO.CFG").c_str()), 0);
  ASSERT_EQ(lchown(m.file("bin/KIVO.CFG").c_str(), kOtherUser, kOtherUser), 0);
  Save s = save(m, "bin\\KIVO.CFG");
  EXPECT_EQ(s.result, SettingsSave::kRefused);
  EXPECT_EQ(s.error, kErrorForeignLink);
  EXPECT_EQ(m.read_file("bashrc"), "the victim's own file\n");

  // The user's own link, to another user's file.
  fs::remove(m.file("bin/KIVO.CFG"));
  ASSERT_EQ(chown(m.file("bashrc").c_str(), kOtherUser, kOtherUser), 0);
  ASSERT_EQ(symlink(m.file("bashrc").c_str(), m.file("bin/KIVO.CFG").c_str()), 0);
  EXPECT_EQ(save(m, "bin\\KIVO.CFG").error, kErrorForeignTarget);
  EXPECT_EQ(m.read_file("bashrc"), "the victim's own file\n");

  // Another user's file in that directory; then the user's own.
  fs::remove(m.file("bin/KIVO.CFG"));
  m.write_file("bin/KIVO.CFG", "theirs");
  ASSERT_EQ(chown(m.file("bin/KIVO.CFG").c_str(), kOtherUser, kOtherUser), 0);
  EXPECT_EQ(save(m, "bin\\KIVO.CFG").error, kErrorForeignFile);
  EXPECT_EQ(m.read_file("bin/KIVO.CFG"), "theirs");
  ASSERT_EQ(chown(m.file("bin/KIVO.CFG").c_str(), 0, 0), 0);
  EXPECT_EQ(save(m, "bin\\KIVO.CFG").result, SettingsSave::kSaved);
  EXPECT_EQ(m.read_file("bin/KIVO.CFG").size(), kSettingsBytes);
  EXPECT_EQ(new_files(m.file("bin")), 0);
}

TEST(SaveTarget, APathOfAnyLengthSavesAndLoads) {
  HeadlessMachine m;
  std::string dir = m.dir();
  for (int i = 0; i < 4; ++i) {
    dir += "/" + std::string(60, static_cast<char>('a' + i));
    fs::create_directory(dir);
  }
  const std::string name = dir + "/" + std::string(70, 'k') + ".cfg";
  ASSERT_GT(name.size(), 300u);
  ASSERT_EQ(save(m, name).result, SettingsSave::kSaved);
  Settings s;
  int16_t row = -1, style = -1;
  EXPECT_EQ(load_settings(m, name.c_str(), s, MarkerState{row, style}), SettingsLoad::kLoaded);
  EXPECT_EQ(row, 5);
}

TEST(SaveTarget, AUsersOwnKivoDollarFileIsNeverTouched) {
  HeadlessMachine m;
  m.write_file("KIVO.$$$", "the user's own notes");
  EXPECT_EQ(save(m, "KIVO.CFG").result, SettingsSave::kSaved);
  m.fail_host_call(HostCall::kWrite, ENOSPC);
  EXPECT_EQ(save(m, "KIVO.CFG").result, SettingsSave::kWriteFellShort);
  EXPECT_EQ(m.read_file("KIVO.$$$"), "the user's own notes");
  EXPECT_EQ(m.read_file("KIVO.CFG").size(), kSettingsBytes);
  EXPECT_EQ(new_files(m.dir()), 0);
}

TEST(SaveTarget, AMissingDirectorySaysWhy) {
  HeadlessMachine m;
  const Save s = save(m, "/nodir/k.cfg");
  EXPECT_EQ(s.result, SettingsSave::kCannotWrite);
  EXPECT_STREQ(error_text(s.error), "No such file or directory");
}

}  // namespace
}  // namespace kivo
