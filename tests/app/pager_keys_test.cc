// A pager's keys, which the viewer gives the commands of the keys they
// stand for, and Ctrl-Z, which asks the machine to suspend the program.
#include <memory>
#include <string>

#include "run_fixture.h"

namespace kivo {
namespace {

// The screen after `keys` in a fresh run over 200 numbered lines.
std::string screen_after(const std::string& keys, bool* ended = nullptr) {
  HeadlessMachine m;
  m.set_env("HOME", m.dir().c_str());
  m.set_env("PATH", "/nonexistent");
  std::string text;
  for (int i = 1; i <= 200; ++i) text += "line " + std::to_string(i) + "\n";
  m.write_file("t.txt", text);
  m.start(kivo_main, {"t.txt"});
  m.press(keys);
  if (ended != nullptr) *ended = m.ended();
  return m.screen();
}

TEST(PagerKeys, EachDoesWhatTheKeyItStandsForDoes) {
  struct Case {
    const char* before;  // keys pressed first
    const char* key;
    const char* same_as;
    const char* after;  // keys that answer what the key opened
  };
  for (const Case& c : {
           Case{"", "Space", "PgDn", ""},
           Case{"PgDn PgDn PgDn", "B", "PgUp", ""},
           Case{"", "J", "Down", ""},
           Case{"Down Down Down Down Down", "K", "Up", ""},
           Case{"", "/", "F", ""},            // the find box
           Case{"", "/", "F", "7 7 Enter"},   // a find
           Case{"", "/", "F", "\\ 5 Enter"},  // a backward find
           Case{"F 1 0 Enter", "N", "R", ""},
           Case{"", "Q", "Esc", ""},  // the question
           Case{"", "Q", "Esc", "n"},
       }) {
    const std::string with = std::string(c.before) + " " + c.key + " " + c.after;
    const std::string without = std::string(c.before) + " " + c.same_as + " " + c.after;
    const std::string screen = screen_after(with);
    EXPECT_EQ(screen, screen_after(without)) << with;
    if (std::string(c.after) != "n") EXPECT_NE(screen, screen_after(c.before)) << with;
  }
  bool ended = false;
  screen_after("Q y", &ended);
  EXPECT_TRUE(ended);
}

TEST(PagerKeys, CtrlZAsksTheMachineToSuspendTheProgramAndTheViewerGoesOn) {
  HeadlessMachine m;
  m.set_env("HOME", m.dir().c_str());
  m.write_file("t.txt", "one\ntwo\n");
  m.start(kivo_main, {"t.txt"});
  const std::string page = m.screen();
  m.press("Ctrl-Z");
  EXPECT_EQ(m.suspensions(), 1);
  EXPECT_TRUE(m.idle_waiting());
  EXPECT_EQ(m.screen(), page);
  m.press("Up");
  EXPECT_NE(m.screen(), page);
}

}  // namespace
}  // namespace kivo
