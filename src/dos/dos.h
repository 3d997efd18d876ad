// Thin wrappers of the DOS services that the program's directory search
// uses (INT 21h 1Ah, 2Fh, 4Eh, 4Fh, 4300h) and of rename and delete (56h,
// 41h), and the standard library's error report. Called by the file
// chooser, the export, start-up and the configuration file.
#ifndef KIVO_DOS_DOS_H_
#define KIVO_DOS_DOS_H_

#include <cstdint>

#include "host/machine.h"

namespace kivo {

inline DiskTransferArea* get_transfer_area(Machine& pc) {
  return pc.dos_get_dta();
}
inline void set_transfer_area(Machine& pc, DiskTransferArea* dta) {
  pc.dos_set_dta(dta);
}
// 0 on success, else DOS's error code.
inline int find_first_match(Machine& pc, const char* pattern, uint16_t attributes) {
  return pc.dos_find_first(pattern, attributes);
}
inline int find_next_match(Machine& pc) {
  return pc.dos_find_next();
}

// 4300h: 0 with the attributes in `attr`, or the error.
inline int get_file_attributes(Machine& pc, const char* name, uint8_t& attr) {
  DosResult r = pc.dos_get_attributes(name);
  if (r.ok()) attr = static_cast<uint8_t>(r.value);
  return r.error;
}

// 56h and 41h, as the standard library's rename and remove: 0 or the error.
// The rename replaces a file of the new name unless it is read-only.
inline int rename_file(Machine& pc, const char* from, const char* to) {
  return pc.dos_rename(from, to);
}
inline int delete_file(Machine& pc, const char* name) {
  return pc.dos_delete(name);
}

// The part of a path after its last backslash or slash (the machine takes
// either as a separator).
const char* base_name(const char* path);

// Errors of the program's own, numbered past the host's errno values, each
// with a text in the manner of the standard library's.
inline constexpr int kErrorIsTerminal = 0x10001;     // the terminal the program draws on
inline constexpr int kErrorIsDevice = 0x10002;       // a device where a file was wanted
inline constexpr int kErrorIsPipe = 0x10003;         // a named pipe where a file was wanted
inline constexpr int kErrorNotRegular = 0x10004;     // a socket or another special file
inline constexpr int kErrorForeignLink = 0x10005;    // a symbolic link of another user
inline constexpr int kErrorForeignTarget = 0x10006;  // a link to a file of another user
inline constexpr int kErrorForeignFile = 0x10007;    // another user's file where others write

// The text of an error: the standard library's for an errno value, the
// program's own for the errors above.
const char* error_text(int error);

// Writes "message: <text of error>" and a line feed to standard error, as
// the standard library's perror does.
void report_error(Machine& pc, const char* message, int error);

// Writes the text and a line feed to standard output, as puts does.
void print_line(Machine& pc, const char* text);

}  // namespace kivo

#endif  // KIVO_DOS_DOS_H_
