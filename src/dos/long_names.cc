#include "dos/long_names.h"

#include <algorithm>

namespace kivo {
namespace {

constexpr std::string_view kCut = "...";

}  // namespace

std::string long_base_name(Machine& pc, std::string_view name) {
  const size_t separator = name.find_last_of("\\/");
  const std::string whole = long_name(pc, name);
  if (separator == std::string_view::npos) return whole;
  // The parts before it keep their number in the long form, not their length.
  const size_t directory = long_name(pc, name.substr(0, separator + 1)).size();
  return whole.substr(std::min(directory, whole.size()));
}

std::string fitted_name(std::string_view name, size_t width) {
  if (name.size() <= width) return std::string(name);
  if (width <= kCut.size()) return std::string(name.substr(name.size() - width));
  const size_t kept = width - kCut.size();
  const size_t head = kept / 2;
  return std::string(name.substr(0, head)) + std::string(kCut) +
         std::string(name.substr(name.size() - (kept - head)));
}

}  // namespace kivo
