// The commands that move to a line by number or tell about the text: G asks
// for a line number and brings that line under the marker, L shows the
// current line's length next to it, D shows the viewed file's name, date,
// size and the number of lines held. None changes the text.
//
// One per viewer; the command loop redraws after each.
#ifndef KIVO_APP_INFO_COMMANDS_H_
#define KIVO_APP_INFO_COMMANDS_H_

#include <cinttypes>
#include <cstddef>
#include <cstdint>
#include <ctime>

#include "app/find_command.h"
#include "host/machine.h"
#include "text/line_store.h"
#include "ui/dialogs.h"
#include "view/view_state.h"

namespace kivo {

// A sign and the 19 digits of the largest count, and NUL.
inline constexpr int16_t kGotoBufferBytes = 21;
inline constexpr char kCantFindFile[] = "Can't Find File";
inline constexpr char kLineLengthFormat[] = "The length of this line is: %" PRIu64;
// In a UTF-8 page, where the line shows fewer characters than it has bytes.
inline constexpr char kLineLengthCharactersFormat[] =
    "The length of this line is: %" PRIu64 " (%" PRIu64 " characters)";

// The first row of the three-row line-length box: directly below the
// current line, or directly above it once the marker is near the bottom of
// a screen of screen_rows rows: on page row 20 or lower of the 25-row
// screen, five rows from its end.
int16_t line_length_box_row(int16_t page_first_row, int16_t marker_row, int16_t screen_rows);

// A local time's words in the statistics line.
struct DateWords {
  char weekday[4];  // "Sun".."Sat"
  char month[4];    // "Jan".."Dec"
  char day[3];      // "01".."31"
  char year[12];    // "1987"
  char time[9];     // "14:05:09"
};
DateWords date_words(const std::tm& local);

// Formats the statistics line into `out`: the name after the path's last
// separator (left-aligned in 13 columns, never cut), the date words with
// the year before the time, the size (right-aligned in at least 7 columns)
// and the line count (in at least 5). name_columns: the name's field, 13
// but for a line that must be shortened. Returns `out`.
char* format_statistics_line(char* out, size_t out_size, const char* path, const DateWords& when,
                             uint64_t size, int64_t line_count, int name_columns = 13);

class InfoCommands {
 public:
  // message_buffer: the run's buffer of kMessageBufferBytes that dialog
  // texts are formatted in.
  InfoCommands(Machine& pc, Dialogs& dialogs, const LineStore& lines, ViewState& view,
               char* message_buffer)
      : pc_(pc), dialogs_(dialogs), lines_(lines), view_(view), message_(message_buffer) {}

  // The number typed at the Goto prompt, which takes five characters, or
  // one more than the line count has digits; 0 after Esc or when nothing
  // numeric was typed.
  int64_t ask_line_number(int64_t line_count);
  // Brings line n (from 1) under the marker; changes top_line only.
  void goto_line(int64_t n, int64_t line_count);
  // Shows the length of line i as stored, its line feed included; nothing
  // when i holds no line.
  void show_line_length(int64_t i);
  // The statistics line of the file at `path`, or "Can't Find File" when
  // its directory entry cannot be read. Points into the message buffer.
  const char* format_file_statistics(const char* path, int64_t line_count);
  void show_file_statistics(const char* path, int64_t line_count);

 private:
  Machine& pc_;
  Dialogs& dialogs_;
  const LineStore& lines_;
  ViewState& view_;
  char* message_;
  char goto_buffer_[kGotoBufferBytes] = {};
};

}  // namespace kivo

#endif  // KIVO_APP_INFO_COMMANDS_H_
