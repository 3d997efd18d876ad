// The PC's rules as the machine provides them: video BIOS, keyboard and DOS
// key buffer, the directory search, file attributes, name mapping and the
// critical-error answers, on the headless machine.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "host/testing/headless.h"

namespace kivo {
namespace {

// Fills page 0 with a distinct character per row ('A' + row) in attribute
// 0x1E so that moves are visible.
void fill_rows(Machine& m) {
  // A cell takes two bytes on the page, the character first and the attribute after it, which is
  // why the second store goes to the offset plus one.
  uint8_t* p = m.video(kColourSegment).page0();
  for (int r = 0; r < kScreenRows; ++r) {
    for (int c = 0; c < kScreenCols; ++c) {
      // Row 0 holds 'A', row 21 'V' and row 24 'Y', so a letter seen after a move tells which row
      // it came from.
      p[cell_offset(r, c)] = static_cast<uint8_t>('A' + r);
      p[cell_offset(r, c) + 1] = 0x1E;
    }
  }
}

// The characters of rows first..last, columns 0..9, one string per row.
std::vector<std::string> corner(const HeadlessMachine& m, int first, int last) {
  std::vector<std::string> rows;
  // Ten columns are enough to show a window near the left edge together with cells beside it that
  // must stay put.
  for (int r = first; r <= last; ++r) rows.push_back(m.row(r).substr(0, 10));
  return rows;
}

TEST(VideoBios, ScrollUpMovesWindowRowsAndFillsWithTheGivenAttribute) {
  HeadlessMachine m;
  fill_rows(m);
  // The arguments are the line count, the fill attribute, then top, left, bottom and right, both
  // ends included. Here rows 1 to 3 and columns 2 to 5 move: row 1 receives the C's of row 2, row
  // 2 the D's of row 3, and row 3 is blanked in 0x70.
  m.int10_scroll_up(1, 0x70, 1, 2, 3, 5);
  EXPECT_EQ(corner(m, 0, 4), (std::vector<std::string>{"AAAAAAAAAA", "BBCCCCBBBB", "CCDDDDCCCC",
                                                       "DD    DDDD", "EEEEEEEEEE"}));
  EXPECT_EQ(m.attr_at(3, 2), 0x70);
  // Column 6 lies just right of the window, so it keeps the attribute that fill_rows gave it.
  EXPECT_EQ(m.attr_at(3, 6), 0x1E);
  // Besides moving the cells, the machine records the scroll as a window, a line count and a
  // direction, with up as 1. Taking the records here checks that one call leaves exactly one of
  // them.
  const std::vector<WindowScroll> told = m.take_scrolls();
  ASSERT_EQ(told.size(), 1u);
  EXPECT_EQ(std::vector<int>({told[0].top, told[0].left, told[0].bottom, told[0].right,
                              told[0].lines, told[0].up}),
            std::vector<int>({1, 2, 3, 5, 1, 1}));
}

TEST(VideoBios, ScrollDownMovesWindowRowsDown) {
  HeadlessMachine m;
  fill_rows(m);
  // The bottom row 200 is off the screen. The record must carry the clipped value 24, not the
  // number that was passed in.
  m.int10_scroll_down(2, 0x07, 1, 0, 200, 3);
  const std::vector<WindowScroll> told = m.take_scrolls();
  ASSERT_EQ(told.size(), 1u);
  EXPECT_EQ(std::vector<int>({told[0].bottom, told[0].lines, told[0].up}),
            std::vector<int>({24, 2, 0}));
  // The scroll above has already moved cells, so the page is filled afresh before the cell
  // contents are compared.
  fill_rows(m);
  // The window is rows 1 to 4 and columns 0 to 3. The B's and C's of rows 1 and 2 land on rows 3
  // and 4, and rows 1 and 2 are blanked.
  m.int10_scroll_down(2, 0x07, 1, 0, 4, 3);
  EXPECT_EQ(corner(m, 0, 5), (std::vector<std::string>{"AAAAAAAAAA", "    BBBBBB", "    CCCCCC",
                                                       "BBBBDDDDDD", "CCCCEEEEEE", "FFFFFFFFFF"}));
}

TEST(VideoBios, ZeroOrTooManyLinesBlankTheWindowAndCoordinatesAreClipped) {
  // The window below has three rows. A count of 0 asks for a blank window, 3 equals its height and
  // 200 exceeds it, so the three counts must have the same result.
  for (uint8_t lines : {0, 3, 200}) {
    HeadlessMachine m;
    fill_rows(m);
    // Bottom and right of 255 are clipped to row 24 and column 79, which leaves a window of three
    // rows by two columns.
    m.int10_scroll_up(lines, 0x4F, 22, 78, 255, 255);
    EXPECT_TRUE(m.take_scrolls().empty()) << "a blanked window is not a scroll";
    EXPECT_EQ(m.row(21).substr(78), "VV") << int(lines);
    for (int r = 22; r < 25; ++r) {
      // The four characters from column 76 on are two outside the window, which keep their letter,
      // and two inside it, which are blank.
      EXPECT_EQ(m.row(r).substr(76), std::string(2, char('A' + r)) + "  ") << int(lines);
      EXPECT_EQ(m.attr_at(r, 79), 0x4F);
    }
  }
}

TEST(VideoBios, SetModeBlanksPageResetsCursorShapeAndHomesCursor) {
  struct Case {
    uint8_t mode;
    uint16_t segment;
    uint8_t start, end;
  };
  // Each mode has its own segment and its own default cursor lines: 6 to 7 in colour and 11 to 12
  // in mono.
  for (const Case& c :
       {Case{kColourTextMode, kColourSegment, 6, 7}, Case{kMonoTextMode, kMonoSegment, 11, 12}}) {
    HeadlessMachine m;
    // Characters and attributes alike are set to 0x41, so the loop below fails if the mode change
    // leaves either half of a cell alone. The cursor's shape and place are likewise moved off
    // their defaults first.
    std::memset(m.video(c.segment).page0(), 0x41, kPageBytes);
    m.int10_set_cursor_shape(4, 7);
    m.int10_set_cursor(0, 10, 20);
    m.int10_set_mode(c.mode);
    EXPECT_EQ(m.displayed_page(), m.video(c.segment).page0());
    for (int i = 0; i < kPageBytes; i += 2) {
      ASSERT_EQ(m.displayed_page()[i], ' ');
      ASSERT_EQ(m.displayed_page()[i + 1], 0x07);
    }
    CursorInfo cur = m.int10_get_cursor(0);
    EXPECT_EQ(cur.row, 0);
    EXPECT_EQ(cur.col, 0);
    EXPECT_EQ(cur.start_line, c.start);
    EXPECT_EQ(cur.end_line, c.end);
    EXPECT_EQ(m.int10_get_mode().mode, c.mode);
    EXPECT_EQ(m.int10_get_mode().columns, 80);
  }
}

TEST(VideoBios, WriteCharAttrRepeatsAtCursorWithoutMovingItAndStopsAtPageEnd) {
  HeadlessMachine m;
  m.int10_set_cursor(0, 3, 78);
  // Four cells from column 78 of row 3 fill columns 78 and 79, then run on into columns 0 and 1 of
  // row 4. The cursor itself stays at row 3, column 78.
  m.int10_write_char_attr('x', 0, 0x1E, 4);
  EXPECT_EQ(m.row(3).substr(78), "xx");
  EXPECT_EQ(m.row(4).substr(0, 3), "xx ");
  EXPECT_EQ(m.attr_at(4, 1), 0x1E);
  EXPECT_EQ(m.int10_get_cursor(0).row, 3);
  EXPECT_EQ(m.int10_get_cursor(0).col, 78);

  m.int10_set_cursor(0, 24, 79);
  m.int10_write_char_attr('y', 0, 0x07, 50);  // only the last cell is on the page
  EXPECT_EQ(m.char_at(24, 79), 'y');
  m.int10_set_cursor(0, 25, 0);  // parked: off the page, nothing written
  m.int10_write_char_attr('z', 0, 0x07, 5);
  EXPECT_EQ(m.screen().find('z'), std::string::npos);
}

// --- Keyboard --------------------------------------------------------------------

// --- The screen's size ------------------------------------------------------------

TEST(TextGeometry, TerminalSizesMapToTheNearestModeTheSegmentHolds) {
  struct Case {
    int cols, rows;
    TextGeometry want;
  };
  // Small sizes are raised to 80 columns and 20 rows, and neither dimension goes beyond 255. The
  // page must also fit the segment: 255 columns by 128 rows take 255 * 128 * 2 = 65,280 bytes, and
  // one more row would pass 64 KB. At 80 columns the limit of 255 rows applies first.
  const Case cases[] = {
      {80, 25, {80, 25}},   {80, 24, {80, 24}},     {60, 15, {80, 20}},   {79, 40, {80, 40}},
      {132, 50, {132, 50}}, {300, 300, {255, 128}}, {80, 300, {80, 255}}, {200, 60, {200, 60}},
  };
  for (const Case& c : cases) {
    const TextGeometry g = fit_geometry(c.cols, c.rows);
    EXPECT_EQ(g, c.want) << c.cols << "x" << c.rows;
    EXPECT_LE(g.page_bytes(), kSegmentBytes);
  }
}

// The columns, last row and page size in the BIOS data area must agree with the geometry after a
// resize. The page size is columns times rows times two: 80 * 25 * 2 = 4,000 before, and 100 * 30
// * 2 = 6,000 after.
TEST(TextGeometry, AResizeKeepsWhatFitsAndTellsTheBiosDataAreaAndTheModeService) {
  HeadlessMachine m;
  fill_rows(m);
  EXPECT_EQ(m.bios_data_word(kBdaColumns), 80);
  EXPECT_EQ(m.bios_data_byte(kBdaLastRow), 24);
  EXPECT_EQ(m.bios_data_word(kBdaPageBytes), 4000);
  // Row 25 is one below the last row, which hides the cursor. After growing to 30 rows the parked
  // cursor has to move to row 30, or it would appear in the middle of the text.
  m.int10_set_cursor(0, 25, 0);  // parked
  m.resize(100, 30);
  EXPECT_EQ(m.int10_get_mode().columns, 100);
  EXPECT_EQ(m.bios_data_word(kBdaColumns), 100);
  EXPECT_EQ(m.bios_data_byte(kBdaLastRow), 29);
  EXPECT_EQ(m.bios_data_word(kBdaPageBytes), 6000);
  EXPECT_EQ(m.row(3), std::string(80, 'D') + std::string(20, ' '));  // cut or padded
  EXPECT_EQ(m.attr_at(3, 90), kNormalAttr);
  EXPECT_EQ(m.row(27), std::string(100, ' '));
  EXPECT_EQ(m.cursor_state().row, 30);  // still parked
  m.resize(80, 20);
  EXPECT_EQ(m.row(19), std::string(80, 'T'));
  // The screen text holds one more character per row than the 80 columns, hence 81.
  EXPECT_EQ(m.screen().size(), 20u * 81u);
  m.int10_set_cursor(0, 12, 5);
  // A request for 10 rows is fitted to 80x20, the size already in force. The cursor on row 12
  // therefore stays, although ten rows could not have held it.
  m.resize(80, 10);  // the smallest mode is 80x20: nothing changes
  EXPECT_EQ(m.cursor_state().row, 12);
}

TEST(TextGeometry, ScrollsAndRepeatedWritesStayInsideALargerPage) {
  HeadlessMachine m;
  m.resize(132, 50);
  m.int10_set_cursor(0, 49, 130);
  // From column 130 of the last row there are two cells to the end of a page of 132 columns, so
  // the count of 10 is cut to 2.
  m.int10_write_char_attr('x', 0, 0x1E, 10);  // only two cells are left
  EXPECT_EQ(m.row(49).substr(128), "  xx");
  m.int10_set_cursor(0, 10, 0);
  m.int10_write_char_attr('y', 0, 0x07, 1);
  // Clipping must use the present size, not 80x25: the 'y' moves from row 10 to row 9, the 'x'
  // from row 49 to row 48, and the fill reaches row 49, column 131.
  m.int10_scroll_up(1, 0x70, 0, 0, 255, 255);  // the whole screen, clipped to it
  EXPECT_EQ(m.char_at(9, 0), 'y');
  EXPECT_EQ(m.char_at(48, 130), 'x');
  EXPECT_EQ(m.attr_at(49, 131), 0x70);
  m.int10_set_mode(kColourTextMode);  // blanks the whole larger page
  EXPECT_EQ(m.char_at(48, 130), ' ');
}

TEST(TimedIdleWait, EndsOnAKeyAResizeAnArrivalOrNoTimeAndTheUntimedWaitOnlyOnTheFirstTwo) {
  HeadlessMachine m;
  std::vector<int> seen;
  m.start([&](Machine& pc, std::vector<std::string>&) {
    // With a time of 0 the wait is a poll: nothing is queued, so it returns kInputTimedOut without
    // giving the test a turn.
    seen.push_back(pc.wait_for_input(0));  // nothing there: at once
    for (;;) {
      const int why = pc.wait_for_input(200);
      seen.push_back(why);
      // The key is read only when the wait ended because of one. Reading after an arrival or a
      // resize would block, as no key is there to take.
      if (why == kInputKey && pc.dos_read_key() == 'u') break;
    }
    // Untimed, an arrival does not end the wait.
    seen.push_back(pc.wait_for_input());
    return 0;
  });
  ASSERT_TRUE(m.idle_waiting());
  m.arrive();
  m.resize(100, 30);
  m.run();
  m.press("u");
  ASSERT_TRUE(m.idle_waiting());
  m.arrive();  // not seen
  m.press("x");
  EXPECT_TRUE(m.ended());
  EXPECT_EQ(seen, (std::vector<int>{kInputTimedOut, kInputArrived, kInputScreenChanged, kInputKey,
                                    kInputKey}));
}

// One idle loop receives both resizes and keys. The order of the entries in seen shows that a
// resize wakes the program without using up a key.
TEST(TextGeometry, AnIdleProgramSeesAResizeAndNeverLosesAKey) {
  HeadlessMachine m;
  std::vector<int> seen;
  m.start([&](Machine& pc, std::vector<std::string>&) {
    for (;;) {
      const int why = pc.wait_for_input();
      if (why == kInputScreenChanged) {
        // The new width is stored negated so that it cannot be confused with a key code, which is
        // zero or more.
        seen.push_back(-pc.int10_get_mode().columns);
        continue;
      }
      const uint8_t key = pc.dos_read_key();
      seen.push_back(key);
      if (key == 'q') return 0;
    }
  });
  ASSERT_TRUE(m.waiting());
  m.resize(120, 40);
  m.run();
  m.press("a");
  m.resize(120, 40);  // the same size: nothing to tell
  m.run();
  // The resize to 90 columns comes before the keys, yet -90 is absent from the expected list: the
  // queued 'b' and 'q' are reported first, and 'q' ends the program before it waits again.
  m.resize(90, 30);
  m.keys("b q");
  m.run();
  EXPECT_TRUE(m.ended());
  // Keys waiting when the resize came go first; the new size is seen on
  // the next layout.
  EXPECT_EQ(seen, (std::vector<int>{-120, 'a', 'b', 'q'}));
}

// A key without a character takes two DOS reads, a 0 and then its scan code. Five reads thus cover
// Up (0, 72), 'a' and F7 (0, 65). The 1000 entries record that the second half counts as an
// available key.
TEST(Keyboard, ExtendedKeyGivesZeroThenItsCodeAndCountsAsAvailableBetween) {
  HeadlessMachine m;
  std::vector<int> seen;
  m.keys("Up a F7");
  m.start([&](Machine& pc, std::vector<std::string>&) {
    for (int i = 0; i < 5; ++i) {
      seen.push_back(pc.dos_read_key());
      if (seen.back() == 0) seen.push_back(pc.dos_key_available() ? 1000 : -1);
    }
    return 0;
  });
  EXPECT_EQ(seen, (std::vector<int>{0, 1000, 72, 'a', 0, 1000, 65}));
  EXPECT_TRUE(m.ended());
}

// Keys given with keys() are handed over when the program asks for one, while keys_ahead() adds
// keys that the availability test can see beforehand. Draining until nothing is available
// therefore drops 'a' and both halves of Down, but leaves 'b' for the next read.
TEST(Keyboard, OnlyTypedAheadKeysAreVisibleToTheAvailabilityTest) {
  HeadlessMachine m;
  std::vector<int> dropped;
  int key = -1;
  m.keys("Alt-W");
  m.keys_ahead("a Down");
  m.keys("b");
  m.start([&](Machine& pc, std::vector<std::string>&) {
    pc.dos_read_key();  // the command key
    // Alt-W is an extended key, so this second read takes its scan code and leaves the queue at
    // the first typed-ahead key.
    pc.dos_read_key();
    while (pc.dos_key_available()) dropped.push_back(pc.dos_read_key());
    key = pc.dos_read_key();
    return 0;
  });
  EXPECT_EQ(dropped, (std::vector<int>{'a', 0, 80}));
  EXPECT_EQ(key, 'b');
}

TEST(Keyboard, ACharacterWatchedForIsTakenAndTheKeysAroundItStay) {
  HeadlessMachine m;
  std::vector<int> watched, after;
  m.keys("Alt-W");
  m.keys_ahead("a End Esc b Esc");
  m.start([&](Machine& pc, std::vector<std::string>&) {
    pc.dos_read_key();  // the command key
    pc.dos_read_key();
    // Each successful call removes one Esc from wherever it stands in the queue. Two are queued,
    // so the third call finds none, and the other keys keep their order, End with both its halves.
    for (int i = 0; i < 3; ++i) watched.push_back(pc.take_typed_char(27) ? 1 : 0);
    while (pc.dos_key_available()) after.push_back(pc.dos_read_key());
    return 0;
  });
  EXPECT_EQ(watched, (std::vector<int>{1, 1, 0}));
  EXPECT_EQ(after, (std::vector<int>{'a', 0, 79, 'b'}));
}

TEST(Keyboard, StuffedKeysComeAtTheFirstIdleWaitAheadOfTypedOnes) {
  HeadlessMachine m;
  m.stuff_keys("g7\r");
  m.keys("x y");
  std::string before, after;
  m.start([&](Machine& pc, std::vector<std::string>&) {
    // Before the first idle wait a box reads what was typed.
    before += static_cast<char>(pc.dos_read_key());
    // The first wait brings in the stuffed keys, which count as available, so the loop reads 'g',
    // '7' and the carriage return. At the fourth wait the 'y' ends the wait but is not typed
    // ahead, so the loop stops and the read below takes it.
    while (pc.wait_for_input() == kInputKey && pc.dos_key_available()) {
      after += static_cast<char>(pc.dos_read_key());
    }
    after += static_cast<char>(pc.dos_read_key());
    return 0;
  });
  EXPECT_EQ(before, "x");
  EXPECT_EQ(after, "g7\ry");
}

// The BIOS read returns a key whole, character and scan code together, where dos_read_key needs
// two calls for an extended key. Alt-X has no character and gives 0 with scan code 45.
TEST(Keyboard, BiosReadGivesCharacterAndScanCode) {
  HeadlessMachine m;
  std::vector<PcKey> seen;
  m.keys("Enter Alt-X Esc Backspace");
  m.start([&](Machine& pc, std::vector<std::string>&) {
    for (int i = 0; i < 4; ++i) seen.push_back(pc.int16_read_key());
    return 0;
  });
  EXPECT_EQ(seen, (std::vector<PcKey>{{13, 28}, {0, 45}, {27, 1}, {8, 14}}));
}

// The program runs until it needs a key that is not there, then control returns to the test. Each
// type or press lets it run on to its next wait or its end, so reads can be checked between turns.
TEST(Keyboard, ProgramWaitsForKeysAndTheTestTakesTurns) {
  HeadlessMachine m;
  int reads = 0;
  m.start([&](Machine& pc, std::vector<std::string>&) {
    while (pc.dos_read_key() != 'q') ++reads;
    return 7;
  });
  EXPECT_TRUE(m.waiting());
  m.type("ab");
  EXPECT_EQ(reads, 2);
  EXPECT_TRUE(m.waiting());
  m.press("q");
  EXPECT_TRUE(m.ended());
  EXPECT_EQ(m.exit_status(), 7);
}

// The watcher runs before the key is handed over, so its queue count still includes that key. An
// idle wait followed by a read gives two requests with equal counts. Up takes two entries in taken
// but one place in the queue, so taken goes from 1 to 3 while queued goes from 3 to 2.
TEST(Keyboard, AWatcherSeesEveryKeyRequestWithTheKeysQueuedAtOnce) {
  HeadlessMachine m;
  struct Request {
    bool idling;
    size_t queued;
    size_t taken;
    bool operator==(const Request&) const = default;
  };
  std::vector<Request> requests;
  std::vector<int> taken;
  // The watcher has to be set before start, because the program runs through all the queued keys
  // during that call.
  m.watch_key_requests([&](bool idling) {
    requests.push_back({idling, m.keys_queued(), taken.size()});
  });
  m.keys("a Up q x");
  m.start([&](Machine& pc, std::vector<std::string>&) {
    do {
      pc.wait_for_input();
      taken.push_back(pc.dos_read_key());
      if (taken.back() == 0) taken.push_back(pc.dos_read_key());  // no request for the scan code
    } while (taken.back() != 'q');
    taken.push_back(pc.dos_read_key());  // as a dialog reads, without the idle wait
    return 0;
  });
  EXPECT_TRUE(m.ended());
  EXPECT_EQ(taken, (std::vector<int>{'a', 0, 72, 'q', 'x'}));
  EXPECT_EQ(requests, (std::vector<Request>{{true, 4, 0},
                                            {false, 4, 0},
                                            {true, 3, 1},
                                            {false, 3, 1},
                                            {true, 2, 3},
                                            {false, 2, 3},
                                            {false, 1, 4}}));
}

TEST(Process, ExitEndsTheProgramAndUnwindsIt) {
  struct Guard {
    bool* flag;
    ~Guard() { *flag = true; }
  };
  bool unwound = false;
  HeadlessMachine m;
  // The return type is written out because the body has no return statement, from which the lambda
  // would otherwise be deduced to return void. Control does not come back from dos_exit, and the
  // guard shows that locals are still destroyed on the way out.
  m.start([&](Machine& pc, std::vector<std::string>&) -> int {
    Guard g{&unwound};
    pc.write_stdout("bye\n");
    pc.dos_exit(3);
  });
  EXPECT_TRUE(m.ended());
  EXPECT_EQ(m.exit_status(), 3);
  EXPECT_TRUE(unwound);
  EXPECT_EQ(m.out(), "bye\n");

  bool waiting_unwound = false;
  {
    // The inner scope destroys a machine whose program is still waiting for a key. That must
    // unwind the program's stack too, so its guard has run by the time the flag is checked.
    HeadlessMachine w;
    w.start([&](Machine& pc, std::vector<std::string>&) {
      Guard g{&waiting_unwound};
      pc.dos_read_key();
      return 0;
    });
    EXPECT_TRUE(w.waiting());
  }
  EXPECT_TRUE(waiting_unwound);
}

// --- Names and the directory search ------------------------------------------

TEST(Names, DosNamesMapToHostPaths) {
  HeadlessMachine::Options o;
  // The trailing slash is deliberate input: joining must not double it, as "\VELMARO" has to give
  // "/home/user/VELMARO".
  o.env["HOME"] = "/home/user/";
  HeadlessMachine m(o);
  const std::string cwd = m.dir();
  struct Case {
    const char* dos;
    std::string host;
  };
  // A leading backslash, with or without a drive, starts at the home directory, while a leading
  // forward slash is already a host path and passes unchanged. A drive with a bare name means the
  // current directory, and a drive alone leaves an empty path.
  for (const Case& c : {
           Case{"\\VELMARO", "/home/user/VELMARO"},
           Case{"C:\\KIVO.CFG", "/home/user/KIVO.CFG"},
           Case{"\\", "/home/user/"},
           Case{"a:notes.txt", cwd + "/notes.txt"},
           Case{"sub\\file.txt", cwd + "/sub/file.txt"},
           Case{"sub/file.txt", cwd + "/sub/file.txt"},
           Case{"/etc/hosts", "/etc/hosts"},
           Case{"C:", ""},
       }) {
    EXPECT_EQ(m.host_path(c.dos), c.host) << c.dos;
  }
}

TEST(Names, ASubstitutedDriveNamesItsDirectory) {
  HeadlessMachine::Options o;
  o.env["HOME"] = "/home/user";
  HeadlessMachine m(o);
  m.substitute_drive('D', "/var/log/a-long-directory/");
  m.substitute_drive('e', "rel\\dir");             // relative to the current directory, now
  m.substitute_drive('C', "/not/the/home/drive");  // C: stays the host's one drive
  struct Case {
    const char* dos;
    std::string host;
  };
  // Drive letters match in either case. For a substituted drive "d:worker.log" means the same as
  // "D:\worker.log", since the drive stands for one directory. C: ignores its substitution, and
  // F:, which has none, falls back to the home directory.
  for (const Case& c : {
           Case{"D:\\worker.log", "/var/log/a-long-directory/worker.log"},
           Case{"d:worker.log", "/var/log/a-long-directory/worker.log"},
           Case{"D:\\sub\\x.txt", "/var/log/a-long-directory/sub/x.txt"},
           Case{"D:", "/var/log/a-long-directory/"},
           Case{"E:\\f", m.dir() + "/rel/dir/f"},
           Case{"F:\\f", "/home/user/f"},
           Case{"C:\\f", "/home/user/f"},
       }) {
    EXPECT_EQ(m.host_path(c.dos), c.host) << c.dos;
  }
}

TEST(Names, PatternsMatchWithoutRegardToCase) {
  struct Case {
    const char* pattern;
    const char* name;
    bool match;
  };
  // The pattern must cover the whole name, and "?" takes exactly one character. For "*.gz" the
  // star has to run past the first dot of "archive.tar.gz" to the last one. "*.*" is special in
  // that it also matches names without a dot, such as "Makefile".
  for (const Case& c : {
           Case{"*.TXT", "readme.txt", true},
           Case{"*.txt", "README.TXT", true},
           Case{"*", "archive.tar.gz", true},
           Case{"*.*", "Makefile", true},
           Case{"*.gz", "archive.tar.gz", true},
           Case{"A?C", "abc", true},
           Case{"A?C", "ac", false},
           Case{"A?C", "abbc", false},
           Case{"D.TXT", "d.txt", true},
           Case{"*.TXT", "readme.txt.bak", false},
           Case{"r*e*", "readme", true},
           Case{"", "x", false},
       }) {
    EXPECT_EQ(Machine::name_matches(c.pattern, c.name), c.match) << c.pattern << " " << c.name;
  }
}

class SearchTest : public ::testing::Test {
 protected:
  // The directory holds one or more entries of each kind the machine has to classify: plain,
  // hidden, read-only, directory and pipe. Names in mixed case show that searches ignore case yet
  // report names as stored.
  void SetUp() override {
    m.write_file("B.TXT", "b");
    m.write_file("a.txt", "aa");
    m.write_file("AB.TXT", "");
    m.write_file(".hidden.txt", "h");
    m.write_file("locked.txt", "r");
    chmod(m.file("locked.txt").c_str(), 0444);
    std::filesystem::create_directory(m.file("SUB.TXT"));
    std::filesystem::create_directory(m.file("sub"));
    m.write_file("sub/inner.txt", "x");
    mkfifo(m.file("pipe.txt").c_str(), 0644);
  }

  // Every name find first and next report.
  std::vector<std::string> find(const char* pattern, uint16_t attributes, int* first = nullptr) {
    std::vector<std::string> names;
    DiskTransferArea dta;
    // Results arrive in the transfer area, so it must be set before the search starts. The next
    // find writes its name to the same place, so each name is copied out first.
    m.dos_set_dta(&dta);
    int err = m.dos_find_first(pattern, attributes);
    // The first error is handed out separately because an empty list alone does not tell a pattern
    // without matches from a missing directory.
    if (first != nullptr) *first = err;
    while (err == 0) {
      names.emplace_back(reinterpret_cast<const char*>(&dta.bytes[kDtaNameOffset]));
      err = m.dos_find_next();
    }
    return names;
  }

  HeadlessMachine m;
};

TEST_F(SearchTest, PlainSearchReportsFilesOnlyAsTheHostStoresThem) {
  // The hidden file, the pipe and the directory SUB.TXT match the pattern but are left out. The
  // order is by byte value, so capitals come before small letters.
  EXPECT_EQ(find("*.txt", 0), (std::vector<std::string>{"AB.TXT", "B.TXT", "a.txt", "locked.txt"}));
}

TEST_F(SearchTest, DirectoryAttributeAddsDirectoriesButNeverDotEntries) {
  EXPECT_EQ(find("*.*", kAttrDirectory),
            (std::vector<std::string>{"AB.TXT", "B.TXT", "SUB.TXT", "a.txt", "locked.txt", "sub"}));
  EXPECT_EQ(find("sub\\*", 0), (std::vector<std::string>{"inner.txt"}));
}

TEST_F(SearchTest, NoMatchAndMissingDirectoryAreErrors) {
  int first = 0;
  EXPECT_TRUE(find("*.none", 0, &first).empty());
  EXPECT_EQ(first, kDosFileNotFound);
  EXPECT_TRUE(find("nowhere\\*.*", 0, &first).empty());
  EXPECT_EQ(first, kDosPathNotFound);
}

TEST_F(SearchTest, TransferAreaCarriesAttributeSizeAndDate) {
  DiskTransferArea dta;
  m.dos_set_dta(&dta);
  ASSERT_EQ(m.dos_find_first("A.TXT", 0), 0);
  EXPECT_STREQ(reinterpret_cast<const char*>(&dta.bytes[kDtaNameOffset]), "a.txt");
  EXPECT_EQ(dta.bytes[kDtaAttrOffset], kAttrArchive);
  EXPECT_EQ(dta.bytes[kDtaSizeOffset], 2);
  // The date is a 16-bit word stored low byte first, with the years since 1980 in its top seven
  // bits. A file written in 2026, for example, gives 46 after the shift by 9.
  const int date = dta.bytes[kDtaDateOffset] | dta.bytes[kDtaDateOffset + 1] << 8;
  EXPECT_GE(date >> 9, 2020 - 1980);
  EXPECT_EQ(m.dos_get_dta(), &dta);
}

TEST_F(SearchTest, GetAttributesClassifiesEveryKindAndFailsForMissingNames) {
  struct Case {
    const char* name;
    int attr;  // -1: fails
  };
  // The attributes combine: a locked file has both archive and read-only, a dot file both archive
  // and hidden. A pipe counts as a system file, and an empty name fails just as a missing one
  // does.
  for (const Case& c :
       {Case{"B.TXT", kAttrArchive}, Case{"locked.txt", kAttrArchive | kAttrReadOnly},
        Case{"sub", kAttrDirectory}, Case{".hidden.txt", kAttrArchive | kAttrHidden},
        Case{"pipe.txt", kAttrSystem}, Case{"gone.txt", -1}, Case{"", -1}}) {
    DosResult r = m.dos_get_attributes(c.name);
    if (c.attr < 0) {
      EXPECT_EQ(r.error, ENOENT) << c.name;
    } else {
      EXPECT_EQ(r.error, 0) << c.name;
      EXPECT_EQ(r.value, c.attr) << c.name;
    }
  }
}

TEST_F(SearchTest, ReadOnlyFilesCannotBeOpenedForWritingOrCreatedOver) {
  EXPECT_EQ(m.dos_open("locked.txt", DosAccess::kWrite).error, EACCES);
  EXPECT_EQ(m.dos_create("locked.txt").error, EACCES);
  EXPECT_EQ(m.read_file("locked.txt"), "r");
  DosResult r = m.dos_open("locked.txt", DosAccess::kRead);
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(m.dos_close(r.value), 0);
  EXPECT_EQ(m.dos_open("sub", DosAccess::kRead).error, EISDIR);
  EXPECT_EQ(m.dos_open("gone.txt", DosAccess::kRead).error, ENOENT);
}

TEST_F(SearchTest, RenameReplacesAWritableFileAndDeleteRemovesOneButNotAReadOnlyFile) {
  m.write_file("new.tmp", "new");
  EXPECT_EQ(m.dos_rename("new.tmp", "B.TXT"), 0);
  EXPECT_EQ(m.read_file("B.TXT"), "new");
  EXPECT_FALSE(std::filesystem::exists(m.file("new.tmp")));

  m.write_file("new.tmp", "new");
  // The host's rename and delete ask for write permission on the directory, not on the file, and
  // this directory is writable. The refusal must therefore come from the machine's own look at the
  // target's attribute.
  EXPECT_EQ(m.dos_rename("new.tmp", "locked.txt"), EACCES);
  EXPECT_EQ(m.read_file("locked.txt"), "r");
  EXPECT_EQ(m.dos_delete("locked.txt"), EACCES);
  EXPECT_EQ(m.read_file("locked.txt"), "r");

  EXPECT_EQ(m.dos_delete("new.tmp"), 0);
  EXPECT_FALSE(std::filesystem::exists(m.file("new.tmp")));
  EXPECT_EQ(m.dos_delete("new.tmp"), ENOENT);
  EXPECT_EQ(m.dos_rename("gone.txt", "a.txt"), ENOENT);
  EXPECT_EQ(m.read_file("a.txt"), "aa");
}

TEST_F(SearchTest, TheFileChangeStampMovesOnlyWithCallsThatCanChangeAFile) {
  int h = -1;
  DiskTransferArea dta;
  m.dos_set_dta(&dta);
  uint8_t buf[4];
  struct Step {
    const char* what;
    std::function<void()> act;
    bool changes;
  };
  // The steps share the handle h and the files they make, so they depend on this order: each close
  // ends the open or create before it, and the delete needs the name that the rename produced.
  const std::vector<Step> steps = {
      {"open to read", [&] { h = m.dos_open("a.txt", DosAccess::kRead).value; }, false},
      {"read", [&] { m.dos_read(h, buf, 2); }, false},
      {"seek", [&] { m.dos_seek(h, 0, 0); }, false},
      {"close", [&] { m.dos_close(h); }, false},
      {"search", [&] { m.dos_find_first("*.*", kAttrDirectory); }, false},
      {"attributes", [&] { m.dos_get_attributes("a.txt"); }, false},
      {"open to write", [&] { h = m.dos_open("a.txt", DosAccess::kWrite).value; }, false},
      {"write", [&] { m.dos_write(h, "z", 1); }, true},
      {"close after writing", [&] { m.dos_close(h); }, false},
      {"create", [&] { h = m.dos_create("c.txt").value; }, true},
      {"close the new file", [&] { m.dos_close(h); }, false},
      {"rename", [&] { m.dos_rename("c.txt", "d.txt"); }, true},
      {"delete", [&] { m.dos_delete("d.txt"); }, true},
      {"delete a read-only file (refused)", [&] { m.dos_delete("locked.txt"); }, false},
  };
  for (const Step& s : steps) {
    const int before = m.file_changes();
    s.act();
    // What is compared is whether the stamp moved, not by how much. The refused delete must leave
    // it alone, since no file changed.
    EXPECT_EQ(m.file_changes() != before, s.changes) << s.what;
  }
  // Opening to write did not empty the file: the one byte written replaced the first 'a' and the
  // second stayed.
  EXPECT_EQ(m.read_file("a.txt"), "za");
}

TEST_F(SearchTest, WildcardArgumentsExpandSortedWithTheirPrefix) {
  m.write_file("sub/zeta.txt", "z");
  // A drive prefix without a directory searches the current directory.
  EXPECT_EQ(m.expand_arguments({"c:ab*"}), (std::vector<std::string>{"c:AB.TXT"}));
  // Each argument expands in its own place, sorted within itself. A plain name stays as typed,
  // even where the stored name differs in case, and a pattern without matches is passed on
  // unchanged. Directories match too, as "s*" shows.
  EXPECT_EQ(m.expand_arguments({"sub/*.TXT", "b.txt", "*.none", "s*"}),
            (std::vector<std::string>{"sub/inner.txt", "sub/zeta.txt", "b.txt", "*.none", "SUB.TXT",
                                      "sub"}));
}

// --- Critical errors -------------------------------------------------------------

struct CritCall {
  // What the handler was told in one call: the flags and drive number in ax, the error code in di,
  // and the device name from the header.
  uint16_t ax, di;
  std::string name;
};

class CriticalTest : public ::testing::Test {
 protected:
  void SetUp() override { m.write_file("data.txt", "hello"); }

  // Installs a handler that records its calls and gives the answers in turn.
  void answer(std::vector<int> answers) {
    answers_ = std::move(answers);
    m.install_critical_error_handler([this](uint16_t ax, uint16_t di, const uint8_t* header) {
      // The device name is eight bytes at offset 10 of the header, padded with blanks and not
      // ended by a NUL, so its length has to be given. The call is recorded before an answer is
      // chosen, whichever answer that is.
      calls.push_back({ax, di, std::string(reinterpret_cast<const char*>(header) + 10, 8)});
      // When the list runs out the handler answers fail, so an unexpected extra prompt ends the
      // call instead of repeating it without end.
      int a = answers_.empty() ? kCritAnswerFail : answers_.front();
      if (!answers_.empty()) answers_.erase(answers_.begin());
      return a;
    });
  }

  int open_data() {
    // Opening for both reading and writing lets one handle serve the read faults as well as the
    // write faults.
    DosResult r = m.dos_open("data.txt", DosAccess::kReadWrite);
    EXPECT_TRUE(r.ok());
    return r.value;
  }

  HeadlessMachine m;
  std::vector<CritCall> calls;
  std::vector<int> answers_;
};

constexpr uint16_t kAllowed = kCritFailAllowed | kCritRetryAllowed | kCritIgnoreAllowed;

TEST_F(CriticalTest, DeviceFaultsGiveTheirCodesOnDriveC) {
  struct Case {
    HostCall call;
    int error;
    uint16_t di;
    uint16_t ax;
  };
  // The 2 in ax is the drive number counted from A as 0, so C. Reads and writes also set the data
  // area flag and writes the write flag, while a failed stat sets neither. For EIO the code in di
  // depends on the call: 11 for a read, 10 for a write and 12 otherwise.
  for (const Case& c : {
           Case{HostCall::kRead, EIO, 11, kAllowed | kCritDataArea | 2},
           Case{HostCall::kWrite, EIO, 10, kAllowed | kCritDataArea | kCritWrite | 2},
           Case{HostCall::kStat, EIO, 12, kAllowed | 2},
           Case{HostCall::kWrite, EROFS, 0, kAllowed | kCritDataArea | kCritWrite | 2},
           Case{HostCall::kRead, ENOMEDIUM, 2, kAllowed | kCritDataArea | 2},
           Case{HostCall::kRead, ENXIO, 2, kAllowed | kCritDataArea | 2},
           Case{HostCall::kRead, ENODEV, 2, kAllowed | kCritDataArea | 2},
       }) {
    calls.clear();
    answer({kCritAnswerFail});
    int h = open_data();
    // The fault is set after the file is open, so that it meets the call under test and not one
    // made while opening.
    m.fail_host_call(c.call, c.error);
    char buf[8];
    int err = c.call == HostCall::kRead    ? m.dos_read(h, buf, 5).error
              : c.call == HostCall::kWrite ? m.dos_write(h, "x", 1).error
                                           : m.dos_get_attributes("data.txt").error;
    EXPECT_EQ(err, c.error);
    ASSERT_EQ(calls.size(), 1u) << c.error;
    EXPECT_EQ(calls[0].di, c.di);
    EXPECT_EQ(calls[0].ax, c.ax);
    m.dos_close(h);
  }
}

TEST_F(CriticalTest, RetryRepeatsTheHostCall) {
  answer({kCritAnswerRetry, kCritAnswerRetry});
  int h = open_data();
  // The first two host reads fail and each uses up one retry answer. The third succeeds, which
  // gives two prompts and three host calls for a single DOS read.
  m.fail_host_call(HostCall::kRead, EIO, 2);
  char buf[8] = {};
  DosResult r = m.dos_read(h, buf, 5);
  EXPECT_TRUE(r.ok());
  EXPECT_EQ(r.value, 5);
  EXPECT_STREQ(buf, "hello");
  EXPECT_EQ(calls.size(), 2u);
  EXPECT_EQ(m.host_calls(HostCall::kRead), 3);
}

TEST_F(CriticalTest, IgnoreEndsReadsCountsWritesAndFailsOtherCalls) {
  answer({kCritAnswerIgnore, kCritAnswerIgnore, kCritAnswerIgnore});
  int h = open_data();
  char buf[8];
  m.fail_host_call(HostCall::kRead, EIO);
  // An ignored read reports success with 0 bytes, which looks like the end of the file. The
  // skipped flag is what tells the two apart.
  DosResult r = m.dos_read(h, buf, 5);
  EXPECT_TRUE(r.ok());
  EXPECT_EQ(r.value, 0);
  EXPECT_TRUE(r.skipped);  // the caller can tell the end from a skipped read
  m.fail_host_call(HostCall::kWrite, EIO);
  r = m.dos_write(h, "abc", 3);
  EXPECT_TRUE(r.ok());
  // An ignored write claims all 3 bytes although the host call failed, so a caller that looks at
  // the count alone would take the data as stored.
  EXPECT_EQ(r.value, 3);
  EXPECT_TRUE(r.skipped);
  // The flag belongs to one result: the next write, which meets no fault, must not carry it.
  EXPECT_FALSE(m.dos_write(h, "abc", 3).skipped);
  m.fail_host_call(HostCall::kOpen, EIO);
  // An open has no sensible result to pretend, so ignoring it still returns the error. It adds to
  // the prompts but not to the skipped transfers.
  EXPECT_EQ(m.dos_open("data.txt", DosAccess::kRead).error, EIO);
  EXPECT_EQ(calls.size(), 3u);
  EXPECT_EQ(m.skipped_transfers().reads, 1);
  EXPECT_EQ(m.skipped_transfers().writes, 1);
}

TEST_F(CriticalTest, EndStopsTheProgram) {
  answer({kCritAnswerEnd});
  m.fail_host_call(HostCall::kOpen, ENXIO);
  bool returned = false;
  m.start([&](Machine& pc, std::vector<std::string>&) {
    // The end answer leaves the program from inside this call, so the line after it must not run.
    pc.dos_open("data.txt", DosAccess::kRead);
    returned = true;
    return 0;
  });
  EXPECT_TRUE(m.ended());
  EXPECT_FALSE(returned);
  EXPECT_EQ(m.exit_status(), kCriticalEndStatus);
}

// A close that failed has still released the host's descriptor: the prompt
// offers no retry, and a retry answer fails the call instead of closing again.
TEST_F(CriticalTest, AFailedCloseIsNeverRepeated) {
  answer({kCritAnswerRetry});
  const int h = open_data();
  m.fail_host_call(HostCall::kClose, EIO);
  EXPECT_EQ(m.dos_close(h), EIO);
  ASSERT_EQ(calls.size(), 1u);
  // The retry flag is missing from ax, unlike in kAllowed, and the data area flag is not set
  // either.
  EXPECT_EQ(calls[0].ax, kCritFailAllowed | kCritIgnoreAllowed | 2);
  EXPECT_EQ(m.host_calls(HostCall::kClose), 1);
  // The machine has dropped the handle as well, so closing it a second time is refused as a bad
  // handle.
  EXPECT_EQ(m.dos_close(h), EBADF);
}

TEST_F(CriticalTest, CharacterDeviceErrorsNameTheDevice) {
  answer({kCritAnswerFail});
  DosResult r = m.dos_open("/dev/null", DosAccess::kWrite);
  ASSERT_TRUE(r.ok());
  m.fail_host_call(HostCall::kWrite, EIO);
  EXPECT_EQ(m.dos_write(r.value, "x", 1).error, EIO);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].ax & kCritCharDevice, kCritCharDevice);
  // The name is the last part of the path, padded with blanks to the eight characters of a device
  // name.
  EXPECT_EQ(calls[0].name, "null    ");
  m.dos_close(r.value);
}

TEST_F(CriticalTest, OrdinaryErrorsNeverReachTheHandler) {
  // An empty list still installs the handler, so calls would record any prompt. A full disk and a
  // missing file are ordinary results that go straight back to the caller.
  answer({});
  int h = open_data();
  m.fail_host_call(HostCall::kWrite, ENOSPC);
  EXPECT_EQ(m.dos_write(h, "x", 1).error, ENOSPC);
  EXPECT_EQ(m.dos_open("missing.txt", DosAccess::kRead).error, ENOENT);
  EXPECT_TRUE(calls.empty());
  m.dos_close(h);
}

TEST(Critical, WithoutAHandlerDeviceFaultsFailTheCall) {
  HeadlessMachine m;
  m.fail_host_call(HostCall::kOpen, EIO);
  EXPECT_EQ(m.dos_create("x.txt").error, EIO);
}

// The count of heap allocations goes on past 2^31 (a machine kept across
// millions of fuzz inputs got there), and the failure switch counts down
// from the moment it is set.
TEST(HeadlessHeap, AllocationsAreCountedWideAndTheSwitchFailsOnTime) {
  // The operand of sizeof is not evaluated, so this checks the width of the counter at compile
  // time without making a machine.
  static_assert(sizeof(HeadlessMachine{}.allocations()) >= 8);
  HeadlessMachine m;
  const int64_t before = m.allocations();
  // Two more allocations succeed and the third fails. The failed one is counted as well, hence the
  // difference of 3 below.
  m.fail_allocations_after(2);
  void* a = m.heap_alloc(16);
  void* b = m.heap_alloc(16);
  void* c = m.heap_alloc(16);
  EXPECT_NE(a, nullptr);
  EXPECT_NE(b, nullptr);
  EXPECT_EQ(c, nullptr);
  EXPECT_EQ(m.allocations() - before, 3);
  m.heap_free(a);
  m.heap_free(b);
}

}  // namespace
}  // namespace kivo
