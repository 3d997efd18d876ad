// What the user is told when the screen library finds no memory: plain
// words on standard error, with no escape sequences and no names of the
// program's parts. The library only returns its status; the run tells the
// user and decides whether it can go on.
#ifndef KIVO_APP_SCREEN_REPORTS_H_
#define KIVO_APP_SCREEN_REPORTS_H_

#include "host/machine.h"
#include "screen/screen.h"

namespace kivo {

// The exit status of a run whose screen library could not start.
inline constexpr int kNoScreenMemoryStatus = 3;

inline constexpr char kNoScreenMemory[] = "Not enough memory to start the screen; kivo ends.";
inline constexpr char kScreenNotSaved[] =
    "Not enough memory to keep a copy of the DOS screen; it cannot be shown again.";

// Writes the message for `status`, nothing for kOk. Returns whether the run
// can go on: not when the library could not start.
bool report_screen_status(Machine& pc, ScreenStatus status);

}  // namespace kivo

#endif  // KIVO_APP_SCREEN_REPORTS_H_
