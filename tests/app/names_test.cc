// File names through the whole program: names longer than DOS holds and
// names with characters the PC has or lacks, opened, shown by their real
// names, exported beside and picked from lists with siblings of the same
// first letters; "~" and control characters in typed names; command lines
// of more names than a 16-bit count holds.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "host/pc_names.h"
#include "run_fixture.h"

namespace kivo {
namespace {

// Two siblings of 200 characters that differ only near their end, and one
// of 80 characters with accents, all starting alike.
const std::string kStart = "2026-12-24T10-00-00_payments-service_eu-west-1_";
std::string log_name(char worker) {
  std::string name = kStart;
  while (name.size() < 200 - 19) name += "x";
  return name + "_worker-" + worker + "_access.log";
}
// 80 characters, 85 bytes of UTF-8.
const std::string kAccented =
    "2026-12-24_r\xC3\xA9union-du-comit\xC3\xA9_proc\xC3\xA8s-verbal_"
    "d\xC3\xA9"
    "cisions-et-les-actions_num\xC3\xA9ro-1.txt";

// A host name as a box of 72 columns shows it: whole, or its first 34
// characters, "..." and its last 35.
std::string fitted(const std::string& name) {
  const std::string pc = *pc_from_host(name);
  return host_from_pc(pc.size() <= 72 ? pc : pc.substr(0, 34) + "..." + pc.substr(pc.size() - 35));
}

class NamesTest : public RunTest {
 protected:
  NamesTest() {
    m.make_directory("logs");
    m.write_file("logs/" + log_name('7'), "seven 1\nseven 2\n");
    m.write_file("logs/" + log_name('8'), "eight 1\neight 2\neight 3\n");
    m.write_file("logs/" + kAccented, "accented\n");
  }
  // The status line's name (13 columns) as its glyphs.
  std::string status_name() const { return glyphs(0, 64, 13); }
  // The key that asks for a name, the name typed and Enter.
  void enter_name(const std::string& key, const std::string& name) {
    m.press(key);
    m.type(name);
    m.press("Enter");
  }
  // A box's text, as glyphs, without its padding.
  std::string box_glyphs(int row) const {
    const std::string s = glyphs(row, 5, 72);
    return s.substr(0, s.find_last_not_of(' ') + 1);
  }
};

TEST_F(NamesTest, LongNamesAreOpenedShownExportedAndPickedByTheirRealNames) {
  ASSERT_EQ(kAccented.size(), 85u);  // 80 characters
  m.set_env("TZ", "UTC0");
  m.start_from_host(kivo_main,
                    {"logs/" + log_name('7'), "logs/" + log_name('8'), "logs/" + kAccented});
  ASSERT_TRUE(m.waiting());
  // The pick list: each real name, cut in its middle, so that the ends that
  // tell the siblings apart show.
  EXPECT_EQ(box_glyphs(11), fitted("logs/" + log_name('7')));
  m.press("Down");
  EXPECT_EQ(box_glyphs(11), fitted("logs/" + log_name('8')));
  m.press("Enter");
  EXPECT_EQ(rows(1, 3), " eight 1\n eight 2\n eight 3\n");
  EXPECT_EQ(status_name(), "-8_access.log");
  m.press("d");  // the name cut so that the line fits its box
  const std::string statistics = box_glyphs(3);
  EXPECT_EQ(statistics.substr(0, 21), "2026-12-...cess.log  ") << statistics;
  EXPECT_EQ(statistics.substr(statistics.size() - 21), "24 Bytes      3 Lines");
  EXPECT_EQ(statistics.size(), 72u);
  // Exported into their directory.
  enter_name("Space Up Up F7 F8 F1", "logs\\kept.txt");  // line 2
  EXPECT_EQ(m.read_file("logs/kept.txt"), "eight 2\n");
  // A typed pattern lists the siblings by their own names too.
  enter_name("c", "logs\\2026*");
  EXPECT_EQ(box_glyphs(11), fitted(log_name('7')));
  m.press("Up");  // the list wraps to its last
  EXPECT_EQ(box_glyphs(11), fitted(log_name('8')));
  m.press("Up");
  EXPECT_EQ(box_glyphs(11), fitted(kAccented));
  m.press("Enter");
  EXPECT_EQ(rows(1, 1), " accented\n");
  EXPECT_EQ(status_name(), "_num\xC3\xA9ro-1.txt");
}

// "~" at the start of a typed name is the home directory, as in the shell.
TEST_F(NamesTest, ATildeStartsATypedNameAtTheHomeDirectory) {
  m.make_directory("home");
  m.set_env("HOME", m.file("home").c_str());
  m.write_file("home/notes.txt", "home notes\n");
  m.write_file("home/words.del", "notes\n");
  m.write_file("t.txt", "line 1\nline 2\n");
  start({"t.txt"});
  enter_name("Up F7 F8 F1", "~/x.txt");
  EXPECT_EQ(m.read_file("home/x.txt"), "line 2\n");
  m.press("F1 Enter");  // offered again as typed; it exists now
  EXPECT_NE(m.row(23).find("O)verwrite, A)ppend or E)xit?"), std::string::npos);
  m.press("a");
  EXPECT_EQ(m.read_file("home/x.txt"), "line 2\nline 2\n");
  enter_name("c", "~\\notes.txt");
  EXPECT_EQ(rows(1, 1), " home notes\n");
  enter_name("a", "~/notes.txt");
  enter_name("Alt-F y", "~/words.del");
  m.press("Alt-M");
  EXPECT_NE(m.screen().find("Lines Delete:  2"), std::string::npos) << m.screen();
  m.press("Space");
  EXPECT_NE(rows(1, 1).find("End of File"), std::string::npos);
}

TEST_F(NamesTest, TypedNamesWithControlCharactersAreRefused) {
  m.write_file("t.txt", "line 1\n");
  start({"t.txt"});
  enter_name("F1", "bad\x01name.txt");
  EXPECT_NE(m.row(23).find("Invalid filename.  Try again?  Y/N"), std::string::npos);
  enter_name("n c", "t\x02.txt");
  EXPECT_NE(m.row(11).find("Invalid file name.  Touch space bar to continue..."), std::string::npos)
      << m.screen();
  enter_name("Space Esc Alt-F y", "\x02.del");
  EXPECT_NE(m.screen().find("Invalid file name."), std::string::npos) << m.screen();
  m.press("Space Alt-F");  // the old name stays
  EXPECT_EQ(m.cells(11, 5, 7), "\\*.DEL ") << m.screen();
  m.press("n");
  EXPECT_EQ(m.names(), (std::vector<std::string>{"logs", "t.txt"}));
}

// The PC's characters a user types are the host's UTF-8 on disk, and back.
TEST_F(NamesTest, NamesWithThePcsLettersAreTheHostsNames) {
  m.write_file("t.txt", "line 1\n");
  m.write_file("\xE6\x97\xA5\xE6\x9C\xAC.txt", "nihon\n");  // 日本.txt: letters the PC lacks
  start({"t.txt"});
  enter_name("F1", "caf\x82 cr\x8Ame.txt");  // é and è, as the keyboard gives them
  EXPECT_EQ(m.read_file("caf\xC3\xA9 cr\xC3\xA8me.txt"), "line 1\n");
  enter_name("c", "CAF*");
  EXPECT_EQ(rows(1, 1), " line 1\n");
  EXPECT_EQ(status_name(), "af\xC3\xA9 cr\xC3\xA8me.txt");  // the last 13 characters
  enter_name("c", "*.txt");  // the first, in byte order of the DOS names: its alias "__~1.txt"
  EXPECT_EQ(box_glyphs(11), "??.txt");  // its real name, what the PC cannot show as "?"
  m.press("Enter");
  EXPECT_EQ(rows(1, 1), " nihon\n");
}

// A host name may hold a backslash, which separates directories in DOS.
TEST_F(NamesTest, AHostNameWithABackslashIsOneName) {
  m.write_file("a\\b.txt", "one name\n");
  m.start_from_host(kivo_main, {"a\\b.txt"});
  EXPECT_EQ(rows(1, 1), " one name\n");
  EXPECT_EQ(status_name(), "      a\\b.txt");
}

// A command line of more names than a 16-bit count holds: every name can be
// picked.
TEST_F(NamesTest, FortyThousandNamesCanAllBePicked) {
  std::vector<std::string> names;
  for (int i = 1; i <= 40000; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "f%05d.txt", i);
    names.push_back(name);
  }
  m.write_file("f00001.txt", "the first\n");
  m.write_file("f40000.txt", "the last\n");
  start(names);
  ASSERT_TRUE(m.waiting());
  EXPECT_EQ(box_glyphs(11), "f00001.txt");
  m.press("Up");  // wraps to the last
  EXPECT_EQ(box_glyphs(11), "f40000.txt");
  m.press("Enter");
  EXPECT_EQ(rows(1, 1), " the last\n");
  m.press("c");  // the list opens on the name chosen last
  EXPECT_EQ(box_glyphs(11), "f40000.txt");
  m.press("Down Enter");
  EXPECT_EQ(rows(1, 1), " the first\n");
}

}  // namespace
}  // namespace kivo
