// How the status row and the line-number column are laid out for numbers of
// any size, as pure functions of the numbers' width, the screen's width and
// the name's length.
//
// Every number on the status row (the current line, Start, Stop, Lines) and
// in the line-number column takes the same width: the fewest digits that
// hold the largest of them, never fewer than five. With numbers of up to
// five digits on 80 columns the row is the DOS program's, cell for cell.
// When wider numbers make that row longer than the screen, it gives up, in
// this order and only as far as it must: the blanks that pad a short name
// to its 13 columns, two of the three closing blanks, the second blank of
// every gap (the loading notice's run of blanks before the name), the word
// "Current" of "< Current Line", the two blanks before the current line's
// number, the blanks before the block marks' own digits, and at last the
// start of the name, which then begins with "...". What a later step frees
// beyond the need comes back; a wider screen puts its spare columns before
// the name.
#ifndef KIVO_VIEW_STATUS_LAYOUT_H_
#define KIVO_VIEW_STATUS_LAYOUT_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace kivo {

inline constexpr int16_t kMinNumberColumns = 5;
inline constexpr int16_t kStatusNameColumns = 13;

// The fewest digits that hold every number from 1 to `largest`, at least
// kMinNumberColumns.
int16_t number_columns(int64_t largest);

// "[00042]: ": the line-number prefix of line n (from 1) with its number in
// `columns` digits, leading zeros filling them.
std::string line_number_prefix(int64_t n, int16_t columns);

struct StatusLayout {
  bool loading = false;
  int16_t number_columns = kMinNumberColumns;
  // The block marks' fields: number_columns but on a row too tight for it.
  int16_t start_columns = kMinNumberColumns;
  int16_t stop_columns = kMinNumberColumns;
  int16_t lead_blanks = 2;   // before the current line's number
  bool short_label = false;  // "< Line" for "< Current Line"
  int16_t gap = 2;           // blanks between the fields
  int16_t loading_gap = 14;  // blanks after the loading notice
  int16_t name_columns = kStatusNameColumns;
  int16_t trailing_blanks = 3;
  int16_t widen = 0;  // a wider screen's spare columns, before the name

  // The column where the status text starts, right of the current line's
  // number and its blank.
  int16_t text_column() const;
  // The row's width, the current line's number included.
  int width() const;
  // The screen column right after the name's field.
  int name_end() const { return width() - trailing_blanks; }
  friend bool operator==(const StatusLayout&, const StatusLayout&) = default;
};

// The numbers right of the current line's, counted from 1, and a notice
// that may take the block marks' place.
struct StatusNumbers {
  int64_t start = 1, stop = 1, lines = 0;
  // When not empty, shown in the marks' columns instead, cut or padded to
  // them: 25 on the DOS row.
  std::string_view notice = {};
};

// The layout of a status row on a screen of screen_columns for numbers of
// `digits` columns, the block marks in `numbers` and a name of name_length
// characters (at most 13); `loading` for the loading notice, which shows no
// numbers right of the current line's. The row is as wide as the screen
// unless even the shortest form is wider, when it is to be cut at the
// screen's edge.
StatusLayout status_line_layout(int16_t screen_columns, int16_t digits, size_t name_length,
                                bool loading, const StatusNumbers& numbers);

// The current line's field: the lead blanks, n right-aligned in the
// numbers' width and one blank.
std::string current_number_text(const StatusLayout& layout, int64_t n);

// The status text from text_column() on: the loading notice or the marks
// (or the notice in their place) and the count, then the name right-aligned
// in its field (shortened from the left with "..." when the field is
// narrower) and the closing blanks, whose last ones show `tag` when there
// are more of them than it has characters.
std::string format_status_text(const StatusLayout& layout, const StatusNumbers& numbers,
                               std::string_view name, std::string_view tag = {});

}  // namespace kivo

#endif  // KIVO_VIEW_STATUS_LAYOUT_H_
