// The one-line text editor behind every text the user types: it edits a
// caller's buffer in place in a field of fixed width on one screen row,
// scrolls the text sideways when it is longer than the field, offers
// overwrite and insert modes with a cursor shape for each, and ends on Enter
// or Esc.
//
// Called by the input boxes and the pick list, which place both the output
// position and the hardware cursor on the field's first column first.
#ifndef KIVO_UI_LINE_EDITOR_H_
#define KIVO_UI_LINE_EDITOR_H_

#include <cstdint>

#include "screen/screen.h"

namespace kivo {

inline constexpr int16_t kEditEnter = 13;
inline constexpr int16_t kEditEsc = 27;

// Edits `buffer` (room for at least max_length bytes; at most max_length - 1
// characters can be typed) in a field of `width` characters plus one blank
// column. With keep clear the cursor starts at the beginning and the first
// typed character replaces the old text; with keep set it starts after the
// text. A text that arrived with a line feed is edited without it, keeps one
// character free for it, and gets it back at the end. Returns 13 (Enter) or
// 27 (Esc); the buffer holds the edited text either way. Afterwards the
// cursor is parked on row 25 in the underline shape. While the keyboard's
// code page is UTF-8 the text is UTF-8, shown and edited as its characters.
int16_t edit_line(Screen& scr, char* buffer, int16_t max_length, int16_t width, int16_t keep);

// While it lives the keyboard types the PC's characters (code page 437),
// as names are typed: the machine's names are in the PC's characters, and
// it gives "é" typed in a name to the host as "é".
class PcCodePage {
 public:
  explicit PcCodePage(Machine& pc) : pc_(pc), saved_(pc.dos_get_code_page()) {
    pc_.dos_set_code_page(kCodePage437);
  }
  ~PcCodePage() { pc_.dos_set_code_page(saved_); }
  PcCodePage(const PcCodePage&) = delete;
  PcCodePage& operator=(const PcCodePage&) = delete;

 private:
  Machine& pc_;
  uint16_t saved_;
};

}  // namespace kivo

#endif  // KIVO_UI_LINE_EDITOR_H_
