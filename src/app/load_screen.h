// What the user sees of a load: the block marks reset for the new text, the
// first page drawn as soon as it is in memory (with the status line saying
// that the rest is coming), and, once the load has returned, the
// partial-load messages or the report of a file that cannot be opened,
// which ends the run.
//
// The run's LoadListener; owned by the run, called by the line store while
// it loads, and by the file cycle and the merge command with each result.
#ifndef KIVO_APP_LOAD_SCREEN_H_
#define KIVO_APP_LOAD_SCREEN_H_

#include "host/machine.h"
#include "screen/screen.h"
#include "text/line_store.h"
#include "ui/dialogs.h"
#include "view/page.h"
#include "view/status_line.h"
#include "view/view_state.h"

namespace kivo {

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

class LoadScreen : public LoadListener {
 public:
  LoadScreen(Machine& pc, Screen& scr, ViewState& view, StatusLine& status, Page& page,
             Dialogs& dialogs)
      : pc_(pc), scr_(scr), view_(view), status_(status), page_(page), dialogs_(dialogs) {}

  void text_replaced() override;
  int first_page_lines() const override { return scr_.bios_screen_rows(); }
  void first_page_ready(const char* name, const LineStore& store) override;

  // Acts on how a load, append or merge ended and returns its line number:
  // a load cut short is reported in a message that waits for a key; a file
  // that cannot be opened ends the run (`usage` for a load_file).
  int64_t settle(const LoadResult& result, bool usage);
  // The same for a file the user asked for in the viewer (append, merge,
  // choose), except that one that cannot be opened is reported in a box
  // naming it and the reason, and false returned: the text is as it was and
  // the viewer goes on. Otherwise `lines` gets the line number.
  bool settle_requested(const LoadResult& result, const char* name, int64_t& lines);
  // Gives the screen back, writes "File Error, Source File: " and the
  // reason to standard error (and the usage block when asked) and ends the
  // program with status 1.
  [[noreturn]] void open_failed(int error, bool usage);

 private:
  Machine& pc_;
  Screen& scr_;
  ViewState& view_;
  StatusLine& status_;
  Page& page_;
  Dialogs& dialogs_;
};

}  // namespace kivo

#endif  // KIVO_APP_LOAD_SCREEN_H_
