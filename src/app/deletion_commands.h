// The trimming commands: Del and Alt-L remove the current line, Alt-B the
// marked block, Alt-W repeated blank lines, Alt-D every line holding a text
// typed at the find prompt, Alt-M every line holding any string of the
// delete-string file, and Alt-F changes that file's name. They change the
// copy in memory only; the viewed file is never written.
//
// One Trimmer per run, called by the command loop, which then corrects the
// view (the top line, the marks, the find string) as each command needs.
#ifndef KIVO_APP_DELETION_COMMANDS_H_
#define KIVO_APP_DELETION_COMMANDS_H_

#include <cstdint>

#include "app/find_command.h"
#include "config/settings.h"
#include "host/machine.h"
#include "screen/screen.h"
#include "text/line_store.h"
#include "ui/dialogs.h"
#include "ui/file_chooser.h"
#include "view/view_state.h"

namespace kivo {

inline constexpr int16_t kDeleteAllRow = 7;
inline constexpr int16_t kDeletionMessageRow = 10;
inline constexpr int16_t kChangeNameRow = 13;
// A string of the delete-string file is read with this limit, so a longer
// line gives several strings of at most 254 characters.
inline constexpr int kDeleteStringRead = 255;

class Trimmer {
 public:
  Trimmer(Machine& pc, Settings& settings, const ViewState& view, LineStore& lines,
          Dialogs& dialogs, FileChooser& chooser, Finder& finder, FindState& state)
      : pc_(pc),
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
  // Alt-F.
  void set_delete_file_name();

 private:
  // The count box, waiting for a key.
  void show_count(unsigned count);
  // Removes the lines holding the find string from `first` on.
  int64_t remove_holding_find_string(int64_t first);

  Machine& pc_;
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
