// The configuration file: the settings record as a bare 164-byte file with
// the signature "TARNIV", read once at start-up and written only when the
// user asks (F2), and the defaults used when there is no valid file.
//
// The live marker row is kept outside the record (it belongs to the view);
// loading and defaulting also set the marker style that the status line last
// applied, so that the first redraw sees no change of style.
#ifndef KIVO_CONFIG_CONFIG_FILE_H_
#define KIVO_CONFIG_CONFIG_FILE_H_

#include <cstdint>

#include "config/settings.h"
#include "host/machine.h"

namespace kivo {

// Where the marker row and the applied marker style go.
struct MarkerState {
  int16_t& marker_row;
  int16_t& applied_marker_style;
};

// What load_settings found.
enum class SettingsLoad {
  kLoaded,       // the record was read whole and carries the signature
  kNoFile,       // the file cannot be opened
  kNotSettings,  // it is shorter than the record or carries no signature
};

// Reads the record; once loaded, its out-of-range position and marker style
// are brought into range. A file that is not a settings file may leave some
// of its bytes in the record. Only a regular file is read (kNoFile for
// anything else): a named pipe or a device could keep the start waiting.
[[nodiscard]] SettingsLoad load_settings(Machine& pc, const char* path, Settings& settings,
                                         MarkerState marker);

// What save_settings did.
enum class SettingsSave {
  kSaved,
  kRefused,         // the name leads to what is no settings file of the user's (below)
  kCannotWrite,     // the file cannot be created or replaced (read-only, no directory)
  kWriteFellShort,  // the write or the close failed (a full disk, a failing drive)
};

// Why the settings may not be written where a name leads (0 when they may):
// only a missing file is created and only a regular file replaced, never a
// device (kErrorIsDevice, or kErrorIsTerminal for the terminal), a named
// pipe (kErrorIsPipe), a directory (EISDIR) or another special file
// (kErrorNotRegular); a symbolic link is followed only when it (and each
// link after it) belongs to the user (kErrorForeignLink) and so does the
// file it leads to (kErrorForeignTarget); in a directory that others may
// write only the user's own file is replaced (kErrorForeignFile); a
// read-only file stays (EACCES).
int settings_refusal(const DosTarget& target);

// Writes the record with the live marker row put into it, to a new file
// beside the file the name leads to (under a name that stood for nothing)
// that replaces it only once written whole; on failure or refusal the old
// file stays as it was, and only that new file is removed. `error`, when
// given, gets why a save failed (an errno value or one of the program's own
// errors of dos.h).
[[nodiscard]] SettingsSave save_settings(Machine& pc, const char* path, Settings& settings,
                                         int16_t marker_row, int* error = nullptr);

// Sets every field that has a default; the reserved byte, the unused bits of
// marker_word and the bytes after each text's terminator stay as they are.
// A default name that would not fit its field with config_dir is left
// empty.
void default_settings(Settings& settings, const char* config_dir, MarkerState marker);

}  // namespace kivo

#endif  // KIVO_CONFIG_CONFIG_FILE_H_
