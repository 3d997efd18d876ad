// The viewer's command table, and the commands as the program shows them:
// the page after each, drawn step by step, as a full redraw draws it, and
// the help page that lists them.
#include "app/commands.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "fuzz/invariants.h"
#include "host/keys.h"
#include "run_fixture.h"

namespace kivo {
namespace {

using CommandsTest = RunTest;

TEST(CommandTable, OnlyKeysThatDrawNothingElseKeepThePage) {
  struct Case {
    CommandKey key;
    AfterKey after;
  };
  constexpr AfterKey kKept = AfterKey::kPageKept;
  constexpr AfterKey kLost = AfterKey::kPageLost;
  for (const Case& c : {
           Case{{ext::kDown, true}, kKept},
           Case{{ext::kPgUp, true}, kKept},
           Case{{ext::kCtrlHome, true}, kKept},
           Case{{ext::kF7, true}, kKept},
           Case{{'x', false}, kKept},  // no command
           Case{{kTabChar, false}, kKept},
           Case{{ext::kF6, true}, kLost},  // the page moves
           Case{{ext::kF3, true}, kLost},
           Case{{ext::kF1, true}, kLost},
           Case{{ext::kDel, true}, kLost},
           Case{{ext::kAltD, true}, kLost},
           Case{{ext::kF4, true}, kLost},  // no command
           Case{{'!', false}, kLost},
           Case{{kEscChar, false}, kLost},
           Case{{'f', false}, kLost},
           Case{{'v', false}, kLost},
           Case{{'a', false}, AfterKey::kReturnKey},
           Case{{'c', false}, AfterKey::kReturnKey},
       }) {
    EXPECT_EQ(command_for(c.key).after, c.after) << c.key.extended << " " << int(c.key.code);
  }
}

// Every name is one the machine knows, for the key of its row.
TEST(CommandTable, EachNameTypesItsKey) {
  for (const Command& c : command_table()) {
    const std::optional<PcKey> key = key_by_name(c.name);
    ASSERT_TRUE(key.has_value()) << c.name;
    uint8_t code = key->extended() ? key->scan : key->ascii;
    if (!key->extended() && code >= 'A' && code <= 'Z') code = static_cast<uint8_t>(code + 32);
    EXPECT_EQ(&command_for(CommandKey{code, key->extended()}), &c) << c.name;
  }
}

TEST_F(CommandsTest, TheHelpPageListsEveryKeyInTwoColumnsOverTheWholeScreen) {
  const char* const want[kScreenRows] = {
      "     Up Arrow - Move Marker/File Up 1 Line            F1 - Export Block         ",
      "   Down Arrow - Move Marker/File Down 1 Line          F2 - Save Configuration   ",
      "   Left Arrow - Move File Left 1 Column               F3 - Set Colors           ",
      "  Right Arrow - Move File Right 1 Column              F5 - Marker Style         ",
      "  ^Left Arrow - Move File Left 79 Columns         Alt-F5 - Marker Anchor Toggle ",
      " ^Right Arrow - Move File Right 79 Columns            F6 - Status Line Position ",
      "         Home - Move To Top Of File                   F7 - Mark Block Start     ",
      "          End - Move To End Of File                   F8 - Mark Block Stop      ",
      "      Page Up - Move File 24 Lines Up                                           ",
      "    Page Down - Move File 24 Lines Down                ! - View DOS Screen      ",
      "        ^Home - Move To Top Of Marked Block            # - Toggle Line Numbers  ",
      "         ^End - Move To End Of Marked Block            A - Append File          ",
      "        Alt-U - Undo Last Delete                       C - CHOOSE File          ",
      "          DEL - Delete Line                            D - Display Statistics   ",
      "        Alt-D - Discard Lines                          F - Find String          ",
      "        Alt-B - Delete Block                           G - Goto Line Number     ",
      "        Alt-M - Mass Delete                            H - THIS SCREEN          ",
      "        Alt-W - Delete Blank Lines                     L - Line Length          ",
      "        Alt-F - Set Mass Delete File Name              M - Merge File           ",
      "        Alt-K - Keep Lines With String                 R - Repeat Last Find     ",
      "       Escape - Exit Confirmed                         S - Case Sense           ",
      "        Alt-X - Exit Not Confirmed                     V - Version Number       ",
      "                                                                                ",
      " TARNIV-DRX Version 1.00 - a full-screen viewer and line trimmer for text files ",
      "                                                                                ",
  };
  open(numbered(30));
  m.press("h");
  for (int r = 0; r < kScreenRows; ++r) {
    EXPECT_EQ(cells(r, 0, kScreenCols), want[r]) << "row " << r;
    for (int c = 0; c < kScreenCols; ++c) ASSERT_EQ(m.attr_at(r, c), 0x70) << r << "," << c;
  }
}

// The program over a text with long lines, tabs, control and eight-bit
// bytes, which compares the page with a full redraw whenever the viewer
// waits between commands.
class PageAfterCommandsTest : public RunTest {
 protected:
  PageAfterCommandsTest() {
    std::string text;
    for (int i = 1; i <= 120; ++i) {
      text += "row " + std::to_string(i) + (i % 7 == 0 ? "\t\x01tab\xE9" : "");
      if (i % 5 == 0) text += std::string(static_cast<size_t>(150 + i), 'w');
      text += i % 11 == 0 ? "\n\n" : "\n";
    }
    m.write_file("t.txt", text);
    m.watch_key_requests([this](bool idling) {
      if (!idling || live_ == nullptr) return;
      const std::string d =
          full_redraw_difference(live_->screen, live_->settings, live_->view, live_->lines);
      if (!d.empty()) differences_.push_back(d);
    });
    m.start(
        [this](Machine& pc, std::vector<std::string>& args) {
          auto run = std::make_unique<Kivo>(pc);
          live_ = run.get();
          const int status = run->run(args);
          live_ = nullptr;
          return status;
        },
        {"t.txt"});
  }

  // Presses the keys; the page must have been drawn right after each.
  void press_and_check(const std::string& keys, const std::string& label) {
    m.press(keys);
    ASSERT_TRUE(m.idle_waiting()) << label << ": left the viewer\n" << m.screen();
    if (differences_.empty()) return;
    ADD_FAILURE() << label << ": the page differs from a full redraw at " << differences_.front()
                  << "\n"
                  << m.screen();
    differences_.clear();
    m.press("v Space");  // the page in full again, for the next step
    differences_.clear();
  }

  Kivo* live_ = nullptr;
  std::vector<std::string> differences_;
};

// What ends the dialog a command opens, so that the viewer waits again.
const std::map<std::string_view, std::string> kClosingKeys = {
    {"G", "1 7 Enter"}, {"F", "r o w Enter"}, {"S", "n"},     {"F1", "Esc"},    {"Alt-D", "Esc"},
    {"Alt-W", "Space"}, {"Alt-F", "n"},       {"M", "Esc"},   {"D", "Space"},   {"L", "Space"},
    {"V", "Space"},     {"F3", "Esc"},        {"!", "Space"}, {"?", "Space"},   {"H", "Space"},
    {"Esc", "n"},       {"/", "r o w Enter"}, {"Q", "n"},     {"Alt-K", "Esc"},
};
// How often a key that changes the display is pressed to change it back,
// each press checked on its own.
const std::map<std::string_view, int> kPressesBack = {
    {"F5", 3}, {"F6", 3}, {"Tab", 2}, {"8", 2}, {"#", 2}, {"Alt-F5", 2},
};

// The display the commands are walked in.
struct Display {
  const char* name;
  const char* keys;
  bool marker_moves;  // Up and Down move the marker before they scroll
};
void PrintTo(const Display& d, std::ostream* os) {
  *os << d.name;
}

class EveryCommand : public PageAfterCommandsTest, public ::testing::WithParamInterface<Display> {};

// Each command of the table but those that leave the viewer, each followed
// by moves that take the step-by-step ways of drawing: the marker alone and
// a line scrolled in.
TEST_P(EveryCommand, LeavesThePageAFullRedrawDraws) {
  const Display& d = GetParam();
  press_and_check(d.keys, d.name);
  for (const Command& c : command_table()) {
    if (c.after == AfterKey::kReturnKey || c.name == "Alt-X") continue;
    const std::string name(c.name);
    const auto closing = kClosingKeys.find(c.name);
    const auto back = kPressesBack.find(c.name);
    for (int i = 0; i < (back != kPressesBack.end() ? back->second : 1); ++i) {
      press_and_check(name + (closing != kClosingKeys.end() ? " " + closing->second : ""), name);
    }
    for (const char* move : {"Down", "Up", "Up", "Up", "Up", "Up", "Down"}) {
      press_and_check(move, name + " " + move);
    }
    if (HasFatalFailure()) return;
  }
  // The walk drew step by step, not only in full.
  EXPECT_GT(live_->page.counts().scroll, 0);
  if (d.marker_moves) EXPECT_GT(live_->page.counts().marker_only, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Displays, EveryCommand,
    ::testing::Values(Display{"Arrow", "", true}, Display{"NoMarker", "F5 F5", false},
                      Display{"Anchored", "Alt-F5", false},
                      Display{"StatusAtTheBottom", "F6", true},
                      Display{"NoStatusLine", "F6 F6", true}, Display{"LineNumbers", "#", true},
                      Display{"ControlsAndBit7Shown", "Tab 8", true}, Display{"Bar", "F5", true}),
    [](const ::testing::TestParamInfo<Display>& info) { return info.param.name; });

}  // namespace
}  // namespace kivo
