// DOS names and the host paths they stand for: "\" and "/" both separate
// directories, a drive letter names the host's one drive unless it is a
// substituted drive (as DOS's SUBST makes one), a leading backslash starts
// at the root of the drive, which is the home directory (HOME in the
// program's environment), and a relative name starts at the machine's
// current directory. A name is written in the PC's characters and the host
// path in UTF-8 (pc_names.h); a host name that DOS cannot hold has a short
// alias, unique in its directory for the run, which stands for it in every
// DOS name. Also the DOS way of matching a name part against a pattern with
// "*" and "?".
#ifndef KIVO_HOST_DOS_NAMES_H_
#define KIVO_HOST_DOS_NAMES_H_

#include <array>
#include <cstddef>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/host_files.h"
#include "host/ports.h"

namespace kivo {

// The longest DOS name, a drive and directories included.
inline constexpr size_t kDosPathChars = 64;
// The first drive letter that can stand for a directory (A to C are the
// PC's own).
inline constexpr char kFirstSubstitutedDrive = 'D';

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
  // process's own). The directories are listed through `files` to keep
  // aliases apart from the names beside them.
  DosNames(HostFiles& files, Environment& environment, std::string cwd)
      : files_(files), environment_(environment), cwd_(std::move(cwd)) {}

  // The host path of a DOS name: "\" and "/" both separate directories, a
  // substituted drive (below) names its directory, any other drive letter
  // and colon are dropped, a leading backslash starts at the home directory
  // (the root of the one drive), a leading slash is a host absolute path,
  // anything else is relative to the current directory. Each part is an
  // alias of its directory or a name in the PC's characters.
  std::string host_path(std::string_view dos_name) const;

  // The name a program is shown for a DOS name: each alias replaced by the
  // host name it stands for, in the PC's characters ("?" for one the PC
  // lacks), the rest as given. As a long-name DOS reports the long form of
  // a path. With `utf8` every part is the host's name, in UTF-8.
  std::string long_name(std::string_view dos_name, bool utf8 = false) const;

  // The DOS name of an entry of a host directory, as the directory search
  // reports it: its PC form, or its alias.
  std::string entry_name(const std::string& host_dir, const std::string& host_name);
  // Tells the aliases of a directory which names it holds, as just listed,
  // so that no alias is the name of another entry.
  void note_listing(const std::string& host_dir, const std::vector<std::string>& host_names);

  // The DOS name a program is given for a host path (UTF-8, "/" between its
  // parts): each part in the PC's characters, or by its alias when DOS
  // cannot hold it; a path still longer than DOS holds as D:\name (then
  // E:, ... Z:), the drive standing for its directory, one for each. A part
  // holding a character that means something in DOS names ("\", ":", "*",
  // "?") keeps that meaning when no such entry exists, so that a pattern
  // stays a pattern.
  std::string program_name(std::string_view host_path);
  // Names longer than DOS holds, as D:\name (then E:, ... Z:), the drive
  // standing for the name's host directory, one for each directory; a name
  // whose own part does not fit even so, or for which no letter is left,
  // stays as it is.
  std::vector<std::string> with_drives(std::vector<std::string> dos_names);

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
  // The aliases of one host directory.
  struct Directory {
    std::map<std::string, std::string> alias_of;  // host name -> alias
    std::map<std::string, std::string> host_of;   // alias, folded -> host name
    std::set<std::string> taken;                  // the entries' own DOS names, folded
    std::set<std::string> listed;                 // the host names last listed
    std::map<std::string, unsigned> next;         // the next number to try, by first alias
    bool all_aliased = false;                     // every listed entry has its DOS name
  };
  // Where a DOS name's parts start on the host.
  struct Start {
    bool empty = false;  // the name stands for no host path ("C:")
    std::string host;    // the host path before the parts
    std::string dir;     // the host directory the first part lies in
    size_t parts = 0;    // where the parts start in the DOS name
  };

  Start start_of(std::string_view dos_name) const;
  // The DOS name of one part of a host path in `dir` (see program_name).
  std::string program_part(const std::string& dir, const std::string& part);
  // The drive letter standing for a host directory, given one when it has
  // none yet; 0 when no letter is left.
  char drive_for(const std::string& host_dir);
  // The host name of a part of a DOS name in `dir`.
  std::string host_part(const std::string& dir, std::string_view part) const;
  // The alias of a host name in `dir`, made when it has none yet.
  std::string alias(const std::string& dir, const std::string& host_name) const;
  // Lists `dir` again into its record.
  void list(const std::string& dir, Directory& d) const;
  // Notes the names a directory holds now, and the DOS names they take.
  static void remember(Directory& d, const std::vector<std::string>& names);
  Directory& directory(const std::string& dir) const;
  // The host directory a substituted drive at the start of the name stands
  // for, or null.
  const std::string* substituted_directory(std::string_view name) const;

  HostFiles& files_;
  Environment& environment_;
  std::string cwd_;
  std::array<std::string, 26> drives_;   // substituted drives' host directories, by letter
  std::vector<std::string> drive_dirs_;  // the directories given drives for long names, from D:
  // The run's aliases, by host directory (written lexically normalised).
  mutable std::map<std::string, Directory> directories_;
};

}  // namespace kivo

#endif  // KIVO_HOST_DOS_NAMES_H_
