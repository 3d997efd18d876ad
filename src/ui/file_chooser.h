// The file chooser: the pick list, in which the user steps through a list of
// names one at a time or types a name or pattern of their own, and the
// expansion of such a name or pattern, through the DOS directory search,
// into the path of one existing file (with a further pick list of the sorted
// matches when several match).
//
// One FileChooser per run. Its typed-name buffer, path buffer, match buffer
// and match table are reused by every call: a caller copies a returned name
// before the next pick list or expansion. Used by start-up and the file
// cycle (the first file, append, choose), the merge command and the
// mass-delete string file.
#ifndef KIVO_UI_FILE_CHOOSER_H_
#define KIVO_UI_FILE_CHOOSER_H_

#include <cstddef>
#include <cstdint>
#include <string>

#include "config/settings.h"
#include "dos/dos_limits.h"
#include "host/machine.h"
#include "screen/screen.h"
#include "ui/dialogs.h"

namespace kivo {

inline constexpr size_t kMatchBufferBytes = 3328;
inline constexpr int16_t kMatchTableEntries = 256;
inline constexpr int16_t kPickRow = 10;

// A match as the directory search reports it.
struct FoundEntry {
  char name[kDtaNameBytes] = {};
  uint16_t time = 0;
  uint16_t date = 0;
  uint32_t size = 0;
  uint8_t attribute = 0;
};

// Copies a match from the transfer area; returns its attribute byte.
uint8_t copy_found_entry(const DiskTransferArea& dta, FoundEntry& entry);

// Entry i of the table points at the i-th name of the packed buffer; stops
// after `count` entries or at the empty name that ends the list. Returns
// the entries filled.
int16_t build_name_table(char** table, int16_t count, char* buffer);

// Sorts names in ascending byte order (a bubble sort that keeps equal names
// in their order).
void sort_names(char** table, int16_t count);

class FileChooser {
 public:
  FileChooser(Screen& scr, const Settings& settings, Dialogs& dialogs)
      : scr_(scr), settings_(settings), dialogs_(dialogs) {}

  // Offers the names (count may be 0, or many more than a 16-bit count
  // holds) from entry `index` on, each shown by its real name (see
  // long_names.h). Returns the name taken with Enter (and sets index to
  // it), the path of a typed name that expanded to an existing file the
  // user may read and write, or null after Esc (index unchanged). A typed
  // name with a control character is refused. The box stays on the screen.
  const char* pick_file(char* const* names, int count, int& index);

  // Turns a name or pattern of at most kDosNameChars into the path of one
  // existing file in the path buffer, or null (nothing matches, the user left
  // the list of matches, the name holds a control character, or the path
  // would not fit). A leading "~" is the home directory (typed_names.h).
  char* expand_pattern(const char* pattern);

  // Packs the names matching the pattern, whose attributes include all of
  // `attributes`, into the buffer, each with its NUL and the list ended by
  // an empty name; a name is stored only when it and the final NUL fit.
  // Returns the names stored. Leaves the transfer area as it found it.
  int16_t find_files(const char* pattern, char* buffer, size_t size, uint16_t attributes);

  char typed_name[kNameBufferBytes] = {};  // edited to at most kDosNameChars
  char path_buffer[kDosNameBytes] = {};
  char match_buffer[kMatchBufferBytes] = {};
  char* match_table[kMatchTableEntries] = {};

 private:
  // pick_file over names that lie in `directory` (a DOS directory part),
  // as the matches of a pattern do.
  const char* pick_in(char* const* names, int count, int& index, const std::string& directory);
  void draw_box();
  void show_name(char* const* names, int count, int n, const std::string& directory);
  bool may_read_and_write(const char* path);

  Screen& scr_;
  const Settings& settings_;
  Dialogs& dialogs_;
};

}  // namespace kivo

#endif  // KIVO_UI_FILE_CHOOSER_H_
