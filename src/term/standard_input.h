// Standard input as a file a program can open: a private copy named "stdin"
// in a fresh directory that only the user can enter (under TMPDIR, else
// /tmp, its name starting as the program chooses), removed when the process
// ends: at exit, and on SIGTERM, SIGHUP, SIGINT and SIGQUIT. Until the
// terminal is taken over this module's own handlers remove it; the terminal
// machine's handlers call remove_standard_input_copy after that.
//
// The copy grows as the stream delivers: copy_standard_input takes what has
// come so far without waiting, and the terminal machine copies the rest as
// it arrives (copy_arriving_input), so that the program can show the start
// of a stream that has not ended, of any size, up to what the disk holds.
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
  // The start of the private directory's name, before its random part.
  std::string_view directory_prefix;
  // Copied up to the stream's end or this many bytes (0: up to what the
  // disk holds).
  size_t limit_bytes = 0;
};

// Makes the copy and copies what standard input has delivered so far (at
// most a first helping, never waiting); returns the file's path, or "" with
// the host's errno in `error`.
std::string copy_standard_input(const StandardInputCopy& how, int& error);

// The copy while its stream has not ended: its path ("" when there is none
// or the stream has ended) and the descriptor to wait on for more (-1).
const std::string& arriving_input_path();
int arriving_input_fd();

// Copies what the stream has delivered now, at most `most_bytes`, without
// waiting. True when something was copied or the stream ended (or failed,
// which ends the copy where it stands) in this call.
bool copy_arriving_input(size_t most_bytes);

// Ends the copy where it stands, while its stream has not ended, and lets
// the stream go: standard input then reads /dev/null, so that the writer
// of a pipe that no one reads sees its reader gone.
void end_input_copy();

// Removes the copy and its directory, if there are any. Async-signal-safe.
void remove_standard_input_copy();

}  // namespace kivo

#endif  // KIVO_TERM_STANDARD_INPUT_H_
