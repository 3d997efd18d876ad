// The colour page (F3) as the viewer opens it, and the critical-error prompt
// as start-up installs it, before the configuration file is read.
#include <cerrno>
#include <filesystem>
#include <string>

#include "run_fixture.h"

namespace kivo {
namespace {

using SetupTest = RunTest;

TEST_F(SetupTest, ColoursChangedOnTheColourPageShowAtOnceAndAreSavedOnlyByF2) {
  m.write_file("t.txt", numbered(30));
  start({"t.txt"});
  const std::string page = m.screen();
  EXPECT_EQ(m.attr_at(2, 1), 0x07);
  m.press("F3");
  EXPECT_EQ(cells(0, 32, 14), "Default Colors");
  m.press("Up Esc");  // normal text: light grey to dark grey
  EXPECT_EQ(m.screen(), page);
  EXPECT_EQ(m.attr_at(2, 1), 0x08);
  EXPECT_EQ(m.attr_at(0, 0), 0x70);  // the status line keeps its colours
  EXPECT_FALSE(std::filesystem::exists(m.file("KIVO.CFG")));
  m.press("F2");
  const std::string saved = m.read_file("KIVO.CFG");
  ASSERT_EQ(saved.size(), 164u);
  EXPECT_EQ(saved[0], 8);
}

TEST_F(SetupTest, TheCriticalErrorPromptAnswersFaultsWhileTheConfigurationIsRead) {
  std::string record(164, '\0');
  const char colours[] = {7, 0, 15, 0, 0, 7, 0, 7};
  record.replace(0, 8, colours, 8);
  record[9] = 2;  // the status line at the bottom
  record[12] = 0x19;
  record.replace(144, 6, "TARNIV");
  m.write_file("KIVO.CFG", record);
  m.write_file("t.txt", numbered(30));
  m.fail_host_call(HostCall::kOpen, EIO, 1, "KIVO.CFG");
  start({"t.txt"});
  EXPECT_EQ(cells(8, 20, 31), "Critical Error: General Failure");
  EXPECT_EQ(cells(10, 20, 8), "Drive: C");
  m.press("r");
  EXPECT_EQ(cells(24, 8, 14), "< Current Line");  // read on the retry
}

}  // namespace
}  // namespace kivo
