/*
 * Turns the result of a load into what the user sees and the line count the run keeps. A text cut
 * short still counts as loaded, while a failed open either ends the run (settle) or is reported in
 * a box and leaves the caller's text alone (settle_requested).
 */
#include "app/load_screen.h"

#include <cerrno>
#include <iterator>
#include <string>

#include "app/file_reports.h"
#include "dos/dos.h"
#include "dos/dos_limits.h"

namespace kivo {
namespace {

constexpr int kOpenFailedStatus = 1;
constexpr int16_t kMessageRow = 10;

}  // namespace

void LoadScreen::text_replaced() {
  // Marks set in the old text would otherwise carry over to the new one.
  view_.mark_start = view_.mark_stop = 0;
}

void LoadScreen::first_page_ready(const char* name, const LineStore& store) {
  status_.draw_status(name, -1);
  page_.invalidate();
  page_.draw_page(store.from(0), 0, 0);
}

int64_t LoadScreen::settle(const LoadResult& result, bool usage) {
  switch (result.status) {
    case LoadStatus::kComplete:
    case LoadStatus::kEndByte:
    case LoadStatus::kStopped:
      break;
    case LoadStatus::kLineLimit:
    case LoadStatus::kOutOfMemory:
    case LoadStatus::kReadFault:
      dialogs_.dlg_message(1, kMessageRow,
                           result.status == LoadStatus::kLineLimit     ? texts::kLineLimit
                           : result.status == LoadStatus::kOutOfMemory ? texts::kOutOfMemory
                                                                       : texts::kReadFault);
      // The box was drawn over the page, so the page must not count as still on screen.
      page_.invalidate();
      break;
    case LoadStatus::kOpenFailed:
      open_failed(result.error, usage);
  }
  // A partial load keeps its lines: a read fault after 500 gives 500.
  return result.lines;
}

bool LoadScreen::settle_requested(const LoadResult& result, const char* name, int64_t& lines) {
  if (result.status != LoadStatus::kOpenFailed) {
    // The open failure is ruled out above, so settle cannot end the run here; `lines` is set only
    // on this path.
    lines = settle(result, false);
    return true;
  }
  report_in_box(dialogs_, kMessageRow, texts::kCannotOpen, name, result.error);
  page_.invalidate();
  return false;
}

void LoadScreen::open_failed(int error, bool usage) {
  scr_.set_text_attr(kNormalAttr);
  // The screen is given up before the error text is written.
  scr_.scr_term();
  report_error(pc_, texts::kFileErrorSource, error);
  if (error == ENAMETOOLONG) {
    // Only a command-line name that the machine could not shorten (a
    // pattern that matched nothing) is this long; say how long one may be.
    pc_.write_stderr("DOS names have at most " + std::to_string(kDosNameChars) + " characters.\n");
  }
  if (usage) {
    for (size_t i = 1; i < std::size(kUsageBlock); ++i) print_line(pc_, kUsageBlock[i]);
  }
  pc_.dos_exit(kOpenFailedStatus);
}

}  // namespace kivo
