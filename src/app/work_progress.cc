#include "app/work_progress.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "ui/dialogs.h"

namespace kivo {

bool StatusProgress::proceed(uint64_t done, uint64_t total) {
  while (!stopped_ && pc_.dos_key_available()) {
    const uint8_t key = pc_.dos_read_key();
    if (key == 0) {
      pc_.dos_read_key();  // an extended key, read whole
    } else if (key == kEscChar) {
      stopped_ = true;
    }
  }
  if (stopped_) return false;
  if (pc_.elapsed_ms() - start_ms_ >= kQuietWorkMs && total > 0) {
    const int percent = static_cast<int>(std::min<uint64_t>(done * 100 / total, 100));
    if (percent != shown_percent_) show(percent);
  }
  return true;
}

void StatusProgress::show(int percent) {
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
  scr_.scr_goto(row_, 0);
  scr_.scr_puts(text);
}

}  // namespace kivo
