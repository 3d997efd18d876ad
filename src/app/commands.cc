#include "app/commands.h"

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
constexpr AfterKey kLost = AfterKey::kPageLost;

// No key twice, and letters only as the command loop folds them.
constexpr bool keys_are_distinct(std::span<const Command> table) {
  for (size_t i = 0; i < table.size(); ++i) {
    const CommandKey k = table[i].key;
    if (!k.extended && k.code >= 'A' && k.code <= 'Z') return false;
    for (size_t j = i + 1; j < table.size(); ++j) {
      if (table[j].key == k) return false;
    }
  }
  return true;
}

}  // namespace

// A friend of Viewer, so that the rows can name its handlers.
struct CommandRows {
  using V = Viewer;
  static constexpr Command kTable[] = {
      // Moving through the text.
      {"Up", ext_code(ext::kUp), &V::line_up, kKept},
      {"Down", ext_code(ext::kDown), &V::line_down, kKept},
      {"PgUp", ext_code(ext::kPgUp), &V::previous_page, kKept},
      {"PgDn", ext_code(ext::kPgDn), &V::next_page, kKept},
      {"Home", ext_code(ext::kHome), &V::top_of_file, kKept},
      {"End", ext_code(ext::kEnd), &V::end_of_file, kKept},
      {"Ctrl-Home", ext_code(ext::kCtrlHome), &V::to_block_start, kKept},
      {"Ctrl-End", ext_code(ext::kCtrlEnd), &V::to_block_stop, kKept},
      // Sideways.
      {"Left", ext_code(ext::kLeft), &V::column_left, kKept},
      {"Right", ext_code(ext::kRight), &V::column_right, kKept},
      {"Ctrl-Left", ext_code(ext::kCtrlLeft), &V::columns_left, kKept},
      {"Ctrl-Right", ext_code(ext::kCtrlRight), &V::columns_right, kKept},
      {"Enter", chr(kEnterChar), &V::first_column, kKept},
      // Going to a line, finding.
      {"G", chr('g'), &V::go_to_line, kLost},
      {"F", chr('f'), &V::find_text, kLost},
      {"R", chr('r'), &V::find_again, kLost},
      {"S", chr('s'), &V::toggle_case_sense, kLost},
      // The marked block.
      {"F7", ext_code(ext::kF7), &V::mark_block_start, kKept},
      {"F8", ext_code(ext::kF8), &V::mark_block_stop, kKept},
      {"F1", ext_code(ext::kF1), &V::export_block, kLost},
      {"Alt-B", ext_code(ext::kAltB), &V::delete_block, kLost},
      // Deleting lines.
      {"Del", ext_code(ext::kDel), &V::delete_line, kLost},
      {"Alt-L", ext_code(ext::kAltL), &V::delete_line, kLost},
      {"Alt-D", ext_code(ext::kAltD), &V::discard_lines, kLost},
      {"Alt-M", ext_code(ext::kAltM), &V::mass_delete_from_file, kLost},
      {"Alt-W", ext_code(ext::kAltW), &V::delete_blank_lines, kLost},
      {"Alt-F", ext_code(ext::kAltF), &V::set_delete_file_name, kLost},
      // Other files: the file cycle appends or chooses one.
      {"A", chr('a'), nullptr, AfterKey::kReturnKey},
      {"C", chr('c'), nullptr, AfterKey::kReturnKey},
      {"M", chr('m'), &V::merge, kLost},
      // About the text and the program.
      {"D", chr('d'), &V::show_file_statistics, kLost},
      {"L", chr('l'), &V::show_line_length, kLost},
      {"V", chr('v'), &V::show_version, kLost},
      // The display and the settings; the page draws its look in full by
      // itself.
      {"Tab", chr(kTabChar), &V::toggle_controls, kKept},
      {"8", chr('8'), &V::toggle_eight_bit, kKept},
      {"#", chr('#'), &V::toggle_line_numbers, kKept},
      {"F5", ext_code(ext::kF5), &V::cycle_marker_style, kKept},
      {"Alt-F5", ext_code(ext::kAltF5), &V::toggle_anchor, kKept},
      {"F6", ext_code(ext::kF6), &V::cycle_status_position, kLost},
      {"F3", ext_code(ext::kF3), &V::colour_setup, kLost},
      {"F2", ext_code(ext::kF2), &V::save_configuration, kLost},
      {"!", chr('!'), &V::view_dos_screen, kLost},
      // Help and leaving.
      {"?", chr('?'), &V::show_help, kLost},
      {"H", chr('h'), &V::show_help, kLost},
      {"Esc", chr(kEscChar), &V::ask_to_leave, kLost},
      {"Alt-X", ext_code(ext::kAltX), &V::leave, kLost},
  };
};
static_assert(keys_are_distinct(CommandRows::kTable));

std::span<const Command> command_table() {
  return CommandRows::kTable;
}

const Command& command_for(CommandKey key) {
  static constexpr Command kNoCharCommand{"", {}, nullptr, kKept};
  static constexpr Command kNoExtendedCommand{"", {}, nullptr, kLost};
  for (const Command& c : command_table()) {
    if (c.key == key) return c;
  }
  return key.extended ? kNoExtendedCommand : kNoCharCommand;
}

}  // namespace kivo
