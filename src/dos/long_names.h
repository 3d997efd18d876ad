// The names the user is shown for the names the program holds: a file the
// machine gave a short alias (a host name that DOS cannot hold) is shown by
// its real name, cut to the room there is.
#ifndef KIVO_DOS_LONG_NAMES_H_
#define KIVO_DOS_LONG_NAMES_H_

#include <cstddef>
#include <string>
#include <string_view>

#include "host/machine.h"

namespace kivo {

// INT 21h 7160h CL=02h: the name with each alias replaced by the host name
// it stands for, in the PC's characters; drives and the rest as given.
// With `utf8` the host's names in UTF-8, for a display that shows it.
inline std::string long_name(Machine& pc, std::string_view name, bool utf8 = false) {
  return pc.dos_long_name(name, utf8);
}

// Whether names can be shown as their UTF-8 characters: the display shows
// UTF-8.
inline bool names_in_utf8(const Machine& pc) {
  return pc.display_code_page() == kCodePageUtf8;
}

// The long form of the name's last part, after its last separator (the
// whole name when it has none): the real name of the file alone, whatever
// characters the host's name holds.
std::string long_base_name(Machine& pc, std::string_view name, bool utf8 = false);

// A name cut to at most `width` characters (with `utf8`, screen columns of
// its UTF-8 characters): its start, "..." and its end, which tells names
// with the same first letters apart.
std::string fitted_name(std::string_view name, size_t width, bool utf8 = false);

// The last `columns` screen columns of UTF-8 text, whole characters.
std::string last_columns(std::string_view text, size_t columns);
// The first characters of UTF-8 text that take at most `columns` screen
// columns.
std::string first_columns(std::string_view text, size_t columns);

}  // namespace kivo

#endif  // KIVO_DOS_LONG_NAMES_H_
