// The viewer's command table, and the commands as the program shows them:
// the help page that lists them.
#include "app/commands.h"

#include <string>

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
      "                                                       C - CHOOSE File          ",
      "          DEL - Delete Line                            D - Display Statistics   ",
      "        Alt-D - Discard Lines                          F - Find String          ",
      "        Alt-B - Delete Block                           G - Goto Line Number     ",
      "        Alt-M - Mass Delete                            H - THIS SCREEN          ",
      "        Alt-W - Delete Blank Lines                     L - Line Length          ",
      "        Alt-F - Set Mass Delete File Name              M - Merge File           ",
      "                                                       R - Repeat Last Find     ",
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

}  // namespace
}  // namespace kivo
