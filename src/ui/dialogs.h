// Dialog boxes and prompts: every question, message and text prompt of the
// program in one kind of box (a three-row double-line frame from column 2 to
// 77, text from column 5 on its middle row, an optional centred title on its
// bottom border), drawn in the dialog colour straight over the screen, and
// the key waits behind them; also the full-screen help page, laid out from
// the keys it is given, and the tables of titles and texts the other parts
// use.
//
// The boxes save nothing of what lies beneath; callers redraw. One Dialogs
// per run, used by the viewer, loading, the file chooser and the commands.
#ifndef KIVO_UI_DIALOGS_H_
#define KIVO_UI_DIALOGS_H_

#include <array>
#include <cinttypes>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "config/settings.h"
#include "screen/screen.h"

namespace kivo {

// Titles drawn on a frame's bottom border, by index.
inline constexpr const char* kTitles[] = {
    "Press Space Bar To Continue",
    "Use arrow keys to scroll, <CR> to load, ESC to escape.",
    "Enter text to find, then press <CR>.",
    "Enter line number to Goto, then press <CR>",
    "Enter target filename, then press <CR>",
};
inline constexpr int16_t kNoTitle = -1;
inline constexpr int16_t kTitleContinue = 0;
inline constexpr int16_t kTitlePickList = 1;
inline constexpr int16_t kTitleFind = 2;
inline constexpr int16_t kTitleGoto = 3;
inline constexpr int16_t kTitleTarget = 4;

// The program's prompt, question and message texts.
namespace texts {
inline constexpr char kYesNo[] = "yn";
inline constexpr char kEmptyPrompt[] = "";
inline constexpr char kOutOfMemory[] =
    "Out of memory, partial file loaded.  Touch space bar to continue...";
inline constexpr char kLineLimit[] =
    "Line limit reached, partial file loaded.  Touch space bar to continue...";
inline constexpr char kInvalidFileName[] = "Invalid file name.  Touch space bar to continue...";
inline constexpr char kFileOutputError[] = "File Output Error.  Touch space bar to continue . . .";
inline constexpr char kFileErrorSource[] = "File Error, Source File";
inline constexpr char kGotoPrompt[] = "Goto: ";
inline constexpr char kFindPrompt[] = "Find: ";
inline constexpr char kFilenamePrompt[] = "Enter Filename: ";
inline constexpr char kOverwriteAppendExit[] = "O)verwrite, A)ppend or E)xit?";
inline constexpr char kOverwriteAnswers[] = "oae";
inline constexpr char kInvalidTryAgain[] = "Invalid filename.  Try again?  Y/N";
inline constexpr char kExitQuestion[] = "Exit kivo, are you sure?  Y/N";
inline constexpr char kDeleteAllQuestion[] =
    "Delete ALL lines that include the string.  Are you sure? Y/N";
inline constexpr char kEmptyBlock[] =
    "The marked block is empty: mark its first line with F7 and its last with F8";
inline constexpr char kNothingToUndo[] = "Nothing to undo.  Touch space bar to continue...";
inline constexpr char kKeepOnlyQuestion[] =
    "Delete all lines that do NOT include the string.  Are you sure? Y/N";
inline constexpr char kLinesDeleteFormat[] = "Lines Delete:  %" PRId64;
inline constexpr char kDeleteBlankLines[] = "Delete Blank Lines";
inline constexpr char kCouldNotFindFormat[] = "Could not find: %s";
inline constexpr char kCaseSenseFormat[] = "Case sense is \"%s\".  Toggle?  Y/N";
inline constexpr char kChangeDeleteFileName[] = "Change delete string file name? Y/N";
inline constexpr char kVersionTitle[] = "TARNIV-DRX Version 1.00";
}  // namespace texts

inline constexpr int16_t kFrameColumn = 2;
inline constexpr int16_t kTextColumn = 5;
// The characters a box's text shows, from kTextColumn to the column before
// its right border.
inline constexpr size_t kBoxTextWidth = 72;

// A text as a box shows it: a longer one cut with "..." at the box's edge,
// line feeds and carriage returns as blanks, so that it never writes a row
// outside its box.
std::string box_text(std::string_view text);
inline constexpr int kHelpRows = 25;
inline constexpr int kHelpColumns = 80;
// The row of the program's notice, below the rows of keys.
inline constexpr int kHelpNoticeRow = 23;

// One key on the help page: its row, which of the two columns of keys it
// stands in, its name there and what it does. The names of the left column
// end at screen column 12, those of the right one at 55; " - " and the
// text follow.
enum class HelpColumn : uint8_t { kLeft, kRight };
struct HelpEntry {
  int16_t row = -1;  // outside 0 .. kHelpNoticeRow - 1: not on the page
  HelpColumn column = HelpColumn::kLeft;
  std::string_view key;
  std::string_view text;
};

// The help page: 25 lines of exactly 80 characters, NUL-terminated.
using HelpPage = std::array<std::array<char, kHelpColumns + 1>, kHelpRows>;

// The page with the entries in their places and the program's notice on
// row 23, the rest blank. An entry that would not fit its row is left out.
HelpPage lay_out_help(std::span<const HelpEntry> entries);

class Dialogs {
 public:
  Dialogs(Screen& scr, const Settings& settings) : scr_(scr), settings_(settings) {}

  // Writes the text (when given) at the output position, drops keys typed
  // ahead, waits for one key and returns its code (the extended code of an
  // extended key). Leaves the cursor and text_attr alone.
  uint16_t wait_key(const char* text);
  // The three frame rows from (row, 2), in the current text_attr.
  void dlg_frame(int16_t row);
  // Title `index`, as "< title >", centred on the row.
  void dlg_title(int16_t index, int16_t row);
  // A box with the text (see box_text); with wait, waits for a fresh key
  // and returns it.
  uint16_t dlg_message(int16_t wait, int16_t row, const char* text);
  // A box as wide as the text needs, up to the screen's width, centred,
  // waiting for a key: for a message that the usual box would cut.
  uint16_t dlg_wide_message(int16_t row, const char* text);
  // The same for a text in UTF-8 (one that holds a name on a display that
  // shows UTF-8), shown as its characters.
  uint16_t dlg_message_utf8(int16_t wait, int16_t row, std::string_view text);
  Machine& pc() { return scr_.pc(); }
  // A box with the question; returns the answer, one of the letters of
  // `answers` (capitals folded). Keys typed ahead may answer it.
  uint16_t dlg_ask(int16_t row, const char* question, const char* answers);
  // Reads keys until one, folded to lower case, is in `answers`; other keys,
  // extended keys whole, are ignored silently.
  uint16_t read_answer(const char* answers);
  // A box with the prompt and the line editor on `buffer` (max_length bytes
  // with the terminator); returns 13 for Enter, 27 for Esc. The buffer holds
  // the edited text either way.
  int16_t dlg_input(int16_t row, int16_t title, const char* prompt, char* buffer,
                    int16_t max_length);
  // The full-screen help page until a key is pressed.
  void show_help(const HelpPage& page);
  // The first row of a box on the screen's last three rows (22 on the
  // 25-row screen), where the goto and export boxes stand.
  int16_t bottom_box_row() const { return static_cast<int16_t>(screen_rows() - 3); }
  int16_t screen_rows() const { return scr_.bios_screen_rows(); }

 private:
  // The three frame rows of a box `width` columns wide from (row, column).
  void frame_at(int16_t row, int16_t column, int width);

  Screen& scr_;
  const Settings& settings_;
};

}  // namespace kivo

#endif  // KIVO_UI_DIALOGS_H_
