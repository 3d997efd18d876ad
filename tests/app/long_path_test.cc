// Files whose paths are longer than DOS names hold, started as the command
// line starts them: through a drive letter standing for their directory,
// and an alias for an own name that is too long even so.
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "host/pc_names.h"
#include "run_fixture.h"

namespace kivo {
namespace {

constexpr size_t kPathChars = 120;
constexpr char kFileName[] = "worker.log";

class LongPathTest : public RunTest {
 protected:
  void SetUp() override {
    // The working directory, then one long directory: 120 characters in all
    // with "/worker.log".
    const size_t dir_chars = kPathChars - 1 - std::strlen(kFileName);
    if (m.dir().size() + 2 > dir_chars) GTEST_SKIP() << "TMPDIR too long for the fixture";
    dir = m.dir() + "/" + std::string(dir_chars - m.dir().size() - 1, 'd');
    std::filesystem::create_directory(dir);
    path = dir + "/" + kFileName;
    ASSERT_EQ(path.size(), kPathChars);
  }

  void write(const std::string& file, const std::string& text) {
    std::ofstream(file, std::ios::binary) << text;
  }
  std::string read(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  // Starts the program as the terminal machine does after the options.
  void start_on(const std::vector<std::string>& files) { m.start_from_host(kivo_main, files); }
  std::string status_name() const { return cells(0, 64, 13); }
  std::string box_text(int row) const {
    const std::string s = cells(row, 5, 71);
    return s.substr(0, s.find_last_not_of(' ') + 1);
  }

  std::string dir, path;
};

TEST_F(LongPathTest, TheFileIsShownAndInspectedUnderItsOwnName) {
  m.set_env("TZ", "UTC0");
  write(path, numbered(30));
  start_on({path});
  ASSERT_TRUE(m.waiting());
  EXPECT_EQ(rows(1, 2), " line 01\n line 02\n");
  EXPECT_EQ(status_name(), "   worker.log");
  m.press("d");
  EXPECT_EQ(box_text(3).substr(0, 15), "worker.log     ");
  EXPECT_EQ(box_text(3).substr(box_text(3).size() - 8), "30 Lines");
  m.press("Space c");  // the file cycle offers the name the program holds
  EXPECT_EQ(cells(11, 5, 14), "D:\\worker.log ");
}

TEST_F(LongPathTest, NamesTypedOnItsDriveAreInItsDirectory) {
  write(path, numbered(30));
  write(dir + "/other.log", "the other\n");
  start_on({path});
  m.press("Up Up F7 Down F8 F1");  // lines 2 and 3
  m.type("D:\\block.txt");
  m.press("Enter");
  EXPECT_EQ(read(dir + "/block.txt"), "line 02\nline 03\n");
  m.press("c");
  m.type("d:other.log");
  m.press("Enter");
  EXPECT_EQ(rows(1, 1), " the other\n");
}

TEST_F(LongPathTest, AFileWhoseOwnNameIsTooLongForDosOpensByItsAliasOnTheDrive) {
  m.set_env("TZ", "UTC0");
  const std::string own(kHeldNameChars + 1, 'n');
  write(dir + "/" + own, "x\n");
  start_on({dir + "/" + own});
  ASSERT_TRUE(m.waiting());
  EXPECT_EQ(rows(1, 1), " x\n");
  EXPECT_EQ(status_name(), std::string(13, 'n'));  // the real name's end
  m.press("c");
  EXPECT_EQ(box_text(11), "D:\\" + own);  // the real name
  m.press("Esc d");
  // Cut so that the line fits its box.
  EXPECT_EQ(box_text(3).substr(0, 20), "nnnnnnnn...nnnnnnnn ");
  EXPECT_EQ(box_text(3).substr(box_text(3).size() - 6), "1 Line");  // at the box's edge
}

}  // namespace
}  // namespace kivo
