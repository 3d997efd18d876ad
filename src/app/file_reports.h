// What the viewer tells the user, in a box that waits for a key, when a
// file it was asked to use cannot be used: a file to append, merge or
// choose that cannot be opened, a load that skipped a read, settings that
// could not be saved, an export target that is the terminal. Each box
// names the file where there is one and gives the reason in the standard
// library's words, or the program's own (dos.h).
#ifndef KIVO_APP_FILE_REPORTS_H_
#define KIVO_APP_FILE_REPORTS_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "ui/dialogs.h"

namespace kivo {

namespace texts {
inline constexpr char kReadFault[] =
    "Read error, partial file loaded.  Touch space bar to continue...";
inline constexpr char kCannotOpen[] = "Cannot open ";
inline constexpr char kSettingsNotSaved[] = "Settings not saved";
inline constexpr char kCannotExportTo[] = "Cannot export to ";
}  // namespace texts

// The characters a box's text may take: from column 5 to the blank before
// the frame's right edge.
inline constexpr size_t kBoxTextChars = 71;

// `lead`, the name, ": " and the reason, made to fit `width` characters by
// cutting the name's front (to "..." and its end), so that the reason
// stays whole; a name that cannot keep even that much is left out.
// With `utf8` the name is UTF-8 and is fitted by screen columns.
std::string fitted_report(std::string_view lead, std::string_view name, std::string_view reason,
                          size_t width = kBoxTextChars, bool utf8 = false);

// Shows the report in a box at `row` and waits for a key.
void report_in_box(Dialogs& dialogs, int16_t row, std::string_view lead, std::string_view name,
                   int error);

}  // namespace kivo

#endif  // KIVO_APP_FILE_REPORTS_H_
