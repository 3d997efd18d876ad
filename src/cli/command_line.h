// The Linux command line, turned into what the PC program is started with.
// A Linux user's first options (-h, --help, --version, --, +LINE) are
// handled here and never reach the program; standard input becomes a file
// ("-", or no file with standard input not a terminal).
//
// read_command_line and file_arguments are pure, for tests over tables;
// start_request (start_request.h) builds the terminal machine's start
// request from them.
#ifndef KIVO_CLI_COMMAND_LINE_H_
#define KIVO_CLI_COMMAND_LINE_H_

#include <cstddef>
#include <string>
#include <vector>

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
  // ...the keys +LINE stuffs: G, the digits and Enter, or nothing...
  std::string keys;
  // ...and whether the file viewed is followed as it grows (--follow, -f).
  bool follow = false;
  // ...and --lines=N's N, the line table's capacity (0: as many lines as
  // memory holds), or empty for the program's own (KIVO_LINES, else the
  // DOS table's 9,998).
  std::string lines;
};

CommandLine read_command_line(const std::vector<std::string>& args, bool stdin_is_terminal);

// The program's arguments for the files, as the host names them: "-"
// becomes stdin_path. The machine gives the program DOS names for them
// (DosFiles::program_arguments).
std::vector<std::string> file_arguments(const std::vector<std::string>& files,
                                        const std::string& stdin_path);

}  // namespace kivo

#endif  // KIVO_CLI_COMMAND_LINE_H_
