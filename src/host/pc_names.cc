#include "host/pc_names.h"

#include <algorithm>
#include <cstdint>

#include "host/cp437.h"

namespace kivo {
namespace {

constexpr uint8_t kNoBreakSpaceCode = 0xFF;
constexpr char32_t kNoBreakSpace = U'\u00A0';
constexpr size_t kAliasChars = 8;
constexpr size_t kExtensionChars = 3;

// The next character of UTF-8 text from `at`, which it moves past; nothing
// (and one byte on) for a byte that does not start a well-formed character.
std::optional<char32_t> next_char(std::string_view s, size_t& at) {
  const auto byte = [&](size_t i) { return static_cast<uint8_t>(s[i]); };
  const uint8_t first = byte(at);
  if (first < 0x80) {
    ++at;
    return first;
  }
  size_t length = 0;
  char32_t cp = 0, least = 0;
  // C0h and C1h could only start overlong forms, and F5h up only values past 10FFFFh, so neither
  // is a lead byte. C3h A9h gives 3 << 6 | 29h = E9h, "é".
  if (first >= 0xC2 && first <= 0xDF) {
    length = 2, cp = first & 0x1F, least = 0x80;
  } else if (first >= 0xE0 && first <= 0xEF) {
    length = 3, cp = first & 0x0F, least = 0x800;
  } else if (first >= 0xF0 && first <= 0xF4) {
    length = 4, cp = first & 0x07, least = 0x10000;
  }
  if (length == 0 || at + length > s.size()) {
    ++at;
    return std::nullopt;
  }
  for (size_t i = 1; i < length; ++i) {
    if ((byte(at + i) & 0xC0) != 0x80) {
      ++at;
      return std::nullopt;
    }
    cp = cp << 6 | (byte(at + i) & 0x3F);
  }
  // Refuses overlong forms, such as E0h 80h 80h, which decodes to 0 where three bytes must give at
  // least 800h, and also surrogates.
  if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    ++at;
    return std::nullopt;
  }
  at += length;
  return cp;
}

// The PC's code for a character of a name: itself below 80h, else the code
// from 80h up whose glyph it is (codes below 20h are control characters in
// a name, not their glyphs).
std::optional<uint8_t> pc_code(char32_t cp) {
  if (cp < 0x80) return static_cast<uint8_t>(cp);
  if (cp == kNoBreakSpace) return kNoBreakSpaceCode;
  const std::optional<uint8_t> code = cp437_from_unicode(cp);
  if (code && *code >= 0x80) return code;
  return std::nullopt;
}

bool is_control(uint8_t c) {
  return c < 0x20 || c == 0x7F;
}

// What a character of a name becomes in an alias: kept, dropped (0), or "_".
char alias_char(char c) {
  const auto u = static_cast<uint8_t>(c);
  if (c == ' ' || c == '.') return 0;
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || u >= 0x80) {
    return c;
  }
  for (const char kept : std::string_view("!#$%&'()-@^_`{}~")) {
    if (c == kept) return c;
  }
  return '_';
}

// The limit counts characters kept, so dropped dots and blanks use up no room.
std::string alias_part(std::string_view pc, size_t at_most) {
  std::string out;
  for (const char c : pc) {
    if (out.size() == at_most) break;
    if (const char a = alias_char(c)) out += a;
  }
  return out;
}

}  // namespace

std::string host_from_pc(std::string_view pc) {
  std::string out;
  out.reserve(pc.size());
  for (const char c : pc) {
    const auto u = static_cast<uint8_t>(c);
    if (u < 0x80) {
      out += c;
    } else {
      append_utf8(out, u == kNoBreakSpaceCode ? kNoBreakSpace : cp437_glyph(u));
    }
  }
  return out;
}

std::optional<std::string> pc_from_host(std::string_view host) {
  std::string out;
  out.reserve(host.size());
  for (size_t at = 0; at < host.size();) {
    const std::optional<char32_t> cp = next_char(host, at);
    const std::optional<uint8_t> code = cp ? pc_code(*cp) : std::nullopt;
    if (!code) return std::nullopt;
    out += static_cast<char>(*code);
  }
  return out;
}

std::string pc_shown_from_host(std::string_view host, char stand_in) {
  std::string out;
  out.reserve(host.size());
  for (size_t at = 0; at < host.size();) {
    const std::optional<char32_t> cp = next_char(host, at);
    const std::optional<uint8_t> code = cp ? pc_code(*cp) : std::nullopt;
    out += code ? static_cast<char>(*code) : stand_in;
  }
  return out;
}

NameFit name_fit(std::string_view host_name) {
  // Tested before length and characters, so a name with one of these is kMeaningful even when it
  // is also too long.
  if (host_name.find_first_of("\\:*?") != std::string_view::npos) return NameFit::kMeaningful;
  const std::optional<std::string> pc = pc_from_host(host_name);
  // The length is that of the PC form, one byte a character: 61 accented letters fit, though they
  // take 122 bytes in UTF-8.
  if (!pc || pc->size() > kHeldNameChars) return NameFit::kNotHeld;
  for (const char c : *pc) {
    if (is_control(static_cast<uint8_t>(c))) return NameFit::kNotHeld;
  }
  return NameFit::kHeld;
}

std::string alias_name(std::string_view host_name, unsigned n) {
  std::string pc = pc_shown_from_host(host_name, '_');
  // For a name of dots alone the search gives npos, and min turns that into the size, so
  // everything is erased.
  pc.erase(0, std::min(pc.find_first_not_of('.'), pc.size()));
  const size_t dot = pc.find_last_of('.');
  const std::string_view stem = std::string_view(pc).substr(0, dot);
  const std::string tail = std::string(1, '~').append(std::to_string(n));
  // The tail takes its room from the stem: "~12" leaves 5 characters, and from n = 1000000 on the
  // tail fills all 8 and the stem gets none.
  std::string alias = alias_part(stem, kAliasChars > tail.size() ? kAliasChars - tail.size() : 0);
  // A stem whose characters were all dropped, such as one of blanks, still gives "_~1".
  if (alias.empty() && tail.size() < kAliasChars) alias.assign(1, '_');
  alias += tail;
  if (dot != std::string::npos) {
    const std::string extension = alias_part(std::string_view(pc).substr(dot + 1), kExtensionChars);
    if (!extension.empty()) alias.append(1, '.').append(extension);
  }
  return alias;
}

std::string folded_dos_name(std::string_view name) {
  std::string out(name);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  }
  return out;
}

}  // namespace kivo
