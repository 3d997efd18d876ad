// How the block export writes its target, so that an export that fails
// loses nothing it was not asked to replace:
// - a regular file overwritten gets its new content in a new file beside it,
//   which takes its place (with its mode, owner and group) only once written
//   whole; where a new file in its place could not be what it is (a device,
//   a named pipe, a file with other names, one whose owner the user cannot
//   keep) it is written in place;
// - a file created is written the same way, so that a failed create leaves
//   no file;
// - a file appended to is written at its end at every write, so that what
//   another program appends meanwhile stays.
// The terminal the program draws on is no target.
#ifndef KIVO_APP_EXPORT_FILE_H_
#define KIVO_APP_EXPORT_FILE_H_

#include "dos/dos_file.h"
#include "host/machine.h"

namespace kivo {

// Whether a name leads to the terminal the program draws on.
bool is_terminal(Machine& pc, const char* name);

class ExportFile {
 public:
  explicit ExportFile(Machine& pc) : pc_(pc), file_(pc) {}

  // Opens the target for a new content ("w") or for adding at its end
  // ("a"), in text mode or with "b" in binary. Returns 0, or the error
  // (kErrorIsTerminal for the terminal) with nothing written.
  int open(const char* name, const char* mode);
  // The stream the block is written to.
  DosFile& file() { return file_; }
  // Flushes and closes, putting a new file in its target's place only now.
  // Returns 0, or -1 when anything was lost; the target then holds what it
  // held, unless it was written in place.
  int finish();

 private:
  Machine& pc_;
  DosFile file_;
  bool replacing_ = false;
};

}  // namespace kivo

#endif  // KIVO_APP_EXPORT_FILE_H_
