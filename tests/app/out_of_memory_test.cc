// A short session (load, append, merge, find, mass deletions, export,
// leave) run again and again with the heap failing at each of its
// allocations in turn: wherever memory runs out, the program reports it or
// goes on with less and never crashes (the sanitizer build catches bad
// accesses and leaks), and the session still ends.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/kivo.h"
#include "app/screen_reports.h"
#include "host/testing/headless.h"

namespace kivo {
namespace {

// The session, step by step: keys by name, or text typed when it begins
// with '='.
const std::vector<std::string> kSession = {
    "Enter",  // t.txt from the pick list
    "a",
    "Down Enter",  // append u.txt
    "Down Down m",
    "Enter",  // merge u.txt (the list's place) at line 6
    "f",
    "=needle",
    "Enter",  // find
    "Alt-D",
    "=line 1",
    "Enter",
    "y",
    "Space",
    "Alt-M",
    "y",
    "Space",  // the strings of x.del
    "Ctrl-Home Down F7 Down Down F8 F1",
    "=out.txt",
    "Enter",
    "Space",
    "Alt-X",
};

struct Outcome {
  bool ended;
  int status;
  std::string out_txt;
};

// Runs the session with the heap failing after `allowed` allocations (none
// when negative); `allocations` gets the number the session asked for.
Outcome run_session(int allowed, int* allocations = nullptr) {
  HeadlessMachine m;
  m.set_env("HOME", m.dir().c_str());
  m.set_env("PATH", "/nonexistent");
  std::string text;
  for (int i = 1; i <= 40; ++i) text += "line " + std::to_string(i) + "\n";
  text += "the needle\n";
  m.write_file("t.txt", text);
  m.write_file("u.txt", "appended one\nappended two\nneedle again\n");
  m.write_file("x.del", "needle\nappended\n");
  if (allowed >= 0) m.fail_allocations_after(allowed);
  m.start(kivo_main, {"t.txt", "u.txt"});
  for (const std::string& step : kSession) {
    if (m.ended()) break;
    if (step[0] == '=') {
      m.type(step.substr(1));
    } else {
      m.press(step);
    }
  }
  // Whatever the session left open, a few answers and Alt-X end it.
  for (const char* keys : {"Space", "Esc", "Alt-X", "Esc", "y", "Alt-X"}) {
    if (m.ended()) break;
    m.press(keys);
  }
  if (allocations != nullptr) *allocations = m.allocations();
  const bool wrote = !m.ended() || m.exit_status() == 0;
  return {m.ended(), m.exit_status(), wrote ? m.read_file("out.txt") : ""};
}

TEST(OutOfMemoryTest, TheSessionWithEnoughMemoryExportsTheBlockAndEnds) {
  int allocations = 0;
  const Outcome full = run_session(-1, &allocations);
  ASSERT_TRUE(full.ended);
  EXPECT_EQ(full.status, 0);
  // The mass deletions took line 1, lines 10 to 19 and every line holding
  // "needle" or "appended", the merged ones among them, so the second to
  // fourth lines left are lines 3 to 5.
  EXPECT_EQ(full.out_txt, "line 3\nline 4\nline 5\n");
  // A block of text at least for each of the three files read.
  EXPECT_GE(allocations, 3);
}

TEST(OutOfMemoryTest, EveryAllocationOfTheSessionMayFail) {
  int allocations = 0;
  run_session(-1, &allocations);
  ASSERT_GT(allocations, 0);
  RecordProperty("allocations", allocations);
  for (int allowed = 0; allowed < allocations; ++allowed) {
    SCOPED_TRACE("heap fails after " + std::to_string(allowed) + " allocations");
    const Outcome o = run_session(allowed);
    ASSERT_TRUE(o.ended);
    // 3: the screen library's buffers could not be had; otherwise the
    // viewer went on with what it had.
    EXPECT_TRUE(o.status == 0 || o.status == 3) << o.status;
  }
}

// The screen library's buffers come first among the run's blocks: with the
// heap failing from the first, or the second, block on, the run ends with
// status 3 and says why in plain words.
TEST(OutOfMemoryTest, AScreenThatCannotStartEndsTheRunWithStatus3InPlainWords) {
  int ended_so = 0;
  for (int allowed = 0; allowed < 8; ++allowed) {
    HeadlessMachine m;
    m.set_env("HOME", m.dir().c_str());
    m.set_env("PATH", "/nonexistent");
    m.write_file("t.txt", "text\n");
    m.fail_allocations_after(allowed);
    m.start(kivo_main, {"t.txt"});
    if (!m.ended() || m.exit_status() != 3) continue;
    ++ended_so;
    EXPECT_EQ(m.err(), std::string(kNoScreenMemory) + "\n") << allowed;
  }
  EXPECT_EQ(ended_so, 2);  // no room for the first buffer, then for the second
}

// The DOS screen shown by "!" is saved again for the end of the run; with no
// memory for that the user is told, and the viewer goes on.
TEST(OutOfMemoryTest, ADosScreenThatCannotBeSavedAgainIsReportedAndTheViewerGoesOn) {
  HeadlessMachine m;
  m.set_env("HOME", m.dir().c_str());
  m.set_env("PATH", "/nonexistent");
  m.write_file("t.txt", "text\n");
  m.start(kivo_main, {"t.txt"});
  ASSERT_TRUE(m.waiting());
  m.press("!");
  m.fail_allocations_after(0);
  m.press("Space");
  EXPECT_EQ(m.err(), std::string(kScreenNotSaved) + "\n");
  ASSERT_TRUE(m.waiting());
  EXPECT_EQ(m.row(1).substr(0, 6), " text ");
  m.press("Alt-X");
  ASSERT_TRUE(m.ended());
  EXPECT_EQ(m.exit_status(), 0);
}

}  // namespace
}  // namespace kivo
