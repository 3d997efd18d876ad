// The line table: the program's whole copy of the text, in file order,
// closed by the fixed end-of-file line. Loading replaces the text with a
// file's lines, appending adds them after the last line, merging inserts
// them at a line; deletions take lines out; every step that changed the
// text can be undone.
//
// The text is held as large blocks of bytes, each line a NUL-terminated
// display text in one of them (a line feed at its end, zero bytes shown as
// 0x01, as the program has always shown lines), and a small record per line
// that also tells how the line stood in its file: its own line end (LF,
// CR LF or none) and, when it held zero bytes, its bytes as read. The
// export writes those bytes back, so that a copy of lines is those lines.
// Records are kept in chunks of a few thousand, so that removing a line
// moves one chunk, never the whole table. A long run of empty lines with
// the same line end is one chunk with no record a line: its count and one
// record that stands for each of them, whose text is a shared "\n", so
// that ten million empty lines take no more than a few chunks.
//
// The table's capacity is 9,998 lines read in pieces of at most 1,031
// characters, as on DOS, unless the user lifts it: then lines stay whole up
// to 65,535 bytes, and the count grows as far as it is allowed (or memory
// lets it).
//
// One LineStore per run. Files are opened and closed within one call and
// only read (a copy of their bytes is kept, so that a file that changes
// while it is viewed changes nothing). Each load, append and merge returns
// how it ended for the program to tell the user and act on; what must be
// shown while a load runs (its first page) it tells a LoadListener, and how
// far long work has gone a WorkProgress, so that the table knows nothing of
// the screen.
#ifndef KIVO_TEXT_LINE_STORE_H_
#define KIVO_TEXT_LINE_STORE_H_

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory_resource>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "dos/dos_limits.h"
#include "host/machine.h"
#include "text/progress.h"
#include "text/search.h"

namespace kivo {

// The lines of the first page on the standard screen.
inline constexpr int16_t kFirstPageLines = kScreenRows;
inline constexpr char kEndOfFileText[] = "********** End of File **********\n";
// The DOS table's capacity, the default.
inline constexpr int64_t kDefaultLineCapacity = kMaxFileLines;
// A capacity without a limit: as many lines as memory holds.
inline constexpr int64_t kNoLineLimit = 0;
// With a lifted table a line is cut into pieces only past this many bytes.
inline constexpr size_t kWholeLineBytes = 65535;
// search: the walk was stopped before it found a line.
inline constexpr int64_t kSearchStopped = -2;

class LineStore;

// How a load, an append or a merge ended.
enum class LoadStatus {
  kComplete,     // the whole file is in the table
  kLineLimit,    // the table is full: the lines read before stay
  kOutOfMemory,  // no memory for a line: the lines read stay, all but the last
  kReadFault,    // a read's device fault was ignored: the lines read before it stay
  kOpenFailed,   // the file cannot be opened (or its name is too long, or it is the terminal)
  kEndByte,      // a Ctrl-Z byte ended the data: the lines before it are all there
  kStopped,      // the user stopped the load: the lines read stay
};

struct LoadResult {
  LoadStatus status = LoadStatus::kComplete;
  // load_file: the lines stored; append_file: the lines added (-1 when
  // memory ran out before the first, which gives up the last line held);
  // merge_file: the new line count.
  int64_t lines = 0;
  int error = 0;  // kOpenFailed: the errno value
  // load_file: the bytes of the file the load read (a file that grew while
  // it loaded may hold more by now), where following it goes on.
  uint64_t bytes = 0;
};

// A file the text holds only part of: which, why, and how many of its
// lines it holds (the line after the last of them is where it was cut).
struct TextCut {
  std::string file;
  LoadStatus reason = LoadStatus::kComplete;
  int64_t lines_kept = 0;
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
  // The first page of `name` is in the table: from(0) holds the first
  // first_page_lines() lines and then an empty entry (the end-of-file line
  // comes at the end).
  virtual void first_page_ready(const char* name, const LineStore& store) = 0;
};

// How a line ended in its file.
enum class LineEnd : uint8_t {
  kLineFeed,    // LF
  kReturnFeed,  // CR LF
  kNone,        // the file's last line, without a line end
  kPiece,       // a piece of a longer line: the line goes on in the next one
};

class LineStore {
 public:
  // longest_line: where the greatest line length read in this run is kept.
  LineStore(Machine& pc, int32_t& longest_line, LoadListener& listener);
  ~LineStore();
  LineStore(const LineStore&) = delete;
  LineStore& operator=(const LineStore&) = delete;

  // How many lines a load may store (kNoLineLimit: as many as memory
  // holds). Any capacity but the default lifts the table: lines are then
  // cut only past kWholeLineBytes.
  void set_capacity(int64_t lines);
  int64_t capacity() const { return capacity_; }
  bool lifted() const { return capacity_ != kDefaultLineCapacity; }
  // The longest piece a line is read in.
  size_t piece_bytes() const { return lifted() ? kWholeLineBytes : size_t{kReadChars}; }

  // Replaces the text with the file's lines; the listener hears of it
  // first, and again as soon as its first page is in memory. A full table,
  // no memory or a stop ends the load early, keeping what was read (with no
  // memory, all but the last line). A file that cannot be opened leaves the
  // empty text. Ends the undo history.
  [[nodiscard]] LoadResult load_file(const char* name, WorkProgress& progress);
  [[nodiscard]] LoadResult load_file(const char* name);
  // As load_file, but only once the file is open: a file that cannot be
  // opened leaves the text as it was, and the listener hears nothing.
  [[nodiscard]] LoadResult reload_file(const char* name, WorkProgress& progress);
  [[nodiscard]] LoadResult reload_file(const char* name);
  // Adds the file's lines after the last line, made lines as a load makes
  // them; a file that cannot be opened changes nothing.
  [[nodiscard]] LoadResult append_file(const char* name);
  // Inserts the file's lines in front of the line at `index` (appends when
  // index is not below old_count).
  [[nodiscard]] LoadResult merge_file(const char* name, int64_t index, int64_t old_count);
  // Adds the complete lines in `bytes` after the last line, as loading
  // makes lines of a file's bytes (CR LF read as a line end, long lines in
  // pieces, zero bytes as for a load); an unfinished last line is kept back
  // until its line end arrives in a later call. For input that is still
  // being written: `lines` is the lines added. A full table drops what does
  // not fit (kLineLimit). No step of the history.
  [[nodiscard]] LoadResult append_arriving(std::string_view bytes);
  // At the end of such input: stores a line kept back by append_arriving,
  // which has no line end, as the last line.
  [[nodiscard]] LoadResult finish_arriving();
  // Takes out the last line that finish_arriving stored, to be read again
  // once the rest of it arrives: no deletion of the user's, so no step of
  // the history. 1, or 0 when `index` is no file line.
  int64_t withdraw_arrived_line(int64_t index);
  // Releases every file line and the history.
  void free_lines();

  // --- Deletion: each returns the lines removed, which the caller takes off
  // its line count, and each that removed any is one step of the history. --
  // Removes the file line at `index`: 1, or 0 for the end-of-file line or an
  // index outside the text.
  int64_t delete_line(int64_t index);
  // Removes lines start through stop of a text of line_count lines, when it
  // has at least 2. A reversed block removes nothing; a stop at or beyond
  // the end-of-file line is brought back to the last file line.
  int64_t remove_block(int64_t start, int64_t stop, int64_t line_count);
  // Reduces every run of blank lines (a line feed after 0 to 10 blanks) to
  // its first line.
  int64_t remove_repeated_blank_lines();
  int64_t remove_repeated_blank_lines(WorkProgress& progress);
  // Removes every file line from `first` on that holds (or, for
  // remove_lines_not_holding, does not hold) the matcher's text. A stop
  // keeps what was removed until then, as one step.
  int64_t remove_lines_holding(int64_t first, LineMatcher& matcher, WorkProgress& progress);
  int64_t remove_lines_holding(int64_t first, LineMatcher& matcher);
  int64_t remove_lines_not_holding(int64_t first, LineMatcher& matcher, WorkProgress& progress);

  // --- Undo ------------------------------------------------------------------
  // Puts back what the last step removed, where it stood, or takes out what
  // the last append or merge added; false when there is no step.
  bool undo();
  size_t undo_steps() const { return history_.size(); }

  // The first file line, walking from `first` by `step` (+1 or -1), that
  // holds the matcher's text; -1 when the walk leaves the file lines first,
  // kSearchStopped when the progress stopped it.
  int64_t search(int64_t first, int step, LineMatcher& matcher, WorkProgress& progress) const;
  int64_t search(int64_t first, int step, LineMatcher& matcher) const;

  // --- Reading: the text changes only through the operations above. --------
  int64_t count() const { return count_; }
  // Whether a line read since the text was last replaced may hold a byte
  // above 127: false means the text is ASCII.
  bool may_hold_high_bytes() const { return high_bytes_; }
  // Line i as shown: a file line, the end-of-file line (i = count()), or
  // null outside the text.
  const char* line(int64_t i) const;
  // The length of line i as shown, its line feed included; none outside
  // the text.
  std::optional<size_t> line_length(int64_t i) const;
  // The lines from `index` on as the page reads them: a few hundred of
  // them, the end-of-file line, then an empty entry. Valid until the next
  // call or change.
  std::span<char* const> from(int64_t index) const;
  // Whether index i holds a file line.
  bool holds_line(int64_t i) const { return i >= 0 && i < count_; }
  bool is_end_line(const char* line) const { return line == end_line_; }
  // Line i's bytes as they stood in its file, without its line end.
  std::string_view file_bytes(int64_t i) const;
  LineEnd line_end(int64_t i) const;

  // Notes that the text holds only `kept` lines of the file `name`, cut
  // for `status` (nothing for kComplete or kOpenFailed): loads note their
  // own cuts, the follower those of input that arrives later.
  void note_cut(const char* name, LoadStatus status, int64_t kept);
  // What the text holds only part of, since the last load_file.
  const std::vector<TextCut>& cuts() const { return cuts_; }
  // Every file cut short in this run, for the note at its end.
  const std::vector<TextCut>& run_cuts() const { return run_cuts_; }

 private:
  struct Record {
    const char* text;  // the display text, NUL-terminated
    uint32_t length;   // its length
    LineEnd end;
    bool raw;    // the file's bytes follow the text's NUL: a 4-byte length, then the bytes
    bool blank;  // a line feed after 0 to 10 blanks: Alt-W's walk reads no text
  };
  // `settled`: Alt-W's walk has left no blank line after another in the
  // chunk, and nothing has changed it since, so that the walk can skip it.
  // `may_hold_blank`: false only while no blank line has gone into the
  // chunk since it was made; deletions never add one, so the note stays
  // true to the chunk through them and Alt-W skips such a chunk whole.
  // A run (`run` > 0) holds no records: its lines are `run` copies of
  // `proto`, an empty line whose text is the shared kRunText.
  struct Chunk {
    explicit Chunk(std::pmr::memory_resource* pool) : records(pool) {}
    template <typename It>
    Chunk(It first, It last, std::pmr::memory_resource* pool) : records(first, last, pool) {}
    std::pmr::vector<Record> records;
    size_t run = 0;
    Record proto{};
    bool settled = false;
    bool may_hold_blank = true;

    bool is_run() const { return run > 0; }
    size_t size() const { return run > 0 ? run : records.size(); }
    bool empty() const { return size() == 0; }
    const Record& operator[](size_t i) const { return run > 0 ? proto : records[i]; }
    const Record& front() const { return (*this)[0]; }
    const Record& back() const { return (*this)[size() - 1]; }
  };
  // Where the chunks of records live: once a text is long, each full chunk
  // is carved from large blocks of the machine's heap (faulted in ahead, as
  // huge pages where the host has them), so that a long load does not stop
  // for every 4 KB of its records; the rest from the C++ heap. release()
  // gives the blocks back once no chunk is left.
  class ChunkPool final : public std::pmr::memory_resource {
   public:
    explicit ChunkPool(Machine& pc) : pc_(pc) {}
    ~ChunkPool() override { release(); }
    ChunkPool(const ChunkPool&) = delete;
    ChunkPool& operator=(const ChunkPool&) = delete;
    void release();

   private:
    void* do_allocate(size_t bytes, size_t alignment) override;
    void do_deallocate(void* p, size_t bytes, size_t alignment) override;
    bool do_is_equal(const std::pmr::memory_resource& other) const noexcept override {
      return this == &other;
    }
    bool pooled(const void* p) const;

    Machine& pc_;
    std::vector<char*> blocks_;
    char* at_ = nullptr;  // the free part of the last block
    size_t left_ = 0;
    std::vector<void*> free_;  // chunks given back, to be taken again
    size_t from_heap_ = 0;     // full chunks that came from the C++ heap
  };
  struct Removed {
    int64_t at;  // where the line stood before the step
    Record record;
    // How many lines in a row from `at` were this record (more than one
    // only for the lines of a run).
    uint64_t lines = 1;
  };
  struct Step {
    // In order of `at`; empty for an addition. A deque grows without copying
    // what it holds, so that a mass deletion never holds its lines twice.
    std::deque<Removed> removed;
    int64_t added_at = 0;
    int64_t added = 0;
    // A block taken out whole: its chunks of records, from line added_at.
    std::vector<Chunk> block;
  };
  class Reader;
  class Rebuild;

  // 0, or why the file cannot be opened (a name too long for the file name
  // buffer is refused, never cut, and so is the terminal the program draws
  // on: kErrorIsTerminal).
  int open(const char* name, int& handle);
  LoadResult read_into(int handle, const char* name, bool appending, WorkProgress& progress);
  LoadResult load_open(int handle, const char* name, WorkProgress& progress);
  // Stores one piece of a line; false when memory ran out (the line before
  // is given up too).
  // may_hold_zero false: the bytes are known to hold no zero byte.
  bool store(std::string_view bytes, LineEnd end, bool may_hold_zero = true);
  // Stores a whole line, in pieces when it is longer than one.
  LoadStatus put_line(std::string_view bytes, LineEnd end);
  // Stores the whole lines of data[at, end), which holds no zero byte, as
  // store() does, while each fits a piece, the last block and the last
  // chunk and the count stays below `limit`; returns where it stopped.
  size_t store_plain_lines(const char* data, size_t at, size_t end, size_t piece, int64_t limit);
  char* room(size_t bytes);
  // A block for at least `bytes` more bytes of text, and its size.
  char* new_block(size_t bytes, size_t& size);
  void push(const Record& r);
  // Pushes `n` lines of `r`: a run's lines extend the last chunk when it is
  // a run of theirs, and a long run of them becomes one.
  void push_lines(const Record& r, uint64_t n);
  // Adds `n` empty lines with the line end `end` as a run.
  void push_run(LineEnd end, uint64_t n);
  // Takes out line `at` of chunk k (not renumbered).
  void erase_line(size_t k, size_t at);
  // Puts `n` lines of `r` in front of line i (below count()).
  void insert_lines(int64_t i, const Record& r, uint64_t n);
  // Stores the runs of empty lines and the plain lines of data[at, end), as
  // store_plain_lines does; returns where it stopped.
  size_t copy_plain_lines(const char* data, size_t at, size_t end, size_t piece, int64_t limit,
                          size_t& longest);
  void pop();
  void clear_text();
  // Where line i's record is: its chunk and its place there.
  std::pair<size_t, size_t> locate(int64_t i) const;
  const Record& record(int64_t i) const;
  void renumber(size_t from_chunk);
  // Removes the lines from `first` on that next_removed(chunk, at) finds
  // (the place of the next line to remove from `at`, or the chunk's size),
  // as one step, keeping the others in order; stops when the progress says
  // so.
  // A run's lines are all alike: run_kept(chunk, at) says how many of the
  // run's lines from `at` on stay (the first of them), the rest go.
  template <typename NextRemoved, typename RunKept>
  int64_t compact(int64_t first, NextRemoved next_removed, RunKept run_kept,
                  WorkProgress& progress);
  void remove_range(int64_t first, int64_t last);
  // Makes line i (at most count()) the first of a chunk; returns that
  // chunk's place.
  size_t split_before(int64_t i);
  void put_back(std::deque<Removed>& removed);
  // The place in the chunk of its first line from `at` on that holds the
  // matcher's text, or the chunk's size. run_end: where the run of lines
  // searched last in this chunk ends (0 for none), kept for the next call.
  size_t find_forward(const Chunk& chunk, size_t at, LineMatcher& matcher, size_t& run_end) const;

  Machine& pc_;
  int32_t& longest_line_;
  LoadListener& listener_;
  int64_t capacity_ = kDefaultLineCapacity;
  ChunkPool pool_;  // before the chunks, which it outlives
  std::vector<Chunk> chunks_;
  std::vector<int64_t> starts_;  // the index of each chunk's first line
  int64_t count_ = 0;
  std::vector<char*> blocks_;
  char* block_at_ = nullptr;  // the free part of the last block
  size_t block_left_ = 0;
  uint64_t text_hint_ = 0;  // the size of the file being loaded, 0 for none
  // A deque: a new step never moves (and so copies) the steps before it.
  std::deque<Step> history_;
  std::vector<TextCut> cuts_;
  std::vector<TextCut> run_cuts_;
  bool loading_ = false;
  bool high_bytes_ = false;  // a byte above 127 was read since the text was replaced
  std::string arriving_;     // an unfinished line of append_arriving, as it came
  mutable std::vector<char*> window_;
  char end_line_[sizeof kEndOfFileText];
};

}  // namespace kivo

#endif  // KIVO_TEXT_LINE_STORE_H_
