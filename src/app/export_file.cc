#include "app/export_file.h"

#include <cerrno>

#include "dos/dos.h"

namespace kivo {
namespace {

// Whether a new file can take the place of what the name leads to: a
// read-only file is written in place, where its open is refused.
bool replaceable(const DosTarget& target) {
  return !target.exists || (target.status.replaceable && (target.status.mode & kStatWritable) != 0);
}

}  // namespace

bool is_terminal(Machine& pc, const char* name) {
  DosFileStatus status;
  return pc.dos_file_status(name, status) == 0 && status.terminal;
}

int ExportFile::open(const char* name, const char* mode) {
  replacing_ = false;
  if (is_terminal(pc_, name)) return kErrorIsTerminal;
  DosTarget target;
  if (mode[0] == 'w' && pc_.dos_target_status(name, target) == 0 && replaceable(target)) {
    const int err = file_.open_replacement(name, mode, target);
    // What the name leads to now is what the new file would replace.
    if (err == 0 && replaceable(target)) {
      replacing_ = true;
      return 0;
    }
    file_.close();
    // Only a directory that refuses new names leaves the file to be written
    // in place; any other failure (a read-only or full disk) would strike
    // there too, after the old content was gone.
    if (err != 0 && err != EACCES && err != EPERM) return err;
  }
  // In place: appending, a file a new one cannot stand in for, or a
  // directory that takes no new file.
  return file_.open(name, mode);
}

int ExportFile::finish() {
  if (replacing_) return file_.commit().error == 0 ? 0 : -1;
  // Closing flushes first; a failed flush or close both mean lost output.
  const bool flushed = file_.flush() == 0;
  const bool closed = file_.close() == 0;
  return flushed && closed ? 0 : -1;
}

}  // namespace kivo
