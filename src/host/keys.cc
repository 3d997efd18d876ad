/*
 * Converts characters and key names to PC keystrokes, and checks which keystrokes the BIOS could
 * report. A table built at compile time gives each typing character its scan code; key_for_char
 * adds the control codes, and alt_key_for_char uses the letters' scan codes as extended codes.
 * key_by_name tries its table of names first, then leaves single characters, function keys and
 * modifier prefixes to the other functions.
 */
#include "host/keys.h"

#include <array>
#include <string>

namespace kivo {
namespace {

// Scan codes of the US keyboard's typing keys, indexed by the character they
// type (unshifted or shifted); 0 where no key types the character.
constexpr std::array<uint8_t, 128> kScanForChar = [] {
  std::array<uint8_t, 128> t{};
  constexpr std::string_view kRows[] = {
      // scan 2..13, unshifted then shifted
      "1234567890-=",
      "!@#$%^&*()_+",
      // scan 16..27
      "qwertyuiop[]",
      "QWERTYUIOP{}",
      // scan 30..41
      "asdfghjkl;'`",
      "ASDFGHJKL:\"~",
      // scan 43..53
      "\\zxcvbnm,./",
      "|ZXCVBNM<>?",
  };
  // One start for each string of kRows, in the same order. The position in the string is added to
  // it: 'd' is third in a row that starts at 30, so it gets 32.
  constexpr uint8_t kFirstScan[] = {2, 2, 16, 16, 30, 30, 43, 43};
  for (int r = 0; r < 8; ++r) {
    for (size_t i = 0; i < kRows[r].size(); ++i) {
      t[static_cast<uint8_t>(kRows[r][i])] = static_cast<uint8_t>(kFirstScan[r] + i);
    }
  }
  t[' '] = 57;
  return t;
}();

struct NamedKey {
  std::string_view name;
  PcKey key;
};

constexpr NamedKey kNamedKeys[] = {
    {"Esc", {kEscChar, 1}},
    {"Enter", {kEnterChar, 28}},
    {"Tab", {kTabChar, 15}},
    {"Backspace", {kBackspaceChar, 14}},
    {"Space", {' ', 57}},
    {"Shift-Tab", {0, ext::kShiftTab}},
    {"Home", {0, ext::kHome}},
    {"Up", {0, ext::kUp}},
    {"PgUp", {0, ext::kPgUp}},
    {"Left", {0, ext::kLeft}},
    {"Right", {0, ext::kRight}},
    {"End", {0, ext::kEnd}},
    {"Down", {0, ext::kDown}},
    {"PgDn", {0, ext::kPgDn}},
    {"Ins", {0, ext::kIns}},
    {"Del", {0, ext::kDel}},
    {"Ctrl-Left", {0, ext::kCtrlLeft}},
    {"Ctrl-Right", {0, ext::kCtrlRight}},
    {"Ctrl-Home", {0, ext::kCtrlHome}},
    {"Ctrl-End", {0, ext::kCtrlEnd}},
    {"Ctrl-PgUp", {0, ext::kCtrlPgUp}},
    {"Ctrl-PgDn", {0, ext::kCtrlPgDn}},
    {"Ctrl-@", {0, ext::kCtrlAt}},
};

// "F1".."F10" after an optional modifier prefix: the code of F<n> in the
// block that starts at `first`.
std::optional<PcKey> function_key(std::string_view rest, uint8_t first) {
  if (rest.size() < 2 || rest[0] != 'F') return std::nullopt;
  int n = 0;
  for (char c : rest.substr(1)) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + (c - '0');
  }
  if (n < 1 || n > 10) return std::nullopt;
  // With 94 as first, F7 gives 94 + 7 - 1 = 100.
  return extended_key(static_cast<uint8_t>(first + n - 1));
}

}  // namespace

// The switch must come before the range 1 to 26, which contains 8, 9 and 13: Backspace would
// otherwise get the scan code of H. Code 3 looks up 'c' and gets 46; codes 0 and 127 get scan code
// 0.
PcKey key_for_char(uint8_t ch) {
  switch (ch) {
    case kBackspaceChar:
      return {ch, 14};
    case kTabChar:
      return {ch, 15};
    case kEnterChar:
      return {ch, 28};
    case kEscChar:
      return {ch, 1};
    case 28:
      return {ch, 43};  // Ctrl-backslash
    case 29:
      return {ch, 27};  // Ctrl-]
    case 30:
      return {ch, 7};  // Ctrl-^
    case 31:
      return {ch, 12};  // Ctrl-_
    default:
      break;
  }
  if (ch >= 1 && ch <= 26) return {ch, kScanForChar['a' + ch - 1]};
  if (ch < 128) return {ch, kScanForChar[ch]};
  return {ch, 0};
}

std::optional<PcKey> alt_key_for_char(uint8_t ch) {
  if (ch >= 'A' && ch <= 'Z') ch = static_cast<uint8_t>(ch + 32);
  if (ch >= 'a' && ch <= 'z') return extended_key(kScanForChar[ch]);
  if (ch >= '1' && ch <= '9') return extended_key(static_cast<uint8_t>(ext::kAlt1 + ch - '1'));
  // The 0 key follows 9 in its row, so Alt-0 is 120 + 9 = 129.
  if (ch == '0') return extended_key(ext::kAlt1 + 9);
  if (ch == '-') return extended_key(ext::kAltMinus);
  if (ch == '=') return extended_key(ext::kAltEquals);
  return std::nullopt;
}

// The character beyond ASCII is tested first because its ascii and scan are both 0, which the
// extended codes at the end would refuse. An ASCII 'a' passes with scan code 30 or 0, but not with
// 31.
bool bios_reports(PcKey key) {
  // A character typed beyond ASCII that the PC lacks: the keyboard gives it
  // by the code page.
  if (key.typed >= 0x80 && key.ascii == 0 && key.scan == 0) return key.typed <= 0x10FFFF;
  if (key.ascii != 0) return key.scan == 0 || key.scan == key_for_char(key.ascii).scan;
  const uint8_t c = key.scan;
  const auto in = [c](int first, int last) { return c >= first && c <= last; };
  // Alt with a letter has the letter key's scan code: rows Q-P, A-L, Z-M.
  return c == ext::kCtrlAt || c == ext::kShiftTab || in(16, 25) || in(30, 38) || in(44, 50) ||
         in(ext::kF1, ext::kF10) || in(ext::kHome, ext::kPgUp) || c == ext::kLeft ||
         c == ext::kRight || in(ext::kEnd, ext::kDel) || in(ext::kShiftF1, ext::kCtrlPgUp);
}

std::optional<PcKey> key_by_name(std::string_view name) {
  // Names match exactly, case included. "Shift-Tab" and "Ctrl-Home" must be found here, since the
  // prefix code below yields nothing for them.
  for (const NamedKey& k : kNamedKeys) {
    if (k.name == name) return k.key;
  }
  if (name.size() == 1) return key_for_char(static_cast<uint8_t>(name[0]));
  if (auto f = function_key(name, ext::kF1)) return f;
  struct Prefix {
    std::string_view text;
    uint8_t first_f;
  };
  constexpr Prefix kPrefixes[] = {
      {"Alt-", ext::kAltF1}, {"Ctrl-", ext::kCtrlF1}, {"Shift-", ext::kShiftF1}};
  for (const Prefix& p : kPrefixes) {
    if (!name.starts_with(p.text)) continue;
    std::string_view rest = name.substr(p.text.size());
    // "Alt-F5" gives 108 here, while "Alt-F" has no number and goes on as a letter.
    if (auto f = function_key(rest, p.first_f)) return f;
    if (rest.size() != 1) return std::nullopt;
    uint8_t c = static_cast<uint8_t>(rest[0]);
    if (p.text == "Alt-") return alt_key_for_char(c);
    if (p.text == "Ctrl-" && ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) {
      // The low five bits give the control code for either case: 'C' (67) and 'c' (99) both become
      // 3.
      return key_for_char(static_cast<uint8_t>((c & 0x1F)));
    }
    return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace kivo
