// What a load shows: the first page as soon as it is in memory, the
// partial-load messages, and the report of a file that cannot be opened,
// through the run's own wiring of the line store to the screen and its
// handling of the load's result.
#include "app/load_screen.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <memory>
#include <string>
#include <vector>

#include "app/kivo.h"
#include "config/config_file.h"
#include "host/testing/headless.h"

namespace kivo {
namespace {

std::string numbered(int n) {
  std::string text;
  for (int i = 1; i <= n; ++i) text += "line " + std::to_string(i) + "\n";
  return text;
}

// A run's records on a started screen with the default settings.
struct Rig {
  explicit Rig(HeadlessMachine::Options options = {}) : m(std::move(options)) {
    default_settings(run->settings, "",
                     MarkerState{run->view.marker_row, run->view.applied_marker_style});
  }
  // Runs f on the program's thread, as the program would, so that a message
  // that waits takes a key queued for it.
  void as_program(const std::function<void()>& f) {
    m.start([&](Machine&, std::vector<std::string>&) {
      EXPECT_EQ(run->screen.scr_init(), ScreenStatus::kOk);
      f();
      return 0;
    });
  }
  // A load or an append as the file cycle makes it: the result acted on.
  int16_t load(const char* name) {
    return run->load_screen.settle(run->lines.load_file(name), true);
  }
  int16_t append(const char* name) {
    return run->load_screen.settle(run->lines.append_file(name), false);
  }
  HeadlessMachine m;
  std::unique_ptr<Kivo> run = std::make_unique<Kivo>(m);
};

TEST(LoadScreen, DrawsTheFirstPageOnceTheTwentyFifthLineIsIn) {
  for (int n : {24, 25, 40}) {
    Rig rig;
    rig.m.write_file("long.txt", numbered(n));
    rig.as_program([&] { EXPECT_EQ(rig.load("long.txt"), n); });
    ASSERT_TRUE(rig.m.ended());
    const HeadlessMachine& m = rig.m;
    if (n < 25) {
      EXPECT_EQ(rig.run->page.counts().full, 0);
      EXPECT_EQ(m.screen(), std::string(25, '\n'));
      continue;
    }
    EXPECT_EQ(rig.run->page.counts().full, 1) << n;
    EXPECT_EQ(m.cells(0, 8, 43), "<      Loading file, please stand by . . . ") << n;
    EXPECT_NE(m.row(0).find("long.txt"), std::string::npos) << n;
    for (int r = 1; r < kScreenRows; ++r) {
      const std::string text = "line " + std::to_string(r);
      EXPECT_EQ(m.cells(r, 1, int(text.size()) + 1), text + " ") << n << " row " << r;
    }
  }
}

TEST(LoadScreen, ALoadCutShortIsReportedAndWaitsForAKey) {
  struct Case {
    int allocations;  // -1: none fail
    int lines;
    const char* message;
  };
  const Case cases[] = {
      {-1, kMaxFileLines + 1,
       "Line limit reached, partial file loaded.  Touch space bar to continue..."},
      {0, 5, "Out of memory, partial file loaded.  Touch space bar to continue...     "},
  };
  for (const Case& c : cases) {
    Rig rig;
    rig.m.write_file("t.txt", numbered(c.lines));
    rig.as_program([&] {
      if (c.allocations >= 0) rig.m.fail_allocations_after(c.allocations);
      rig.load("t.txt");
    });
    ASSERT_TRUE(rig.m.waiting()) << c.message;
    EXPECT_EQ(rig.m.cells(11, 5, 72), c.message);
    EXPECT_EQ(rig.m.attr_at(11, 5), 0x70);  // the dialog colour
    rig.m.press("Space");
    EXPECT_TRUE(rig.m.ended()) << c.message;
  }
}

TEST(LoadScreen, AFileThatCannotBeOpenedGivesTheScreenBackAndEndsTheRun) {
  const std::string usage =
      "\nUsage:  TARNIV filename\n\nNote:  Filename can contain the DOS wild card\n"
      "       characters '*' and '?'.\n";
  struct Case {
    bool first_load;
    int fault;
    const char* reason;
  };
  const Case cases[] = {
      {true, 0, "No such file or directory"},
      {true, EACCES, "Permission denied"},
      {false, 0, "No such file or directory"},
  };
  // A DOS screen with a prompt, to see that it comes back.
  HeadlessMachine::Options dos_screen;
  for (int i = 0; i < kPageBytes / 2; ++i) dos_screen.initial_page += " \x07";
  for (int i = 0; i < 4; ++i) dos_screen.initial_page[2 * i] = "C:\\>"[i];
  for (const Case& c : cases) {
    Rig rig(dos_screen);
    if (c.fault != 0) {
      rig.m.write_file("t.txt", "a\n");
      rig.m.fail_host_call(HostCall::kOpen, c.fault);
    }
    rig.as_program([&] {
      rig.run->screen.scr_goto(0, 0);
      rig.run->screen.set_text_attr(0x1E);
      rig.run->screen.scr_puts("viewer");
      if (c.first_load) {
        rig.load("t.txt");
      } else {
        rig.append("t.txt");
      }
    });
    ASSERT_TRUE(rig.m.ended()) << c.reason;
    EXPECT_EQ(rig.m.exit_status(), 1) << c.reason;
    EXPECT_EQ(rig.m.err(), std::string("File Error, Source File: ") + c.reason + "\n");
    EXPECT_EQ(rig.m.out(), c.first_load ? usage : "") << c.reason;
    EXPECT_EQ(rig.m.row(0).substr(0, 8), "C:\\>    ") << c.reason;
    EXPECT_EQ(rig.m.attr_at(0, 0), kNormalAttr) << c.reason;
    EXPECT_EQ(rig.run->screen.text_attr(), kNormalAttr) << c.reason;
  }
}

}  // namespace
}  // namespace kivo
