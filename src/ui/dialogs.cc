/*
 * Draws the three-row message, question and input boxes and the help page, and reads the keys that
 * answer them. A box is built in a fixed order: the dialogue attribute, the frame, then the text
 * one row down and inside the border, since the frame's blanks would overwrite text written
 * earlier. Texts for the message and question boxes are first reduced to one row that fits, so
 * they cannot run through the border. Waiting for a key goes through wait_key, while questions
 * accept only the answers they list.
 */
#include "ui/dialogs.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <string_view>

#include "dos/long_names.h"
#include "host/keys.h"
#include "host/unicode.h"
#include "ui/line_editor.h"

namespace kivo {
namespace {

constexpr int kFrameWidth = 76;
constexpr int16_t kTitleCentre = 39;
constexpr int16_t kInputWidth = 71;  // the field's width with an empty prompt

// A frame row: its first character, 74 of its middle one, its last.
struct FrameRow {
  char first, middle, last;
};
constexpr FrameRow kFrameRows[3] = {
    {'\xC9', '\xCD', '\xBB'},
    {'\xBA', ' ', '\xBA'},
    {'\xC8', '\xCD', '\xBC'},
};

// The text with line feeds and carriage returns as blanks, which the
// screen library would take as moves to another row.
std::string one_row(std::string_view text) {
  std::string row(text);
  std::replace(row.begin(), row.end(), '\n', ' ');
  std::replace(row.begin(), row.end(), '\r', ' ');
  return row;
}

constexpr std::string_view kNotice =
    "TARNIV-DRX Version 1.00 - a full-screen viewer and line trimmer for text files";
constexpr int kLeftKeyEnd = 12;
constexpr int kRightKeyEnd = 55;
constexpr std::string_view kKeyDash = " - ";

// Right-aligns the key so that the dashes of a column line up. On the left, the key "F3" takes
// columns 11 and 12, the dash 13 to 15, and the text starts at 16; on the right the text starts at
// 59. An entry whose key would start before the line or whose text would pass its end is left out
// whole, which keeps the copies inside the array.
void place(std::array<char, kHelpColumns + 1>& line, const HelpEntry& entry) {
  const size_t key_end = entry.column == HelpColumn::kLeft ? kLeftKeyEnd : kRightKeyEnd;
  const size_t text_at = key_end + 1 + kKeyDash.size();
  if (entry.key.size() > key_end + 1 || text_at + entry.text.size() > kHelpColumns) return;
  std::memcpy(line.data() + key_end + 1 - entry.key.size(), entry.key.data(), entry.key.size());
  std::memcpy(line.data() + key_end + 1, kKeyDash.data(), kKeyDash.size());
  std::memcpy(line.data() + text_at, entry.text.data(), entry.text.size());
}

}  // namespace

HelpPage lay_out_help(std::span<const HelpEntry> entries) {
  HelpPage page;
  for (auto& line : page) {
    line.fill(' ');
    line[kHelpColumns] = '\0';
  }
  for (const HelpEntry& e : entries) {
    // The notice row and those after it are closed to entries, and a row number out of range is
    // skipped, not clipped.
    if (e.row >= 0 && e.row < kHelpNoticeRow && !e.key.empty())
      place(page[static_cast<size_t>(e.row)], e);
  }
  // The subtraction is unsigned, so the notice must not be longer than kHelpColumns.
  const size_t indent = (kHelpColumns - kNotice.size()) / 2;
  std::memcpy(page[kHelpNoticeRow].data() + indent, kNotice.data(), kNotice.size());
  return page;
}

// Keys typed before the text appeared are thrown away, so that they cannot dismiss a message the
// user has not read. For an extended key, the zero byte is dropped and the code after it is
// returned.
uint16_t Dialogs::wait_key(const char* text) {
  Machine& pc = scr_.pc();
  if (text != nullptr) scr_.scr_puts(text);
  while (pc.dos_key_available()) pc.dos_read_key();
  const uint8_t key = pc.dos_read_key();
  return key != 0 ? key : pc.dos_read_key();
}

void Dialogs::dlg_frame(int16_t row) {
  frame_at(row, kFrameColumn, kFrameWidth);
}

void Dialogs::frame_at(int16_t row, int16_t column, int width) {
  // The width must be at least 2, for the two border characters; the same string is refilled for
  // each of the rows.
  std::string line(static_cast<size_t>(width), ' ');
  for (int i = 0; i < 3; ++i) {
    std::fill(line.begin() + 1, line.end() - 1, kFrameRows[i].middle);
    line.front() = kFrameRows[i].first;
    line.back() = kFrameRows[i].last;
    scr_.scr_goto(static_cast<int16_t>(row + i), column);
    scr_.scr_puts(line.c_str());
  }
}

uint16_t Dialogs::dlg_wide_message(int16_t row, const char* text) {
  // The box's usual margins, a blank column each side of the text.
  constexpr int kMargins = 4;
  const std::string_view whole(text);
  const int columns = scr_.bios_screen_columns();
  if (whole.size() <= kBoxTextWidth || columns < kFrameWidth + 2) return dlg_message(1, row, text);
  // A text of 100 characters on a screen of 132 columns gives a box 104 wide at column 14, with
  // the text at 16. One of 140 gives a box as wide as the screen, and the text is cut to 128
  // characters, without dots.
  const int width = std::min<int>(static_cast<int>(whole.size()) + kMargins, columns);
  const auto column = static_cast<int16_t>((columns - width) / 2);
  scr_.set_text_attr(settings_.dialog_attr());
  frame_at(row, column, width);
  scr_.scr_goto(static_cast<int16_t>(row + 1), static_cast<int16_t>(column + 2));
  return wait_key(one_row(whole.substr(0, static_cast<size_t>(width - kMargins))).c_str());
}

void Dialogs::dlg_title(int16_t index, int16_t row) {
  const char* title = kTitles[index];
  const int16_t length = static_cast<int16_t>(std::strlen(title));
  // The half length is that of the title alone: a title of 10 letters puts its "<" at column 34.
  scr_.scr_goto(row, static_cast<int16_t>(kTitleCentre - length / 2));
  scr_.hprintf("< %s >", title);
}

std::string box_text(std::string_view text) {
  constexpr std::string_view kCut = "...";
  // One character more than fits is kept, which is enough to tell a text that fills the box
  // exactly from one that must be cut.
  std::string shown = one_row(text.substr(0, kBoxTextWidth + 1));
  if (shown.size() > kBoxTextWidth) {
    shown.resize(kBoxTextWidth - kCut.size());
    shown += kCut;
  }
  return shown;
}

uint16_t Dialogs::dlg_message(int16_t wait, int16_t row, const char* text) {
  scr_.set_text_attr(settings_.dialog_attr());
  dlg_frame(row);
  scr_.scr_goto(static_cast<int16_t>(row + 1), kTextColumn);
  const std::string shown = box_text(text);
  if (wait != 0) return wait_key(shown.c_str());
  scr_.scr_puts(shown.c_str());
  return 0;
}

uint16_t Dialogs::dlg_message_utf8(int16_t wait, int16_t row, std::string_view text) {
  scr_.set_text_attr(settings_.dialog_attr());
  dlg_frame(row);
  scr_.scr_goto(static_cast<int16_t>(row + 1), kTextColumn);
  // As box_text does, in screen columns: cut with "..." at the box's edge.
  std::string shown = one_row(first_columns(text, kBoxTextWidth + 1));
  if (utf8_columns(shown) > kBoxTextWidth) shown = first_columns(shown, kBoxTextWidth - 3) + "...";
  scr_.scr_puts_utf8(shown);
  // The text is already on the screen, so wait_key gets none to write.
  return wait != 0 ? wait_key(nullptr) : 0;
}

uint16_t Dialogs::dlg_ask(int16_t row, const char* question, const char* answers) {
  scr_.set_text_attr(settings_.dialog_attr());
  dlg_frame(row);
  scr_.scr_goto(static_cast<int16_t>(row + 1), kTextColumn);
  scr_.scr_puts(box_text(question).c_str());
  return read_answer(answers);
}

uint16_t Dialogs::read_answer(const char* answers) {
  Machine& pc = scr_.pc();
  for (;;) {
    uint8_t key = pc.dos_read_key();
    if (key == 0) {
      pc.dos_read_key();  // the extended code, read whole and ignored
      continue;
    }
    if (key >= 'A' && key <= 'Z') key = static_cast<uint8_t>(key + 32);
    // The key is already in small letters here, so `answers` must list letters that way: "Y" is
    // looked up as "y". A zero key never gets this far; strchr would find it at the end of any
    // string.
    if (std::strchr(answers, key) != nullptr) return key;
  }
}

int16_t Dialogs::dlg_input(int16_t row, int16_t title, const char* prompt, char* buffer,
                           int16_t max_length) {
  scr_.set_text_attr(settings_.dialog_attr());
  dlg_frame(row);
  // The title goes over the frame's bottom border, so it must follow dlg_frame; a negative index
  // means no title.
  if (title >= 0) dlg_title(title, static_cast<int16_t>(row + 2));
  const int16_t prompt_length = static_cast<int16_t>(std::strlen(prompt));
  scr_.scr_goto(static_cast<int16_t>(row + 1), kTextColumn);
  scr_.scr_puts(prompt);
  scr_.bios_set_cursor(static_cast<int16_t>(row + 1),
                       static_cast<int16_t>(kTextColumn + prompt_length));
  // The prompt takes its columns from the field: after a prompt of 11 characters, 60 columns are
  // left for the input.
  const int16_t result =
      edit_line(scr_, buffer, max_length, static_cast<int16_t>(kInputWidth - prompt_length), 0);
  scr_.bios_set_cursor(scr_.park_row(), 0);
  return result;
}

void Dialogs::show_help(const HelpPage& page) {
  scr_.set_text_attr(settings_.dialog_attr());
  // The page keeps its 80x25 layout at the top left of a larger screen, the
  // rest blank; a shorter screen cuts its last rows.
  scr_.blank_screen();
  // Bounded by the page as well as the screen, so a taller screen does not read past the last help
  // row.
  const int rows = std::min<int>(kHelpRows, scr_.bios_screen_rows());
  for (int r = 0; r < rows; ++r) {
    scr_.scr_goto(static_cast<int16_t>(r), 0);
    scr_.scr_puts(page[static_cast<size_t>(r)].data());
  }
  wait_key(nullptr);
}

}  // namespace kivo
