// Standard input as a file a program can open: a private copy named "stdin"
// in a fresh directory that only the user can enter (under TMPDIR, else
// /tmp, its name starting as the program chooses), removed when the process
// ends: at exit, and on SIGTERM, SIGHUP, SIGINT and SIGQUIT. Until the
// terminal is taken over this module's own handlers remove it; the terminal
// machine's handlers call remove_standard_input_copy after that.
//
// A facility for the program's start-up, which decides whether to copy and
// what to say; one copy per process.
#ifndef KIVO_TERM_STANDARD_INPUT_H_
#define KIVO_TERM_STANDARD_INPUT_H_

#include <cstddef>
#include <string>
#include <string_view>

namespace kivo {

// Whether standard input is a terminal.
bool standard_input_is_terminal();

// How to copy standard input.
struct StandardInputCopy {
  // Copied up to the stream's end or this many bytes.
  size_t limit_bytes = 0;
  // The start of the private directory's name, before its random part.
  std::string_view directory_prefix;
  // Written to standard error, when that is a terminal, once the stream has
  // kept the copy waiting for half a second (nothing of the stream is shown
  // until it has ended).
  std::string_view slow_notice;
};

// Copies what standard input delivers into the file; returns the file's
// path, or "" with the host's errno in `error`.
std::string copy_standard_input(const StandardInputCopy& how, int& error);

// Removes the copy and its directory, if there are any. Async-signal-safe.
void remove_standard_input_copy();

}  // namespace kivo

#endif  // KIVO_TERM_STANDARD_INPUT_H_
