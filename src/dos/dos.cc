/*
 * Finds the file name within a path, and builds each message as one whole line before handing it
 * to standard error or output in a single write.
 */
#include "dos/dos.h"

#include <cstring>
#include <string>

namespace kivo {

const char* base_name(const char* path) {
  const char* base = path;
  // A path without a separator comes back whole; one ending in a separator gives an empty string.
  for (const char* p = path; *p != '\0'; ++p) {
    if (*p == '\\' || *p == '/') base = p + 1;
  }
  return base;
}

void report_error(Machine& pc, const char* message, int error) {
  std::string line = message;
  line += ": ";
  line += std::strerror(error);
  line += '\n';
  pc.write_stderr(line);
}

void print_line(Machine& pc, const char* text) {
  std::string line = text;
  line += '\n';
  pc.write_stdout(line);
}

}  // namespace kivo
