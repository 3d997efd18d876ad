// The Linux command line, turned into what the PC program is started with.
// A Linux user's first options (-h, --help, --version, --, +LINE) are
// handled here and never reach the program; standard input becomes a file
// ("-", or no file with standard input not a terminal); names longer than
// DOS holds get a drive letter standing for their directory, as DOS's SUBST
// makes one.
//
// read_command_line and dos_arguments are pure, for tests over tables;
// start_request (start_request.h) builds the terminal machine's start
// request from them.
#ifndef KIVO_CLI_COMMAND_LINE_H_
#define KIVO_CLI_COMMAND_LINE_H_

#include <cstddef>
#include <string>
#include <vector>

#include "dos/dos_limits.h"
#include "term/start_request.h"

namespace kivo {

inline constexpr int kHelpStatus = 0;
inline constexpr int kBadOptionStatus = 2;

// What the command line asks for.
struct CommandLine {
  // True when the machine prints `out` and `err` and ends with `status`
  // instead of starting the program (help, version, an unknown option).
  bool answered = false;
  int status = 0;
  std::string out;
  std::string err;
  // Otherwise: the file arguments, "-" standing for standard input...
  std::vector<std::string> files;
  bool reads_stdin = false;
  // ...and the keys +LINE stuffs: G, the digits and Enter, or nothing.
  std::string keys;
};

CommandLine read_command_line(const std::vector<std::string>& args, bool stdin_is_terminal);

struct DosArguments {
  std::vector<std::string> names;
  std::vector<SubstitutedDrive> drives;
};

// The names the program gets for the files: "-" becomes stdin_path; a name
// longer than kDosNameChars becomes "D:\name" (then E:, ... Z:), one drive
// for each directory. A name whose own part does not fit even so, or for
// which no letter is left, stays as it is, for the program to refuse.
DosArguments dos_arguments(const std::vector<std::string>& files, const std::string& stdin_path);

}  // namespace kivo

#endif  // KIVO_CLI_COMMAND_LINE_H_
