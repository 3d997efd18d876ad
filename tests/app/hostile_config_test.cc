// Configuration files as a user may find them (missing, cut short, too
// long, garbage, a directory, unreadable) at start-up, and F2 saving over
// them, on a full disk and over a read-only file: the viewer starts with
// what it can use, and a save either leaves a whole record or the old file
// and says why.
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <random>
#include <set>
#include <string>

#include "run_fixture.h"

namespace kivo {
namespace {

constexpr char kCfg[] = "KIVO.CFG";

// A valid record with the status line at the bottom and the arrow on row 5,
// so that the viewer shows whether it was used.
std::string bottom_bar_record() {
  std::string r(164, '\0');
  const char colours[] = {7, 0, 15, 0, 0, 7, 0, 7};
  r.replace(0, 8, colours, 8);
  r[9] = 2;
  r[12] = static_cast<char>(5 << 3 | 1);
  r.replace(144, 6, "TARNIV");
  return r;
}

std::string random_bytes(size_t n, unsigned seed) {
  std::mt19937 gen(seed);
  std::string out(n, '\0');
  for (char& c : out) c = static_cast<char>(gen());
  return out;
}

// The new files a save made ("*.$$$") and left.
int new_files(const HeadlessMachine& m) {
  int n = 0;
  for (const auto& e : std::filesystem::directory_iterator(m.dir())) {
    if (e.path().filename().string().ends_with(".$$$")) ++n;
  }
  return n;
}

enum class Shape { kNone, kBytes, kDirectory, kUnreadable };

TEST(HostileConfigTest, TheViewerStartsWithWhatItCanUseAndF2LeavesAWholeRecord) {
  struct Case {
    const char* what;
    Shape shape;
    std::string bytes;
    bool used;  // the record's bottom status line shows
    bool f2_saves;
  };
  const std::string good = bottom_bar_record();
  std::string signed_garbage = random_bytes(164, 7);
  signed_garbage.replace(144, 6, "TARNIV");
  const Case cases[] = {
      {"missing", Shape::kNone, "", false, true},
      {"empty", Shape::kBytes, "", false, true},
      {"163 bytes", Shape::kBytes, good.substr(0, 163), false, true},
      {"165 bytes", Shape::kBytes, good + "x", true, true},
      {"random bytes", Shape::kBytes, random_bytes(164, 1), false, true},
      {"a long random file", Shape::kBytes, random_bytes(5000, 2), false, true},
      {"random bytes with the signature", Shape::kBytes, signed_garbage, false, true},
      {"a directory", Shape::kDirectory, "", false, false},
      {"unreadable", Shape::kUnreadable, good, false, true},
  };
  for (const Case& c : cases) {
    HeadlessMachine m;
    m.set_env("HOME", m.dir().c_str());
    m.set_env("PATH", "/nonexistent");
    m.write_file("t.txt", "one\ntwo\nthree\n");
    switch (c.shape) {
      case Shape::kNone:
        break;
      case Shape::kBytes:
        m.write_file(kCfg, c.bytes);
        break;
      case Shape::kDirectory:
        std::filesystem::create_directory(m.file(kCfg));
        break;
      case Shape::kUnreadable:
        m.write_file(kCfg, c.bytes);
        // Refused as an unreadable file is, for any user.
        m.fail_host_call(HostCall::kOpen, EACCES, 1, kCfg);
        break;
    }
    m.start(kivo_main, {"t.txt"});
    ASSERT_TRUE(m.waiting()) << c.what;
    const int status_row = c.shape == Shape::kBytes && c.bytes == signed_garbage
                               ? -1  // wherever its garbage puts it
                           : c.used ? 24
                                    : 0;
    if (status_row >= 0) {
      EXPECT_EQ(m.cells(status_row, 8, 14), "< Current Line") << c.what;
    }
    m.press("F2");
    ASSERT_TRUE(m.waiting()) << c.what;
    if (c.f2_saves) {
      const std::string saved = m.read_file(kCfg);
      ASSERT_EQ(saved.size(), 164u) << c.what;
      EXPECT_EQ(saved.substr(144, 6), "TARNIV") << c.what;
    } else {
      EXPECT_EQ(m.cells(11, 5, 34), "Settings not saved: Is a directory") << c.what;
      m.press("Space");
      EXPECT_TRUE(std::filesystem::is_directory(m.file(kCfg))) << c.what;
    }
    EXPECT_EQ(new_files(m), 0) << c.what;
    m.press("Alt-X");
    EXPECT_EQ(m.exit_status(), 0) << c.what;
  }
}

using ConfigSaveTest = RunTest;

TEST_F(ConfigSaveTest, F2OnAFullDiskKeepsTheSavedSettingsForTheNextStart) {
  m.write_file(kCfg, bottom_bar_record());
  open(numbered(30));
  m.press("F6");  // no status line
  m.fail_host_call(HostCall::kWrite, ENOSPC);
  m.press("F2");
  EXPECT_EQ(m.cells(11, 5, 47), "Settings not saved: No space left on device    ");
  m.press("Space");
  EXPECT_EQ(m.read_file(kCfg), bottom_bar_record());
  EXPECT_EQ(new_files(m), 0);
  m.press("Alt-X");
  EXPECT_EQ(m.exit_status(), 0);

  // The next run starts with the settings saved before.
  HeadlessMachine next;
  next.set_env("HOME", m.dir().c_str());
  next.set_env("PATH", "/nonexistent");
  next.write_file("t.txt", numbered(30));
  next.set_env("KIVO", m.file(kCfg).c_str());
  next.start(kivo_main, {"t.txt"});
  EXPECT_EQ(next.cells(24, 8, 14), "< Current Line");
}

TEST_F(ConfigSaveTest, F2OverAReadOnlyFileLeavesItAndTheViewerGoesOn) {
  m.write_file(kCfg, bottom_bar_record());
  ASSERT_EQ(chmod(m.file(kCfg).c_str(), 0444), 0);
  open(numbered(30));
  m.press("F6 F2");
  EXPECT_EQ(m.cells(11, 5, 37), "Settings not saved: Permission denied");
  m.press("Down");
  EXPECT_EQ(m.read_file(kCfg), bottom_bar_record());
  EXPECT_EQ(new_files(m), 0);
  ASSERT_TRUE(m.waiting());
  EXPECT_EQ(m.screen().find("Current Line"), std::string::npos);  // F6 still in force
}

}  // namespace
}  // namespace kivo
