// The viewer's command table: for every key the viewer knows, the command
// it runs, whether the page on the screen survives it and its place on the
// help page and in --help. The command loop dispatches through it, the
// page's redraw policy comes from it, and the help page and the keys of
// --help are written from it.
//
// A new key is a row of the table in commands.cc: its name and key, its
// handler (when it does something new, a member of Viewer declared with the
// others in viewer.h), what it leaves of the page, its place on the help
// page and its words in --help. Then the manual page (docs/kivo.1) describes
// it, which a test compares with the table, and fuzz/make_seeds.py writes
// the seeds again, since the fuzz target's keys follow the table.
#ifndef KIVO_APP_COMMANDS_H_
#define KIVO_APP_COMMANDS_H_

#include <cstdint>
#include <span>
#include <string_view>

#include "host/video.h"
#include "ui/dialogs.h"
#include "view/view_state.h"

namespace kivo {

class Viewer;
struct CommandRows;  // the table's rows, in commands.cc

// A key as the command loop reads it: a character code, "A" to "Z" folded
// to lower case, or the extended code of an extended key.
struct CommandKey {
  uint8_t code = 0;
  bool extended = false;
  friend constexpr bool operator==(CommandKey, CommandKey) = default;
};

// What the command leaves of the page on the screen.
enum class AfterKey : uint8_t {
  // The screen shows the page as it was drawn, so the next page may be
  // drawn from it step by step (the marker alone, one line scrolled).
  kPageKept,
  // Something drew over the page or moved it: the next page is drawn in
  // full.
  kPageLost,
  // The viewer returns the key at once, without a redraw (another file).
  kReturnKey,
};

// Runs a command on the viewer, with the file cycle's line count.
using CommandHandler = void (Viewer::*)(int64_t& line_count);

struct Command {
  // The key's name as the tests and the machine's key names write it ("Up",
  // "Alt-D", "G").
  std::string_view name;
  CommandKey key;
  CommandHandler run;  // null: nothing to run
  AfterKey after;
  HelpEntry help;  // where the help page lists it, if it does
  // What --help says it does ("finds again"), or nothing when --help
  // leaves it out. --help joins keys that do the same, in the table's
  // order: "F7 and F8 mark a block", "? or H" for keys of one handler.
  std::string_view summary = {};
};

// Every command, in the order --help describes them.
std::span<const Command> command_table();

// The command of a key. A key without one runs nothing and is followed by
// the redraw; a character keeps the page, an extended key loses it.
const Command& command_for(CommandKey key);

// The help page of the table's keys, with the steps of PgUp and PgDn and
// of Ctrl-Left and Ctrl-Right on the screen it is shown on (24 lines and 79
// columns on the 80x25 screen).
const HelpPage& help_page(int16_t page_step = kScreenRows - 1, int16_t jump_width = kJumpWidth);

}  // namespace kivo

#endif  // KIVO_APP_COMMANDS_H_
