// Start-up and shutdown of the whole program: the banner and usage, the
// search for the configuration file, the list of names, and the ways out.
#include <filesystem>
#include <string>

#include "run_fixture.h"

namespace kivo {
namespace {

constexpr char kBannerText[] =
    "\n"
    "TARNIV-DRX, Version 1.0.\n"
    "A full-screen viewer and line trimmer for text files.\n"
    "Files are only read; a marked block is written only when exported.\n"
    "\n";

constexpr char kUsageTail[] =
    "\n"
    "Usage:  TARNIV filename\n"
    "\n"
    "Note:  Filename can contain the DOS wild card\n"
    "       characters '*' and '?'.\n";

// A valid configuration record with the given status position and marker
// word; everything else as the defaults have it.
std::string record(uint8_t status_position, uint16_t marker_word) {
  std::string r(164, '\0');
  const char colours[] = {7, 0, 15, 0, 0, 7, 0, 7};
  r.replace(0, 8, colours, 8);
  r[9] = static_cast<char>(status_position);
  r[12] = static_cast<char>(marker_word & 0xFF);
  r[13] = static_cast<char>(marker_word >> 8);
  r.replace(14, 14, "\\VELMARO\\*.DEL");
  r.replace(79, 14, "\\VELMARO\\*.RPY");
  r.replace(144, 6, "TARNIV");
  return r;
}

using StartupTest = RunTest;

TEST_F(StartupTest, NoArgumentPrintsBannerAndUsageAndLeavesTheScreenAlone) {
  const std::string before = m.screen();
  start({});
  EXPECT_TRUE(m.ended());
  EXPECT_EQ(m.exit_status(), 1);
  EXPECT_EQ(m.out(), std::string(kBannerText) + "Command Line Error\n" + kUsageTail);
  EXPECT_EQ(m.err(), "");
  EXPECT_EQ(m.screen(), before);
  EXPECT_EQ(m.cursor_state().row, 0);
}

TEST_F(StartupTest, AFileThatCannotBeOpenedIsReportedOnTheDosScreen) {
  struct Case {
    std::string name;
    std::string reason;
  };
  for (const Case& c : {Case{"missing.txt", "No such file or directory\n"},
                        Case{"*.none", "No such file or directory\n"},  // matches nothing
                        // A DOS name (the machine gives command-line names aliases).
                        Case{std::string(kNameBufferBytes, 'n'),
                             "File name too long\nDOS names have at most 64 characters.\n"}}) {
    HeadlessMachine run;
    run.set_env("HOME", run.dir().c_str());
    run.start(kivo_main, {c.name});
    EXPECT_EQ(run.exit_status(), 1) << c.name;
    EXPECT_EQ(run.err(), "File Error, Source File: " + c.reason);
    EXPECT_EQ(run.out(), std::string(kBannerText) + kUsageTail);
    EXPECT_EQ(run.screen(), std::string(25, '\n'));  // the blank DOS screen
    EXPECT_EQ(run.cursor_state().row, 0);
  }
}

TEST_F(StartupTest, StuffedGotoKeysWaitForTheViewerPastThePickList) {
  m.write_file("a.txt", numbered(5));
  m.write_file("b.txt", numbered(60));
  m.stuff_keys("g40\r");  // what +40 puts into the key buffer
  start({"a.txt", "b.txt"});
  m.press("Down Enter");  // the pick list takes what is typed
  EXPECT_EQ(current(), "   40");
  EXPECT_EQ(rows(4, 1), "►line 40\n");  // under the marker, as G places it
}

TEST_F(StartupTest, AltXLeavesWithTheDosScreenAndCursorPutBack) {
  m.write_file("t.txt", numbered(3));
  start({"t.txt"});
  ASSERT_TRUE(m.waiting());
  EXPECT_EQ(rows(1, 1), " line 01\n");
  m.press("Alt-X");
  EXPECT_TRUE(m.ended());
  EXPECT_EQ(m.exit_status(), 0);
  EXPECT_EQ(m.screen(), std::string(25, '\n'));
  EXPECT_EQ(m.cursor_state().row, 0);
  EXPECT_EQ(m.cursor_state().col, 0);
}

TEST_F(StartupTest, DirectoriesAreRemovedFromTheNamesInRepeatedPasses) {
  std::filesystem::create_directory(m.file("d1"));
  std::filesystem::create_directory(m.file("d2"));
  m.write_file("file.txt", "the file\n");
  // d2 moves into d1's place when d1 goes, and is removed by the next pass.
  start({"d1", "d2", "file.txt"});
  ASSERT_TRUE(m.waiting());
  EXPECT_EQ(rows(1, 1), " the file\n");
  EXPECT_NE(rows(0, 1).find("file.txt"), std::string::npos);
}

// Where F2 writes shows where the configuration file is; the record written
// shows the default delete-string name built from the configuration
// directory.
class ConfigSearchTest : public RunTest {
 protected:
  void saved_after_f2() {
    m.write_file("t.txt", "x\n");
    start({"t.txt"});
    m.press("F2 Alt-X");
    EXPECT_EQ(m.exit_status(), 0);
  }
  static std::string delete_name(const std::string& record) {
    return record.substr(14, record.find('\0', 14) - 14);
  }
};

TEST_F(ConfigSearchTest, HomeRootIsTheFallback) {
  saved_after_f2();
  const std::string saved = m.read_file("KIVO.CFG");
  ASSERT_EQ(saved.size(), 164u);
  EXPECT_EQ(delete_name(saved), "\\*.DEL");
}

TEST_F(ConfigSearchTest, VelmaroInTheHomeDirectoryHoldsIt) {
  std::filesystem::create_directory(m.file("VELMARO"));
  saved_after_f2();
  const std::string saved = m.read_file("VELMARO/KIVO.CFG");
  ASSERT_EQ(saved.size(), 164u);
  EXPECT_EQ(delete_name(saved), "\\VELMARO\\*.DEL");
  EXPECT_FALSE(std::filesystem::exists(m.file("KIVO.CFG")));
}

TEST_F(ConfigSearchTest, ThePathEntryHoldingTheProgramHoldsIt) {
  std::filesystem::create_directory(m.file("bin"));
  m.write_file("bin/KIVO.EXE", "");
  const std::string bin = m.file("bin");
  // An entry too long to be joined with the program's name is passed over.
  const std::string path = "/nonexistent::/" + std::string(60, 'x') + ":" + bin;
  m.set_env("PATH", path.c_str());
  saved_after_f2();
  const std::string saved = m.read_file("bin/KIVO.CFG");
  ASSERT_EQ(saved.size(), 164u);
  EXPECT_EQ(delete_name(saved), bin + "\\*.DEL");
}

TEST_F(ConfigSearchTest, TheVariableNamesTheFileItself) {
  std::filesystem::create_directory(m.file("VELMARO"));
  m.set_env("KIVO", m.file("my.cfg").c_str());
  saved_after_f2();
  const std::string saved = m.read_file("my.cfg");
  ASSERT_EQ(saved.size(), 164u);
  EXPECT_EQ(delete_name(saved), "\\VELMARO\\*.DEL");  // the directory is still \VELMARO
  EXPECT_FALSE(std::filesystem::exists(m.file("VELMARO/KIVO.CFG")));
}

// A path far longer than DOS names: F2 saves there, and the next start
// reads what it saved.
TEST_F(ConfigSearchTest, AVariableOfAnyLengthNamesTheFile) {
  const std::string dir = m.dir() + "/" + std::string(150, 'd');
  std::filesystem::create_directory(dir);
  const std::string name = dir + "/" + std::string(90, 'c') + ".cfg";
  m.set_env("KIVO", name.c_str());
  m.write_file("t.txt", numbered(30));
  start({"t.txt"});
  m.press("F6 F2");  // the status line at the bottom
  EXPECT_EQ(rows(24, 1).substr(0, 24), "      4 < Current Line  ");
  m.press("Alt-X");
  ASSERT_EQ(m.exit_status(), 0);
  ASSERT_EQ(m.read_file(name.substr(m.dir().size() + 1)).size(), 164u);
  EXPECT_FALSE(std::filesystem::exists(m.file("KIVO.CFG")));

  HeadlessMachine next;
  next.set_env("HOME", next.dir().c_str());
  next.set_env("KIVO", name.c_str());
  next.write_file("t.txt", numbered(30));
  next.start(kivo_main, {"t.txt"});
  EXPECT_EQ(next.rows(24, 1).substr(0, 24), "      4 < Current Line  ");
}

TEST_F(ConfigSearchTest, TheFileFoundIsReadAtStart) {
  std::filesystem::create_directory(m.file("VELMARO"));
  // Status line at the bottom, arrow marker on row 7.
  m.write_file("VELMARO/KIVO.CFG", record(2, 1 | 7 << 3));
  m.write_file("t.txt", numbered(30));
  start({"t.txt"});
  EXPECT_EQ(arrow_row(), 7);
  EXPECT_EQ(rows(24, 1).substr(0, 24), "      8 < Current Line  ");
  EXPECT_EQ(rows(0, 1), " line 01\n");
}

TEST_F(ConfigSearchTest, AForeignOrShortFileMeansDefaults) {
  std::filesystem::create_directory(m.file("VELMARO"));
  std::string foreign = record(2, 1 | 7 << 3);
  foreign[144] = 'X';
  for (const std::string& bytes : {foreign, record(2, 1 | 7 << 3).substr(0, 163)}) {
    HeadlessMachine run;
    run.set_env("HOME", run.dir().c_str());
    std::filesystem::create_directory(run.file("VELMARO"));
    run.write_file("VELMARO/KIVO.CFG", bytes);
    run.write_file("t.txt", numbered(30));
    run.start(kivo_main, {"t.txt"});
    EXPECT_EQ(run.char_at(4, 0), 0x10);                 // default arrow on page row 3
    EXPECT_EQ(run.row(0).substr(0, 10), "      4 < ");  // status line on top
  }
}

}  // namespace
}  // namespace kivo
