// Find: F asks for a text and brings the next line below the current one
// that holds it under the marker, R repeats that with the text last used,
// and S shows whether letter case counts and offers to flip it. A text that
// begins with a backslash is looked for backwards from the line above the
// current one. The search with and without its prompt (find_line) also
// serves the mass deletions, which keep their strings in the same find
// string.
//
// One Finder per run; the command loop and the deletion commands call it.
#ifndef KIVO_APP_FIND_COMMAND_H_
#define KIVO_APP_FIND_COMMAND_H_

#include <cstdint>

#include "app/work_progress.h"
#include "config/settings.h"
#include "screen/screen.h"
#include "text/line_store.h"
#include "ui/dialogs.h"
#include "view/view_state.h"

namespace kivo {

inline constexpr int kFindStringBytes = 256;  // 255 characters and NUL
inline constexpr int kMessageBufferBytes = 256;
inline constexpr int16_t kFindRow = 13;
inline constexpr int16_t kNotFoundRow = 5;
inline constexpr int16_t kCaseSenseRow = 10;

// The text of the last find (also the search text of the mass deletions),
// empty at start and kept for the whole run, and the buffer dialog texts
// are formatted in.
struct FindState {
  char find_string[kFindStringBytes] = {};
  char message_buffer[kMessageBufferBytes] = {};
  // Where long walks show their progress; none: they show nothing.
  StatusProgress* work = nullptr;
};

class Finder {
 public:
  Finder(Screen& scr, Settings& settings, ViewState& view, const LineStore& lines, Dialogs& dialogs,
         FindState& state)
      : scr_(scr),
        settings_(settings),
        view_(view),
        lines_(lines),
        dialogs_(dialogs),
        state_(state) {}

  // The index of the first line from `start` on (a backslash text: from
  // start - 2 back) whose text holds the find string, or -1. With repeat 0
  // the "Find: " prompt edits the find string first (folded to lower case
  // when case sense is off); Esc there, or an empty find string, gives -1.
  int64_t find_line(int64_t start, int16_t repeat, int16_t step);
  // F (repeat 0) and R (repeat 1): the line found stands under the marker;
  // otherwise a non-empty find string is shown in the not-found box.
  void find_command(int16_t repeat);
  // S.
  void toggle_case_sense();

 private:
  void show_not_found();

  Screen& scr_;
  Settings& settings_;
  ViewState& view_;
  const LineStore& lines_;
  Dialogs& dialogs_;
  FindState& state_;
};

}  // namespace kivo

#endif  // KIVO_APP_FIND_COMMAND_H_
