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
inline std::string long_name(Machine& pc, std::string_view name) {
  return pc.dos_long_name(name);
}

// The long form of the name's last part, after its last separator (the
// whole name when it has none): the real name of the file alone, whatever
// characters the host's name holds.
std::string long_base_name(Machine& pc, std::string_view name);

// A name cut to at most `width` characters: its start, "..." and its end,
// which tells names with the same first letters apart.
std::string fitted_name(std::string_view name, size_t width);

}  // namespace kivo

#endif  // KIVO_DOS_LONG_NAMES_H_
