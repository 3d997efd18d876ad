// The settings record: every user preference, as the 164 bytes that are also
// the configuration file. The bytes are the record; accessors decode the
// fields (multi-byte values little-endian) so that nothing depends on how
// the compiler lays out a struct.
//
// Owned by the run for its whole length; read and changed in memory by the
// viewer's keys, the page and status line, the dialogs and the colour page;
// read from and written to the file only by config_file.h.
#ifndef KIVO_CONFIG_SETTINGS_H_
#define KIVO_CONFIG_SETTINGS_H_

#include <array>
#include <cstddef>
#include <cstdint>

#include "dos/dos_limits.h"

namespace kivo {

inline constexpr size_t kSettingsBytes = 164;

// Field offsets and sizes.
inline constexpr size_t kNormalFgOffset = 0;
inline constexpr size_t kNormalBgOffset = 1;
inline constexpr size_t kMarkedFgOffset = 2;
inline constexpr size_t kMarkedBgOffset = 3;
inline constexpr size_t kDialogFgOffset = 4;
inline constexpr size_t kDialogBgOffset = 5;
inline constexpr size_t kStatusFgOffset = 6;
inline constexpr size_t kStatusBgOffset = 7;
inline constexpr size_t kCaseSenseOffset = 8;
inline constexpr size_t kStatusPositionOffset = 9;
inline constexpr size_t kLineNumbersOffset = 10;
inline constexpr size_t kReservedOffset = 11;
inline constexpr size_t kMarkerWordOffset = 12;  // 16-bit
inline constexpr size_t kDeleteFileNameOffset = 14;
inline constexpr size_t kSpareFileNameOffset = 79;
inline constexpr size_t kSignatureOffset = 144;
inline constexpr size_t kSignatureBytes = 20;
// Each name field holds a DOS name and its NUL.
static_assert(kSpareFileNameOffset == kDeleteFileNameOffset + kDosNameBytes);
static_assert(kSignatureOffset == kSpareFileNameOffset + kDosNameBytes);
static_assert(kSignatureOffset + kSignatureBytes == kSettingsBytes);

// marker_word: bits 0-2 the marker style, 3-7 the saved marker row, 8 the
// anchor; bits 9-15 unused and carried unchanged.
inline constexpr uint16_t kMarkerStyleMask = 0x0007;
inline constexpr int kMarkerRowShift = 3;
inline constexpr uint16_t kMarkerRowMask = 0x1F;
inline constexpr uint16_t kMarkerAnchorBit = 0x0100;

inline constexpr int kMarkerNone = 0;
inline constexpr int kMarkerArrow = 1;
inline constexpr int kMarkerBar = 2;

// A colour pair's text attribute.
constexpr uint8_t pair_attr(uint8_t fg, uint8_t bg) {
  return static_cast<uint8_t>((fg & 0x0F) | ((bg & 0x0F) << 4));
}

class Settings {
 public:
  // All zero, as at program start.
  std::array<uint8_t, kSettingsBytes> bytes{};

  uint8_t byte(size_t offset) const { return bytes[offset]; }
  void set_byte(size_t offset, uint8_t v) { bytes[offset] = v; }

  uint8_t case_sense() const { return bytes[kCaseSenseOffset]; }
  void set_case_sense(uint8_t v) { bytes[kCaseSenseOffset] = v; }
  uint8_t status_position() const { return bytes[kStatusPositionOffset]; }
  void set_status_position(uint8_t v) { bytes[kStatusPositionOffset] = v; }
  uint8_t line_numbers() const { return bytes[kLineNumbersOffset]; }
  void set_line_numbers(uint8_t v) { bytes[kLineNumbersOffset] = v; }

  uint16_t marker_word() const {
    return static_cast<uint16_t>(bytes[kMarkerWordOffset] | bytes[kMarkerWordOffset + 1] << 8);
  }
  void set_marker_word(uint16_t v) {
    bytes[kMarkerWordOffset] = static_cast<uint8_t>(v);
    bytes[kMarkerWordOffset + 1] = static_cast<uint8_t>(v >> 8);
  }
  int marker_style() const { return marker_word() & kMarkerStyleMask; }
  void set_marker_style(int style) {
    set_marker_word(
        static_cast<uint16_t>((marker_word() & ~kMarkerStyleMask) | (style & kMarkerStyleMask)));
  }
  bool marker_anchor() const { return (marker_word() & kMarkerAnchorBit) != 0; }
  void toggle_marker_anchor() {
    set_marker_word(static_cast<uint16_t>(marker_word() ^ kMarkerAnchorBit));
  }

  // The NUL-terminated name fields, kDosNameBytes each, and the signature.
  char* delete_file_name() { return text(kDeleteFileNameOffset); }
  const char* delete_file_name() const { return text(kDeleteFileNameOffset); }
  char* spare_file_name() { return text(kSpareFileNameOffset); }
  const char* signature() const { return text(kSignatureOffset); }
  char* signature() { return text(kSignatureOffset); }

  // The attributes of the four colour pairs, and of the bar on a marked line.
  uint8_t normal_attr() const { return pair_attr(bytes[kNormalFgOffset], bytes[kNormalBgOffset]); }
  uint8_t marked_attr() const { return pair_attr(bytes[kMarkedFgOffset], bytes[kMarkedBgOffset]); }
  uint8_t dialog_attr() const { return pair_attr(bytes[kDialogFgOffset], bytes[kDialogBgOffset]); }
  uint8_t status_attr() const { return pair_attr(bytes[kStatusFgOffset], bytes[kStatusBgOffset]); }
  uint8_t bar_marked_attr() const {
    return pair_attr(bytes[kMarkedFgOffset], bytes[kStatusBgOffset]);
  }

 private:
  char* text(size_t offset) { return reinterpret_cast<char*>(bytes.data() + offset); }
  const char* text(size_t offset) const {
    return reinterpret_cast<const char*>(bytes.data() + offset);
  }
};

}  // namespace kivo

#endif  // KIVO_CONFIG_SETTINGS_H_
