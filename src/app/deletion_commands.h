// The trimming commands: Del and Alt-L remove the current line, Alt-B the
// marked block, Alt-W repeated blank lines, Alt-D every line holding a text
// typed at the find prompt, Alt-K every line that does not hold such a
// text, Alt-M every line holding any string of the delete-string file (in
// one pass over the text), and Alt-F changes that file's name. They change
// the copy in memory only; the viewed file is never written. The walks over
// the text show their progress on the status line when they take long, and
// Esc stops them, keeping what they removed so far.
//
// One Trimmer per run, called by the command loop, which then corrects the
// view (the top line, the marks, the find string) as each command needs.
#ifndef KIVO_APP_DELETION_COMMANDS_H_
#define KIVO_APP_DELETION_COMMANDS_H_

#include <cstdint>
#include <string>
#include <vector>

#include "app/find_command.h"
#include "app/work_progress.h"
#include "config/settings.h"
#include "host/machine.h"
#include "screen/screen.h"
#include "text/line_store.h"
#include "ui/dialogs.h"
#include "ui/file_chooser.h"
#include "view/status_line.h"
#include "view/view_state.h"

namespace kivo {

inline constexpr int16_t kDeleteAllRow = 7;
inline constexpr int16_t kDeletionMessageRow = 10;
inline constexpr int16_t kChangeNameRow = 13;
// A string of the delete-string file is read with this limit, so a longer
// line gives several strings of at most 254 characters.
inline constexpr int kDeleteStringRead = 255;
// What the status line says while a walk over the text runs.
inline constexpr char kDeletingLines[] = "Deleting lines";
inline constexpr char kPreparingStrings[] = "Preparing the strings";

class Trimmer {
 public:
  Trimmer(Machine& pc, Screen& scr, Settings& settings, const ViewState& view,
          const StatusLine& status, LineStore& lines, Dialogs& dialogs, FileChooser& chooser,
          Finder& finder, FindState& state)
      : pc_(pc),
        scr_(scr),
        status_(status),
        settings_(settings),
        view_(view),
        lines_(lines),
        dialogs_(dialogs),
        chooser_(chooser),
        finder_(finder),
        state_(state) {}

  // 1 when the current line was a file line and is gone, else 0.
  int64_t delete_current_line();
  // Removes the marked block (nothing for a text of fewer than 2 lines, or
  // a reversed block) and lowers line_count.
  void delete_block(int64_t& line_count);
  // Alt-W, lowering line_count; shows how many lines went.
  void delete_blank_lines(int64_t& line_count);
  // Alt-D (no file) or Alt-M (the delete-string file's name or pattern):
  // returns the lines removed, for the caller to take off its line count.
  int64_t mass_delete(const char* file_name);
  // Alt-K: asks for a text as Alt-D does and removes every line that does
  // not hold it; returns the lines removed.
  int64_t keep_only();
  // Alt-F.
  void set_delete_file_name();

 private:
  // The count box, waiting for a key.
  void show_count(int64_t count);
  // Removes the lines holding the find string from `first` on.
  int64_t remove_holding_find_string(int64_t first);
  // Alt-M: the delete-string file's strings, with empty ones left out and
  // each folded when case sense is off; false when the file cannot be read.
  bool read_delete_strings(const char* file_name, std::vector<std::string>& strings);
  // The progress of a walk over the text, on the status line's row.
  StatusProgress progress(const char* what);

  Machine& pc_;
  Screen& scr_;
  const StatusLine& status_;
  Settings& settings_;
  const ViewState& view_;
  LineStore& lines_;
  Dialogs& dialogs_;
  FileChooser& chooser_;
  Finder& finder_;
  FindState& state_;
};

}  // namespace kivo

#endif  // KIVO_APP_DELETION_COMMANDS_H_
