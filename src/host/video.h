// Text-mode video memory and the hardware facts of the text screen.
//
// Each video segment is a 64 KB image addressed with 16-bit offsets, so no
// offset a caller computes can leave it. Page 0, at the start of the
// segment, is what the display shows: `rows` rows of `cols` cells in row
// order, each a character byte followed by an attribute byte. The PC's
// standard text mode is 80x25 (4,000 bytes); like the PC's larger text modes
// (43 and 50 rows, 132 columns) the machine's may be larger, as large as
// the terminal, and never smaller than 80x20. Owned by the video BIOS
// (video_bios.h); the screen library writes into it directly, the displays
// read page 0.
#ifndef KIVO_HOST_VIDEO_H_
#define KIVO_HOST_VIDEO_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace kivo {

inline constexpr uint16_t kColourSegment = 0xB800;  // colour adapters (every mode but 7)
inline constexpr uint16_t kMonoSegment = 0xB000;    // monochrome adapter, mode 7
inline constexpr uint8_t kColourTextMode = 3;       // 80x25 colour text
inline constexpr uint8_t kMonoTextMode = 7;         // 80x25 monochrome text
// The standard 80x25 text mode.
inline constexpr int kScreenRows = 25;
inline constexpr int kScreenCols = 80;
inline constexpr int kBytesPerCell = 2;
inline constexpr int kBytesPerRow = kScreenCols * kBytesPerCell;  // 160
inline constexpr int kPageBytes = kScreenRows * kBytesPerRow;     // 4,000
// The sizes the machine's text mode can take: at least 80x20, at most 255
// columns (the mode service reports them in a byte) and as many rows as
// page 0 can hold inside the segment.
inline constexpr int kMinScreenCols = 80;
inline constexpr int kMinScreenRows = 20;
inline constexpr int kMaxScreenCols = 255;
inline constexpr int kMaxScreenRows = 255;
inline constexpr size_t kSegmentBytes = 65536;
inline constexpr uint8_t kBlankChar = 0x20;
inline constexpr uint8_t kNormalAttr = 0x07;  // light grey on black

// Cursor shapes the BIOS sets with the mode: the scan lines of an underline
// in the 8-line colour cell and the 14-line monochrome cell.
inline constexpr uint8_t kColourCursorStart = 6, kColourCursorEnd = 7;
inline constexpr uint8_t kMonoCursorStart = 11, kMonoCursorEnd = 12;
// Bit 5 of the start line turns the cursor off.
inline constexpr uint8_t kCursorOffBit = 0x20;

// The size of the text mode. Always within the limits above.
struct TextGeometry {
  int cols = kScreenCols;
  int rows = kScreenRows;
  size_t page_bytes() const { return static_cast<size_t>(cols) * rows * kBytesPerCell; }
  size_t offset(int row, int col) const {
    return (static_cast<size_t>(row) * cols + static_cast<size_t>(col)) * kBytesPerCell;
  }
  friend bool operator==(const TextGeometry&, const TextGeometry&) = default;
};

// A window scroll of page 0 as INT 10h 06h or 07h made it: inclusive
// coordinates clipped to the screen, moved by 1 or more lines (fewer than
// the window's height; a blanked window is not a scroll). A display can
// move what it shows rather than redraw it.
struct WindowScroll {
  uint8_t top = 0, left = 0, bottom = 0, right = 0;
  uint8_t lines = 0;
  bool up = true;
};

// The nearest size the machine offers to a terminal of cols x rows.
TextGeometry fit_geometry(int cols, int rows);

// Where cell (row, col) of the standard 80x25 mode starts.
constexpr size_t cell_offset(int row, int col) {
  return static_cast<size_t>(row) * kBytesPerRow + static_cast<size_t>(col) * kBytesPerCell;
}

// The character plane. Beside each cell's PC character and attribute, video
// memory holds a plane character, as a VGA's text mode holds a loadable
// font beside the characters: a character of Unicode text that the PC's
// 256 glyphs cannot show, written by the screen library for a page shown
// in UTF-8. kPcChar (0) means the cell shows its PC character; any write
// of a cell's PC character clears its plane character, so that boxes,
// prompts and the Screen Stack work on bytes as on any PC and what they
// draw shows as drawn. A wide character's left cell holds it and its right
// cell kWideRightHalf.
using PlaneChar = uint16_t;
inline constexpr PlaneChar kPcChar = 0;
inline constexpr PlaneChar kFirstPlaneChar = 0x100;  // below are the PC's glyphs
inline constexpr PlaneChar kWideRightHalf = 0xFFFF;
inline constexpr size_t kPlaneCells = kSegmentBytes / kBytesPerCell;

// The texts the plane characters stand for: a character with the marks
// drawn on it, in UTF-8, and the cells it takes (1 or 2). Entries are made
// as the screen library first meets a text and kept for the run; when all
// are used, add() answers kPcChar and the cell shows its PC character.
class PlaneFont {
 public:
  PlaneChar add(std::string_view utf8, int cells);
  // The text and cells of a plane character (nothing and 0 for kPcChar,
  // kWideRightHalf or one never added).
  std::string_view text(PlaneChar c) const;
  int cells(PlaneChar c) const;

 private:
  struct Entry {
    std::string text;
    int cells;
  };
  std::vector<Entry> entries_;
  std::unordered_map<std::string, PlaneChar> ids_;
};

// 64 KB of video memory and its character plane, all zero at first. The
// memory comes from the host as untouched zero pages, so that a start pays
// only for the cells its mode uses, not for clearing the whole segment.
class VideoSegment {
 public:
  VideoSegment();  // throws std::bad_alloc when the host has no memory
  ~VideoSegment();
  VideoSegment(const VideoSegment&) = delete;
  VideoSegment& operator=(const VideoSegment&) = delete;

  uint8_t& operator[](uint16_t offset) { return memory_->bytes[offset]; }
  uint8_t operator[](uint16_t offset) const { return memory_->bytes[offset]; }

  // Page 0, TextGeometry::page_bytes() long.
  uint8_t* page0() { return memory_->bytes; }
  const uint8_t* page0() const { return memory_->bytes; }
  // The character plane of page 0, one entry per cell in the cells' order.
  PlaneChar* plane0() { return memory_->plane; }
  const PlaneChar* plane0() const { return memory_->plane; }

 private:
  struct Memory {
    uint8_t bytes[65536];
    PlaneChar plane[kPlaneCells];
  };
  Memory* memory_;
};

// Sets `cells` plane characters to kPcChar.
void clear_plane(PlaneChar* plane, size_t cells);
// relay_page for a character plane.
void relay_plane(const PlaneChar* from, TextGeometry from_geometry, PlaneChar* to,
                 TextGeometry to_geometry);

// Fills `bytes` of a page image with blanks in the normal attribute.
void blank_page(uint8_t* page, size_t bytes = kPageBytes);

// Copies a page of geometry `from` into one of geometry `to`, cell by cell
// from the top left: what does not fit is cut, what is new is blank.
void relay_page(const uint8_t* from, TextGeometry from_geometry, uint8_t* to,
                TextGeometry to_geometry);

}  // namespace kivo

#endif  // KIVO_HOST_VIDEO_H_
