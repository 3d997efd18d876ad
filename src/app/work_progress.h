// The progress of long work on the text (a mass deletion), shown on the
// status line once the work has taken a quarter second, and Esc, which
// stops it at its next report. Other keys typed meanwhile are dropped: they
// were typed for a screen that was not there.
#ifndef KIVO_APP_WORK_PROGRESS_H_
#define KIVO_APP_WORK_PROGRESS_H_

#include <cstdint>

#include "config/settings.h"
#include "host/machine.h"
#include "screen/screen.h"
#include "text/progress.h"

namespace kivo {

inline constexpr uint64_t kQuietWorkMs = 250;

class StatusProgress final : public WorkProgress {
 public:
  // row: where the status line stands (any row when none is shown).
  StatusProgress(Machine& pc, Screen& scr, const Settings& settings, int16_t row, const char* what)
      : pc_(pc),
        scr_(scr),
        settings_(settings),
        row_(row),
        what_(what),
        start_ms_(pc.elapsed_ms()) {}

  bool proceed(uint64_t done, uint64_t total) override;
  // Whether Esc stopped the work.
  bool stopped() const { return stopped_; }

 private:
  void show(int percent);

  Machine& pc_;
  Screen& scr_;
  const Settings& settings_;
  int16_t row_;
  const char* what_;
  uint64_t start_ms_;
  int shown_percent_ = -1;
  bool stopped_ = false;
};

}  // namespace kivo

#endif  // KIVO_APP_WORK_PROGRESS_H_
