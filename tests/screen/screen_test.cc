// The screen library on the headless machine: text output, the viewer row
// writer's filtering, start and end, the Screen Stack and the BIOS wrappers.
#include "screen/screen.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "host/testing/headless.h"

namespace kivo {
namespace {

// The fixture starts the library before each test body, so a test's own output begins after
// scr_init has saved the screen and parked the cursor.
class ScreenTest : public ::testing::Test {
 protected:
  // EXPECT rather than ASSERT, because an ASSERT returns from its function and cannot stand in a
  // constructor. A failed start is therefore reported, but the test body still runs.
  ScreenTest() : scr(m) { EXPECT_EQ(scr.scr_init(), ScreenStatus::kOk); }
  // Declared before scr because scr is built on it: members are constructed in this order and
  // destroyed in reverse, so the machine outlives the screen.
  HeadlessMachine m;
  Screen scr;
};

TEST_F(ScreenTest, PutsRunsOnIntoTheNextRowWithoutClipping) {
  scr.scr_goto(3, 78);
  scr.scr_puts(std::string(85, 'x').c_str());
  // From column 78, 85 characters fall as 2 in row 3, 80 in row 4 and 3 in row 5. The cells wrap
  // but the output column does not: it ends at 78 + 85 = 163.
  EXPECT_EQ(m.rows(3, 4), std::string(78, ' ') + "xx\n" + std::string(80, 'x') + "\nxxx\n\n");
  EXPECT_EQ(scr.out_col(), 163);
}

TEST_F(ScreenTest, CarriageReturnAndLineFeedMoveTheOutputPosition) {
  scr.scr_goto(2, 0);
  scr.scr_puts("XY\rZ\nab");
  // The carriage return goes back to column 0, so Z overwrites X and Y stays. The line feed also
  // starts the next row at column 0, which is why the position ends at column 2 after "ab".
  EXPECT_EQ(m.rows(2, 2), "ZY\nab\n");
  EXPECT_EQ(scr.out_row(), 3);
  EXPECT_EQ(scr.out_col(), 2);
}

TEST_F(ScreenTest, HprintfFormatsAndWritesInTheCurrentAttribute) {
  scr.set_text_attr(0x1E);
  scr.scr_goto(0, 5);
  scr.hprintf("  %5u [%s]", 42u, "x");
  // The text is 2 blanks, 42 padded to 5 places and " [x]", 11 characters in columns 5 to 15.
  // Columns 4 and 16 are checked to show that the attribute reaches no further.
  EXPECT_EQ(m.rows(0, 1), std::string(10, ' ') + "42 [x]\n");
  EXPECT_EQ(m.attr_at(0, 4), 0x07);
  EXPECT_EQ(m.attr_at(0, 5), 0x1E);
  EXPECT_EQ(m.attr_at(0, 15), 0x1E);
  EXPECT_EQ(m.attr_at(0, 16), 0x07);
}

TEST_F(ScreenTest, TabsAdvanceToTheNextMultipleOfEightScreenColumns) {
  struct Case {
    int16_t start;
    int spaces;
  };
  // A tab that starts on a stop still moves on a full eight columns. From column 5 it fills 5 to
  // 7, z lands at 8 and the output column becomes 9.
  for (const Case& c : {Case{0, 8}, Case{5, 3}, Case{8, 8}, Case{1, 7}}) {
    scr.set_text_attr(0x70);
    scr.scr_goto(1, c.start);
    // An array and not a literal, because scr_put_text may change the text it is given.
    char text[] = "\tz";
    scr.scr_put_text(text);
    EXPECT_EQ(m.char_at(1, c.start + c.spaces), 'z') << c.start;
    EXPECT_EQ(m.attr_at(1, c.start + c.spaces - 1), 0x70) << c.start;
    EXPECT_EQ(scr.out_col(), c.start + c.spaces + 1);
  }
}

TEST_F(ScreenTest, TabAtColumn76EndsTheRow) {
  scr.scr_goto(4, 76);
  char text[] = "\tmore\n";
  scr.scr_put_text(text);
  // The next stop after 76 is 80, past the last column, so "more" is dropped and not wrapped. The
  // line feed still counts, and output goes on at row 5, column 0.
  EXPECT_EQ(m.rows(4, 2), "\n\n");
  EXPECT_EQ(m.attr_at(4, 79), scr.text_attr());
  EXPECT_EQ(scr.out_row(), 5);
  EXPECT_EQ(scr.out_col(), 0);
}

TEST_F(ScreenTest, EightyCharactersEndTheRowBeforeTheLineFeed) {
  scr.scr_goto(0, 0);
  std::string line = std::string(80, 'a') + "\n";
  scr.scr_put_text(line.data());
  char next[] = "b\n";
  scr.scr_put_text(next);
  // A full row and its line feed together advance one row only. Were each to advance, a blank row
  // would stand between the a's and b.
  EXPECT_EQ(m.rows(0, 3), std::string(80, 'a') + "\nb\n\n");
}

TEST_F(ScreenTest, ShownControlsAreWrittenAsGlyphs) {
  scr.set_show_controls(true);
  scr.scr_goto(2, 0);
  // The line feed is both drawn as a glyph and obeyed: c goes to the next row. The tab takes a
  // single cell here instead of running to a stop.
  char text[] = "a\tb\nc";
  scr.scr_put_text(text);
  EXPECT_EQ(m.rows(2, 2), "a○b◙\nc\n");
}

TEST_F(ScreenTest, HiddenControlsBecomeBlanksAndEightBitCanBeCleared) {
  scr.scr_goto(0, 0);
  char text[] = "\x1b\x01\x7f\xe9|";
  scr.scr_put_text(text);
  EXPECT_EQ(m.rows(0, 1), "  ⌂Θ|\n");
  EXPECT_EQ(std::string(text), "  \x7f\xe9|");  // filtered bytes replaced in place

  scr.set_show_eight_bit(false);
  scr.scr_goto(1, 0);
  // Clearing the top bit turns E9h into 69h, an i, and 8Dh into 0Dh. The latter shows as a note,
  // neither blanked as a control nor obeyed as a carriage return.
  char high[] = "\xe9\x8d";
  scr.scr_put_text(high);
  EXPECT_EQ(m.rows(1, 1), "i♪\n");
}

TEST_F(ScreenTest, ClearAndShowBlankTheWholeScreenInOneAttribute) {
  scr.scr_goto(5, 5);
  scr.scr_puts("text");
  scr.set_text_attr(0x0F);
  scr.scr_clear();
  EXPECT_EQ(scr.out_offset(), 0);
  scr.scr_show();
  for (int r = 0; r < kScreenRows; ++r) {
    for (int c = 0; c < kScreenCols; ++c) {
      ASSERT_EQ(m.char_at(r, c), ' ');
      ASSERT_EQ(m.attr_at(r, c), 0x0F);
    }
  }
}

TEST_F(ScreenTest, ScrollWithZeroLinesBlanksExactlyTheWindow) {
  // This fills character and attribute bytes alike, so a cell outside the window must keep '#' in
  // both. Row 0 and column 0 are the ones left outside.
  std::memset(m.video(kColourSegment).page0(), '#', kPageBytes);
  scr.set_text_attr(0x17);
  scr.bios_scroll_up(1, 1, 24, 79, 0);
  EXPECT_EQ(m.row(0), std::string(80, '#'));
  for (int r = 1; r < kScreenRows; ++r) {
    ASSERT_EQ(m.row(r), "#" + std::string(79, ' ')) << r;
    ASSERT_EQ(m.attr_at(r, 1), 0x17);
    ASSERT_EQ(m.attr_at(r, 0), '#');
  }
}

// --- Start and end -----------------------------------------------------------

TEST(ScreenStart, ModeSelectsTheVideoSegment) {
  for (uint8_t mode : {2, 3, 7}) {
    HeadlessMachine::Options o;
    o.video_mode = mode;
    HeadlessMachine m(o);
    Screen scr(m);
    ASSERT_EQ(scr.scr_init(), ScreenStatus::kOk);
    EXPECT_EQ(scr.video_segment(), mode == 7 ? kMonoSegment : kColourSegment) << int(mode);
    EXPECT_EQ(scr.initial_mode(), mode);
  }
}

TEST(ScreenStart, StartAttributeIsTheTopLeftCellWithoutBlinkAndIntensity) {
  // The mask clears bits 7 and 3 and keeps both colours: 9Fh becomes 17h, and 0Fh becomes 07h.
  for (auto [found, expected] : {std::pair{0x0F, 0x07}, std::pair{0x9F, 0x17}}) {
    HeadlessMachine::Options o;
    o.initial_page.assign(kPageBytes, '\0');
    o.initial_page[1] = static_cast<char>(found);
    HeadlessMachine m(o);
    Screen scr(m);
    ASSERT_EQ(scr.scr_init(), ScreenStatus::kOk);
    EXPECT_EQ(scr.text_attr(), expected);
  }
}

// A DOS screen with a prompt on it and the cursor after the prompt.
HeadlessMachine::Options dos_screen() {
  HeadlessMachine::Options o;
  o.initial_page.resize(kPageBytes);
  blank_page(reinterpret_cast<uint8_t*>(o.initial_page.data()));
  const std::string prompt = "C:\\>kivo readme.txt";
  // Only character bytes are written, so the prompt keeps the attributes blank_page gave its
  // cells.
  for (size_t i = 0; i < prompt.size(); ++i) o.initial_page[cell_offset(3, i)] = prompt[i];
  o.cursor_row = 4;
  o.cursor_col = 0;
  return o;
}

TEST(ScreenStart, StartAndEndLeaveTheDosScreenAndCursorAsFound) {
  HeadlessMachine m(dos_screen());
  const std::string before = m.screen();
  Screen scr(m);
  ASSERT_EQ(scr.scr_init(), ScreenStatus::kOk);
  // Row 25 is one below the last row of a 25-row screen, where the cursor is out of sight. The
  // depth of 1 is the DOS screen scr_init pushed.
  EXPECT_EQ(m.cursor_state().row, 25);
  EXPECT_EQ(scr.stack_depth(), 1);
  scr.scr_goto(0, 0);
  scr.scr_puts("the program's page");
  m.int10_set_cursor_shape(4, 7);
  scr.scr_term();
  EXPECT_EQ(m.screen(), before);
  EXPECT_EQ(m.cursor_state().row, 4);
  EXPECT_EQ(m.cursor_state().col, 0);
  EXPECT_EQ(m.cursor_state().start_line, kColourCursorStart);
  EXPECT_EQ(scr.stack_depth(), 0);
  EXPECT_FALSE(scr.started());
}

TEST(ScreenStart, TheScreenSavedForTheEndIsTheOneShownByTheDosScreenCommand) {
  HeadlessMachine m(dos_screen());
  Screen scr(m);
  ASSERT_EQ(scr.scr_init(), ScreenStatus::kOk);
  scr.scr_goto(0, 0);
  scr.scr_puts("page");
  // This takes the only image off the stack, so the push below saves the DOS screen anew with the
  // text written at row 10. That newer image is what scr_term shows; "page again" comes after it
  // and is lost.
  scr.scr_pop();  // the DOS screen is shown
  EXPECT_EQ(m.rows(3, 1), "C:\\>kivo readme.txt\n");
  scr.scr_goto(10, 0);
  scr.scr_puts("written while shown");
  ASSERT_EQ(scr.scr_push(), ScreenStatus::kOk);
  scr.scr_goto(0, 0);
  scr.scr_puts("page again");
  scr.scr_term();
  EXPECT_EQ(m.rows(10, 1), "written while shown\n");
  EXPECT_EQ(m.rows(0, 1), "\n");
}

TEST(ScreenStart, BuffersThatCannotBeAllocatedLeaveTheLibraryUnstartedAndSayNothing) {
  // The number is how many allocations succeed before one fails. Starting takes four in order: two
  // buffers, without which nothing starts, then the stack's node and its image.
  for (int allowed : {0, 1}) {
    HeadlessMachine m(dos_screen());
    const std::string before = m.screen();
    Screen scr(m);
    m.fail_allocations_after(allowed);
    EXPECT_EQ(scr.scr_init(), ScreenStatus::kNoBuffers) << allowed;
    EXPECT_FALSE(scr.started()) << allowed;
    EXPECT_EQ(scr.stack_depth(), 0) << allowed;
    EXPECT_EQ(m.cursor_state().row, 4) << allowed;  // not parked
    EXPECT_EQ(m.screen(), before) << allowed;
    EXPECT_EQ(m.err(), "") << allowed;  // the caller tells the user
  }
}

TEST(ScreenStart, AScreenThatCannotBeSavedStillStartsTheLibrary) {
  for (int allowed : {2, 3}) {  // the stack's node, then its image
    HeadlessMachine m;
    Screen scr(m);
    m.fail_allocations_after(allowed);
    EXPECT_EQ(scr.scr_init(), ScreenStatus::kScreenNotSaved) << allowed;
    EXPECT_TRUE(scr.started()) << allowed;
    EXPECT_EQ(scr.stack_depth(), 0) << allowed;
    EXPECT_EQ(m.cursor_state().row, 25) << allowed;
  }
}

// --- Screen Stack --------------------------------------------------------------

TEST(ScreenStack, PushThatCannotAllocateSkipsAndSaysSo) {
  for (int allowed : {0, 1}) {  // the node, then its image
    HeadlessMachine m;
    Screen scr(m);
    ASSERT_EQ(scr.scr_init(), ScreenStatus::kOk);
    // Set after scr_init, so the count covers the push alone. The depth stays at 1, the screen
    // saved at the start, with no half-made entry added.
    m.fail_allocations_after(allowed);
    EXPECT_EQ(scr.scr_push(), ScreenStatus::kScreenNotSaved) << allowed;
    EXPECT_EQ(scr.stack_depth(), 1) << allowed;
    EXPECT_EQ(m.err(), "") << allowed;
  }
}

TEST(ScreenStack, PopShowsImagesInReverseOrderAndDoesNothingWhenEmpty) {
  HeadlessMachine m;
  Screen scr(m);
  ASSERT_EQ(scr.scr_init(), ScreenStatus::kOk);  // saves the blank DOS screen
  scr.scr_puts("first");
  ASSERT_EQ(scr.scr_push(), ScreenStatus::kOk);
  scr.scr_goto(0, 0);
  scr.scr_puts("second");
  scr.scr_pop();
  EXPECT_EQ(m.rows(0, 1), "first\n");
  scr.scr_pop();
  EXPECT_EQ(m.rows(0, 1), "\n");
  scr.scr_goto(0, 0);
  scr.scr_puts("kept");
  // The stack is empty by now, after two pops for two saved images, so this one must leave the
  // page alone.
  scr.scr_pop();
  EXPECT_EQ(m.rows(0, 1), "kept\n");
  EXPECT_EQ(scr.stack_depth(), 0);
}

TEST(ScreenBios, WrappersPassTheLowBytes) {
  HeadlessMachine m;
  Screen scr(m);
  // Only the low bytes count: 0105h gives row 5 and 0203h column 3. The wrappers are used here
  // without scr_init.
  scr.bios_set_cursor(0x0105, 0x0203);
  int16_t row = -1, col = -1;
  scr.bios_get_cursor(row, col);
  EXPECT_EQ(row, 5);
  EXPECT_EQ(col, 3);
  scr.bios_cursor_shape(11, 12);
  EXPECT_EQ(m.cursor_state().start_line, 11);
  int16_t columns = 0;
  EXPECT_EQ(scr.bios_get_mode(columns), 3);
  EXPECT_EQ(columns, 80);
}

}  // namespace
}  // namespace kivo

namespace kivo {
namespace {

// The library on a screen of another size than 80x25.
TEST(ScreenSize, PositionsFollowTheWidthAndNothingLandsPastThePage) {
  HeadlessMachine m;
  // The size is changed before the library starts, so scr_init already meets 132 columns and 30
  // rows.
  m.resize(132, 30);
  Screen scr(m);
  ASSERT_EQ(scr.scr_init(), ScreenStatus::kOk);
  EXPECT_EQ(scr.bios_screen_columns(), 132);
  EXPECT_EQ(scr.bios_screen_rows(), 30);
  EXPECT_EQ(m.cursor_state().row, 30);  // parked below the last row
  scr.scr_goto(2, 130);
  scr.scr_puts("abcd");  // runs on into the next row at this width
  EXPECT_EQ(m.row(2).substr(130), "ab");
  EXPECT_EQ(m.row(3).substr(0, 3), "cd ");
  scr.scr_goto(29, 131);
  scr.scr_puts("xyz");  // past the last cell: dropped
  EXPECT_EQ(m.char_at(29, 131), 'x');
  // A row takes 132 * 2 = 264 bytes, so 30 * 264 = 7920 is the first byte after the page, where
  // the y of "xyz" would have landed.
  EXPECT_EQ(m.video(kColourSegment)[static_cast<uint16_t>(30 * 264)], 0);  // page 1 untouched
  scr.set_text_attr(0x1F);
  scr.scr_clear();
  scr.scr_show();
  EXPECT_EQ(m.attr_at(29, 131), 0x1F);  // the whole larger screen
  EXPECT_EQ(m.char_at(2, 130), ' ');
}

TEST(ScreenSize, AnImageSavedAtAnotherSizeComesBackFromTheTopLeft) {
  HeadlessMachine m;
  Screen scr(m);
  ASSERT_EQ(scr.scr_init(), ScreenStatus::kOk);
  scr.set_text_attr(0x1E);
  scr.scr_goto(0, 75);
  scr.scr_puts("corner");  // columns 75 to 79, then column 0 of row 1
  scr.scr_goto(24, 0);
  scr.scr_puts("bottom");
  ASSERT_EQ(scr.scr_push(), ScreenStatus::kOk);
  // Wider but shorter than the saved image, so one pop shows both the filling and the cutting.
  // Cells return by row and column: r stays at row 1, column 0, where a plain copy of the bytes
  // would put it at column 80 of row 0.
  m.resize(100, 20);
  scr.scr_goto(0, 0);
  scr.scr_puts(std::string(100, '-').c_str());
  scr.scr_pop();
  EXPECT_EQ(m.row(0), std::string(75, ' ') + "corne" + std::string(20, ' '));
  EXPECT_EQ(m.row(1).substr(0, 2), "r ");
  EXPECT_EQ(m.attr_at(0, 90), kNormalAttr);                 // blank where the image has nothing
  EXPECT_EQ(m.screen().find("bottom"), std::string::npos);  // its row is gone
}

}  // namespace
}  // namespace kivo
