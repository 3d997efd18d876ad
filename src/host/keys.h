// PC keystrokes as the keyboard BIOS reports them: a character code and a
// scan code, with character 0 for an extended key (cursor keys, function keys,
// Alt combinations), whose scan code is then its "extended code".
//
// Used by the key decoder (terminal bytes to keystrokes), by the machines'
// keyboard services, and by tests, which name keys ("Up", "Alt-D", "F7").
#ifndef KIVO_HOST_KEYS_H_
#define KIVO_HOST_KEYS_H_

#include <cstdint>
#include <optional>
#include <string_view>

namespace kivo {

struct PcKey {
  uint8_t ascii = 0;  // character code; 0 for an extended key
  uint8_t scan = 0;   // scan code; the extended code when ascii is 0
  // The character typed, where the terminal sent one beyond ASCII: the
  // keyboard gives it to the program by the code page (keyboard.h). 0 for
  // any other key.
  char32_t typed = 0;

  bool extended() const { return ascii == 0; }
  friend bool operator==(const PcKey&, const PcKey&) = default;
};

// Extended codes of the keys the program distinguishes.
namespace ext {
inline constexpr uint8_t kShiftTab = 15;
inline constexpr uint8_t kAltW = 17;
inline constexpr uint8_t kAltU = 22;
inline constexpr uint8_t kAltD = 32;
inline constexpr uint8_t kAltF = 33;
inline constexpr uint8_t kAltK = 37;
inline constexpr uint8_t kAltL = 38;
inline constexpr uint8_t kAltX = 45;
inline constexpr uint8_t kAltB = 48;
inline constexpr uint8_t kAltN = 49;
inline constexpr uint8_t kAltM = 50;
inline constexpr uint8_t kF1 = 59;  // F1..F10 are 59..68
inline constexpr uint8_t kF2 = 60;
inline constexpr uint8_t kF3 = 61;
inline constexpr uint8_t kF4 = 62;
inline constexpr uint8_t kF5 = 63;
inline constexpr uint8_t kF6 = 64;
inline constexpr uint8_t kF7 = 65;
inline constexpr uint8_t kF8 = 66;
inline constexpr uint8_t kF9 = 67;
inline constexpr uint8_t kF10 = 68;
inline constexpr uint8_t kHome = 71;
inline constexpr uint8_t kUp = 72;
inline constexpr uint8_t kPgUp = 73;
inline constexpr uint8_t kLeft = 75;
inline constexpr uint8_t kRight = 77;
inline constexpr uint8_t kEnd = 79;
inline constexpr uint8_t kDown = 80;
inline constexpr uint8_t kPgDn = 81;
inline constexpr uint8_t kIns = 82;
inline constexpr uint8_t kDel = 83;
inline constexpr uint8_t kShiftF1 = 84;  // Shift-F1..F10 are 84..93
inline constexpr uint8_t kCtrlF1 = 94;   // Ctrl-F1..F10 are 94..103
inline constexpr uint8_t kAltF1 = 104;   // Alt-F1..F10 are 104..113
inline constexpr uint8_t kAltF5 = 108;
inline constexpr uint8_t kCtrlLeft = 115;
inline constexpr uint8_t kCtrlRight = 116;
inline constexpr uint8_t kCtrlEnd = 117;
inline constexpr uint8_t kCtrlPgDn = 118;
inline constexpr uint8_t kCtrlHome = 119;
inline constexpr uint8_t kAlt1 = 120;  // Alt-1..Alt-9, Alt-0 are 120..129
inline constexpr uint8_t kAltMinus = 130;
inline constexpr uint8_t kAltEquals = 131;
inline constexpr uint8_t kCtrlPgUp = 132;
inline constexpr uint8_t kCtrlAt = 3;  // Ctrl-@ (Ctrl-2): the NUL key
}  // namespace ext

// Character codes with a meaning of their own.
inline constexpr uint8_t kBackspaceChar = 8;
inline constexpr uint8_t kTabChar = 9;
inline constexpr uint8_t kEnterChar = 13;
inline constexpr uint8_t kEscChar = 27;

// The keystroke that an ordinary character produces on a US keyboard: its
// code and the scan code of the key that types it (0 for codes 128..255,
// which are typed on the numeric keypad). Control codes 1..26 are Ctrl with a
// letter; 8, 9, 13 and 27 are Backspace, Tab, Enter and Esc.
PcKey key_for_char(uint8_t ch);

// The extended keystroke of Alt with a letter (either case) or a digit;
// nothing for other characters.
std::optional<PcKey> alt_key_for_char(uint8_t ch);

// An extended keystroke.
constexpr PcKey extended_key(uint8_t code) {
  return PcKey{0, code};
}

// Whether the PC's keyboard service (INT 16h function 00h) can report the
// keystroke: a character with the scan code of the key that types it (or
// scan code 0, typed as its code on the numeric keypad), an extended code
// of the standard keyboard, or a character typed beyond ASCII that the PC
// lacks (given by the keyboard's code page).
bool bios_reports(PcKey key);

// A key by name: "Up", "PgDn", "F7", "Alt-D", "Alt-F5", "Ctrl-Home",
// "Shift-F2", "Ctrl-C", "Esc", "Enter", "Tab", "Shift-Tab", "Backspace",
// "Space", or a single character ("a", "!"). Nothing for unknown names.
std::optional<PcKey> key_by_name(std::string_view name);

}  // namespace kivo

#endif  // KIVO_HOST_KEYS_H_
