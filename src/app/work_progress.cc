#include "app/work_progress.h"

#include <string>

namespace kivo {
namespace {

constexpr std::chrono::milliseconds kRedrawEvery{100};
constexpr uint8_t kEscKey = 27;

}  // namespace

StatusProgress& StatusProgress::start(const char* what) {
  what_ = what;
  started_ = std::chrono::steady_clock::now();
  shown_ = false;
  stopped_ = false;
  return *this;
}

void StatusProgress::draw(uint64_t done, uint64_t total) {
  const uint64_t percent = total == 0 ? 0 : std::min<uint64_t>(done * 100 / total, 100);
  std::string text = std::string(" ") + what_ + "  " + std::to_string(percent) + "%   Esc stops";
  const auto columns = static_cast<size_t>(scr_.bios_screen_columns());
  text.resize(columns > 0 ? columns - 1 : 0, ' ');
  scr_.set_text_attr(settings_.status_attr());
  scr_.scr_goto(status_.status_row(), 0);
  scr_.scr_puts(text.c_str());
  // The row may be one of the page's (no status line shown).
  page_.invalidate();
}

bool StatusProgress::proceed(uint64_t done, uint64_t total) {
  const auto now = std::chrono::steady_clock::now();
  if (now - started_ < quiet_) return true;
  if (shown_ && now - drawn_ < kRedrawEvery) return true;
  shown_ = true;
  drawn_ = now;
  draw(done, total);
  // Asking for keys shows the row; the keys typed ahead stay.
  stopped_ = pc_.take_typed_char(kEscKey);
  return !stopped_;
}

}  // namespace kivo
