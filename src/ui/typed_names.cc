/*
 * Checks and rewrites typed names purely as text, without touching the disk.
 */
#include "ui/typed_names.h"

#include <algorithm>

namespace kivo {

bool typed_name_valid(std::string_view name) {
  return std::none_of(name.begin(), name.end(), [](char c) {
    // Plain char may be signed, and codes from 80h up would then count as below 20h.
    const auto u = static_cast<unsigned char>(c);
    return u < 0x20 || u == 0x7F;
  });
}

std::string home_expanded(std::string_view name) {
  if (name.empty() || name[0] != '~') return std::string(name);
  if (name.size() == 1) return "\\";
  if (name[1] != '/' && name[1] != '\\') return std::string(name);
  return std::string(1, '\\').append(name.substr(2));
}

}  // namespace kivo
