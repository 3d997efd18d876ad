// The line table: the program's whole copy of the text, one heap block per
// line and a fixed table of 10,000 pointers in file order, closed by the
// fixed end-of-file line and an empty entry. Loading replaces the text with
// a file's lines, appending adds them after the last line, merging inserts
// them at a line; every other operation on lines keeps the table's shape.
//
// One LineStore per run. Files are opened and closed within one call and
// only read. A file that cannot be opened ends the program: the screen is
// given back, "File Error, Source File: " and the reason go to standard
// error, and the status is 1.
#ifndef KIVO_TEXT_LINE_STORE_H_
#define KIVO_TEXT_LINE_STORE_H_

#include <cstdint>
#include <span>

#include "host/machine.h"
#include "screen/screen.h"
#include "ui/dialogs.h"
#include "view/page.h"
#include "view/status_line.h"
#include "view/view_state.h"

namespace kivo {

inline constexpr int kTableEntries = 10000;
inline constexpr int16_t kMaxFileLines = 9998;  // the end-of-file line and the empty entry take two
inline constexpr int kReadChars = 1031;         // a longer line arrives in pieces
inline constexpr int kReadBufferBytes = 1034;
inline constexpr int kNameBufferBytes = 66;  // 65 characters and NUL
inline constexpr int16_t kFirstPageLines = 25;
inline constexpr char kEndOfFileText[] = "********** End of File **********\n";

// The usage block start-up prints for an empty command line; a file that
// cannot be opened is followed by the same block without its first line.
inline constexpr const char* kUsageBlock[] = {
    "Command Line Error",
    "",
    "Usage:  TARNIV filename",
    "",
    "Note:  Filename can contain the DOS wild card",
    "       characters '*' and '?'.",
};

class LineStore {
 public:
  LineStore(Machine& pc, Screen& scr, ViewState& view, StatusLine& status, Page& page,
            Dialogs& dialogs);
  ~LineStore();
  LineStore(const LineStore&) = delete;
  LineStore& operator=(const LineStore&) = delete;

  // Replaces the text with the file's lines and returns their number; the
  // first page is drawn as soon as 25 lines are in memory. Resets the block
  // marks. A full table or no memory ends the load early with a message,
  // keeping what was read (with no memory, all but the last line).
  int16_t load_file(const char* name);
  // Adds the file's lines after the last line; returns how many (-1 when
  // memory ran out before the first, which gives up the last line held).
  int16_t append_file(const char* name);
  // Inserts the file's lines in front of the line at `index` (appends when
  // index is not below old_count); returns the new line count.
  int16_t merge_file(const char* name, int16_t index, int16_t old_count);
  // Releases every file line.
  void free_lines();

  // The table from `index` on (empty past its end).
  std::span<char* const> from(int index) const;
  // Whether index i holds a file line: entry i + 1 is not empty.
  bool holds_line(int i) const {
    return i >= 0 && i + 1 < kTableEntries && lines[i + 1] != nullptr;
  }
  bool is_end_line(const char* line) const { return line == end_line_; }
  char* end_line() { return end_line_; }

  char* lines[kTableEntries] = {};

 private:
  // Reads the next piece of a line (at most kReadChars bytes) into the read
  // buffer and makes it a line: zero bytes inside it become 0x01, zero
  // bytes that end it are dropped, a final line feed is added when missing,
  // and longest_line notes its length as read. Returns the line's length,
  // or -1 at the end of the file.
  int read_line(class DosFile& file);
  [[noreturn]] void open_failed(int error, bool usage);
  int open(class DosFile& file, const char* name, bool usage);
  // Stores the line just read in entry `at` and moves `at` on. False when
  // the load must stop: the table is full, or memory ran out (and the line
  // before was given up too); a message says so.
  bool store(int length, int& at);
  // The partial-load message; it waits for a key.
  void tell(const char* message);

  Machine& pc_;
  Screen& scr_;
  ViewState& view_;
  StatusLine& status_;
  Page& page_;
  Dialogs& dialogs_;
  char end_line_[sizeof kEndOfFileText];
  char read_buffer_[kReadBufferBytes] = {};
};

}  // namespace kivo

#endif  // KIVO_TEXT_LINE_STORE_H_
