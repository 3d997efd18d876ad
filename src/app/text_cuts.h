// What the user is told of a text that holds only part of its file: the
// word the statistics box shows, and the note on standard error when the
// program ends, which names the file, where it was cut, and how to see all
// of it.
#ifndef KIVO_APP_TEXT_CUTS_H_
#define KIVO_APP_TEXT_CUTS_H_

#include <cstdint>
#include <optional>
#include <string>

#include "text/line_store.h"

namespace kivo {

// The environment variable that sets the line table's capacity (the
// command line's --lines sets it for the program).
inline constexpr char kLinesVariable[] = "KIVO_LINES";
// The variable that names the copy of standard input the program views,
// so that a note on it speaks of standard input.
inline constexpr char kStdinVariable[] = "KIVO_STDIN";

// "partial: " and what stopped the load, for the statistics box.
std::string partial_text(const TextCut& cut);
// One line for standard error, its line feed included. stdin_copy: the
// name of standard input's copy, or null.
std::string cut_note(const TextCut& cut, const char* stdin_copy = nullptr);
// The table's capacity a KIVO_LINES value asks for: its digits, or none
// when it is not a number.
std::optional<int64_t> line_capacity(const char* value);

}  // namespace kivo

#endif  // KIVO_APP_TEXT_CUTS_H_
