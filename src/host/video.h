// Text-mode video memory and the hardware facts of the 80x25 text screen.
//
// Each video segment is a 64 KB image addressed with 16-bit offsets, so no
// offset a caller computes can leave it. Page 0, the first 4,000 bytes, is
// what the display shows: 25 rows of 80 cells, each a character byte followed
// by an attribute byte. Owned by the Machine; the screen library writes into
// it directly, the presenters read page 0.
#ifndef KIVO_HOST_VIDEO_H_
#define KIVO_HOST_VIDEO_H_

#include <array>
#include <cstddef>
#include <cstdint>

namespace kivo {

inline constexpr uint16_t kColourSegment = 0xB800;  // colour adapters (every mode but 7)
inline constexpr uint16_t kMonoSegment = 0xB000;    // monochrome adapter, mode 7
inline constexpr uint8_t kColourTextMode = 3;       // 80x25 colour text
inline constexpr uint8_t kMonoTextMode = 7;         // 80x25 monochrome text
inline constexpr int kScreenRows = 25;
inline constexpr int kScreenCols = 80;
inline constexpr int kBytesPerCell = 2;
inline constexpr int kBytesPerRow = kScreenCols * kBytesPerCell;  // 160
inline constexpr int kPageBytes = kScreenRows * kBytesPerRow;     // 4,000
inline constexpr uint8_t kBlankChar = 0x20;
inline constexpr uint8_t kNormalAttr = 0x07;  // light grey on black

// Cursor shapes the BIOS sets with the mode: the scan lines of an underline
// in the 8-line colour cell and the 14-line monochrome cell.
inline constexpr uint8_t kColourCursorStart = 6, kColourCursorEnd = 7;
inline constexpr uint8_t kMonoCursorStart = 11, kMonoCursorEnd = 12;
// Bit 5 of the start line turns the cursor off.
inline constexpr uint8_t kCursorOffBit = 0x20;

constexpr size_t cell_offset(int row, int col) {
  return static_cast<size_t>(row) * kBytesPerRow + static_cast<size_t>(col) * kBytesPerCell;
}

class VideoSegment {
 public:
  uint8_t& operator[](uint16_t offset) { return bytes_[offset]; }
  uint8_t operator[](uint16_t offset) const { return bytes_[offset]; }

  // Page 0, kPageBytes long.
  uint8_t* page0() { return bytes_.data(); }
  const uint8_t* page0() const { return bytes_.data(); }

 private:
  std::array<uint8_t, 65536> bytes_{};
};

// Fills a page image with blanks in the normal attribute.
void blank_page(uint8_t* page);

}  // namespace kivo

#endif  // KIVO_HOST_VIDEO_H_
