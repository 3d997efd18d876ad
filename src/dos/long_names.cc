#include "dos/long_names.h"

namespace kivo {
namespace {

constexpr std::string_view kCut = "...";

}  // namespace

std::string fitted_name(std::string_view name, size_t width) {
  if (name.size() <= width) return std::string(name);
  if (width <= kCut.size()) return std::string(name.substr(name.size() - width));
  const size_t kept = width - kCut.size();
  const size_t head = kept / 2;
  return std::string(name.substr(0, head)) + std::string(kCut) +
         std::string(name.substr(name.size() - (kept - head)));
}

}  // namespace kivo
