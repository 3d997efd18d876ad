// The terminal's description from the terminfo database (libtinfo), kept
// apart so that its macros reach no other file. Used by the terminal
// machine (key sequences, the take-over) and by the screen writer (every
// capability it sends).
#ifndef KIVO_TERM_TERMINFO_H_
#define KIVO_TERM_TERMINFO_H_

#include <string>

namespace kivo {

// Loads the description of $TERM for the terminal on fd. False when the
// type is unset or unknown.
bool terminfo_load(int fd);
// Loads the description of a named terminal type (for tests); fd may be
// any descriptor.
bool terminfo_load_type(const char* type, int fd);
// Frees what the last load loaded.
void terminfo_release();
// A string capability as the database holds it, "" when the terminal
// lacks it.
std::string terminfo_string(const char* name);
// A numeric capability, -1 when absent.
int terminfo_number(const char* name);
// A boolean capability.
bool terminfo_flag(const char* name);
// A capability with its parameters filled in, padding specifications
// still in it.
std::string terminfo_format(const std::string& cap, int p1 = 0, int p2 = 0);
// Appends a formatted capability to `out` through the padding-aware output
// routine: delays become pad characters as the line speed asks, and no
// padding request is left in the bytes.
void terminfo_put(std::string& out, const std::string& formatted);

}  // namespace kivo

#endif  // KIVO_TERM_TERMINFO_H_
