/*
 * Serves the environment and clock ports from the process itself, with local time in the current
 * TZ and elapsed time from the steady clock.
 */
#include "host/ports.h"

#include <chrono>
#include <cstdlib>
#include <ctime>

namespace kivo {

const char* ProcessEnvironment::variable(const char* name) {
  // A value given by set wins, even an empty one.
  if (const auto it = set_.find(name); it != set_.end()) return it->second.c_str();
  return std::getenv(name);
}

bool ProcessClock::local_time(int64_t seconds, std::tm& out) {
  tzset();  // TZ as the environment names it now
  const time_t t = static_cast<time_t>(seconds);
  return localtime_r(&t, &out) != nullptr;
}

uint64_t ProcessClock::elapsed_ms() {
  const auto since = std::chrono::steady_clock::now().time_since_epoch();
  return static_cast<uint64_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(since).count());
}

}  // namespace kivo
