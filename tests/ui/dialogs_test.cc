// The dialog boxes on the headless machine: the frame, titles, message
// boxes and their key waits, questions and their answers, the input box
// around the line editor, and the help page.
#include "ui/dialogs.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "config/config_file.h"
#include "host/testing/headless.h"
#include "host/unicode.h"

namespace kivo {
namespace {

constexpr uint8_t kDialog = 0x70;  // the default dialog colour, 0 on 7

// `n` copies of a glyph.
std::string repeat(const char* glyph, int n) {
  // A box glyph is three bytes of UTF-8, so a string filled with one char cannot build the line; n
  // counts columns, not bytes.
  std::string out;
  for (int i = 0; i < n; ++i) out += glyph;
  return out;
}

// The three rows of an empty box, as the screen shows them.
const std::string kTop = "  ╔" + repeat("═", 74) + "╗  ";
// Two margin columns, a border, 74 columns inside, a border and two margin columns make 80, which
// puts the borders in columns 2 and 77.
const std::string kMiddle = "  ║" + std::string(74, ' ') + "║  ";
const std::string kBottom = "  ╚" + repeat("═", 74) + "╝  ";

// A middle row holding `text` from column 5.
std::string middle_with(const std::string& text) {
  // The padding is counted in bytes with unsigned sizes, so the text has to be plain ASCII and no
  // longer than 72 characters.
  return "  ║  " + text + std::string(72 - text.size(), ' ') + "║  ";
}

std::string trimmed(std::string line) {
  while (!line.empty() && line.back() == ' ') line.pop_back();
  return line;
}

// A started screen, the default settings and the dialogs on them.
class DialogsTest : public ::testing::Test {
 protected:
  DialogsTest() {
    default_settings(settings, "", MarkerState{marker_row, applied_style});
    EXPECT_EQ(scr.scr_init(), ScreenStatus::kOk);
  }

  // Runs f on the program's thread, as the program would, until it returns
  // or waits for a key with none queued.
  void as_program(std::function<void()> f) {
    // m.ended() afterwards tells that f returned and its results are set; m.waiting() tells that
    // it stands in a key read and has still to finish.
    m.start([f = std::move(f)](Machine&, std::vector<std::string>&) {
      f();
      return 0;
    });
  }

  // Whether every cell of rows first..last, columns left..right, has `attr`.
  bool area_in(int first, int last, int left, int right, uint8_t attr) const {
    for (int r = first; r <= last; ++r) {
      for (int c = left; c <= right; ++c) {
        if (m.attr_at(r, c) != attr) return false;
      }
    }
    return true;
  }

  HeadlessMachine m{HeadlessMachine::in_memory()};
  Screen scr{m};
  int16_t marker_row = 0, applied_style = 0;
  Settings settings;
  Dialogs dlg{scr, settings};
};

TEST_F(DialogsTest, FrameCoversColumnsTwoTo77InTheCurrentAttribute) {
  // A colour other than kNormalAttr and the dialog colour shows that the frame takes the current
  // one.
  scr.set_text_attr(0x1E);
  dlg.dlg_frame(4);
  EXPECT_EQ(m.row(3), std::string(80, ' '));
  EXPECT_EQ(m.row(4), kTop);
  EXPECT_EQ(m.row(5), kMiddle);
  EXPECT_EQ(m.row(6), kBottom);
  EXPECT_EQ(m.row(7), std::string(80, ' '));
  // The same three rows as raw cell bytes: left border, inside and right border, read at columns
  // 2, 40 and 77.
  const uint8_t corners[][3] = {{0xC9, 0xCD, 0xBB}, {0xBA, ' ', 0xBA}, {0xC8, 0xCD, 0xBC}};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(m.char_at(4 + i, 2), corners[i][0]) << i;
    EXPECT_EQ(m.char_at(4 + i, 40), corners[i][1]) << i;
    EXPECT_EQ(m.char_at(4 + i, 77), corners[i][2]) << i;
  }
  EXPECT_TRUE(area_in(4, 6, 2, 77, 0x1E));
  EXPECT_TRUE(area_in(4, 6, 0, 1, kNormalAttr));
  EXPECT_TRUE(area_in(4, 6, 78, 79, kNormalAttr));
  EXPECT_TRUE(area_in(3, 3, 0, 79, kNormalAttr));
  EXPECT_TRUE(area_in(7, 7, 0, 79, kNormalAttr));
  EXPECT_EQ(scr.text_attr(), 0x1E);
}

TEST_F(DialogsTest, TitlesAreCentredOnColumn39) {
  // The "<" stands at 39 minus half the title's length, rounded down: 27 letters give 39 - 13 =
  // 26, and 54 letters give 39 - 27 = 12.
  struct Case {
    int16_t index;
    const char* title;
    int column;  // of the "<"
  };
  const Case cases[] = {
      {kTitleContinue, "Press Space Bar To Continue", 26},
      {kTitlePickList, "Use arrow keys to scroll, <CR> to load, ESC to escape.", 12},
      {kTitleFind, "Enter text to find, then press <CR>.", 21},
      {kTitleGoto, "Enter line number to Goto, then press <CR>", 18},
      {kTitleTarget, "Enter target filename, then press <CR>", 20},
  };
  scr.set_text_attr(0x4F);
  for (const Case& c : cases) {
    // Twice the index gives each title its own row with a blank one below, so the titles cannot
    // overlap.
    const int row = 2 * c.index;
    dlg.dlg_title(c.index, static_cast<int16_t>(row));
    const std::string drawn = std::string("< ") + c.title + " >";
    EXPECT_EQ(trimmed(m.row(row)), std::string(c.column, ' ') + drawn) << c.title;
    const int last = c.column + static_cast<int>(drawn.size()) - 1;
    EXPECT_TRUE(area_in(row, row, c.column, last, 0x4F)) << c.title;
    EXPECT_EQ(m.attr_at(row, c.column - 1), kNormalAttr) << c.title;
    EXPECT_EQ(m.attr_at(row, last + 1), kNormalAttr) << c.title;
  }
  EXPECT_EQ(m.char_at(0, 28), 'P');
}

TEST_F(DialogsTest, MessageWithoutWaitDrawsTheBoxInTheDialogColourAndKeepsIt) {
  scr.set_text_attr(0x1E);
  // A first argument of 0 returns 0 at once without a key; 1, as in the waiting test, returns the
  // key.
  EXPECT_EQ(dlg.dlg_message(0, 10, "Lines Delete:  12"), 0);
  EXPECT_EQ(m.row(10), kTop);
  EXPECT_EQ(m.row(11), middle_with("Lines Delete:  12"));
  EXPECT_EQ(m.row(12), kBottom);
  EXPECT_TRUE(area_in(10, 12, 2, 77, kDialog));
  EXPECT_TRUE(area_in(10, 12, 0, 1, kNormalAttr));
  EXPECT_TRUE(area_in(10, 12, 78, 79, kNormalAttr));
  // Unlike dlg_frame, which leaves the attribute alone, a message leaves the dialog colour set for
  // what is written next.
  EXPECT_EQ(scr.text_attr(), kDialog);
}

// A UTF-8 text longer than the box (Alt-M's strings, a long name) is cut
// with "..." at the box's edge, counted in screen columns.
TEST(Utf8Dialogs, AMessageLongerThanTheBoxIsCutAtItsEdge) {
  // The display code page is given when the machine is made, so this test builds its own machine
  // rather than use the fixture's.
  HeadlessMachine::Options utf8;
  utf8.display_code_page = kCodePageUtf8;
  HeadlessMachine m{HeadlessMachine::in_memory(utf8)};
  Screen scr{m};
  int16_t marker_row = 0, applied_style = 0;
  Settings settings;
  default_settings(settings, "", MarkerState{marker_row, applied_style});
  ASSERT_EQ(scr.scr_init(), ScreenStatus::kOk);
  Dialogs dlg{scr, settings};
  std::string text;
  // The ideograph takes two columns and three bytes. With its number and two blanks a piece is 5
  // columns up to 9 and 6 from 10 on, 50 + 180 = 230 in all, far past the 72 of the box.
  for (int i = 0; i < 40; ++i) text += "\xe4\xb8\xad" + std::to_string(i) + "  ";  // 中0  中1 ...
  dlg.dlg_message_utf8(0, 10, text);
  const std::string row = m.row(11);
  EXPECT_NE(row.find("..."), std::string::npos) << row;
  EXPECT_EQ(row.substr(row.size() - 5), "\xe2\x95\x91  ") << row;  // the frame where it stands
  EXPECT_EQ(utf8_columns(row), 80u) << row;
  EXPECT_EQ(m.row(11).substr(0, 2), "  ");  // the page's columns left of the box stay
}

TEST_F(DialogsTest, WaitKeyWritesInTheCurrentAttributeAndReturnsExtendedCodes) {
  std::vector<uint16_t> got;
  m.keys("Up x F7");
  as_program([&] {
    scr.set_text_attr(0x1E);
    scr.scr_goto(4, 10);
    got.push_back(dlg.wait_key("hello"));
    // A null text writes nothing and just waits.
    got.push_back(dlg.wait_key(nullptr));
    got.push_back(dlg.wait_key(nullptr));
  });
  ASSERT_TRUE(m.ended());
  // An extended key comes back as its second byte alone: Up is 72 and F7 is 65, the numbers of the
  // letters H and A, so a caller cannot tell them apart by value.
  EXPECT_EQ(got, (std::vector<uint16_t>{72, 'x', 65}));
  EXPECT_EQ(trimmed(m.row(4)), std::string(10, ' ') + "hello");
  EXPECT_TRUE(area_in(4, 4, 10, 14, 0x1E));
  EXPECT_EQ(m.attr_at(4, 15), kNormalAttr);
  EXPECT_EQ(scr.text_attr(), 0x1E);
}

TEST_F(DialogsTest, WaitingMessageIgnoresKeysTypedBeforeIt) {
  uint16_t key = 0;
  // These keys are typed before the program reads any; the message has to drop them, or the n
  // would answer it unseen.
  m.keys_ahead("n Up y");
  as_program([&] { key = dlg.dlg_message(1, 5, "File Output Error."); });
  ASSERT_TRUE(m.waiting());
  EXPECT_EQ(m.keys_queued(), 0u);
  EXPECT_EQ(m.row(5), kTop);
  EXPECT_EQ(m.row(6), middle_with("File Output Error."));
  EXPECT_EQ(m.row(7), kBottom);
  EXPECT_TRUE(area_in(5, 7, 2, 77, kDialog));
  // The wait is not bound to the space bar: F7 ends it and is what the call returns.
  m.press("F7");
  ASSERT_TRUE(m.ended());
  EXPECT_EQ(key, 65);
}

TEST_F(DialogsTest, KeyTypedAheadAnswersAQuestion) {
  uint16_t answer = 0;
  // Here the key typed ahead is wanted: dlg_ask, unlike a waiting message, does not empty the
  // queue, so the program ends without a press.
  m.keys_ahead("Y");
  as_program([&] { answer = dlg.dlg_ask(11, "Exit kivo, are you sure?  Y/N", "yn"); });
  ASSERT_TRUE(m.ended());
  EXPECT_EQ(answer, 'y');
  EXPECT_EQ(m.row(11), kTop);
  EXPECT_EQ(m.row(12), middle_with("Exit kivo, are you sure?  Y/N"));
  EXPECT_EQ(m.row(13), kBottom);
  EXPECT_TRUE(area_in(11, 13, 2, 77, kDialog));
  EXPECT_EQ(scr.text_attr(), kDialog);
}

TEST_F(DialogsTest, AnswersFoldCapitalsAndOtherKeysAreReadWholeAndIgnored) {
  struct Case {
    const char* answers;
    const char* keys;
    uint16_t answer;
  };
  // Alt-2, Shift-F6, Alt-F8 and Ctrl-F4 have the extended codes of 'y', 'Y',
  // 'o' and 'a': taken for characters they would answer.
  const Case cases[] = {
      {"yn", "Y", 'y'},
      {"yn", "y", 'y'},
      {"yn", "N", 'n'},
      {"yn", "n", 'n'},
      {"oae", "O", 'o'},
      {"oae", "a", 'a'},
      {"oae", "E", 'e'},
      {"az", "A", 'a'},
      {"az", "Z", 'z'},
      {"yn", "x 5 Enter Esc Space Backspace Up F7 o N", 'n'},
      {"yn", "Alt-2 Shift-F6 n", 'n'},
      {"oae", "Alt-F8 Ctrl-F4 y n Y e", 'e'},
  };
  // The keys of the cases follow one another in a single queue, so a question that read one key
  // too many or too few would spoil the answers after it.
  for (const Case& c : cases) m.keys(c.keys);
  // A last key, read directly after the questions, shows that they consumed exactly their own
  // keys.
  m.keys("Z");
  std::vector<uint16_t> got;
  int after = -1;
  bool left_over = true;
  as_program([&] {
    for (const Case& c : cases) got.push_back(dlg.dlg_ask(3, "Question?", c.answers));
    // DOS hands out an extended key as two reads, a zero and then the code. A key read by half
    // would leave its code available here; the queued Z arrives with the read below.
    left_over = scr.pc().dos_key_available();
    after = scr.pc().dos_read_key();
  });
  ASSERT_TRUE(m.ended());
  ASSERT_EQ(got.size(), std::size(cases));
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(got[i], cases[i].answer) << cases[i].answers << ": " << cases[i].keys;
  }
  EXPECT_FALSE(left_over);
  EXPECT_EQ(after, 'Z');
  EXPECT_EQ(m.bells(), 0);
}

TEST_F(DialogsTest, IgnoredKeysDrawNothingAndRingNothing) {
  uint16_t answer = 0;
  as_program([&] { answer = dlg.dlg_ask(8, "O)verwrite, A)ppend or E)xit?", "oae"); });
  ASSERT_TRUE(m.waiting());
  const std::string before = m.screen();
  const CursorInfo cursor = m.cursor_state();
  // keys() merely queues and run() lets the program go on, so the six keys are read before the
  // screen is compared; the program must then be waiting again.
  m.keys("x Enter Esc Up Del 7");
  m.run();
  ASSERT_TRUE(m.waiting());
  EXPECT_EQ(m.screen(), before);
  EXPECT_EQ(m.cursor_state().row, cursor.row);
  EXPECT_EQ(m.cursor_state().col, cursor.col);
  EXPECT_EQ(m.bells(), 0);
  m.press("A");
  ASSERT_TRUE(m.ended());
  EXPECT_EQ(answer, 'a');
}

// --- The input box -------------------------------------------------------------

TEST_F(DialogsTest, InputFieldFollowsThePromptUpToTheBlankBeforeTheBorder) {
  // The prompt starts in column 5 and the field right after it: the 16 characters of "Enter
  // Filename: " put it in column 21.
  struct Case {
    const char* prompt;
    int16_t title;
    std::string bottom;
    int column;  // of the field
  };
  const Case cases[] = {
      {"", kNoTitle, kBottom, 5},
      {"Enter Filename: ", kTitleTarget,
       "  ╚" + repeat("═", 17) + "< Enter target filename, then press <CR> >" + repeat("═", 15) +
           "╝  ",
       21},
      {"Goto: ", kTitleGoto,
       "  ╚" + repeat("═", 15) + "< Enter line number to Goto, then press <CR> >" +
           repeat("═", 13) + "╝  ",
       11},
      {"Find: ", kTitleContinue,
       "  ╚" + repeat("═", 23) + "< Press Space Bar To Continue >" + repeat("═", 20) + "╝  ", 11},
  };
  // Longer than any field, so the field's width shows in what is cut off.
  std::string text;
  for (int i = 0; i < 100; ++i) text += static_cast<char>('a' + i % 26);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.prompt);
    HeadlessMachine pc(HeadlessMachine::in_memory());
    Screen s(pc);
    EXPECT_EQ(s.scr_init(), ScreenStatus::kOk);
    // A machine and screen per case keep one box from showing in the next; the settings are the
    // fixture's.
    Dialogs d(s, settings);
    char buffer[128] = {};
    // copy() writes no terminator; the zeros the buffer was filled with end the 100 letters.
    text.copy(buffer, text.size());
    int16_t result = -1;
    pc.start([&](Machine&, std::vector<std::string>&) {
      result = d.dlg_input(14, c.title, c.prompt, buffer, sizeof buffer);
      return 0;
    });
    ASSERT_TRUE(pc.waiting());
    // The field runs to column 75, and column 76 stays blank before the border in 77. With no
    // prompt it is 76 - 5 = 71 wide.
    const int width = 76 - c.column;
    EXPECT_EQ(pc.row(14), kTop);
    EXPECT_EQ(pc.row(15), "  ║  " + std::string(c.prompt) + text.substr(0, width) + " ║  ");
    EXPECT_EQ(pc.row(16), c.bottom);
    for (int r = 14; r <= 16; ++r) {
      for (int col = 2; col <= 77; ++col) ASSERT_EQ(pc.attr_at(r, col), kDialog) << r << "," << col;
    }
    EXPECT_EQ(pc.cursor_state().row, 15);
    EXPECT_EQ(pc.cursor_state().col, c.column);
    EXPECT_EQ(pc.cursor_state().start_line, 4);
    EXPECT_EQ(pc.cursor_state().end_line, 7);

    pc.press("Enter");
    ASSERT_TRUE(pc.ended());
    EXPECT_EQ(result, 13);
    // Cutting is a matter of display: Enter gives back all 100 letters.
    EXPECT_EQ(std::string(buffer), text);
    // Rows go from 0 to 24, so row 25 takes the cursor off the visible page.
    EXPECT_EQ(pc.cursor_state().row, 25);
    EXPECT_EQ(s.text_attr(), kDialog);
  }
}

TEST_F(DialogsTest, InputStartsWithTheCursorOnTheOldTextSoTypingReplacesIt) {
  struct Case {
    const char* keys;
    int16_t result;
    const char* text;
  };
  // The result is the code of the key that ended the input, 13 or 27. Esc does not restore the old
  // text, so a caller that means to cancel has to look at the result and ignore the buffer. A
  // letter typed first replaces the old text, while moving with End first keeps it for editing.
  const Case cases[] = {
      {"Enter", 13, "old.txt"},
      {"n e w Enter", 13, "new"},
      {"n e w Esc", 27, "new"},
      {"Esc", 27, "old.txt"},
      {"End Backspace Backspace Backspace d o c Enter", 13, "old.doc"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    HeadlessMachine pc(HeadlessMachine::in_memory());
    Screen s(pc);
    EXPECT_EQ(s.scr_init(), ScreenStatus::kOk);
    Dialogs d(s, settings);
    char buffer[kDosNameBytes] = "old.txt";
    int16_t result = -1;
    pc.keys(c.keys);
    pc.start([&](Machine&, std::vector<std::string>&) {
      result = d.dlg_input(11, kNoTitle, texts::kFilenamePrompt, buffer, sizeof buffer);
      return 0;
    });
    ASSERT_TRUE(pc.ended());
    EXPECT_EQ(result, c.result);
    EXPECT_STREQ(buffer, c.text);
    EXPECT_EQ(pc.row(12), middle_with(std::string("Enter Filename: ") + c.text));
    EXPECT_EQ(pc.cursor_state().row, 25);
    EXPECT_EQ(pc.cursor_state().col, 0);
  }
}

// --- Help ----------------------------------------------------------------------

// A few keys in both columns, and entries the page leaves out.
constexpr HelpEntry kSomeKeys[] = {
    {0, HelpColumn::kLeft, "Up Arrow", "Move Marker/File Up 1 Line"},
    {0, HelpColumn::kRight, "F1", "Export Block"},
    {4, HelpColumn::kLeft, "^Left Arrow", "Move File Left 79 Columns"},
    {4, HelpColumn::kRight, "Alt-F5", "Marker Anchor Toggle"},
    {5, HelpColumn::kLeft, "^Right Arrow", "Move File Right 79 Columns"},
    {8, HelpColumn::kLeft, "Page Up", "Move File 24 Lines Up"},
    {12, HelpColumn::kRight, "C", "CHOOSE File"},
    {21, HelpColumn::kRight, "V", "Version Number"},
    {3, HelpColumn::kLeft, "Far Too Long A Name", "x"},
    {3, HelpColumn::kRight, "F9", "A text that runs past the screen's last column"},
    {kHelpNoticeRow, HelpColumn::kLeft, "X", "on the notice"},
    {-1, HelpColumn::kLeft, "Y", "unlisted"},
};

TEST_F(DialogsTest, HelpPageCoversTheWholeScreenInTheDialogColour) {
  // Characters and attributes are both filled with 0DBh, so a cell the page fails to write shows
  // up as either.
  std::memset(m.video(kColourSegment).page0(), 0xDB, kPageBytes);  // full blocks in 0DBh
  scr.set_text_attr(0x1E);
  m.keys_ahead("Esc");
  bool shown = false;
  const HelpPage page = lay_out_help(kSomeKeys);
  as_program([&] {
    dlg.show_help(page);
    shown = true;
  });
  ASSERT_TRUE(m.waiting());  // the key typed before it was dropped
  for (int r = 0; r < kScreenRows; ++r) {
    for (int c = 0; c < kScreenCols; ++c) {
      ASSERT_NE(m.char_at(r, c), 0xDB) << r << "," << c;
      ASSERT_EQ(m.attr_at(r, c), kDialog) << r << "," << c;
    }
  }
  EXPECT_EQ(scr.text_attr(), kDialog);
  m.press("Space");
  ASSERT_TRUE(m.ended());
  EXPECT_TRUE(shown);
}

TEST_F(DialogsTest, HelpPageListsTheKeysInTwoColumns) {
  const HelpPage page = lay_out_help(kSomeKeys);
  as_program([&] { dlg.show_help(page); });
  ASSERT_TRUE(m.waiting());
  struct Case {
    int row;
    const char* text;
  };
  // Key names end in column 12 or 55 and their texts start in 16 or 59. That leaves 13 columns for
  // a name on the left and 21 for a text on the right; the entries for row 3 exceed these and are
  // dropped, as are the ones for the notice row and row -1.
  const Case cases[] = {
      {0, "     Up Arrow - Move Marker/File Up 1 Line            F1 - Export Block"},
      {3, ""},  // neither entry fits
      {4, "  ^Left Arrow - Move File Left 79 Columns         Alt-F5 - Marker Anchor Toggle"},
      {5, " ^Right Arrow - Move File Right 79 Columns"},
      {8, "      Page Up - Move File 24 Lines Up"},
      {12, "                                                       C - CHOOSE File"},
      {21, "                                                       V - Version Number"},
      {22, ""},
      {kHelpNoticeRow,
       " TARNIV-DRX Version 1.00 - a full-screen viewer and line trimmer for text files"},
      {24, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(trimmed(m.row(c.row)), c.text) << c.row;
  // Full, terminated rows of 80 characters overwrite whatever stood on the line before.
  for (int r = 0; r < kHelpRows; ++r) EXPECT_EQ(std::strlen(page[r].data()), 80u) << r;
}

}  // namespace
}  // namespace kivo
