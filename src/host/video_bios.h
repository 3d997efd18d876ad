// The PC's display adapter and its BIOS: the text-mode video memory of both
// segments (video.h), the video BIOS services (INT 10h) on page 0, the
// cursor, and the BIOS data area at 0040h that tells a program the text
// screen's size. The display itself is the console's (ports.h), which is
// told of every window scroll and reads page 0 and the cursor from here.
#ifndef KIVO_HOST_VIDEO_BIOS_H_
#define KIVO_HOST_VIDEO_BIOS_H_

#include <array>
#include <cstddef>
#include <cstdint>

#include "host/ports.h"
#include "host/video.h"

namespace kivo {

// INT 10h AH=03h: cursor position and shape (scan lines) of a page.
struct CursorInfo {
  uint8_t row = 0;
  uint8_t col = 0;
  uint8_t start_line = kColourCursorStart;
  uint8_t end_line = kColourCursorEnd;
};

// The BIOS data area at segment 0040h, as far as the machine keeps it: what
// a PC program reads there to learn the text screen's size.
inline constexpr uint16_t kBdaColumns = 0x4A;    // word: columns
inline constexpr uint16_t kBdaPageBytes = 0x4C;  // word: bytes of a page
inline constexpr uint16_t kBdaLastRow = 0x84;    // byte: rows - 1
inline constexpr size_t kBdaBytes = 256;

// INT 10h AH=0Fh.
struct VideoModeInfo {
  uint8_t mode = kColourTextMode;
  uint8_t columns = kScreenCols;
  uint8_t page = 0;
};

class VideoBios {
 public:
  VideoBios(const VideoBios&) = delete;
  VideoBios& operator=(const VideoBios&) = delete;

  // --- Video memory -------------------------------------------------------
  // The image of a segment: B000h for kMonoSegment, B800h for any other.
  VideoSegment& video(uint16_t segment) { return segment == kMonoSegment ? mono_ : colour_; }
  // Page 0 of the segment the current mode displays.
  const uint8_t* displayed_page() const {
    return mode_ == kMonoTextMode ? mono_.page0() : colour_.page0();
  }
  // Its character plane (video.h) and the font of plane characters.
  const PlaneChar* displayed_plane() const {
    return mode_ == kMonoTextMode ? mono_.plane0() : colour_.plane0();
  }
  PlaneFont& plane_font() { return font_; }
  const PlaneFont& plane_font() const { return font_; }
  // The text mode's size: the terminal's, within the limits of video.h.
  TextGeometry text_geometry() const { return geometry_; }

  // --- BIOS data area (segment 0040h) ---------------------------------------
  uint8_t bios_data_byte(uint16_t offset) const { return bda_[offset % kBdaBytes]; }
  uint16_t bios_data_word(uint16_t offset) const {
    return static_cast<uint16_t>(bios_data_byte(offset) | bios_data_byte(offset + 1) << 8);
  }

  // --- INT 10h, video BIOS (page 0 only) ----------------------------------
  // Every service that writes cells clears their plane characters; the
  // scrolls move them with the cells.
  // 00h: sets the mode, blanks page 0 in attribute 07h, restores the
  // mode's default cursor shape and homes the cursor.
  void int10_set_mode(uint8_t mode);
  // 01h: CH and CL, the first and last scan line of the cursor.
  void int10_set_cursor_shape(uint8_t start_line, uint8_t end_line);
  // 02h and 03h. The row after the last (25 in the 80x25 mode) and beyond
  // park the cursor out of sight.
  void int10_set_cursor(uint8_t page, uint8_t row, uint8_t col);
  CursorInfo int10_get_cursor(uint8_t page);
  // 06h and 07h: scroll the window (inclusive coordinates, clipped to the
  // screen) by `lines`, filling opened rows with blanks in `attr`; 0 lines,
  // or as many as the window has, blanks it.
  void int10_scroll_up(uint8_t lines, uint8_t attr, uint8_t top, uint8_t left, uint8_t bottom,
                       uint8_t right);
  void int10_scroll_down(uint8_t lines, uint8_t attr, uint8_t top, uint8_t left, uint8_t bottom,
                         uint8_t right);
  // 09h: writes the character and attribute `count` times from the cursor
  // on, without moving it; stops at the end of the page.
  void int10_write_char_attr(uint8_t ch, uint8_t page, uint8_t attr, uint16_t count);
  // 0Fh.
  VideoModeInfo int10_get_mode();

 protected:
  // Page 0 of both segments blank in attribute 07h, 80x25, mode 3.
  explicit VideoBios(Console& console);
  ~VideoBios() = default;

  // For the machine that supplies the display.
  void set_mode_value(uint8_t mode) { mode_ = mode; }
  uint8_t mode_value() const { return mode_; }
  // Gives the text mode the size nearest to cols x rows (fit_geometry): page
  // 0 of both segments keeps what fits of its cells, the BIOS data area and
  // the mode service report the new size, and a parked cursor stays parked.
  // Returns whether the size changed.
  bool set_text_geometry(int cols, int rows);
  const CursorInfo& cursor() const { return cursor_; }
  void set_cursor_value(const CursorInfo& c) { cursor_ = c; }

 private:
  VideoSegment& segment_for_mode() { return mode_ == kMonoTextMode ? mono_ : colour_; }
  uint8_t* page_for_mode();
  void write_geometry_to_bda();

  Console& console_;
  uint8_t mode_ = kColourTextMode;
  TextGeometry geometry_;
  std::array<uint8_t, kBdaBytes> bda_{};
  VideoSegment colour_;
  VideoSegment mono_;
  PlaneFont font_;
  CursorInfo cursor_;
};

}  // namespace kivo

#endif  // KIVO_HOST_VIDEO_BIOS_H_
