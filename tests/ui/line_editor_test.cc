// The line editor on the headless machine: what the field shows and where
// the cursor stands after each kind of key, the first-key rule, sideways
// scrolling, the length limit and its bell, line feeds, the two modes and
// their cursor shapes, and how the editor leaves the cursor.
#include "ui/line_editor.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "host/testing/headless.h"

namespace kivo {
namespace {

// The literals in the attribute test depend on this column: its expected row is 10 spaces, the
// three letters and 67 spaces, 80 in all. The column must also stay above 0, because that test
// reads the cell just left of the field.
constexpr int16_t kRow = 3, kCol = 10;  // where the field starts
// Must differ from kNormalAttr, or the attribute test could not tell the field's cells from their
// neighbours.
constexpr uint8_t kFieldAttr = 0x1E;

// One edit on a fresh machine, with the field at (kRow, kCol).
class Edit {
 public:
  // The machine gets its video mode through its options, so the mode is already fixed when
  // scr_init runs in the body.
  explicit Edit(uint8_t mode = kColourTextMode) : m(options(mode)), scr(m) {
    // EXPECT and not ASSERT, since a fatal assertion returns from its function and so cannot be
    // used in a constructor. A failure here is recorded and the test goes on.
    EXPECT_EQ(scr.scr_init(), ScreenStatus::kOk);
    scr.set_text_attr(kFieldAttr);
  }

  // Queues the keys (by name) and starts the editor on `text`, placed as
  // its callers place it; returns when it waits for a key or has ended.
  // The bytes after the text's terminator hold '#', so that the editor's
  // clearing of them, and its keeping to max_length, show.
  void start(std::string_view text, int16_t max_length, int16_t width, int16_t keep,
             std::string_view keys = {}) {
    // Every byte is refilled, so anything other than '#' from max_length on was written after this
    // point.
    buffer.fill('#');
    // copy() adds no terminator, so the next line writes one. The text and its terminator must fit
    // in max_length, or beyond_untouched() would fail on bytes placed here.
    text.copy(buffer.data(), text.size());
    buffer[text.size()] = '\0';
    max = max_length;
    // Queued before the editor starts, behind anything a test has already queued with m.text().
    m.keys(keys);
    // The program may still be waiting for a key after start() has returned, so the numbers are
    // captured by value. It also holds `this`, so the Edit must stay where it is until the editor
    // ends.
    m.start([=, this](Machine&, std::vector<std::string>&) {
      // The output position and the hardware cursor are set separately, and check_steps later
      // checks both.
      scr.scr_goto(kRow, kCol);
      scr.bios_set_cursor(kRow, kCol);
      result = edit_line(scr, buffer.data(), max_length, width, keep);
      return 0;
    });
  }

  // The raw bytes of `n` cells of the field's row from its first column.
  std::string field(int n) const {
    std::string out;
    // The cast keeps the byte as it is, so codes above 0x7F compare equal to the "\xe9" style
    // literals.
    for (int c = kCol; c < kCol + n; ++c) out += static_cast<char>(m.char_at(kRow, c));
    return out;
  }
  // The hardware cursor's column within the field (-1 when it is not on
  // the field's row).
  int cursor() const {
    const CursorInfo c = m.cursor_state();
    return c.row == kRow ? c.col - kCol : -1;
  }
  // Stops at the first terminator, so what follows it is not seen here; beyond_untouched() looks
  // at the bytes from max_length on.
  std::string text() const { return buffer.data(); }
  // Whether the bytes from max_length on are as they were.
  bool beyond_untouched() const {
    // With a max_length of 6 the editor may use bytes 0 to 5, and the check runs from 6 to 63.
    for (size_t i = static_cast<size_t>(max); i < buffer.size(); ++i) {
      if (buffer[i] != '#') return false;
    }
    return true;
  }

  // Declared before scr because members are built in this order and scr is constructed from the
  // machine.
  HeadlessMachine m;
  Screen scr;
  std::array<char, 64> buffer{};
  int16_t max = 0;
  // Stays -1 until edit_line returns, which differs from both endings the tests expect, 13 and 27.
  int16_t result = -1;

 private:
  // Static, because it is called in the initializer of m, before any member exists.
  static HeadlessMachine::Options options(uint8_t mode) {
    HeadlessMachine::Options o = HeadlessMachine::in_memory();
    o.video_mode = mode;
    return o;
  }
};

// A field of 10 columns and its blank column, holding `s`.
std::string shows(const std::string& s, int width = 10) {
  // `s` may be at most width + 1 long: the subtraction is unsigned, so a longer one would wrap to
  // a huge count. For "abc" and width 10 it adds 11 - 3 = 8 spaces.
  return s + std::string(static_cast<size_t>(width + 1) - s.size(), ' ');
}

// Keys that leave the editor waiting: the field and the cursor then, and
// the text Enter gives back.
struct Step {
  const char* what;
  const char* text;
  int16_t keep;
  const char* keys;
  // Compared with width + 1 cells, so the steps of the five-column test hold six characters here.
  std::string field;  // width 10 and the blank column
  // Counted from the field's first column, so width itself means the blank column.
  int cursor;
  const char* entered;
};

// Each step gets a fresh machine, so steps cannot affect one another. Their keys must not end the
// edit, because Enter is pressed here, after the field and cursor have been read.
void check_steps(const std::vector<Step>& steps, int16_t max_length, int16_t width) {
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    Edit e;
    e.start(s.text, max_length, width, s.keep, s.keys);
    // A fatal failure returns from check_steps, so the steps after it are not run.
    ASSERT_TRUE(e.m.waiting());
    EXPECT_EQ(e.field(width + 1), s.field);
    EXPECT_EQ(e.cursor(), s.cursor);
    EXPECT_EQ(e.scr.out_row(), kRow);
    EXPECT_EQ(e.scr.out_col(), kCol + s.cursor);
    e.m.press("Enter");
    ASSERT_TRUE(e.m.ended());
    EXPECT_EQ(e.result, kEditEnter);
    EXPECT_EQ(e.text(), s.entered);
    EXPECT_TRUE(e.beyond_untouched());
    // Steps must therefore stay below max_length; the limit and its bell have tests of their own.
    EXPECT_EQ(e.m.bells(), 0);
  }
}

// With keep clear the cursor starts on column 0 and only the first key can replace the text. "End
// x" moves to column 3 first, so x is appended and gives "abcx"; "Right x" moves to column 1 and
// overwrites the b, giving "axc".
TEST(LineEditor, FirstKeyReplacesTheTextOnlyWhenTheCursorStartsOnIt) {
  check_steps(
      {
          {"keep clear: nothing typed yet", "abc", 0, "", shows("abc"), 0, "abc"},
          {"keep clear: a typed key replaces", "abc", 0, "x", shows("x"), 1, "x"},
          {"keep clear: Space replaces too", "abc", 0, "Space", shows(" "), 1, " "},
          {"keep clear: Backspace first empties", "abc", 0, "Backspace", shows(""), 0, ""},
          {"keep clear: End first keeps, then appends", "abc", 0, "End x", shows("abcx"), 4,
           "abcx"},
          {"keep clear: a cursor key first keeps, then overwrites", "abc", 0, "Right x",
           shows("axc"), 2, "axc"},
          {"keep set: cursor after the text", "abc", 1, "", shows("abc"), 3, "abc"},
          {"keep set: a typed key appends", "abc", 1, "d", shows("abcd"), 4, "abcd"},
          {"keep set: Backspace first deletes the last", "abc", 1, "Backspace", shows("ab"), 2,
           "ab"},
      },
      20, 10);
}

// "Home Backspace" leaves "abc" alone because Home has used up the first key, while Backspace as
// the first key would empty it. In "Ins x Ins y" the x goes in at column 0, making "xabc", and the
// y then overwrites the a, making "xybc".
TEST(LineEditor, CursorKeysDeletionAndModesWithinTheField) {
  check_steps(
      {
          {"Home then overwrite", "abc", 1, "Home z", shows("zbc"), 1, "zbc"},
          {"Left twice then overwrite", "abc", 1, "Left Left y", shows("ayc"), 2, "ayc"},
          {"Left at the start: nothing", "abc", 0, "Left", shows("abc"), 0, "abc"},
          {"Right at the end: nothing", "abc", 1, "Right", shows("abc"), 3, "abc"},
          {"Del in the middle", "abc", 0, "Right Del", shows("ac"), 1, "ac"},
          {"Del at the end: nothing", "abc", 1, "Del", shows("abc"), 3, "abc"},
          {"Backspace in the middle", "abc", 0, "Right Right Backspace", shows("ac"), 1, "ac"},
          {"Backspace at the start: nothing", "abc", 0, "Home Backspace", shows("abc"), 0, "abc"},
          {"Ctrl-Right clears to the end", "abcdef", 0, "Right Right Ctrl-Right", shows("ab"), 2,
           "ab"},
          {"insert mode", "abc", 0, "Right Ins x y", shows("axybc"), 3, "axybc"},
          {"Ins first keeps the text", "abc", 0, "Ins x Ins y", shows("xybc"), 2, "xybc"},
          {"insert into the middle of a kept text", "abc", 1, "Ins Home Right -", shows("a-bc"), 2,
           "a-bc"},
          {"other extended keys: nothing", "abc", 1, "F7 Up PgDn Alt-X", shows("abc"), 3, "abc"},
          {"control characters are text", "abc", 1, "Tab Ctrl-A", shows("abc\t\x01"), 5,
           "abc\t\x01"},
      },
      20, 10);
}

TEST(LineEditor, EightBitCharactersAreStoredAsTyped) {
  Edit e;
  // Queued ahead of start(), which adds Enter behind these bytes.
  e.m.text("\xe9\xff\x80");
  e.start("", 20, 10, 0, "Enter");
  ASSERT_TRUE(e.m.ended());
  EXPECT_EQ(e.text(), "\xe9\xff\x80");
  EXPECT_EQ(e.field(4), "\xe9\xff\x80 ");
}

TEST(LineEditor, FieldIsDrawnInTheCurrentAttributeWithOneBlankColumn) {
  Edit e;
  e.start("abc", 20, 10, 0);
  ASSERT_TRUE(e.m.waiting());
  // Eleven cells, columns 10 to 20: the ten of the field and its blank one. Columns 9 and 21 must
  // keep the normal attribute.
  for (int c = kCol; c <= kCol + 10; ++c) EXPECT_EQ(e.m.attr_at(kRow, c), kFieldAttr) << c;
  EXPECT_EQ(e.m.attr_at(kRow, kCol - 1), kNormalAttr);
  EXPECT_EQ(e.m.attr_at(kRow, kCol + 11), kNormalAttr);
  EXPECT_EQ(e.m.row(kRow), std::string(10, ' ') + "abc" + std::string(67, ' '));
}

// --- Sideways scrolling ----------------------------------------------------------

TEST(LineEditor, LongTextScrollsThroughAFiveColumnField) {
  const int16_t kWidth = 5;
  auto five = [](const std::string& s) { return shows(s, kWidth); };
  // Eight characters in five columns start scrolled by 3, with the cursor on the blank column.
  // Five Lefts reach column 0, on the d; a sixth scrolls to 2, so X then overwrites the c.
  // Backspace after only five Lefts deletes the c left of the view, and the scroll drops to 2
  // while the same letters stay shown.
  check_steps(
      {
          {"keep set shows the end", "abcdefgh", 1, "", five("defgh"), 5, "abcdefgh"},
          {"End shows the end", "abcdefgh", 0, "End", five("defgh"), 5, "abcdefgh"},
          {"Home shows the start", "abcdefgh", 1, "Home", five("abcde"), 0, "abcdefgh"},
          {"typing fills the field", "", 0, "a b c d e", five("abcde"), 5, "abcde"},
          {"typing past the edge scrolls", "", 0, "a b c d e f g", five("cdefg"), 5, "abcdefg"},
          {"Right to the edge", "abcdefgh", 1, "Home Right Right Right Right Right", five("abcde"),
           5, "abcdefgh"},
          {"Right past the edge scrolls", "abcdefgh", 1, "Home Right Right Right Right Right Right",
           five("bcdef"), 5, "abcdefgh"},
          {"Backspace slides the text back", "abcdefgh", 1, "Backspace", five("cdefg"), 5,
           "abcdefg"},
          {"Backspace twice", "abcdefgh", 1, "Backspace Backspace", five("bcdef"), 5, "abcdef"},
          {"Left to the first column", "abcdefgh", 1, "Left Left Left Left Left", five("defgh"), 0,
           "abcdefgh"},
          {"Left past it scrolls back", "abcdefgh", 1, "Left Left Left Left Left Left",
           five("cdefg"), 0, "abcdefgh"},
          {"Left scrolls back to the start", "abcdef", 1, "Left Left Left Left Left Left",
           five("abcde"), 0, "abcdef"},
          {"overwriting while scrolled", "abcdefgh", 1, "Left Left Left Left Left Left X",
           five("Xdefg"), 1, "abXdefgh"},
          {"Backspace with the text scrolled and the cursor on the first column", "abcdefgh", 1,
           "Left Left Left Left Left Backspace", five("defgh"), 0, "abdefgh"},
      },
      20, kWidth);
}

// --- The limit -------------------------------------------------------------------

TEST(LineEditor, AtTheLimitAKeyRingsTheBellAndChangesNothing) {
  // max_length 6: five characters and the terminator.
  Edit e;
  e.start("", 6, 10, 0, "1 2 3 4 5");
  ASSERT_TRUE(e.m.waiting());
  EXPECT_EQ(e.m.bells(), 0);
  e.m.press("6");
  ASSERT_TRUE(e.m.waiting());
  EXPECT_EQ(e.m.bells(), 1);
  EXPECT_EQ(e.field(11), shows("12345"));
  EXPECT_EQ(e.cursor(), 5);
  // Ins itself does not ring; the 7 does, since at the end of a full text insert mode has no room
  // either.
  e.m.press("Ins 7");
  EXPECT_EQ(e.m.bells(), 2);
  e.m.press("Enter");
  ASSERT_TRUE(e.m.ended());
  EXPECT_EQ(e.text(), "12345");
  EXPECT_TRUE(e.beyond_untouched());
}

// The bell rings only when the cursor is past the last character. Elsewhere the insertion pushes
// the end off silently: in "abcde", x at column 2 gives "abxcd", and y after it gives "abxyc".
TEST(LineEditor, InsertingIntoAFullTextLosesItsLastCharacter) {
  struct Case {
    const char* keys;
    const char* entered;
    int bells;
  };
  const Case cases[] = {
      {"Ins Right Right x Enter", "abxcd", 0},
      {"Ins Right Right x y Enter", "abxyc", 0},
      {"Ins x Enter", "xabcd", 0},
      {"Ins End Left z Enter", "abcdz", 0},
      {"Ins End z Enter", "abcde", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    Edit e;
    e.start("abcde", 6, 10, 0, c.keys);
    ASSERT_TRUE(e.m.ended());
    EXPECT_EQ(e.text(), c.entered);
    EXPECT_EQ(e.m.bells(), c.bells);
    EXPECT_TRUE(e.beyond_untouched());
  }
}

// --- Line feeds ------------------------------------------------------------------

TEST(LineEditor, LineFeedIsEditedWithoutAndPutBackAtTheEnd) {
  // The line feed uses up one place of max_length. With 6, "abcd", the line feed and the
  // terminator fill it, so e rings the bell; without the line feed, e fits. Anything after the
  // line feed is dropped.
  struct Case {
    const char* what;
    const char* text;
    int16_t max_length;
    int16_t keep;
    const char* keys;
    int16_t result;
    const char* entered;
    int bells;
  };
  const Case cases[] = {
      {"Enter", "abc\n", 20, 0, "Enter", 13, "abc\n", 0},
      {"Esc", "abc\n", 20, 0, "Esc", 27, "abc\n", 0},
      {"typed onto the end", "abc\n", 20, 1, "d Enter", 13, "abcd\n", 0},
      {"replaced", "abc\n", 20, 0, "x Esc", 27, "x\n", 0},
      {"the text ends at the line feed", "ab\ncd", 20, 1, "Enter", 13, "ab\n", 0},
      {"one character less fits", "abcd\n", 6, 1, "e Enter", 13, "abcd\n", 1},
      {"without a line feed it fits", "abcd", 6, 1, "e Enter", 13, "abcde", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Edit e;
    e.start(c.text, c.max_length, 10, c.keep, c.keys);
    ASSERT_TRUE(e.m.ended());
    // Compared with plain 13 and 27, which pins the values callers receive.
    EXPECT_EQ(e.result, c.result);
    EXPECT_EQ(e.text(), c.entered);
    EXPECT_EQ(e.m.bells(), c.bells);
    EXPECT_TRUE(e.beyond_untouched());
  }
}

TEST(LineEditor, LineFeedIsNotShownInTheField) {
  Edit e;
  e.start("abc\n", 20, 10, 1);
  ASSERT_TRUE(e.m.waiting());
  EXPECT_EQ(e.field(11), shows("abc"));
  // The kept cursor stands after the c, at 3, because the line feed does not count as text.
  EXPECT_EQ(e.cursor(), 3);
}

// --- Ending ----------------------------------------------------------------------

TEST(LineEditor, EscKeepsTheEditAndReturns27) {
  Edit e;
  e.start("abc", 20, 10, 0, "x y Esc");
  ASSERT_TRUE(e.m.ended());
  EXPECT_EQ(e.result, kEditEsc);
  // The x replaced "abc" as the first key, and Esc does not bring the old text back.
  EXPECT_EQ(e.text(), "xy");
  EXPECT_EQ(e.field(11), shows("xy"));
}

TEST(LineEditor, CursorShapeFollowsTheModeAndEndsAsAnUnderline) {
  struct Case {
    uint8_t mode;
    uint8_t overwrite_start, overwrite_end, insert_start, insert_end;
  };
  const Case cases[] = {
      {kColourTextMode, 4, 7, 6, 7},
      {kMonoTextMode, 7, 12, 11, 12},
  };
  for (const Case& c : cases) {
    // The cast makes the trace print a number; a uint8_t would print as a character.
    SCOPED_TRACE(static_cast<int>(c.mode));
    Edit e(c.mode);
    e.start("abc", 20, 10, 1);
    ASSERT_TRUE(e.m.waiting());
    EXPECT_EQ(e.field(11), shows("abc"));  // drawn on the page the mode shows
    EXPECT_EQ(e.m.cursor_state().start_line, c.overwrite_start);
    EXPECT_EQ(e.m.cursor_state().end_line, c.overwrite_end);
    e.m.press("Ins");
    EXPECT_EQ(e.m.cursor_state().start_line, c.insert_start);
    EXPECT_EQ(e.m.cursor_state().end_line, c.insert_end);
    // Back in overwrite mode, so that the underline seen after Enter must come from the ending and
    // not from the mode.
    e.m.press("Ins");
    EXPECT_EQ(e.m.cursor_state().start_line, c.overwrite_start);
    EXPECT_EQ(e.m.cursor_state().end_line, c.overwrite_end);
    EXPECT_EQ(e.cursor(), 3);
    e.m.press("Enter");
    ASSERT_TRUE(e.m.ended());
    // Left in overwrite mode, the editor still ends on the underline.
    EXPECT_EQ(e.m.cursor_state().start_line, c.insert_start);
    EXPECT_EQ(e.m.cursor_state().end_line, c.insert_end);
    // Rows count from 0, so row 25 is just below a 25-row screen, where the cursor is not seen.
    EXPECT_EQ(e.m.cursor_state().row, 25);
    EXPECT_EQ(e.m.cursor_state().col, 0);
  }
}

}  // namespace
}  // namespace kivo
