// DOS names and the host paths they stand for: "\" and "/" both separate
// directories, a drive letter names the host's one drive unless it is a
// substituted drive (as DOS's SUBST makes one), a leading backslash starts
// at the root of the drive, which is the home directory (HOME in the
// program's environment), and a relative name starts at the machine's
// current directory. Also the DOS way of matching a name part against a
// pattern with "*" and "?".
#ifndef KIVO_HOST_DOS_NAMES_H_
#define KIVO_HOST_DOS_NAMES_H_

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

#include "host/ports.h"

namespace kivo {

// Where the directory part of a DOS name ends: after its last separator, or
// after a drive prefix.
size_t directory_part_length(std::string_view name);

// Whether a name holds "*" or "?".
bool has_wildcard(std::string_view name);

// A host directory and a name in it.
std::string join_path(const std::string& dir, const std::string& name);

class DosNames {
 public:
  // `cwd` is the host directory that relative names start from ("" for the
  // process's own).
  DosNames(Environment& environment, std::string cwd)
      : environment_(environment), cwd_(std::move(cwd)) {}

  // The host path of a DOS name: "\" and "/" both separate directories, a
  // substituted drive (below) names its directory, any other drive letter
  // and colon are dropped, a leading backslash starts at the home directory
  // (the root of the one drive), a leading slash is a host absolute path,
  // anything else is relative to the current directory.
  std::string host_path(std::string_view dos_name) const;

  // Lets a drive letter (D to Z) stand for a directory, as DOS's SUBST does,
  // so that names longer than DOS holds fit: "D:\name" and "D:name" are then
  // `name` in that directory. The directory is a name as host_path takes it,
  // resolved now.
  void substitute_drive(char letter, std::string_view directory);

  // Whether a DOS name pattern matches a name: letter case ignored, "*" any
  // run of characters (dots included), "?" exactly one, "*.*" every name.
  static bool name_matches(std::string_view pattern, std::string_view name);

  const std::string& cwd() const { return cwd_; }

 private:
  // The host directory a substituted drive at the start of the name stands
  // for, or null.
  const std::string* substituted_directory(std::string_view name) const;

  Environment& environment_;
  std::string cwd_;
  std::array<std::string, 26> drives_;  // substituted drives' host directories, by letter
};

}  // namespace kivo

#endif  // KIVO_HOST_DOS_NAMES_H_
