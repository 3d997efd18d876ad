// UTF-8 pages on a UTF-8 display: characters, widths, sideways scrolling
// with wide characters at both edges, boxes over them, the U switch and a
// file that is not UTF-8.
#include <filesystem>
#include <string>

#include "tests/app/run_fixture.h"

namespace kivo {
namespace {

HeadlessMachine::Options utf8_display() {
  HeadlessMachine::Options o;
  o.display_code_page = kCodePageUtf8;
  return o;
}

class Utf8PageTest : public RunTest {
 protected:
  Utf8PageTest() : RunTest(utf8_display()) {}
  // Rows first..first+n-1 from the text's first column (the marker's left
  // out), trailing blanks removed, each ended by a line feed.
  std::string text_rows(int first, int n) const {
    std::string out;
    for (int r = first; r < first + n; ++r) {
      std::string row = m.rows(r, 1);
      const size_t marker = static_cast<uint8_t>(row[0]) < 0x80 ? 1 : 3;
      out += row.size() > marker ? row.substr(marker) : "\n";
    }
    return out;
  }
};

const char kLines[] =
    "Gr\xc3\xbc\xc3\x9f"
    "e aus M\xc3\xbcnchen\n"                                              // German
    "\xc3\xa9l\xc3\xa9gant na\xc3\xafve\n"                                // French
    "\xce\xba\xce\xb1\xce\xbb\xce\xb7\xce\xbc\xce\xad\xcf\x81\xce\xb1\n"  // Greek
    "\xe4\xb8\xad\xe6\x96\x87\xe5\xad\x97\n"                              // Chinese, wide
    "\xe3\x81\xb2\xe3\x82\x89\xe3\x81\x8c\xe3\x81\xaa\n"                  // Japanese
    "\xf0\x9f\x98\x80 ok\n"                                               // emoji
    "e\xcc\x81t\xc3\xa9\n";                                               // a combining acute

TEST_F(Utf8PageTest, ShowsEachLanguageAsItsCharactersInScreenColumns) {
  open(kLines);
  EXPECT_EQ(text_rows(1, 7), kLines);
  // A wide character takes two cells: "ok" after the emoji and its blank
  // starts in column 4; the Chinese line ends after six cells.
  EXPECT_EQ(m.char_at(6, 4), 'o');
  EXPECT_EQ(m.char_at(4, 7), ' ');
  EXPECT_NE(m.row(0).find("U8"), std::string::npos);
}

TEST_F(Utf8PageTest, AWideCharacterCutByEitherEdgeIsABlank) {
  // 78 narrow characters, then a wide one across the right edge.
  std::string line = std::string(78, 'a') +
                     "\xe4\xb8\xad"
                     "b\n";
  open(line + "\xe4\xb8\xad\xe6\x96\x87\n");
  // The text starts in column 1: the wide character would need columns 79
  // and 80, so column 79 is blank.
  EXPECT_EQ(m.char_at(1, 78), 'a');
  EXPECT_EQ(m.row(1).substr(m.row(1).size() - 1), " ");
  m.press("Right");  // one column on: the second line's first character is cut
  EXPECT_EQ(text_rows(2, 1), " \xe6\x96\x87\n");
  EXPECT_EQ(m.char_at(1, 77), 'a');
  EXPECT_EQ(m.rows(1, 1).find("\xe4\xb8\xad"), m.rows(1, 1).size() - 4);
}

TEST_F(Utf8PageTest, ABoxOverThePageClosesOnThePageWhole) {
  open(kLines);
  const std::string before = m.screen();
  m.press("L");  // the line-length box: bytes, and the characters shown
  EXPECT_NE(m.screen(), before);
  EXPECT_NE(m.screen().find("The length of this line is: 10 (4 characters)"), std::string::npos)
      << m.screen();
  m.press("Esc");
  EXPECT_EQ(m.screen(), before);
}

TEST_F(Utf8PageTest, USwitchesToThePcsCharactersAndBack) {
  open("\xc3\xa9t\xc3\xa9\n");
  EXPECT_EQ(text_rows(1, 1), "\xc3\xa9t\xc3\xa9\n");
  m.press("u");
  // Each byte its PC glyph: C3 is "├", A9 is "⌐".
  EXPECT_EQ(text_rows(1, 1), "\xe2\x94\x9c\xe2\x8c\x90t\xe2\x94\x9c\xe2\x8c\x90\n");
  EXPECT_EQ(m.row(0).find("U8"), std::string::npos);
  m.press("u");
  EXPECT_EQ(text_rows(1, 1), "\xc3\xa9t\xc3\xa9\n");
}

// Text typed on a UTF-8 keyboard is the file's text: é typed in F finds é,
// with case sense off É finds é and Ж finds ж, and Alt-D removes such lines.
TEST_F(Utf8PageTest, TypedCharactersFindAndDiscardTheFilesCharacters) {
  struct Case {
    const char* what;
    const char* typed;
    const char* found;  // the text of the line found, as the page shows it
  } cases[] = {
      {"e acute as typed", "\xc3\xa9l\xc3\xa9g", "\xc3\xa9l\xc3\xa9gant\n"},
      {"capital E acute folds", "\xc3\x89L\xc3\x89G", "\xc3\xa9l\xc3\xa9gant\n"},
      {"Cyrillic folds", "\xd0\x96\xd0\xa3\xd0\x9a", "\xd0\xb6\xd1\x83\xd0\xba\n"},
      {"CJK", "\xe6\x96\x87", "\xe4\xb8\xad\xe6\x96\x87\n"},
  };
  for (const Case& c : cases) {
    HeadlessMachine::Options o;
    o.display_code_page = kCodePageUtf8;
    HeadlessMachine run(o);
    run.set_env("HOME", run.dir().c_str());
    run.write_file("t.txt", numbered(9) +
                                "\xc3\xa9l\xc3\xa9gant\n\xd0\xb6\xd1\x83\xd0\xba\n"
                                "\xe4\xb8\xad\xe6\x96\x87\n");
    run.start(kivo_main, {"t.txt"});
    run.press("f");
    run.type_utf8(c.typed);
    run.press("Enter");
    std::string found;
    for (int r = 1; r < 8; ++r) {
      if (run.char_at(r, 0) == 0x10) found = run.rows(r, 1).substr(3);
    }
    EXPECT_EQ(found, c.found) << c.what;
  }
}

TEST_F(Utf8PageTest, AltDDiscardsLinesHoldingAFoldedCharacter) {
  open(numbered(9) + "\xc3\xa9t\xc3\xa9\n\xc3\x89T\xc3\x89\nsummer\n");
  m.press("Alt-D");
  m.type_utf8("\xc3\x89t");
  m.press("Enter y");
  m.press("Esc");
  const std::string page = m.screen();
  EXPECT_EQ(page.find("\xc3\xa9t\xc3\xa9"), std::string::npos);
  EXPECT_EQ(page.find("\xc3\x89T\xc3\x89"), std::string::npos);
  EXPECT_NE(page.find("summer"), std::string::npos);
}

// The find box shows what was typed as its characters, and editing moves
// over whole characters: a wide one, one with a mark, a two-byte one.
TEST_F(Utf8PageTest, TheLineEditorEditsWholeCharacters) {
  open(numbered(9) + "a\xc3\xb1\xe4\xb8\xad\n");
  m.press("f");
  m.type_utf8(
      "a\xc3\xb1"
      "b\xe4\xb8\xad"
      "e\xcc\x81");
  EXPECT_NE(m.row(14).find("Find: a\xc3\xb1"
                           "b\xe4\xb8\xad"
                           "e\xcc\x81 "),
            std::string::npos)
      << m.row(14);
  m.press("Backspace Left Backspace");  // the e with its mark, then the b
  EXPECT_NE(m.row(14).find("Find: a\xc3\xb1\xe4\xb8\xad "), std::string::npos) << m.row(14);
  // The cursor stands on the wide character: after "Find: " and two cells.
  m.press("Right");
  const CursorInfo at_end = m.cursor_state();
  m.press("Left");
  EXPECT_EQ(at_end.col - m.cursor_state().col, 2);
  m.press("Enter");
  EXPECT_EQ(current(), "   10");
}

// Overwriting in a full field, a character with more bytes than the one
// under the cursor does not fit: the bell, and the text as it was.
TEST_F(Utf8PageTest, AWiderCharacterThatDoesNotFitOverwritesNothing) {
  open("\xc3\xb1\n" + numbered(9) + std::string(254, 'a') + "\n");  // a UTF-8 page
  m.press("f");
  m.type_utf8(std::string(255, 'a'));  // the field's limit
  m.press("Home");
  m.type_utf8("\xe4\xb8\xad");
  m.press("Enter");
  // All 255 letters are still there: no line holds them.
  EXPECT_NE(m.screen().find("Could not find"), std::string::npos) << m.screen();
}

// The export writes the lines' own bytes, and a name typed in a UTF-8 page
// is the host's name: "café.txt" on the disk.
TEST_F(Utf8PageTest, ExportWritesTheBytesToTheNameAsTyped) {
  open("\xe4\xb8\xad\xe6\x96\x87\n\xc3\xa9t\xc3\xa9 e\xcc\x81\n\xf0\x9f\x98\x80\nrest\n");
  m.press("Up Up Up F7 Down Down F8 F1");  // lines 1 to 3
  m.type_utf8("caf\xc3\xa9.txt");
  m.press("Enter");
  EXPECT_EQ(m.read_file("caf\xc3\xa9.txt"),
            "\xe4\xb8\xad\xe6\x96\x87\n\xc3\xa9t\xc3\xa9 e\xcc\x81\n\xf0\x9f\x98\x80\n");
}

// A name DOS cannot hold (it gets an alias) shows as its characters in the
// status line and the pick list.
TEST_F(Utf8PageTest, UnicodeNamesShowAsTheirCharacters) {
  m.write_file("\xe4\xb8\xad\xe6\x96\x87.txt", "one\n");
  m.write_file("\xce\xa9mega.txt", "two\n");
  m.start_from_host(kivo_main, {"\xe4\xb8\xad\xe6\x96\x87.txt", "\xce\xa9mega.txt"});
  ASSERT_TRUE(m.waiting());
  // Two names: the pick list comes first.
  EXPECT_NE(m.rows(11, 1).find("\xe4\xb8\xad\xe6\x96\x87.txt"), std::string::npos) << m.screen();
  m.press("Down");
  EXPECT_NE(m.rows(11, 1).find("\xce\xa9mega.txt"), std::string::npos) << m.screen();
  m.press("Up Enter");
  const std::string status = m.rows(0, 1);
  ASSERT_GT(status.size(), 11u) << m.screen();
  EXPECT_EQ(status.substr(status.size() - 11), "\xe4\xb8\xad\xe6\x96\x87.txt\n") << status;
}

// The statistics and a message name a file by its characters too.
TEST_F(Utf8PageTest, StatisticsAndMessagesNameTheFileByItsCharacters) {
  m.write_file("\xe4\xb8\xad\xe6\x96\x87.txt", "one\n");
  m.write_file("\xce\xa9mega.txt", "two\n");
  m.start_from_host(kivo_main, {"\xe4\xb8\xad\xe6\x96\x87.txt", "\xce\xa9mega.txt"});
  ASSERT_TRUE(m.waiting());
  m.press("Enter");  // the first
  m.press("d");
  EXPECT_NE(m.screen().find("\xe4\xb8\xad\xe6\x96\x87.txt"), std::string::npos) << m.screen();
  m.press("Esc");
  std::filesystem::remove(m.file("\xce\xa9mega.txt"));
  m.press("c Down Enter");  // the second, gone meanwhile
  EXPECT_NE(m.screen().find("\xce\xa9mega.txt: No such file or directory"), std::string::npos)
      << m.screen();
}

// The help page over a UTF-8 page is the PC page's, and the page comes
// back whole; a find that fails names the text as typed.
TEST_F(Utf8PageTest, HelpAndNotFoundOverAUtf8Page) {
  open(kLines);
  const std::string before = m.screen();
  m.press("h");
  HeadlessMachine pc_run;
  pc_run.set_env("HOME", pc_run.dir().c_str());
  pc_run.write_file("t.txt", "plain\n");
  pc_run.start(kivo_main, {"t.txt"});
  pc_run.press("h");
  EXPECT_EQ(m.screen(), pc_run.screen());
  m.press("Esc");
  EXPECT_EQ(m.screen(), before);
  m.press("f");
  m.type_utf8("\xe4\xb9\x99\xc3\x89");
  m.press("Enter");
  EXPECT_NE(m.screen().find("Could not find: \xe4\xb9\x99\xc3\x89 "), std::string::npos)
      << m.screen();
  m.press("Esc");
  EXPECT_EQ(m.screen(), before);
}

// Tab's glyphs, the line numbers and the marker count screen columns in a
// UTF-8 page, and the short-line mark stands after the line's columns.
TEST_F(Utf8PageTest, TabGlyphsLineNumbersAndTheShortLineMarkCountColumns) {
  open("\xe4\xb8\xad\tx\n\xc3\xa9\n" + numbered(3));
  m.press("Tab");  // control characters as glyphs: the tab and the line feed
  EXPECT_EQ(text_rows(1, 1), "\xe4\xb8\xad\xe2\x97\x8bx\xe2\x97\x99\n");
  m.press("Tab #");
  // The tab goes to the screen's next multiple of 8 columns, as in a PC page.
  EXPECT_EQ(text_rows(1, 2), "[00001]: \xe4\xb8\xad    x\n[00002]: \xc3\xa9\n");
  m.press("# Right Right");  // past the second line's one column: its mark
  EXPECT_EQ(text_rows(2, 1), "\xe2\x97\x84\n");
  EXPECT_EQ(text_rows(1, 1), "       x\n");  // the wide character passed, the tab to column 8
}

// The sideways limits count the line's screen columns: 60 wide characters
// are 120 columns (180 bytes), so the second 79-column jump stops two
// columns before their end, and Right stops there too.
TEST_F(Utf8PageTest, SidewaysJumpsAndRightStopAtTheLinesColumns) {
  std::string wide;
  for (int i = 0; i < 60; ++i) wide += i == 59 ? "\xe6\x96\x87" : "\xe4\xb8\xad";
  open(wide + "\n");
  m.press("Ctrl-Right");
  EXPECT_EQ(text_rows(1, 1).substr(0, 4), " \xe4\xb8\xad");  // 79: a wide one cut
  m.press("Ctrl-Right");
  EXPECT_EQ(text_rows(1, 1), "\xe6\x96\x87\n");  // at 118: the last character
  m.press("Right");
  EXPECT_EQ(text_rows(1, 1), "\xe6\x96\x87\n");  // no further
  m.press("u");                                  // the PC's characters: 180 bytes, the offset kept
  m.press("Right Right");
  EXPECT_EQ(m.cells(1, 1, 3), "\xe4\xb8\xad");  // bytes 120 to 122, past 118 as bytes
}

TEST(Utf8PageChoice, OnlyValidUtf8OnAUtf8DisplayOpensAsUtf8) {
  struct Case {
    const char* what;
    uint16_t display;
    std::string text;
    bool utf8;
  } cases[] = {
      {"valid UTF-8", kCodePageUtf8, "\xc3\xa9t\xc3\xa9\n", true},
      {"a stray byte", kCodePageUtf8, "\xc3\xa9t\xe9\n", false},
      {"ASCII only", kCodePageUtf8, "plain\n", false},
      // Read in pieces of 1,031 bytes: the "é" is parted by the cut.
      {"a long line", kCodePageUtf8, std::string(1030, 'a') + "\xc3\xa9z\n", true},
      {"a display without UTF-8", kCodePage437, "\xc3\xa9t\xc3\xa9\n", false},
  };
  for (const Case& c : cases) {
    HeadlessMachine::Options o;
    o.display_code_page = c.display;
    HeadlessMachine m(o);
    m.set_env("HOME", m.dir().c_str());
    m.write_file("t.txt", c.text);
    m.start(kivo_main, {"t.txt"});
    EXPECT_EQ(m.row(0).find("U8") != std::string::npos, c.utf8) << c.what;
    // The PC's page shows each byte as its glyph, as always.
    if (!c.utf8) {
      EXPECT_EQ(m.cells(1, 1, c.text.size() - 1), c.text.substr(0, c.text.size() - 1)) << c.what;
    }
  }
}

}  // namespace
}  // namespace kivo
