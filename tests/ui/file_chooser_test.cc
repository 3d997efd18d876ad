// The file chooser on the headless machine: the pick list's keys and box,
// the typed name and its editor, and the expansion of names and patterns
// through the directory search, with its packing, table and sort helpers.
#include "ui/file_chooser.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "config/config_file.h"
#include "host/pc_names.h"
#include "host/testing/headless.h"
#include "screen/screen.h"
#include "ui/dialogs.h"

namespace kivo {
namespace {

constexpr uint8_t kNormal = 0x07;
constexpr uint8_t kDialog = 0x70;

std::string repeat(std::string_view s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

// The box's rows as the machine shows them: the frame runs from column 2 to
// 77, the name from column 5 in a field of 72 columns.
const std::string kTopRow = "  ╔" + repeat("═", 74) + "╗  ";
const std::string kTitledRow = "  ╚" + repeat("═", 9) +
                               "< Use arrow keys to scroll, <CR> to load, ESC to escape. >" +
                               repeat("═", 7) + "╝  ";
const std::string kPlainBottomRow = "  ╚" + repeat("═", 74) + "╝  ";

std::string name_row(std::string_view shown) {
  // resize() pads a short name with blanks and would cut a longer one; it counts bytes, so this
  // suits ASCII names.
  std::string field(shown);
  field.resize(72, ' ');
  return "  ║  " + field + "║  ";
}

// A machine with the screen, default settings, dialogs and one chooser, on
// a disk in memory unless a test needs the host's.
struct Rig {
  // Members are built in the order they are declared below, not in the order of this list:
  // settings exists before dlg and fc, which take it.
  explicit Rig(HeadlessDisk disk = HeadlessDisk::kMemory)
      : m(options(disk)), scr(m), dlg(scr, settings), fc(scr, settings, dlg) {
    EXPECT_EQ(scr.scr_init(), ScreenStatus::kOk);
    default_settings(settings, "", MarkerState{marker_row, marker_style});
  }

  // Runs pick_file over `names` from `start` on the program thread with the
  // keys queued so far.
  void pick(std::vector<std::string> names, int start) {
    // Call this once per Rig. pointers refers into the strings of list and is appended to, not
    // cleared, so a second call would leave pointers into strings that are gone.
    list = std::move(names);
    for (std::string& n : list) pointers.push_back(n.data());
    index = start;
    m.start([this](Machine&, std::vector<std::string>&) {
      // An empty list is passed as a null table with a count of 0. The index goes in as a variable
      // that pick_file may change, which the tests read afterwards.
      result = fc.pick_file(pointers.empty() ? nullptr : pointers.data(),
                            static_cast<int>(pointers.size()), index);
      return 0;
    });
  }

  // Rows 10..12 are the box with the title and `shown` on its name row.
  void expect_box(std::string_view shown, const std::string& bottom = kTitledRow) {
    EXPECT_EQ(m.row(10), kTopRow);
    EXPECT_EQ(m.row(11), name_row(shown));
    EXPECT_EQ(m.row(12), bottom);
  }

  void make_dir(const std::string& name) { m.make_directory(name); }

  // Static because the constructor calls it for the first member, before the object is complete.
  static HeadlessMachine::Options options(HeadlessDisk disk) {
    HeadlessMachine::Options o;
    o.disk = disk;
    return o;
  }

  HeadlessMachine m;
  Screen scr;
  int16_t marker_row = 0;
  int16_t marker_style = 0;
  Settings settings;
  Dialogs dlg;
  FileChooser fc;

  std::vector<std::string> list;
  std::vector<char*> pointers;
  int index = 0;
  // Points either into list, for an entry taken, or at fc.path_buffer, for a typed name; null
  // after Esc.
  const char* result = nullptr;
};

class FileChooserTest : public ::testing::Test, public Rig {};
// For what only the host's disk holds: pipes, read-only files in a listing.
class FileChooserDiskTest : public ::testing::Test, public Rig {
 protected:
  FileChooserDiskTest() : Rig(HeadlessDisk::kTemporaryDirectory) {}
};

// --- The pick list -------------------------------------------------------------

TEST_F(FileChooserTest, PickListOpensInTheDialogColourOnTheGivenEntry) {
  scr.set_text_attr(0x1E);
  scr.scr_goto(11, 0);
  // Marks across the whole row show later which cells the box overwrites: 2 to 77, leaving two at
  // either end.
  scr.scr_puts(std::string(80, '#').c_str());
  pick({"ONE.TXT", "TWO.TXT", "THREE.TXT"}, 2);
  ASSERT_TRUE(m.waiting());
  EXPECT_EQ(m.row(10), kTopRow);
  EXPECT_EQ(m.row(11), "##║  THREE.TXT" + std::string(63, ' ') + "║##");
  EXPECT_EQ(m.row(12), kTitledRow);
  for (int r = 10; r <= 12; ++r) {
    EXPECT_EQ(m.attr_at(r, 2), kDialog) << r;
    EXPECT_EQ(m.attr_at(r, 77), kDialog) << r;
  }
  EXPECT_EQ(m.attr_at(11, 5), kDialog);
  // Only the frame is drawn: what lies either side of it stays.
  EXPECT_EQ(m.attr_at(11, 1), 0x1E);
  EXPECT_EQ(m.attr_at(11, 78), 0x1E);
}

TEST_F(FileChooserTest, PickListArrowKeysStepAndWrapAndEnterTakesTheEntry) {
  struct Case {
    std::vector<std::string> names;
    int16_t start;
    const char* keys;
    int16_t taken;
  };
  // One step past either end wraps: from entry 1 of three, four Ups go 0, 2, 1, 0. Right, PgDn, F7
  // and Home do not move it.
  const std::vector<std::string> three = {"ONE.TXT", "TWO.TXT", "THREE.TXT"};
  for (const Case& c : {
           Case{three, 0, "Enter", 0},
           Case{three, 1, "Enter", 1},
           Case{three, 0, "Up Enter", 2},
           Case{three, 2, "Down Enter", 0},
           Case{three, 0, "Down Down Enter", 2},
           Case{three, 1, "Up Up Up Up Enter", 0},
           Case{three, 2, "Down Down Down Down Up Enter", 2},
           Case{three, 1, "Right PgDn F7 Home Enter", 1},
           Case{{"ONLY.TXT"}, 0, "Up Down Down Up Enter", 0},
       }) {
    Rig t;
    t.m.keys(c.keys);
    t.pick(c.names, c.start);
    ASSERT_TRUE(t.m.ended()) << c.keys;
    // The pointers are compared, not the text: pick_file hands back the list's own entry.
    EXPECT_EQ(t.result, t.pointers[static_cast<size_t>(c.taken)]) << c.keys;
    EXPECT_EQ(t.index, c.taken) << c.keys;
  }
}

TEST_F(FileChooserTest, EachExtendedKeyRewritesTheNameRow) {
  pick({"A-MUCH-LONGER-NAME.TXT", "B.TXT", "C.TXT"}, 0);
  m.press("Down");
  ASSERT_TRUE(m.waiting());
  expect_box("B.TXT");
  m.press("Up");
  expect_box("A-MUCH-LONGER-NAME.TXT");
  m.press("Up");
  expect_box("C.TXT");
  // Any other extended key leaves the entry but still writes its row anew.
  uint8_t* page = m.video(kColourSegment).page0();
  // cell_offset gives the character's byte, so the colours stay and just the text is spoilt. The
  // key must redraw the row from border to border, columns 2 to 77.
  for (int c = 0; c < kScreenCols; ++c) page[cell_offset(11, c)] = '#';
  m.press("F7");
  EXPECT_EQ(m.row(11), "##║  C.TXT" + std::string(67, ' ') + "║##");
}

TEST_F(FileChooserTest, EscReturnsNullAndLeavesTheIndex) {
  // The arrows move from 1 by way of 2 to 0, yet the index is still 1 afterwards: it is written
  // when an entry is taken.
  m.keys("Down Down Esc");
  pick({"ONE.TXT", "TWO.TXT", "THREE.TXT"}, 1);
  ASSERT_TRUE(m.ended());
  EXPECT_EQ(result, nullptr);
  EXPECT_EQ(index, 1);
}

TEST_F(FileChooserTest, EmptyListShowsNoNameAndIgnoresArrowsAndEnter) {
  m.keys("Up Down Enter Enter F7");
  pick({}, 0);
  ASSERT_TRUE(m.waiting());
  expect_box("");
  EXPECT_EQ(index, 0);
  // The x opens the editor and the first Esc closes just that, so the list needs a second Esc to
  // end.
  m.keys("x Esc");
  m.run();
  ASSERT_TRUE(m.waiting());
  expect_box("");
  m.press("Esc");
  ASSERT_TRUE(m.ended());
  EXPECT_EQ(result, nullptr);
}

TEST_F(FileChooserTest, EmptyListStillTakesATypedName) {
  m.write_file("one.txt", "1");
  m.text("one.txt");
  m.keys("Enter");
  pick({}, 0);
  ASSERT_TRUE(m.ended());
  // A typed name is returned through the chooser's own buffer, not as a list entry, so it lasts
  // until the next expansion overwrites that buffer.
  EXPECT_EQ(result, fc.path_buffer);
  EXPECT_STREQ(result, "one.txt");
}

TEST_F(FileChooserTest, LongNameIsCutToTheBoxButTakenWhole) {
  // Its start and its end, which tell names with the same first letters apart.
  std::string name;
  for (int i = 0; i < 80; ++i) name += static_cast<char>('0' + i % 10);
  pick({name}, 0);
  ASSERT_TRUE(m.waiting());
  // 34 characters of the start, three dots and 35 of the end make the 72 of the field.
  EXPECT_EQ(m.row(11), "  ║  " + name.substr(0, 34) + "..." + name.substr(80 - 35) + "║  ");
  m.press("Enter");
  ASSERT_TRUE(m.ended());
  EXPECT_EQ(result, pointers[0]);
  EXPECT_EQ(std::string(result), name);
}

// --- Typing into the pick list -------------------------------------------------

TEST_F(FileChooserTest, TypedKeyOpensTheEditorAndItsTextIsKeptForTheNextAttempt) {
  m.keys("x");
  pick({"A.TXT", "B.TXT"}, 1);
  ASSERT_TRUE(m.waiting());
  expect_box("x");
  EXPECT_EQ(m.attr_at(11, 5), kDialog);
  // The editor has taken the key that opened it: x stands in column 5 and the cursor after it.
  EXPECT_EQ(m.cursor_state().row, 11);
  EXPECT_EQ(m.cursor_state().col, 6);

  // Esc drops the edit but not its text: typed_name keeps x, and the list shows its entry again.
  m.press("Esc");
  expect_box("B.TXT");
  EXPECT_STREQ(fc.typed_name, "x");

  // A second attempt reopens on the first one's text; its key is not added.
  m.press("y");
  expect_box("x");
  EXPECT_EQ(m.cursor_state().col, 6);
  EXPECT_STREQ(fc.typed_name, "x");

  m.keys("Esc Up Enter");
  m.run();
  ASSERT_TRUE(m.ended());
  EXPECT_EQ(result, pointers[0]);
  EXPECT_EQ(index, 0);
}

TEST_F(FileChooserTest, TypedNameHoldsSixtyFourCharactersAllShownInTheField) {
  std::string typed;
  // Six more than fit: 64 are kept and the other six ring the bell once apiece.
  for (int i = 0; i < 70; ++i) typed += static_cast<char>('a' + i % 26);
  m.text(typed);
  pick({"A.TXT"}, 0);
  ASSERT_TRUE(m.waiting());
  EXPECT_EQ(std::string(fc.typed_name), typed.substr(0, kDosNameChars));
  expect_box(typed.substr(0, kDosNameChars));
  EXPECT_EQ(m.cursor_state().col, 5 + kDosNameChars);
  EXPECT_EQ(m.bells(), 70 - kDosNameChars);
}

TEST_F(FileChooserTest, NoMatchClearsTheScreenAndShowsTheListAgain) {
  scr.set_text_attr(0x1E);
  // Text above, beside and below the box shows that the whole screen is cleared, and not just the
  // rows the box uses.
  scr.scr_goto(0, 0);
  scr.scr_puts("junk above");
  scr.scr_goto(11, 0);
  scr.scr_puts("##");
  scr.scr_goto(24, 70);
  scr.scr_puts("junk below");
  m.text("nomatch*");
  m.keys("Enter");
  pick({"ONE.TXT", "TWO.TXT"}, 1);
  ASSERT_TRUE(m.waiting());
  expect_box("TWO.TXT");
  for (int r = 0; r < kScreenRows; ++r) {
    for (int c = 0; c < kScreenCols; ++c) {
      // Inside the box the dialog colour is due; outside it, blanks in the normal colour, though
      // the current colour was 0x1E when the list opened.
      const bool in_box = r >= 10 && r <= 12 && c >= 2 && c <= 77;
      if (in_box) {
        ASSERT_EQ(m.attr_at(r, c), kDialog) << r << "," << c;
      } else {
        ASSERT_EQ(m.char_at(r, c), ' ') << r << "," << c;
        ASSERT_EQ(m.attr_at(r, c), kNormal) << r << "," << c;
      }
    }
  }

  // The typed text stays: the next key reopens the editor on it.
  m.press("q");
  expect_box("nomatch*");
  EXPECT_EQ(m.cursor_state().col, 5 + 8);
  m.press("Esc");
  expect_box("TWO.TXT");
  m.press("Esc");
  ASSERT_TRUE(m.ended());
  EXPECT_EQ(result, nullptr);
  EXPECT_EQ(index, 1);
}

TEST_F(FileChooserTest, ReadOnlyFileIsRefusedWithAMessage) {
  m.write_file("locked.txt", "r");
  m.make_read_only("locked.txt");
  m.text("locked.txt");
  m.keys("Enter");
  pick({"ONE.TXT", "TWO.TXT"}, 0);
  ASSERT_TRUE(m.waiting());
  // The message is drawn over the list's box, and its bottom border has no title.
  expect_box("Invalid file name.  Touch space bar to continue...", kPlainBottomRow);
  EXPECT_EQ(m.attr_at(11, 5), kDialog);

  m.press("Space");
  ASSERT_TRUE(m.waiting());
  // Going back to the list rewrites the name row alone, so the message's plain bottom border is
  // still there.
  expect_box("ONE.TXT", kPlainBottomRow);
  m.keys("Down Enter");
  m.run();
  ASSERT_TRUE(m.ended());
  EXPECT_EQ(result, pointers[1]);
  EXPECT_EQ(index, 1);
}

TEST_F(FileChooserTest, TypedNameOfOneFileReturnsItsPathAndLeavesTheIndex) {
  make_dir("sub");
  m.write_file("sub/Report.Txt", "r");
  // The typed pattern matches without regard to case. The path is put together from the directory
  // part as typed and the name as stored.
  m.text("sub\\REP*");
  m.keys("Enter");
  pick({"ONE.TXT", "TWO.TXT"}, 1);
  ASSERT_TRUE(m.ended());
  EXPECT_EQ(result, fc.path_buffer);
  EXPECT_STREQ(result, "sub\\Report.Txt");
  EXPECT_EQ(index, 1);
}

TEST_F(FileChooserTest, SeveralMatchesAreOfferedSortedInTheSameBox) {
  m.write_file("b.txt", "");
  m.write_file("ab.txt", "");
  m.write_file("a.txt", "");
  m.write_file("a.log", "");
  m.text("*.TXT");
  m.keys("Enter");
  pick({"FIRST.TXT"}, 0);
  ASSERT_TRUE(m.waiting());
  // Sorted by byte, a.txt comes before ab.txt because the dot is lower than b; a.log does not
  // match.
  expect_box("a.txt");
  m.press("Down");
  expect_box("ab.txt");
  m.press("Down");
  expect_box("b.txt");
  m.press("Down");
  expect_box("a.txt");
  m.keys("Down Enter");
  m.run();
  ASSERT_TRUE(m.ended());
  EXPECT_EQ(result, fc.path_buffer);
  EXPECT_STREQ(result, "ab.txt");
  EXPECT_EQ(index, 0);
}

TEST_F(FileChooserTest, EscInTheMatchesGoesBackToTheFirstList) {
  m.write_file("a.txt", "");
  m.write_file("b.txt", "");
  scr.set_text_attr(0x1E);
  scr.scr_goto(0, 0);
  scr.scr_puts("junk");
  m.text("*.txt");
  m.keys("Enter Esc");
  pick({"ONE.TXT", "TWO.TXT"}, 1);
  ASSERT_TRUE(m.waiting());
  expect_box("TWO.TXT");
  // The junk is gone: coming back from the matches clears the screen and shows the first list
  // anew.
  EXPECT_EQ(m.row(0), std::string(80, ' '));
  EXPECT_EQ(m.attr_at(0, 0), kNormal);
  m.press("Up Enter");
  ASSERT_TRUE(m.ended());
  EXPECT_EQ(result, pointers[0]);
}

TEST_F(FileChooserTest, PathFromANestedListOfMatchesIsReturnedWhole) {
  make_dir("sub");
  make_dir("other");
  m.write_file("sub/a.txt", "");
  m.write_file("sub/b.txt", "");
  m.write_file("other/x.log", "");
  m.write_file("other/y.log", "");
  m.text("sub\\*.txt");
  m.keys("Enter");
  pick({"ONE.TXT", "TWO.TXT"}, 1);
  ASSERT_TRUE(m.waiting());
  expect_box("a.txt");
  // The list of matches starts with an empty typed name of its own.
  m.press("o");
  expect_box("o");
  m.text("ther\\*.log");
  m.press("Enter");
  ASSERT_TRUE(m.waiting());
  expect_box("x.log");
  m.press("Down Enter");
  ASSERT_TRUE(m.ended());
  EXPECT_EQ(result, fc.path_buffer);
  // The directory is the one typed last, not sub from the list around it, and the path passes
  // unchanged through both lists to the caller.
  EXPECT_STREQ(result, "other\\y.log");
  EXPECT_EQ(index, 1);
}

TEST_F(FileChooserTest, ListOfMatchesSurvivesNestedExpansionsThatGaveNothing) {
  make_dir("sub");
  m.write_file("sub/a.txt", "");
  m.write_file("sub/b.txt", "");
  m.write_file("c1.log", "");
  m.write_file("c2.log", "");
  m.text("sub\\*.txt");
  m.keys("Enter");
  pick({"FIRST.TXT"}, 0);
  ASSERT_TRUE(m.waiting());
  expect_box("a.txt");

  // A further list of other names, left with Esc, then a pattern that
  // matches nothing: both reuse the match buffer and the path buffer.
  m.text("*.log");
  m.press("Enter");
  expect_box("c1.log");
  m.press("Esc");
  ASSERT_TRUE(m.waiting());
  expect_box("a.txt");
  m.text("zz");
  m.press("Enter");
  ASSERT_TRUE(m.waiting());
  expect_box("a.txt");

  m.press("Down");
  expect_box("b.txt");
  m.press("Enter");
  ASSERT_TRUE(m.ended());
  EXPECT_STREQ(result, "sub\\b.txt");
}

TEST_F(FileChooserTest, MatchesAreLimitedByTheBufferAndByTheTable) {
  struct Case {
    const char* format;
    const char* pattern;
    const char* second;
    const char* last;  // the last entry offered
  };
  // 255 names of 12 characters fill the buffer; 256 short ones the table.
  for (const Case& c : {Case{"FILE%04d.TXT", "*.TXT", "FILE0001.TXT", "FILE0254.TXT"},
                        Case{"F%03d", "F*", "F001", "F255"}}) {
    Rig t;
    // 300 files exceed both limits. A name such as FILE0000.TXT takes 13 bytes with its
    // terminator, so 255 of them need 3315 bytes; the short names take 5, and 256 of them need
    // just 1280, so there the count is the limit.
    for (int i = 0; i < 300; ++i) {
      char name[16];
      std::snprintf(name, sizeof name, c.format, i);
      t.m.write_file(name, "");
    }
    t.m.text(c.pattern);
    t.m.keys("Enter");
    t.pick({"FIRST.TXT"}, 0);
    ASSERT_TRUE(t.m.waiting()) << c.pattern;
    // Up from the first entry wraps to the last, which shows where the list was cut.
    t.m.press("Up");
    EXPECT_EQ(t.m.row(11), name_row(c.last)) << c.pattern;
    t.m.press("Down Down");
    EXPECT_EQ(t.m.row(11), name_row(c.second)) << c.pattern;
    t.m.press("Up Up Enter");
    ASSERT_TRUE(t.m.ended()) << c.pattern;
    EXPECT_STREQ(t.result, c.last);
  }
}

// --- Expansion -----------------------------------------------------------------

TEST_F(FileChooserTest, ExpandPatternJoinsTheDirectoryPartAndTheStoredName) {
  make_dir("sub/deep");
  make_dir("home");
  make_dir("dir.txt");
  m.write_file("d.txt", "");
  m.write_file("sub/one.txt", "");
  m.write_file("sub/deep/x.txt", "");
  m.write_file("home/h.cfg", "");
  // Lengths around the limit of 64: this name alone is 64, the next is 4 + 60 = 64 with its
  // directory, and the third is 4 + 61 = 65 and is refused.
  m.write_file(std::string(kDosNameChars, 'a'), "");
  m.write_file("sub/" + std::string(kDosNameChars - 4, 'b'), "");
  m.write_file("sub/" + std::string(kDosNameChars - 3, 'c'), "");
  // Patterns at the root, with or without a drive, are looked up in HOME: \*.cfg finds home/h.cfg
  // and gives \h.cfg.
  m.set_env("HOME", m.file("home").c_str());

  struct Case {
    std::string pattern;
    std::optional<std::string> path;  // none: refused
  };
  const std::vector<Case> cases = {
      {"D.TXT", "d.txt"},
      {"d*", "d.txt"},
      {"sub\\*.txt", "sub\\one.txt"},
      {"sub/*.TXT", "sub/one.txt"},
      {"sub\\deep/*", "sub\\deep/x.txt"},
      {"sub/deep\\*", "sub/deep\\x.txt"},
      {"\\*.cfg", "\\h.cfg"},
      {"C:\\*.cfg", "C:\\h.cfg"},
      {"dir.txt", std::nullopt},  // directories are never offered
      {"nothing*", std::nullopt},
      {"sub\\nothing*", std::nullopt},
      {"nosuchdir\\*", std::nullopt},
      // A name longer than a program is given comes by its alias, also when
      // the pattern matches its real name.
      {std::string(kDosNameChars - 1, 'a') + "*", "aaaaaa~1"},
      {std::string(kDosNameChars - 1, 'a') + "**", std::nullopt},  // 65 characters
      {"sub\\b*", "sub\\" + std::string(kDosNameChars - 4, 'b')},
      {"sub\\c*", std::nullopt},  // 65 characters with the directory
  };
  std::vector<std::optional<std::string>> got;
  std::vector<bool> in_buffer;
  m.start([&](Machine&, std::vector<std::string>&) {
    for (const Case& c : cases) {
      const char* p = fc.expand_pattern(c.pattern.c_str());
      // Copied at once, since the next call writes its path into the same buffer.
      got.push_back(p == nullptr ? std::nullopt : std::optional<std::string>(p));
      in_buffer.push_back(p == nullptr || p == fc.path_buffer);
    }
    return 0;
  });
  ASSERT_TRUE(m.ended());
  ASSERT_EQ(got.size(), cases.size());
  for (size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    EXPECT_EQ(got[i], c.path) << c.pattern;
    EXPECT_TRUE(in_buffer[i]) << c.pattern;
  }
}

TEST_F(FileChooserTest, ExpandPatternKeepsADriveWithoutADirectory) {
  m.write_file("d.txt", "");
  const char* p = nullptr;
  m.start([&](Machine&, std::vector<std::string>&) {
    // The part kept in front of the name ends at the colon when there is no directory, and no
    // separator is added.
    p = fc.expand_pattern("A:*.TXT");
    return 0;
  });
  ASSERT_TRUE(m.ended());
  ASSERT_NE(p, nullptr);
  EXPECT_STREQ(p, "A:d.txt");
}

TEST_F(FileChooserTest, ExpandPatternOffersTheListFromItsFirstEntry) {
  m.write_file("b.txt", "");
  m.write_file("a.txt", "");
  char* p = nullptr;
  // Two files match, so a list opens, and the Enter queued ahead takes its first entry: a.txt by
  // order of name, though b.txt was written first.
  m.keys("Enter");
  m.start([&](Machine&, std::vector<std::string>&) {
    p = fc.expand_pattern("*.txt");
    return 0;
  });
  ASSERT_TRUE(m.ended());
  EXPECT_EQ(p, fc.path_buffer);
  EXPECT_STREQ(p, "a.txt");
}

TEST_F(FileChooserTest, ExpandPatternReturnsNullWhenTheListIsLeft) {
  m.write_file("b.txt", "");
  m.write_file("a.txt", "");
  // A value other than null to begin with, so the null below must come from the call.
  char* p = fc.path_buffer;
  m.keys("Down Esc");
  m.start([&](Machine&, std::vector<std::string>&) {
    p = fc.expand_pattern("*.txt");
    return 0;
  });
  ASSERT_TRUE(m.ended());
  EXPECT_EQ(p, nullptr);
}

// --- Finding and ordering names ---------------------------------------------------

TEST_F(FileChooserDiskTest, FindFilesPacksPlainFilesOnlyAndRestoresTheTransferArea) {
  make_dir("dir.txt");
  m.write_file("plain.txt", "");
  m.write_file("ro.txt", "");
  // A read-only file is still listed; the hidden file, the pipe and the directory are left out of
  // a search with attributes 0.
  ASSERT_EQ(chmod(m.file("ro.txt").c_str(), 0444), 0);
  m.write_file(".hidden.txt", "");
  ASSERT_EQ(mkfifo(m.file("pipe.txt").c_str(), 0644), 0);
  m.write_file("other.log", "");

  struct Case {
    const char* pattern;
    uint16_t attributes;
    // Names are packed one after the other, each ended by a zero byte, with one more zero for an
    // empty name that ends the list: 10 + 7 + 1 = 18 bytes for the first case. With kAttrDirectory
    // the result holds the directory alone, without the plain files.
    std::string packed;
    int16_t count;
  };
  for (const Case& c : {
           Case{"*.txt", 0, std::string("plain.txt\0ro.txt\0\0", 18), 2},
           Case{"*.*", 0, std::string("other.log\0plain.txt\0ro.txt\0\0", 28), 3},
           Case{"*.txt", kAttrDirectory, std::string("dir.txt\0\0", 9), 1},
           Case{"*.none", 0, std::string("\0", 1), 0},
           Case{"nosuchdir\\*", 0, std::string("\0", 1), 0},
       }) {
    // The caller's transfer area is filled with a mark. The search has to use one of its own and
    // then put the caller's back, untouched.
    DiskTransferArea mine;
    mine.bytes.fill(0xA5);
    m.dos_set_dta(&mine);
    std::vector<char> buffer(64, '#');
    const int16_t count = fc.find_files(c.pattern, buffer.data(), buffer.size(), c.attributes);
    EXPECT_EQ(count, c.count) << c.pattern;
    EXPECT_EQ(std::string(buffer.data(), c.packed.size()), c.packed) << c.pattern;
    EXPECT_EQ(buffer[c.packed.size()], '#') << c.pattern;
    EXPECT_EQ(m.dos_get_dta(), &mine) << c.pattern;
    for (uint8_t b : mine.bytes) ASSERT_EQ(b, 0xA5) << c.pattern;
  }
}

TEST_F(FileChooserTest, FindFilesStopsAtTheFirstNameThatDoesNotFit) {
  // A host name may be far longer than DOS's twelve characters: as long as
  // a program is given one (longer ones come by their aliases).
  const std::string wide = "b" + std::string(kHeldNameChars - 5, 'x') + ".txt";
  // a.txt needs 6 bytes and the wide name w + 1, and one byte must remain for the final zero. So 6
  // bytes hold no name, 7 hold one, 6 + w + 2 hold two, and c.txt needs 6 more.
  const size_t w = wide.size();
  m.write_file("a.txt", "");
  m.write_file(wide, "");
  m.write_file("c.txt", "");
  struct Case {
    size_t size;
    std::string packed;
    int16_t count;
  };
  const std::string a("a.txt\0", 6);
  const std::string b = wide + std::string(1, '\0');
  for (const Case& c : {
           Case{6, std::string("\0", 1), 0},
           Case{7, a + '\0', 1},
           Case{6 + w + 1, a + '\0', 1},  // c.txt would fit, but the search stops
           Case{6 + w + 2, a + b + '\0', 2},
           Case{6 + w + 1 + 6, a + b + '\0', 2},
           Case{6 + w + 1 + 7, a + b + "c.txt" + '\0' + '\0', 3},
       }) {
    DiskTransferArea* before = m.dos_get_dta();
    // Eight bytes more than the size that is passed, as a guard: they must keep their marks.
    std::vector<char> buffer(c.size + 8, '#');
    EXPECT_EQ(fc.find_files("*.txt", buffer.data(), c.size, 0), c.count) << c.size;
    EXPECT_EQ(std::string(buffer.data(), c.packed.size()), c.packed) << c.size;
    EXPECT_EQ(std::string(buffer.data() + c.size, 8), std::string(8, '#')) << c.size;
    EXPECT_EQ(m.dos_get_dta(), before) << c.size;
  }
}

TEST(FileChooserNames, BuildNameTableStopsAtTheCountOrTheEmptyName) {
  // Names start at 0 and 3, and the empty one at 5 ends the list, so zz is out of reach and a
  // count of 10 still fills two entries.
  char buffer[] = "ab\0c\0\0zz";
  struct Case {
    int16_t count;
    int16_t filled;
  };
  for (const Case& c : {Case{10, 2}, Case{2, 2}, Case{1, 1}, Case{0, 0}}) {
    char* table[4] = {};
    EXPECT_EQ(build_name_table(table, c.count, buffer), c.filled) << c.count;
    if (c.filled > 0) {
      EXPECT_EQ(table[0], buffer);
    }
    if (c.filled > 1) {
      EXPECT_EQ(table[1], buffer + 3);
    }
    EXPECT_EQ(table[c.filled], nullptr) << c.count;
  }
  char empty[] = "\0x";
  char* table[2] = {};
  EXPECT_EQ(build_name_table(table, 2, empty), 0);
  EXPECT_EQ(table[0], nullptr);
}

TEST(FileChooserNames, SortNamesOrdersByByteValueKeepingEqualNamesInOrder) {
  char b[] = "B.TXT", ab[] = "AB.TXT", a_txt[] = "A.TXT", a[] = "A", lower[] = "a.txt",
       high[] = "\xE9.TXT", first_copy[] = "AB.TXT";
  // The byte E9 has to be compared as unsigned to sort last; as a signed char it would be negative
  // and come before A. The two AB.TXT strings are separate, so the order of their pointers shows
  // whether equal names keep their places.
  char* table[] = {b, ab, high, a_txt, lower, first_copy, a};
  sort_names(table, 7);
  const std::vector<char*> want = {a, a_txt, ab, first_copy, b, lower, high};
  EXPECT_EQ(std::vector<char*>(table, table + 7), want);

  // Only the first `count` entries take part.
  char* part[] = {b, a_txt, a};
  // With a count of 2 the A in third place stays there, although it would sort first.
  sort_names(part, 2);
  EXPECT_EQ(std::vector<char*>(part, part + 3), (std::vector<char*>{a_txt, b, a}));
}

TEST(FileChooserNames, CopyFoundEntryDecodesTheTransferArea) {
  DiskTransferArea dta;
  uint8_t* d = dta.bytes.data();
  d[kDtaAttrOffset] = kAttrArchive | kAttrReadOnly;
  // Fields lie low byte first, so 34h 12h reads as 1234h.
  d[kDtaTimeOffset] = 0x34;
  d[kDtaTimeOffset + 1] = 0x12;
  d[kDtaDateOffset] = 0x78;
  d[kDtaDateOffset + 1] = 0x56;
  d[kDtaSizeOffset] = 0x04;
  d[kDtaSizeOffset + 1] = 0x03;
  d[kDtaSizeOffset + 2] = 0x02;
  // The top bit of the size is set, so a size or a byte handled as signed would give a wrong
  // number.
  d[kDtaSizeOffset + 3] = 0x81;
  std::memset(d + kDtaNameOffset, 'n', kDtaNameBytes);  // no terminator at all
  FoundEntry entry;
  EXPECT_EQ(copy_found_entry(dta, entry), kAttrArchive | kAttrReadOnly);
  EXPECT_EQ(entry.attribute, kAttrArchive | kAttrReadOnly);
  EXPECT_EQ(entry.time, 0x1234);
  EXPECT_EQ(entry.date, 0x5678);
  EXPECT_EQ(entry.size, 0x81020304u);
  // With no terminator in the area, the copy takes one character less than the field holds and
  // leaves room for its own zero.
  EXPECT_EQ(std::string(entry.name), std::string(kDtaNameBytes - 1, 'n'));
}

}  // namespace
}  // namespace kivo
