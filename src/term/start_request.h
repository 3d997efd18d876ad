// What the terminal machine is asked to start, in the program's own terms:
// its arguments, the stuffed keys the machine sets up first, the
// keys that end a wait the machine makes on the program's behalf, and the
// words of the notices and messages the machine shows itself. Or, instead
// of a run, what to print and the status to end with (a help text, a
// refused option).
//
// The program's start-up builds the request (src/cli); the machine adds no
// word or key of its own.
#ifndef KIVO_TERM_START_REQUEST_H_
#define KIVO_TERM_START_REQUEST_H_

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/keys.h"

namespace kivo {

// A key that, typed while the machine waits for a named pipe, ends the
// program at once with the status. An extended key is matched by its
// extended code, any other by its character code.
struct EndingKey {
  PcKey key;
  int status = 0;
  bool matches(PcKey typed) const {
    return key.extended() ? typed.extended() && typed.scan == key.scan
                          : !typed.extended() && typed.ascii == key.ascii;
  }
};

// The texts the terminal machine shows of its own accord. A notice replaces
// the last visible row, in reverse video; without a text, none is shown.
struct TerminalNotices {
  // Starts each message the machine writes on standard error ("cannot take
  // over the terminal: ...").
  std::string message_prefix;
  // While the terminal is smaller than the least text mode: given the least
  // size and the terminal's, in columns and rows.
  std::function<std::string(int least_cols, int least_rows, int cols, int rows)> too_small;
  // While a read waits for data from a named pipe, or a write for the pipe's
  // reader to take it (`writing`): given the pipe's name.
  std::function<std::string(std::string_view pipe, bool writing)> pipe_wait;
};

// Printed, in place of a run, before the process ends with the status.
struct StartAnswer {
  int status = 0;
  std::string out;
  std::string err;
};

struct StartRequest {
  std::optional<StartAnswer> answer;
  // The program's arguments as the host names them, before the machine
  // turns them into DOS names and expands their wildcards.
  std::vector<std::string> args;
  // Typed into the key buffer at the program's first idle wait.
  std::string keys;
  // Variables the program's environment holds in place of the process's.
  std::vector<std::pair<std::string, std::string>> environment;
  std::vector<EndingKey> wait_ending_keys;
  TerminalNotices notices;
};

}  // namespace kivo

#endif  // KIVO_TERM_START_REQUEST_H_
