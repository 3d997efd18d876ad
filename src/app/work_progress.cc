#include "app/work_progress.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "ui/dialogs.h"

namespace kivo {
namespace {

constexpr uint64_t kRedrawEveryMs = 100;
constexpr uint64_t kAskEveryMs = 10;

}  // namespace

StatusProgress& StatusProgress::start(const char* what) {
  what_ = what;
  started_ms_ = pc_.elapsed_ms();
  shown_percent_ = -1;
  stopped_ = false;
  asked_ = false;
  return *this;
}

void StatusProgress::draw(uint64_t done, uint64_t total) {
  const int percent =
      static_cast<int>(total == 0 ? 0 : std::min<uint64_t>(done * 100 / total, 100));
  if (percent == shown_percent_) return;
  shown_percent_ = percent;
  char text[kMaxScreenCols + 1];
  const int columns = std::min<int>(scr_.bios_screen_columns(), kMaxScreenCols);
  std::snprintf(text, sizeof text, "%s %3d%%   Esc stops", what_, percent);
  const size_t length = std::strlen(text);
  // The whole row, so that nothing of the status line shows through.
  if (length < static_cast<size_t>(columns)) {
    std::memset(text + length, ' ', static_cast<size_t>(columns) - length);
  }
  text[columns] = '\0';
  scr_.set_text_attr(settings_.status_attr());
  scr_.scr_goto(status_.status_row(), 0);
  scr_.scr_puts(text);
  // The row may be one of the page's (no status line shown).
  if (page_ != nullptr) page_->invalidate();
}

bool StatusProgress::proceed(uint64_t done, uint64_t total) {
  if (stopped_) return false;
  // An Esc typed before the work or during it; the other keys stay. The
  // keyboard is asked at the first report and then every few milliseconds
  // at most, since each look costs the terminal a system call.
  const uint64_t now = pc_.elapsed_ms();
  if (!asked_ || now - asked_ms_ >= kAskEveryMs) {
    asked_ = true;
    asked_ms_ = now;
    if (pc_.take_typed_char(kEscChar)) {
      stopped_ = true;
      return false;
    }
  }
  if (now - started_ms_ < quiet_ms_) return true;
  if (shown_percent_ >= 0 && now - drawn_ms_ < kRedrawEveryMs) return true;
  drawn_ms_ = now;
  draw(done, total);
  return true;
}

}  // namespace kivo
