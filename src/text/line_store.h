// The line table: the program's whole copy of the text, one heap block per
// line and a fixed table of 10,000 pointers in file order, closed by the
// fixed end-of-file line and an empty entry. Loading replaces the text with
// a file's lines, appending adds them after the last line, merging inserts
// them at a line; every other operation on lines keeps the table's shape.
//
// Deletions take lines out and never touch a file. The lines they take out
// are kept, not freed, so that undo() can put them back where they stood:
// each deletion, append and merge that changed the text is one step of the
// history, which a load (or free_lines) ends, freeing what it kept.
//
// One LineStore per run. Files are opened and closed within one call and
// only read. Each load, append and merge returns how it ended (the whole
// file, a full table, no memory, a file that cannot be opened) for the
// program to tell the user and act on; what must be shown while a load runs
// (its first page) it tells a LoadListener, which the viewer supplies, so
// that the table knows nothing of the screen.
#ifndef KIVO_TEXT_LINE_STORE_H_
#define KIVO_TEXT_LINE_STORE_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "dos/dos_limits.h"
#include "host/machine.h"
#include "text/progress.h"
#include "text/search.h"

namespace kivo {

// The lines of the first page on the standard screen.
inline constexpr int16_t kFirstPageLines = kScreenRows;
inline constexpr char kEndOfFileText[] = "********** End of File **********\n";

class LineStore;

// How a load, an append or a merge ended.
enum class LoadStatus {
  kComplete,     // the whole file is in the table
  kLineLimit,    // the table is full: the lines read before stay
  kOutOfMemory,  // no memory for a line: the lines read stay, all but the last
  kReadFault,    // a read's device fault was ignored: the lines read before it stay
  kOpenFailed,   // the file cannot be opened (or its name is too long, or it is the terminal)
};

struct LoadResult {
  LoadStatus status = LoadStatus::kComplete;
  // load_file: the lines stored; append_file: the lines added (-1 when
  // memory ran out before the first, which gives up the last line held);
  // merge_file: the new line count.
  int16_t lines = 0;
  int error = 0;  // kOpenFailed: the errno value
};

// What loading tells the viewer while it runs.
class LoadListener {
 public:
  virtual ~LoadListener() = default;
  // load_file is about to replace the text.
  virtual void text_replaced() = 0;
  // How many lines make the first page (the screen's rows: 25 on the
  // 80x25 screen).
  virtual int first_page_lines() const { return kFirstPageLines; }
  // The first page of `name` is in the table: its entries hold the first
  // first_page_lines() lines and the entry after them is empty (the
  // end-of-file line comes at the end).
  virtual void first_page_ready(const char* name, const LineStore& store) = 0;
};

class LineStore {
 public:
  // longest_line: where the greatest line length read in this run is kept.
  LineStore(Machine& pc, int16_t& longest_line, LoadListener& listener);
  ~LineStore();
  LineStore(const LineStore&) = delete;
  LineStore& operator=(const LineStore&) = delete;

  // Replaces the text with the file's lines; the listener hears of it
  // first, and again as soon as its first page is in memory. A full table
  // or no memory ends the load early, keeping what was read (with no
  // memory, all but the last line). A file that cannot be opened leaves the
  // empty text.
  [[nodiscard]] LoadResult load_file(const char* name);
  // As load_file, but only once the file is open: a file that cannot be
  // opened leaves the text as it was, and the listener hears nothing.
  [[nodiscard]] LoadResult reload_file(const char* name);
  // Adds the file's lines after the last line; a file that cannot be
  // opened changes nothing.
  [[nodiscard]] LoadResult append_file(const char* name);
  // Inserts the file's lines in front of the line at `index` (appends when
  // index is not below old_count).
  [[nodiscard]] LoadResult merge_file(const char* name, int16_t index, int16_t old_count);
  // Adds the complete lines in `bytes` after the last line, as loading
  // makes lines of a file's bytes (CR LF as LF, long lines in pieces, zero
  // bytes as for a load); an unfinished last line is kept back until its
  // line end arrives in a later call. For input that is still being
  // written: `lines` is the lines added. A full table drops what does not
  // fit (kLineLimit).
  [[nodiscard]] LoadResult append_arriving(std::string_view bytes);
  // At the end of such input: stores a line kept back by append_arriving,
  // which has no line end, as the last line.
  [[nodiscard]] LoadResult finish_arriving();
  // Takes out the last line that finish_arriving stored, to be read again
  // once the rest of it arrives: no deletion of the user's, so no step of
  // the history. 1, or 0 when `index` is no file line.
  int16_t withdraw_arrived_line(int index);
  // Releases every file line, and ends the history.
  void free_lines();

  // --- History -------------------------------------------------------------
  // Takes back the last step (a deletion, an append or a merge): the lines
  // it removed come back where they stood, the lines it added go. False
  // when there is no step to take back.
  bool undo();
  // The steps undo() can take back.
  size_t undo_steps() const { return history_.size(); }

  // --- Deletion: each keeps the table's shape and returns the lines removed;
  // the caller lowers its line count by that. ---------------------------------
  // Removes the file line at `index`: 1, or 0 for an empty entry, the
  // end-of-file line or an index outside the table.
  int16_t delete_line(int index);
  // Removes lines start through stop of a text of line_count lines, when it
  // has at least 2. A reversed block removes nothing; a stop at or beyond
  // the end-of-file line is brought back to the last file line.
  int16_t remove_block(int start, int stop, int16_t line_count);
  // Reduces every run of blank lines (a line feed after 0 to 10 blanks) to
  // its first line.
  int16_t remove_repeated_blank_lines();
  int16_t remove_repeated_blank_lines(WorkProgress& progress);
  // Removes every file line from `first` on that holds the matcher's text.
  // The progress hears of the lines walked (of those from `first` on)
  // after every 1,024 and may stop the walk there: the lines removed until
  // then are gone (one step of the history), the rest stay.
  int16_t remove_lines_holding(int first, LineMatcher& matcher);
  int16_t remove_lines_holding(int first, LineMatcher& matcher, WorkProgress& progress);
  // Removes every file line from `first` on that does not hold it.
  int16_t remove_lines_not_holding(int first, LineMatcher& matcher, WorkProgress& progress);

  // The first file line, walking from `first` by `step` (+1 or -1), that
  // holds the matcher's text; -1 when the walk leaves the file lines first.
  int16_t search(int first, int step, LineMatcher& matcher) const;

  // --- Reading: the table changes only through the operations above. ---------
  // Entry i: a file line, the end-of-file line, or null for an empty entry
  // or an index outside the table.
  const char* line(int i) const { return i >= 0 && i < kTableEntries ? entries_[i] : nullptr; }
  // The length of entry i's line as stored, its line feed included; none
  // for an empty entry.
  std::optional<size_t> line_length(int i) const;
  // The table from `index` on (empty past its end).
  std::span<char* const> from(int index) const;
  // Whether index i holds a file line: entry i + 1 is not empty.
  bool holds_line(int i) const {
    return i >= 0 && i + 1 < kTableEntries && entries_[i + 1] != nullptr;
  }
  bool is_end_line(const char* line) const { return line == end_line_; }

 private:
  // Reads the next piece of a line (at most kReadChars bytes) into the read
  // buffer and makes it a line: zero bytes inside it become 0x01, zero
  // bytes that end it are dropped, a final line feed is added when missing,
  // and longest_line notes its length as read. Returns the line's length,
  // or -1 at the end of the file.
  int read_line(class DosFile& file);
  // 0, or why the file cannot be opened (a name too long for the file name
  // buffer is refused, never cut, and so is the terminal the program draws
  // on: kErrorIsTerminal).
  int open(class DosFile& file, const char* name);
  // load_file's reading, from the open file.
  LoadResult load_open(class DosFile& file, const char* name);
  // Stores the line just read in entry `at` and moves `at` on: kComplete.
  // Otherwise the load must stop: the table is full, or memory ran out (and
  // the line before was given up too).
  LoadStatus store(int length, int& at);
  // Keeps the entries from `first` for which keep(index, line) holds, in
  // order, takes the others into a step of the history, and moves the
  // end-of-file line and the empty entries up behind them. The progress may
  // stop the walk, keeping the rest. Returns the lines removed.
  template <typename Keep>
  int16_t compact(int first, Keep keep, WorkProgress& progress);
  // One step of the history: the lines a deletion took out, each with its
  // index before the step, in ascending order; or the lines an append or a
  // merge put in, from `added_first` on.
  struct Step {
    std::vector<std::pair<int, char*>> removed;
    int added_first = 0;
    int added_count = 0;
  };
  // Frees what the history kept and forgets its steps.
  void end_history();
  // Puts a step's removed lines back in their places.
  void restore(const Step& step);
  // Takes a step's added lines out and frees them.
  void take_out_added(const Step& step);
  // append_file's reading; the line that running out of memory gives up,
  // when it stood before the append, goes into `step`.
  LoadStatus append_open(class DosFile& file, int& e, Step& step);
  // The end-of-file line's index.
  int end_index() const;
  // Makes the piece of a line in `piece` a line as read_line does and
  // stores it after the last line: kComplete, or why it does not fit.
  LoadStatus store_arrived(std::string_view piece, int& at);

  Machine& pc_;
  int16_t& longest_line_;
  LoadListener& listener_;
  char* entries_[kTableEntries] = {};
  char end_line_[sizeof kEndOfFileText];
  char read_buffer_[kReadBufferBytes] = {};
  std::string arriving_;  // an unfinished line of append_arriving, CR LF pairs made LF
  std::vector<Step> history_;
  // While an append runs: its first entry, below which a line given up for
  // memory is kept in the step rather than freed.
  int append_first_ = 0;
  Step* append_step_ = nullptr;
};

}  // namespace kivo

#endif  // KIVO_TEXT_LINE_STORE_H_
