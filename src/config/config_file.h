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
// of its bytes in the record.
[[nodiscard]] SettingsLoad load_settings(Machine& pc, const char* path, Settings& settings,
                                         MarkerState marker);

// What save_settings did.
enum class SettingsSave {
  kSaved,
  kCannotWrite,     // the file cannot be created or replaced (read-only)
  kWriteFellShort,  // the write or the close failed (a full disk, a failing drive)
};

// Writes the record with the live marker row put into it, through a
// temporary file in the same directory ("KIVO.$$$" for "KIVO.CFG") that
// replaces the old file only when written whole; on failure the old file
// stays as it was and the temporary file is removed.
[[nodiscard]] SettingsSave save_settings(Machine& pc, const char* path, Settings& settings,
                                         int16_t marker_row);

// Sets every field that has a default; the reserved byte, the unused bits of
// marker_word and the bytes after each text's terminator stay as they are.
// A default name that would not fit its field with config_dir is left
// empty.
void default_settings(Settings& settings, const char* config_dir, MarkerState marker);

}  // namespace kivo

#endif  // KIVO_CONFIG_CONFIG_FILE_H_
