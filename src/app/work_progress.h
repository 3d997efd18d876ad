// Progress of long work on the text (a load, a find, a mass deletion) on
// the status row, and Esc to stop it. Work that ends within a quarter
// second shows nothing; past it the row shows how far the work has gone,
// and an Esc typed (then or before) stops the work, keeping what was done.
// Other keys typed meanwhile stay for the commands after it.
#ifndef KIVO_APP_WORK_PROGRESS_H_
#define KIVO_APP_WORK_PROGRESS_H_

#include <cstdint>

#include "config/settings.h"
#include "host/machine.h"
#include "screen/screen.h"
#include "text/progress.h"
#include "view/page.h"
#include "view/status_line.h"

namespace kivo {

inline constexpr uint64_t kQuietWorkMs = 250;

class StatusProgress final : public WorkProgress {
 public:
  // page: the page whose row the progress may draw over (none shown), to
  // be drawn whole afterwards; null when the work redraws it anyway.
  StatusProgress(Machine& pc, Screen& scr, const Settings& settings, const StatusLine& status,
                 Page* page)
      : pc_(pc), scr_(scr), settings_(settings), status_(status), page_(page) {}

  // Begins a piece of work that the row names `what` ("Loading").
  StatusProgress& start(const char* what);
  bool proceed(uint64_t done, uint64_t total) override;
  // Whether Esc stopped the work last started.
  bool stopped() const { return stopped_; }
  // How long work goes before it shows (tests shorten it).
  void set_quiet_ms(uint64_t quiet_ms) { quiet_ms_ = quiet_ms; }

 private:
  void draw(uint64_t done, uint64_t total);

  Machine& pc_;
  Screen& scr_;
  const Settings& settings_;
  const StatusLine& status_;
  Page* page_;
  const char* what_ = "";
  uint64_t quiet_ms_ = kQuietWorkMs;
  uint64_t started_ms_ = 0;
  uint64_t drawn_ms_ = 0;
  uint64_t asked_ms_ = 0;  // when the keyboard was last asked for Esc
  int shown_percent_ = -1;
  bool asked_ = false;
  bool stopped_ = false;
};

}  // namespace kivo

#endif  // KIVO_APP_WORK_PROGRESS_H_
