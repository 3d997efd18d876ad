/*
 * Turns a screen status into a line on standard error and an answer whether to go on; only
 * kNoBuffers answers false.
 */
#include "app/screen_reports.h"

#include <string>

namespace kivo {
namespace {

void tell(Machine& pc, const char* message) {
  pc.write_stderr(std::string(message) + "\n");
}

}  // namespace

bool report_screen_status(Machine& pc, ScreenStatus status) {
  switch (status) {
    case ScreenStatus::kOk:
      return true;
    case ScreenStatus::kNoBuffers:
      tell(pc, kNoScreenMemory);
      return false;
    case ScreenStatus::kScreenNotSaved:
      tell(pc, kScreenNotSaved);
      return true;
  }
  // A status not listed above passes without a message.
  return true;
}

}  // namespace kivo
