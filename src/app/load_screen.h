// What the user sees of a load: the block marks reset for the new text, the
// first page drawn as soon as it is in memory (with the status line saying
// that the rest is coming), the partial-load messages, and the report of a
// file that cannot be opened.
//
// The run's LoadListener; owned by the run, called by the line store.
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
  void load_stopped(LoadStop why) override;
  // Gives the screen back, writes "File Error, Source File: " and the
  // reason to standard error (and the usage block when asked) and ends the
  // program with status 1.
  void open_failed(int error, bool usage) override;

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
