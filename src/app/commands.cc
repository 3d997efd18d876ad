#include "app/commands.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "app/viewer.h"
#include "host/keys.h"

namespace kivo {
namespace {

constexpr CommandKey chr(char c) {
  return CommandKey{static_cast<uint8_t>(c), false};
}
constexpr CommandKey ext_code(uint8_t code) {
  return CommandKey{code, true};
}

constexpr AfterKey kKept = AfterKey::kPageKept;
constexpr char kCtrlZ = 26;
constexpr AfterKey kLost = AfterKey::kPageLost;

// Places on the help page.
constexpr HelpEntry left(int16_t row, std::string_view key, std::string_view text) {
  return HelpEntry{row, HelpColumn::kLeft, key, text};
}
constexpr HelpEntry right(int16_t row, std::string_view key, std::string_view text) {
  return HelpEntry{row, HelpColumn::kRight, key, text};
}
constexpr HelpEntry kUnlisted{};
// Stand in a help text for the steps on the screen the page is shown on.
constexpr std::string_view kPageStepMark = "{page step}";
constexpr std::string_view kJumpMark = "{jump width}";

constexpr bool same_help_place(const HelpEntry& a, const HelpEntry& b) {
  return a.row >= 0 && a.row == b.row && a.column == b.column;
}

// No key twice, letters only as the command loop folds them, only the file
// cycle's keys returned to it, and no two keys in one place of the help
// page, whose keys stand above its notice.
constexpr bool rows_are_sound(std::span<const Command> table) {
  for (size_t i = 0; i < table.size(); ++i) {
    const Command& c = table[i];
    if (!c.key.extended && c.key.code >= 'A' && c.key.code <= 'Z') return false;
    if (c.after == AfterKey::kReturnKey &&
        (c.key.extended || (c.key.code != kAppendFile && c.key.code != kChooseFile))) {
      return false;
    }
    if (c.help.row >= kHelpNoticeRow) return false;
    for (size_t j = i + 1; j < table.size(); ++j) {
      if (table[j].key == c.key || same_help_place(table[j].help, c.help)) return false;
    }
  }
  return true;
}

}  // namespace

// A friend of Viewer, so that the rows can name its handlers. Each row
// opens a line with the key's name and then its key (chr or ext_code): the
// manual page's test reads the names from there.
struct CommandRows {
  using V = Viewer;
  static constexpr Command kTable[] = {
      // Moving through the text.
      {"Up", ext_code(ext::kUp), &V::line_up, kKept,
       left(0, "Up Arrow", "Move Marker/File Up 1 Line"), "move"},
      {"Down", ext_code(ext::kDown), &V::line_down, kKept,
       left(1, "Down Arrow", "Move Marker/File Down 1 Line"), "move"},
      // A pager's keys, where the program leaves the key free; the help
      // page has no room for them.
      {"J", chr('j'), &V::line_down, kKept, kUnlisted, "move"},
      {"K", chr('k'), &V::line_up, kKept, kUnlisted, "move"},
      {"PgUp", ext_code(ext::kPgUp), &V::previous_page, kKept,
       left(8, "Page Up", "Move File {page step} Lines Up"), "move"},
      {"PgDn", ext_code(ext::kPgDn), &V::next_page, kKept,
       left(9, "Page Down", "Move File {page step} Lines Down"), "move"},
      {"Space", chr(' '), &V::next_page, kKept, kUnlisted, "move"},
      {"B", chr('b'), &V::previous_page, kKept, kUnlisted, "move"},
      {"Home", ext_code(ext::kHome), &V::top_of_file, kKept, left(6, "Home", "Move To Top Of File"),
       "move"},
      {"End", ext_code(ext::kEnd), &V::end_of_file, kKept, left(7, "End", "Move To End Of File"),
       "move"},
      {"Ctrl-Home", ext_code(ext::kCtrlHome), &V::to_block_start, kKept,
       left(10, "^Home", "Move To Top Of Marked Block")},
      {"Ctrl-End", ext_code(ext::kCtrlEnd), &V::to_block_stop, kKept,
       left(11, "^End", "Move To End Of Marked Block")},
      // Sideways.
      {"Left", ext_code(ext::kLeft), &V::column_left, kKept,
       left(2, "Left Arrow", "Move File Left 1 Column"), "move sideways"},
      {"Right", ext_code(ext::kRight), &V::column_right, kKept,
       left(3, "Right Arrow", "Move File Right 1 Column"), "move sideways"},
      {"Ctrl-Left", ext_code(ext::kCtrlLeft), &V::columns_left, kKept,
       left(4, "^Left Arrow", "Move File Left {jump width} Columns"), "move sideways"},
      {"Ctrl-Right", ext_code(ext::kCtrlRight), &V::columns_right, kKept,
       left(5, "^Right Arrow", "Move File Right {jump width} Columns"), "move sideways"},
      {"Enter", chr(kEnterChar), &V::first_column, kKept, kUnlisted},
      // Going to a line, finding.
      {"G", chr('g'), &V::go_to_line, kLost, right(15, "G", "Goto Line Number"), "goes to a line"},
      {"F", chr('f'), &V::find_text, kLost, right(14, "F", "Find String"), "finds"},
      {"/", chr('/'), &V::find_text, kLost, kUnlisted, "finds"},
      {"R", chr('r'), &V::find_again, kLost, right(19, "R", "Repeat Last Find"), "finds again"},
      {"N", chr('n'), &V::find_again, kLost, kUnlisted, "finds again"},
      {"S", chr('s'), &V::toggle_case_sense, kLost, right(20, "S", "Case Sense")},
      // The marked block.
      {"F7", ext_code(ext::kF7), &V::mark_block_start, kKept, right(6, "F7", "Mark Block Start"),
       "mark a block"},
      {"F8", ext_code(ext::kF8), &V::mark_block_stop, kKept, right(7, "F8", "Mark Block Stop"),
       "mark a block"},
      {"F1", ext_code(ext::kF1), &V::export_block, kLost, right(0, "F1", "Export Block"),
       "exports it"},
      {"Alt-B", ext_code(ext::kAltB), &V::delete_block, kLost, left(15, "Alt-B", "Delete Block"),
       "deletes it"},
      // Deleting lines.
      {"Del", ext_code(ext::kDel), &V::delete_line, kLost, left(13, "DEL", "Delete Line"),
       "deletes a line"},
      {"Alt-L", ext_code(ext::kAltL), &V::delete_line, kLost, kUnlisted},
      {"Alt-D", ext_code(ext::kAltD), &V::discard_lines, kLost, left(14, "Alt-D", "Discard Lines")},
      {"Alt-M", ext_code(ext::kAltM), &V::mass_delete_from_file, kLost,
       left(16, "Alt-M", "Mass Delete")},
      {"Alt-W", ext_code(ext::kAltW), &V::delete_blank_lines, kLost,
       left(17, "Alt-W", "Delete Blank Lines")},
      {"Alt-F", ext_code(ext::kAltF), &V::set_delete_file_name, kLost,
       left(18, "Alt-F", "Set Mass Delete File Name")},
      {"Alt-K", ext_code(ext::kAltK), &V::keep_lines, kLost,
       left(19, "Alt-K", "Keep Lines With String"), "keeps only the lines holding a text"},
      {"Alt-U", ext_code(ext::kAltU), &V::undo, kLost, left(12, "Alt-U", "Undo Last Delete"),
       "undoes the last deletion"},
      // Other files: the file cycle appends or chooses one.
      {"A", chr('a'), nullptr, AfterKey::kReturnKey, right(11, "A", "Append File")},
      {"C", chr('c'), nullptr, AfterKey::kReturnKey, right(12, "C", "CHOOSE File")},
      {"M", chr('m'), &V::merge, kLost, right(18, "M", "Merge File")},
      // About the text and the program.
      {"D", chr('d'), &V::show_file_statistics, kLost, right(13, "D", "Display Statistics")},
      {"L", chr('l'), &V::show_line_length, kLost, right(17, "L", "Line Length")},
      {"V", chr('v'), &V::show_version, kLost, right(21, "V", "Version Number")},
      // The display and the settings; the page draws its look in full by
      // itself.
      {"Tab", chr(kTabChar), &V::toggle_controls, kKept, kUnlisted},
      {"8", chr('8'), &V::toggle_eight_bit, kKept, kUnlisted},
      {"U", chr('u'), &V::toggle_utf8_page, kKept, kUnlisted},
      {"#", chr('#'), &V::toggle_line_numbers, kKept, right(10, "#", "Toggle Line Numbers")},
      {"F5", ext_code(ext::kF5), &V::cycle_marker_style, kKept, right(3, "F5", "Marker Style")},
      {"Alt-F5", ext_code(ext::kAltF5), &V::toggle_anchor, kKept,
       right(4, "Alt-F5", "Marker Anchor Toggle")},
      {"F6", ext_code(ext::kF6), &V::cycle_status_position, kLost,
       right(5, "F6", "Status Line Position")},
      {"F3", ext_code(ext::kF3), &V::colour_setup, kLost, right(2, "F3", "Set Colors")},
      {"F2", ext_code(ext::kF2), &V::save_configuration, kLost,
       right(1, "F2", "Save Configuration")},
      {"!", chr('!'), &V::view_dos_screen, kLost, right(9, "!", "View DOS Screen")},
      // Help and leaving.
      {"?", chr('?'), &V::show_help, kLost, kUnlisted, "shows every key"},
      {"H", chr('h'), &V::show_help, kLost, right(16, "H", "THIS SCREEN"), "shows every key"},
      {"Esc", chr(kEscChar), &V::ask_to_leave, kLost, left(20, "Escape", "Exit Confirmed"),
       "leaves after a question"},
      {"Q", chr('q'), &V::ask_to_leave, kLost, kUnlisted, "leaves after a question"},
      {"Alt-X", ext_code(ext::kAltX), &V::leave, kLost, left(21, "Alt-X", "Exit Not Confirmed"),
       "leaves at once"},
      // The terminal's suspend character, which raw input delivers as a key.
      {"Ctrl-Z", chr(kCtrlZ), &V::suspend, kKept, kUnlisted, "suspends kivo"},
  };
};
static_assert(rows_are_sound(CommandRows::kTable));

std::span<const Command> command_table() {
  return CommandRows::kTable;
}

const Command& command_for(CommandKey key) {
  static constexpr Command kNoCharCommand{"", {}, nullptr, kKept, kUnlisted};
  static constexpr Command kNoExtendedCommand{"", {}, nullptr, kLost, kUnlisted};
  for (const Command& c : command_table()) {
    if (c.key == key) return c;
  }
  return key.extended ? kNoExtendedCommand : kNoCharCommand;
}

const HelpPage& help_page(int16_t page_step, int16_t jump_width) {
  static std::map<std::pair<int16_t, int16_t>, HelpPage> pages;
  const auto [at, made] = pages.try_emplace({page_step, jump_width});
  if (!made) return at->second;
  std::vector<std::string> texts;  // the texts with the steps in them
  for (const Command& c : command_table()) {
    std::string text(c.help.text);
    for (const auto& [mark, value] :
         {std::pair{kPageStepMark, page_step}, std::pair{kJumpMark, jump_width}}) {
      if (const size_t i = text.find(mark); i != std::string::npos) {
        text.replace(i, mark.size(), std::to_string(value));
      }
    }
    texts.push_back(std::move(text));
  }
  std::vector<HelpEntry> entries;
  for (size_t i = 0; i < texts.size(); ++i) {
    HelpEntry e = command_table()[i].help;
    e.text = texts[i];
    entries.push_back(e);
  }
  at->second = lay_out_help(entries);
  return at->second;
}

}  // namespace kivo
