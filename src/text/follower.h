// Following a file that grows while it is viewed: a log another program
// writes, or standard input's copy while its stream lasts. The follower
// keeps the file open at the end of what the table holds and, each time it
// is asked to look, adds the lines that have arrived since after the last
// line. An unfinished last line is shown as it stands, for now: when more
// of the file arrives it is taken back out and read again with what
// follows, so that the line's end joins it. A file whose name now
// leads to another file (a log rotated by renaming) or that became shorter
// than what was read (cut) is followed from its new start, and the look
// says so. Standard input's copy is followed until the machine has stopped
// writing it. A Ctrl-Z byte ends arriving input as it ends a load: the line
// before it is the text's last, and bytes after it cut the text there.
// Input the table cannot take ends the following; like a load's, such a
// cut is noted in the table for the program to tell.
//
// One per run, beside the line table; the viewer asks it to look whenever
// its timed idle wait ends without a key.
#ifndef KIVO_TEXT_FOLLOWER_H_
#define KIVO_TEXT_FOLLOWER_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "host/machine.h"
#include "text/line_store.h"

namespace kivo {

// What changed about the followed file itself.
enum class FollowChange {
  kNone,
  kReplaced,  // the name leads to another file: read from its start
  kCut,       // the file became shorter than what was read: read from its start
  kEnded,     // the machine no longer writes it: all of it is in the table
};

struct FollowReport {
  // The lines added; a status other than kComplete ends the following (the
  // table is full, memory ran out, or a read failed).
  LoadResult added;
  FollowChange change = FollowChange::kNone;
  // More has arrived than one look takes: look again at once.
  bool more = false;
  // Something of the file was read: the last line may have changed.
  bool grew = false;
};

class Follower {
 public:
  Follower(Machine& pc, LineStore& lines) : pc_(pc), lines_(lines) {}
  ~Follower() { stop(); }
  Follower(const Follower&) = delete;
  Follower& operator=(const Follower&) = delete;

  // Follows the file whose text was just loaded whole into the table
  // (line_count lines, made of the file's first loaded_bytes bytes, which
  // is where reading goes on): always when `asked`, else only while the
  // machine still writes it (DosFileStatus::growing). A last line that had
  // no line end yet stands for now. Following an earlier file stops.
  void start(const char* name, bool asked, uint64_t loaded_bytes, int64_t& line_count);
  void stop();
  // Stops following where the text of `name` was cut short (it can take no
  // more of the file): input the machine still copies into the file is
  // let go, so that an endless stream does not fill the disk.
  void stop_short(const char* name);
  bool active() const { return handle_ >= 0; }

  // Adds what has arrived since the last look, raising line_count.
  FollowReport look(int64_t& line_count);

 private:
  // Reads on from the position, at most kLookBytes: false at the file's end.
  // take_back: the last line shown unfinished is read again from its start
  // once more bytes have come.
  bool read_on(FollowReport& report, int64_t& line_count, bool take_back = false);
  // Opens the name and notes which file it is; false when it cannot be opened.
  bool open_name();
  // Notes the table's last line as one that stands for now when what was
  // read does not end with a line end, or that the text ended at a Ctrl-Z.
  void note_unfinished(int64_t line_count);
  // Moves the handle to that byte of the file.
  void seek_to(uint64_t offset);
  // Adds the bytes of one read, up to a Ctrl-Z among them: false when one
  // ends the text.
  bool take_bytes(std::string_view bytes, FollowReport& report, int64_t& line_count);
  // Takes the last lines that stand for now back out of the table, to read
  // them again with what follows them.
  void take_back_unfinished(FollowReport& report, int64_t& line_count);
  // Shows the unfinished line the table holds back, for now.
  void show_unfinished(FollowReport& report, int64_t& line_count);
  // Notes the cut where following ended short, and stops.
  FollowReport cut_short(FollowReport& report);
  // Starts again at the start of the file now open.
  void restart(FollowReport& report, FollowChange why, int64_t& line_count);
  void add(const LoadResult& result, FollowReport& report, int64_t& line_count);

  Machine& pc_;
  LineStore& lines_;
  std::string name_;
  int handle_ = -1;
  bool until_written_ = false;  // following only while the machine writes it
  uint64_t position_ = 0;       // the bytes read of the file open
  uint64_t line_start_ = 0;     // where the line after the last line end starts
  // The first of the table's last lines that stand for now (an unfinished
  // line longer than a piece is more than one), how many they are, and the
  // bytes of the file they were made of.
  const char* for_now_ = nullptr;
  int64_t for_now_lines_ = 0;
  uint64_t for_now_bytes_ = 0;
  int64_t file_lines_ = 0;      // the table's lines read from the file open
  bool ended_by_mark_ = false;  // a Ctrl-Z ended the text: more bytes cut it
  uint64_t device_ = 0, inode_ = 0;
};

}  // namespace kivo

#endif  // KIVO_TEXT_FOLLOWER_H_
