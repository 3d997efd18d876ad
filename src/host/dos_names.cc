#include "host/dos_names.h"

#include <algorithm>
#include <cstdint>

namespace kivo {
namespace {

uint8_t fold(uint8_t c) {
  return c >= 'a' && c <= 'z' ? static_cast<uint8_t>(c - 32) : c;
}

bool glob_matches(std::string_view p, std::string_view n) {
  // Iterative matcher with one backtrack point for the last star.
  size_t pi = 0, ni = 0, star = std::string_view::npos, mark = 0;
  while (ni < n.size()) {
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

}  // namespace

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
  if (dir.empty()) return name;
  if (dir.back() == '/') return dir + name;
  return dir + "/" + name;
}

const std::string* DosNames::substituted_directory(std::string_view name) const {
  if (name.size() < 2 || name[1] != ':') return nullptr;
  const uint8_t letter = fold(static_cast<uint8_t>(name[0]));
  if (letter < 'A' || letter > 'Z') return nullptr;
  const std::string& dir = drives_[letter - 'A'];
  return dir.empty() ? nullptr : &dir;
}

std::string DosNames::host_path(std::string_view dos_name) const {
  if (const std::string* dir = substituted_directory(dos_name)) {
    std::string rest(dos_name.substr(2));
    std::replace(rest.begin(), rest.end(), '\\', '/');
    const size_t start = std::min(rest.find_first_not_of('/'), rest.size());
    return start == rest.size() ? *dir : join_path(*dir, rest.substr(start));
  }
  std::string s(dos_name);
  if (s.size() >= 2 && s[1] == ':' &&
      ((s[0] >= 'A' && s[0] <= 'Z') || (s[0] >= 'a' && s[0] <= 'z'))) {
    s.erase(0, 2);
  }
  if (s.empty()) return s;
  const bool from_root = s[0] == '\\';
  std::replace(s.begin(), s.end(), '\\', '/');
  if (from_root) {
    const char* home = environment_.variable("HOME");
    std::string root = home != nullptr ? home : "";
    while (!root.empty() && root.back() == '/') root.pop_back();
    return root + s;
  }
  if (s[0] == '/' || cwd_.empty()) return s;
  return join_path(cwd_, s);
}

void DosNames::substitute_drive(char letter, std::string_view directory) {
  const char upper = static_cast<char>(fold(static_cast<uint8_t>(letter)));
  if (upper < 'D' || upper > 'Z') return;
  drives_[static_cast<size_t>(upper - 'A')] = host_path(directory);
}

bool DosNames::name_matches(std::string_view pattern, std::string_view name) {
  if (pattern == "*.*") return true;
  return glob_matches(pattern, name);
}

}  // namespace kivo
