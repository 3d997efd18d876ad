/*
 * Translates names both ways between DOS programs and the host's file system. Going in, host_path
 * and long_name let start_of settle the drive and the starting directory, then walk the parts,
 * host_part turning each into a host name within the directory reached so far. Going out,
 * entry_name, program_name and with_drives give a name DOS cannot hold an alias, or a directory
 * too deep for DOS a drive letter. The two directions meet in the per-directory alias records and
 * the drive table, so an alias or letter handed out earlier leads back to the same host file or
 * directory.
 */
#include "host/dos_names.h"

#include <algorithm>
#include <cstdint>

#include "host/pc_names.h"

namespace kivo {
namespace {

// Folds ASCII letters only; bytes above 127 compare exactly.
uint8_t fold(uint8_t c) {
  return c >= 'a' && c <= 'z' ? static_cast<uint8_t>(c - 32) : c;
}

bool is_separator(char c) {
  return c == '\\' || c == '/';
}

// After a mismatch the last star takes one more character and matching resumes behind it. "*ab"
// against "aab" first pairs "a", fails on "b" against the second "a", then restarts with mark = 1
// and succeeds. Remembering one star is enough, since letting an earlier one take more could not
// help.
bool glob_matches(std::string_view p, std::string_view n) {
  // Iterative matcher with one backtrack point for the last star.
  size_t pi = 0, ni = 0, star = std::string_view::npos, mark = 0;
  while (ni < n.size()) {
    // Tested before the literal comparison, so that a "*" in the pattern stays a wildcard even
    // when the name has a "*" at that place.
    if (pi < p.size() && p[pi] == '*') {
      star = pi++;
      mark = ni;
    } else if (pi < p.size() && (p[pi] == '?' || fold(static_cast<uint8_t>(p[pi])) ==
                                                     fold(static_cast<uint8_t>(n[ni])))) {
      ++pi;
      ++ni;
    } else if (star != std::string_view::npos) {
      pi = star + 1;
      ni = ++mark;
    } else {
      return false;
    }
  }
  while (pi < p.size() && p[pi] == '*') ++pi;
  return pi == p.size();
}

// A host directory written without "." parts, doubled slashes or ".." that
// can be taken back, so that one directory has one record of aliases
// however a name reaches it.
std::string normalised(const std::string& dir) {
  const bool absolute = !dir.empty() && dir[0] == '/';
  std::vector<std::string_view> parts;
  std::string_view rest(dir);
  while (!rest.empty()) {
    const size_t slash = rest.find('/');
    const std::string_view part = rest.substr(0, slash);
    rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
    if (part.empty() || part == ".") continue;
    // "a/../b" becomes "b". A relative path keeps its leading ".." parts, as nothing before them
    // can be taken back, while an absolute one drops them, "/.." being "/".
    if (part == ".." && !parts.empty() && parts.back() != "..") {
      parts.pop_back();
    } else if (part != ".." || !absolute) {
      parts.push_back(part);
    }
  }
  std::string out = absolute ? "/" : "";
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) out += '/';
    out += parts[i];
  }
  return out;
}

bool is_dot_part(std::string_view part) {
  return part == "." || part == "..";
}

}  // namespace

// The result is also the index at which the name's own part starts: 5 for "C:\A\B.TXT", 2 for
// "C:B.TXT", 0 for "B.TXT".
size_t directory_part_length(std::string_view name) {
  size_t sep = name.find_last_of("\\/");
  if (sep != std::string_view::npos) return sep + 1;
  if (name.size() >= 2 && name[1] == ':') return 2;
  return 0;
}

bool has_wildcard(std::string_view name) {
  return name.find_first_of("*?") != std::string_view::npos;
}

std::string join_path(const std::string& dir, const std::string& name) {
  // An empty directory means a relative name, which a leading slash would turn into an absolute
  // one.
  if (dir.empty()) return name;
  if (dir.back() == '/') return dir + name;
  return dir + "/" + name;
}

// --- Aliases -----------------------------------------------------------------------

DosNames::Directory& DosNames::directory(const std::string& dir) const {
  // The first lookup of a directory creates its empty record.
  return directories_[normalised(dir)];
}

void DosNames::remember(Directory& d, const std::vector<std::string>& names) {
  // The list of names is replaced, but `taken` only grows: a name once seen keeps blocking the
  // alias that would equal it, even after its file is gone.
  d.listed = std::set<std::string>(names.begin(), names.end());
  for (const std::string& name : names) {
    if (name_fit(name) == NameFit::kHeld) d.taken.insert(folded_dos_name(*pc_from_host(name)));
  }
}

void DosNames::list(const std::string& dir, Directory& d) const {
  std::vector<std::string> names;
  // When the listing fails the record stays as it was.
  if (files_.list(dir.empty() ? "." : dir, names) == 0) remember(d, names);
}

// Once made, an alias stays with its host name for as long as the record lives, so a program may
// keep it and use it later.
std::string DosNames::alias(const std::string& dir, const std::string& host_name) const {
  Directory& d = directory(dir);
  if (auto it = d.alias_of.find(host_name); it != d.alias_of.end()) return it->second;
  // A name the record has not seen may have come with others since.
  if (!d.listed.contains(host_name)) list(dir, d);
  // The folded first alias is the key of a counter shared by all names that shorten to the same
  // form, so that each new one continues the numbering instead of trying from 1 again.
  const std::string first = folded_dos_name(alias_name(host_name, 1));
  unsigned& n = d.next[first];
  if (n == 0) n = 1;
  std::string made;
  for (;; ++n) {
    made = alias_name(host_name, n);
    const std::string folded = folded_dos_name(made);
    // An alias may equal neither a real name DOS can hold nor an alias already given out; both
    // sets are folded because DOS ignores case.
    if (!d.taken.contains(folded) && !d.host_of.contains(folded)) break;
  }
  ++n;
  d.alias_of[host_name] = made;
  d.host_of[folded_dos_name(made)] = host_name;
  return made;
}

// Names recorded here spare alias() a listing of its own.
void DosNames::note_listing(const std::string& host_dir, const std::vector<std::string>& names) {
  remember(directory(host_dir), names);
}

std::string DosNames::entry_name(const std::string& host_dir, const std::string& host_name) {
  if (name_fit(host_name) == NameFit::kHeld) return *pc_from_host(host_name);
  return alias(host_dir, host_name);
}

// Aliases are looked up before the part is taken as a plain name. `dir` must already be the host
// directory, with the aliases in its own path resolved.
std::string DosNames::host_part(const std::string& dir, std::string_view part) const {
  if (is_dot_part(part)) return std::string(part);
  Directory& d = directory(dir);
  const std::string folded = folded_dos_name(part);
  auto it = d.host_of.find(folded);
  if (it == d.host_of.end() && part.find('~') != std::string_view::npos && !d.all_aliased) {
    // A name that looks like an alias the run has not made yet: the
    // directory's aliases are made now, as a listing would make them.
    list(dir, d);
    // Walks a copy, because alias() may list the directory again and replace the set.
    for (const std::string& name : std::set<std::string>(d.listed)) {
      if (name_fit(name) != NameFit::kHeld) alias(dir, name);
    }
    // The full pass runs once for each record; later unknown names with "~" are taken as they
    // stand.
    d.all_aliased = true;
    it = d.host_of.find(folded);
  }
  if (it != d.host_of.end()) return it->second;
  return host_from_pc(part);
}

// --- DOS names to host paths -------------------------------------------------------

const std::string* DosNames::substituted_directory(std::string_view name) const {
  // An empty entry in the drive table means the letter is not substituted.
  if (name.size() < 2 || name[1] != ':') return nullptr;
  const uint8_t letter = fold(static_cast<uint8_t>(name[0]));
  if (letter < 'A' || letter > 'Z') return nullptr;
  const std::string& dir = drives_[letter - 'A'];
  return dir.empty() ? nullptr : &dir;
}

// Splits off what comes before the first part: `host` is the text the result begins with, `dir`
// the directory in which the first part is looked up, and `parts` the index where the walk starts.
// With D: standing for /data, "D:\X" gives "/data/", "/data" and 3.
DosNames::Start DosNames::start_of(std::string_view dos_name) const {
  Start s;
  if (const std::string* dir = substituted_directory(dos_name)) {
    s.parts = 2;
    while (s.parts < dos_name.size() && is_separator(dos_name[s.parts])) ++s.parts;
    s.dir = *dir;
    s.host = s.parts == dos_name.size() || dir->back() == '/' ? *dir : *dir + "/";
    return s;
  }
  const char c = dos_name.empty() ? '\0' : dos_name[0];
  if (dos_name.size() >= 2 && dos_name[1] == ':' &&
      ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) {
    s.parts = 2;
  }
  if (s.parts == dos_name.size()) {
    s.empty = true;
    return s;
  }
  const char first = dos_name[s.parts];
  // The separator itself is left for the caller's walk, which adds it as "/"; hence the root loses
  // its trailing slashes. With HOME=/home/u, "\A" becomes "/home/u" and then "/A".
  if (first == '\\') {
    // The root of the one drive is the home directory.
    const char* home = environment_.variable("HOME");
    std::string root = home != nullptr ? home : "";
    while (!root.empty() && root.back() == '/') root.pop_back();
    s.host = root;
    s.dir = root;
    if (s.dir.empty()) s.dir.assign(1, '/');
  } else if (first == '/') {
    s.dir.assign(1, '/');
  } else if (!cwd_.empty()) {
    s.host = cwd_;
    if (s.host.back() != '/') s.host += '/';
    s.dir = cwd_;
  }
  return s;
}

std::string DosNames::host_path(std::string_view dos_name) const {
  const Start s = start_of(dos_name);
  if (s.empty) return "";
  std::string out = s.host;
  std::string dir = s.dir;
  for (size_t at = s.parts; at < dos_name.size();) {
    if (is_separator(dos_name[at])) {
      out += '/';
      ++at;
      continue;
    }
    size_t end = at;
    while (end < dos_name.size() && !is_separator(dos_name[end])) ++end;
    const std::string part = host_part(dir, dos_name.substr(at, end - at));
    out += part;
    // The next part is looked up under the translated name, not the typed one, so aliases may
    // follow one another in a path.
    dir = join_path(dir, part);
    at = end;
  }
  return out;
}

std::string DosNames::long_name(std::string_view dos_name, bool utf8) const {
  const Start s = start_of(dos_name);
  if (s.empty) return std::string(dos_name);
  std::string out(dos_name.substr(0, s.parts));
  std::string dir = s.dir;
  for (size_t at = s.parts; at < dos_name.size();) {
    if (is_separator(dos_name[at])) {
      out += dos_name[at++];
      continue;
    }
    size_t end = at;
    while (end < dos_name.size() && !is_separator(dos_name[end])) ++end;
    const std::string_view part = dos_name.substr(at, end - at);
    const std::string host = host_part(dir, part);
    // A part that is an alias shows the name it stands for.
    if (utf8) {
      out += host;
    } else {
      // A part that host_part merely converted keeps the program's own spelling.
      out += host == host_from_pc(part) ? std::string(part) : pc_shown_from_host(host);
    }
    dir = join_path(dir, host);
    at = end;
  }
  return out;
}

// --- Host paths to DOS names -------------------------------------------------------

std::string DosNames::program_part(const std::string& dir, const std::string& part) {
  const NameFit fit = name_fit(part);
  HostStat st;
  if (fit == NameFit::kHeld || is_dot_part(part)) return *pc_from_host(part);
  // A name DOS could read as something else, such as one with "*", gets an alias only if a file of
  // that name exists.
  if (fit == NameFit::kMeaningful && files_.stat(join_path(dir, part), st) != 0) {
    return pc_shown_from_host(part);  // a pattern, or DOS's own separators
  }
  return alias(dir, part);
}

// The position in drive_dirs_ determines the letter, so a directory asked for again gets the same
// one. Returns 0 when the letters up to Z are used up.
char DosNames::drive_for(const std::string& host_dir) {
  const std::string dir = normalised(host_dir);
  const auto it = std::find(drive_dirs_.begin(), drive_dirs_.end(), dir);
  const size_t index = static_cast<size_t>(it - drive_dirs_.begin());
  const char letter = static_cast<char>(kFirstSubstitutedDrive + index);
  if (letter > 'Z') return 0;
  if (it == drive_dirs_.end()) {
    drive_dirs_.push_back(dir);
    drives_[static_cast<size_t>(letter - 'A')] = dir;
  }
  return letter;
}

std::string DosNames::program_name(std::string_view host_path) {
  const size_t slash = host_path.find_last_of('/');
  const size_t own_at = slash == std::string_view::npos ? 0 : slash + 1;
  const std::string dir(host_path.substr(0, own_at));
  const std::string host_dir =
      dir.empty() || dir[0] == '/' ? (dir.empty() ? cwd_ : dir) : join_path(cwd_, dir);
  const std::string own = program_part(host_dir, std::string(host_path.substr(own_at)));
  // A path longer than DOS holds gets a drive for its directory, which then
  // needs no alias of its own.
  if (!dir.empty() && pc_shown_from_host(dir).size() + own.size() > kDosPathChars &&
      own.size() <= kHeldNameChars) {
    // With no letter left, the long path is built part by part below.
    if (const char letter = drive_for(host_dir)) return std::string(1, letter) + ":\\" + own;
  }
  std::string out;
  std::string at_dir = !dir.empty() && dir[0] == '/' ? "/" : cwd_;
  for (size_t at = 0; at < dir.size();) {
    if (dir[at] == '/') {
      out += '/';
      ++at;
      continue;
    }
    const size_t end = std::min(dir.find('/', at), dir.size());
    const std::string part = dir.substr(at, end - at);
    out += program_part(at_dir, part);
    at_dir = join_path(at_dir, part);
    at = end;
  }
  return out + own;
}

std::vector<std::string> DosNames::with_drives(std::vector<std::string> names) {
  for (std::string& name : names) {
    const size_t dir_end = directory_part_length(name);
    // A drive can shorten only the directory, so a name whose own part is too long stays as it is.
    if (name.size() <= kDosPathChars || dir_end == 0 || name.size() - dir_end > kHeldNameChars) {
      continue;
    }
    if (const char letter = drive_for(host_path(name.substr(0, dir_end)))) {
      name = std::string(1, letter) + ":\\" + name.substr(dir_end);
    }
  }
  return names;
}

void DosNames::substitute_drive(char letter, std::string_view directory) {
  const char upper = static_cast<char>(fold(static_cast<uint8_t>(letter)));
  // Letters before D are ignored.
  if (upper < 'D' || upper > 'Z') return;
  // The directory is resolved now, under the drives as they stand; later substitutions do not move
  // it.
  drives_[static_cast<size_t>(upper - 'A')] = host_path(directory);
}

bool DosNames::name_matches(std::string_view pattern, std::string_view name) {
  // In DOS "*.*" means every name, "README" included, whereas the matcher would insist on a dot.
  if (pattern == "*.*") return true;
  return glob_matches(pattern, name);
}

}  // namespace kivo
