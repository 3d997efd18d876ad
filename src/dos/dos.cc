/*
 * Finds error texts, takes the file name off a path and writes single lines to the standard
 * streams; report_error goes through error_text, so the program's own errors print like the
 * host's.
 */
#include "dos/dos.h"

#include <cstring>
#include <string>

namespace kivo {
namespace {

struct OwnError {
  int error;
  const char* text;
};
constexpr OwnError kOwnErrors[] = {
    {kErrorIsTerminal, "Is the terminal kivo draws on"},
    {kErrorIsDevice, "Is a device"},
    {kErrorIsPipe, "Is a named pipe"},
    {kErrorNotRegular, "Is not a regular file"},
    {kErrorForeignLink, "Is a link that belongs to another user"},
    {kErrorForeignTarget, "Is a link to a file of another user"},
    {kErrorForeignFile, "Belongs to another user, in a directory others may write"},
};

}  // namespace

const char* error_text(int error) {
  // Searched first, as strerror knows none of these numbers.
  for (const OwnError& e : kOwnErrors) {
    if (e.error == error) return e.text;
  }
  return std::strerror(error);
}

// Points into path itself: all of it when there is no separator, an empty string after a trailing
// one.
const char* base_name(const char* path) {
  const char* base = path;
  for (const char* p = path; *p != '\0'; ++p) {
    if (*p == '\\' || *p == '/') base = p + 1;
  }
  return base;
}

void report_error(Machine& pc, const char* message, int error) {
  std::string line = message;
  line += ": ";
  line += error_text(error);
  line += '\n';
  pc.write_stderr(line);
}

void print_line(Machine& pc, const char* text) {
  std::string line = text;
  line += '\n';
  pc.write_stdout(line);
}

}  // namespace kivo
