// The terminal's description from the terminfo database, kept apart so that
// curses' macros reach no other file. Used by the terminal machine.
#ifndef KIVO_HOST_TERMINFO_H_
#define KIVO_HOST_TERMINFO_H_

#include <string>

namespace kivo {

// Loads the description of $TERM for the terminal on fd. False when the
// type is unset or unknown.
bool terminfo_load(int fd);
// Frees what terminfo_load loaded.
void terminfo_release();
// A string capability, "" when the terminal lacks it.
std::string terminfo_string(const char* name);
// A numeric capability, -1 when absent.
int terminfo_number(const char* name);
// A string capability with one parameter filled in, "" when absent.
std::string terminfo_with(const char* name, int parameter);

}  // namespace kivo

#endif  // KIVO_HOST_TERMINFO_H_
