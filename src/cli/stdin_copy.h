// Standard input as a file the program can open: a private copy named
// "stdin" in a fresh directory that only the user can enter (under TMPDIR,
// else /tmp), removed when the process ends: at exit, and on SIGTERM,
// SIGHUP, SIGINT and SIGQUIT. Until the terminal is taken over this module's
// own handlers remove it; the terminal machine's handlers call
// remove_stdin_copy after that.
//
// One copy per process, made by start_program (command_line.h).
#ifndef KIVO_CLI_STDIN_COPY_H_
#define KIVO_CLI_STDIN_COPY_H_

#include <cstddef>
#include <string>

namespace kivo {

// More than the viewer can hold (9,998 lines of at most 1,032 characters,
// about 10 MB); a stream without end stops here instead of filling the disk.
inline constexpr size_t kStdinCopyLimit = 16u << 20;

// Copies what fd delivers, up to its end or the limit, into the file;
// returns the file's path, or "" with the host's errno in `error`.
std::string copy_stdin(int fd, int& error);

// Removes the copy and its directory, if there are any. Async-signal-safe.
void remove_stdin_copy();

}  // namespace kivo

#endif  // KIVO_CLI_STDIN_COPY_H_
