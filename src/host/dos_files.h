// The DOS file services over the host's file system (host_files.h): file
// handles, the directory search with its transfer area, file attributes and
// file status, renaming and deleting, the wildcard expansion of a program's
// arguments, DOS names mapped to host paths (dos_names.h) and the
// critical-error hook (critical_errors.h).
//
// Errors of the file services are the C library's errno numbers (ENOENT,
// EACCES, ENOSPC, ...), as the program's standard library reports them;
// the directory search returns DOS error codes.
#ifndef KIVO_HOST_DOS_FILES_H_
#define KIVO_HOST_DOS_FILES_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "host/critical_errors.h"
#include "host/dos_names.h"
#include "host/host_files.h"
#include "host/ports.h"

namespace kivo {

// A file service's result: a value (handle, count, position, attributes)
// when error is 0.
struct DosResult {
  int32_t value = 0;
  int error = 0;
  // A read or write whose device fault the critical-error handler answered
  // "ignore": it counts as done, but its data was not read or written.
  bool skipped = false;
  bool ok() const { return error == 0; }
};

// DOS error codes of the directory search.
inline constexpr int kDosFileNotFound = 2;
inline constexpr int kDosPathNotFound = 3;
inline constexpr int kDosNoMoreFiles = 18;

// DOS file attribute bits.
inline constexpr uint8_t kAttrReadOnly = 0x01;
inline constexpr uint8_t kAttrHidden = 0x02;
inline constexpr uint8_t kAttrSystem = 0x04;
inline constexpr uint8_t kAttrDirectory = 0x10;
inline constexpr uint8_t kAttrArchive = 0x20;

// INT 21h AX=3Dxxh access codes.
enum class DosAccess : uint8_t { kRead = 0, kWrite = 1, kReadWrite = 2 };

// The Disk Transfer Area of the directory search, in DOS's layout. The name
// field holds host names of up to 255 bytes and their terminator, so code
// that packs names must check that each name fits rather than assume 13
// bytes. The first 21 bytes are DOS's own: they carry the search on to the
// next find-next call.
inline constexpr size_t kDtaAttrOffset = 21;  // 8-bit
inline constexpr size_t kDtaTimeOffset = 22;  // 16-bit packed time
inline constexpr size_t kDtaDateOffset = 24;  // 16-bit packed date
inline constexpr size_t kDtaSizeOffset = 26;  // 32-bit size
inline constexpr size_t kDtaNameOffset = 30;  // NUL-terminated name
inline constexpr size_t kDtaNameBytes = 256;
inline constexpr size_t kDtaBytes = kDtaNameOffset + kDtaNameBytes;

struct DiskTransferArea {
  std::array<uint8_t, kDtaBytes> bytes{};
};

// File status as the standard library's stat reports it.
inline constexpr uint16_t kStatDirectory = 0x4000;
inline constexpr uint16_t kStatRegular = 0x8000;
inline constexpr uint16_t kStatReadable = 0x0100;
inline constexpr uint16_t kStatWritable = 0x0080;
struct DosFileStatus {
  uint16_t mode = 0;
  uint64_t size = 0;  // the host's true size, which may pass DOS's 32 bits
  int64_t mtime = 0;  // seconds since 1970
  // What the host says of the file beyond the standard library's fields.
  FileKind kind = FileKind::kOther;
  uint64_t links = 1;        // its names (hard links)
  bool owned = false;        // it belongs to the user
  bool replaceable = false;  // a new file put in its place would be what it is (HostStat)
  bool terminal = false;     // the terminal the machine draws on
  // The machine itself still writes it: standard input's copy while the
  // stream lasts.
  bool growing = false;
  // Which file it is: the same pair means the same file.
  uint64_t device = 0, inode = 0;
};

// The file a name leads to, at the end of its symbolic links.
struct DosTarget {
  bool exists = false;            // the file is there; otherwise the name would create it
  DosFileStatus status;           // when it exists
  bool through_link = false;      // the name is a symbolic link (or several, one to the next)
  bool links_owned = true;        // each of them belongs to the user
  bool shared_directory = false;  // others may write the directory the file is in
};

// The critical errors answered so far by letting a read or write count as
// done (see DosResult::skipped).
struct SkippedTransfers {
  int reads = 0;
  int writes = 0;
};

// The host ports and parts the file services use.
struct DosFilesPorts {
  HostFiles& files;
  Console& console;          // told of every file service; ends the program
  Environment& environment;  // HOME, the root of the one drive
  Clock& clock;              // the local time of a file's last write
};

class DosFiles {
 public:
  DosFiles(const DosFiles&) = delete;
  DosFiles& operator=(const DosFiles&) = delete;

  // --- Directory search and attributes (INT 21h) -----------------------------
  // 1Ah and 2Fh. The machine starts with a transfer area of its own.
  void dos_set_dta(DiskTransferArea* dta) { dta_ = dta; }
  DiskTransferArea* dos_get_dta() { return dta_; }
  // 4Eh and 4Fh: find the first and next name matching the pattern whose
  // attributes the search attributes allow (hidden, system and directory
  // entries only when asked for; never "." or ".."). Fills the transfer area;
  // returns 0 or a DOS error code.
  int dos_find_first(const char* pattern, uint16_t attributes);
  int dos_find_next();
  // 4300h: the attributes of a file or directory.
  DosResult dos_get_attributes(const char* name);
  // The file status behind the standard library's stat.
  int dos_file_status(const char* name, DosFileStatus& status);
  // The same of an open handle.
  int dos_handle_status(int handle, DosFileStatus& status);
  // What a name leads to (DosTarget): 0, or the error when the directory it
  // leads into cannot be found or its links go round (ELOOP).
  int dos_target_status(const char* name, DosTarget& target);

  // --- File handles (INT 21h) ------------------------------------------------
  // 3Dh, 3Ch, 3Fh, 40h, 42h, 3Eh. Opening an existing read-only file for
  // writing, or creating over it, fails with EACCES.
  DosResult dos_open(const char* name, DosAccess access);
  DosResult dos_create(const char* name);
  // 5Bh: creates a file that does not exist yet; EEXIST when the name stands
  // for anything, a link included, so that nothing else is written through it.
  DosResult dos_create_new(const char* name);
  DosResult dos_read(int handle, void* buf, uint16_t count);
  DosResult dos_write(int handle, const void* buf, uint16_t count);
  // A handle open for writing that is moved to the end of its file (offset
  // 0 from the end) writes at the file's end at every write from then on,
  // wherever others have taken the end meanwhile, until it is moved again.
  DosResult dos_seek(int handle, int32_t offset, uint8_t origin);
  // The handle is free afterwards, also when the close failed. The file of
  // a handle made by dos_create_beside is removed.
  int dos_close(int handle);
  // 68h: writes what the host holds of the file to its disk.
  int dos_commit(int handle);

  // --- Replacing a file whole ------------------------------------------------
  // 5Ah, in the directory of a name's file: creates an empty file under a
  // name that stands for nothing yet ("1A2B3C4D.$$$") in the directory of
  // the file `name` leads to (through its symbolic links), readable by the
  // user alone while it is written, and opens it for writing, to take that
  // file's place through dos_put_in_place. `target`
  // gets what the name led to at that moment: the file that will be
  // replaced. Closing the handle instead removes the new file, and only it.
  DosResult dos_create_beside(const char* name, DosTarget& target);
  // Closes a handle of dos_create_beside and renames its file over the
  // target (taking a replaced file's mode, owner and group first, or with
  // none the mode of a file created anew; a read-only file is not replaced:
  // EACCES, as DOS would not delete it). On
  // failure the new file is removed and the target stays as it was; value
  // is 1 when the close succeeded and the renaming failed. The handle is
  // free afterwards.
  DosResult dos_put_in_place(int handle);
  // 56h: gives a file another name; 0 or the error. Unlike DOS's, it
  // replaces a file of the new name, in one step, so that a file written
  // under a temporary name can take the place of the old one without a
  // moment in which the name stands for no file. A read-only file of the
  // new name is not replaced (EACCES), as DOS would not delete it.
  int dos_rename(const char* from, const char* to);
  // 41h: deletes a file; 0 or the error. A read-only file stays (EACCES).
  int dos_delete(const char* name);

  // --- Critical errors (INT 24h) ---------------------------------------------
  // The handler is called for device errors during the file services,
  // before they return.
  void install_critical_error_handler(CriticalErrorHandler handler) {
    critical_.install(std::move(handler));
  }
  const SkippedTransfers& skipped_transfers() const { return skipped_; }

  // --- Names -----------------------------------------------------------------
  // See DosNames.
  std::string host_path(std::string_view dos_name) const { return names_.host_path(dos_name); }
  void substitute_drive(char letter, std::string_view directory) {
    names_.substitute_drive(letter, directory);
  }
  // INT 21h 7160h CL=02h, as a long-name DOS offers it: the name with each
  // alias replaced by the host name it stands for, in the PC's characters,
  // for showing to the user; with `utf8` in UTF-8, the host's own names,
  // for a display that shows UTF-8.
  std::string dos_long_name(std::string_view dos_name, bool utf8 = false) const {
    return names_.long_name(dos_name, utf8);
  }
  static bool name_matches(std::string_view pattern, std::string_view name) {
    return DosNames::name_matches(pattern, name);
  }

  // The wildcard expansion DOS programs get before they start: every
  // argument holding "*" or "?" is replaced by the names it matches
  // (directories included), each with the argument's directory prefix as
  // typed and the names of one argument sorted by byte value; an argument
  // that matches nothing stays as it is.
  std::vector<std::string> expand_arguments(const std::vector<std::string>& args);
  // What a DOS program is given for the host's command line: each name in
  // the PC's characters, a part that DOS cannot hold by its alias
  // (DosNames::program_name), the wildcards expanded, and a name still
  // longer than DOS holds as D:\name, the drive standing for its directory.
  std::vector<std::string> program_arguments(const std::vector<std::string>& host_args);

 protected:
  // `cwd` is the host directory that relative names start from ("" for the
  // process's own).
  DosFiles(const DosFilesPorts& ports, std::string cwd);
  // Closes the handles still open.
  ~DosFiles();

 private:
  struct Handle {
    bool used = false;
    int fd = -1;
    std::string path;
    bool device = false;
    bool writing = false;
    bool append = false;  // moved to its file's end (see dos_seek)
    // A handle of dos_create_beside: the host path of the file it replaces,
    // and which file its own is.
    std::string replaces;
    uint64_t file_device = 0, file_inode = 0;
  };
  struct Found {
    std::string name;
    uint8_t attr = 0;
    uint16_t time = 0, date = 0;
    uint32_t size = 0;
  };
  struct Search {
    uint32_t id = 0;
    std::vector<Found> matches;
  };

  Handle* handle(int h);
  DosResult open_handle(const char* name, HostOpen how);
  DosResult open_path(const std::string& path, HostOpen how);
  // Where a host path leads (see DosTarget); `final_path` is the file's
  // host path. 0 or the errno.
  int resolve(const std::string& path, std::string& final_path, DosTarget& target);
  // Removes the file a handle of dos_create_beside made, once it is sure
  // that the name still stands for that file.
  void remove_made_file(const Handle& h);
  static DosFileStatus status_of(const HostStat& st);
  // The host's stat of a DOS name under the critical-error rules; 0 or the
  // errno.
  int stat_name(const char* name, std::string& path, HostStat& st);
  // The DOS attributes of a host file.
  static uint8_t classify(const std::string& path, const HostStat& st);
  // DOS packs the local date and time of the last write into two words.
  void pack_time(int64_t mtime, uint16_t& time, uint16_t& date);
  void fill_dta(const Found& f);
  int search(std::string_view pattern, uint16_t attributes, std::vector<Found>& out);

  HostFiles& files_;
  Console& console_;
  Clock& clock_;
  DosNames names_;
  CriticalErrors critical_;
  DiskTransferArea own_dta_;
  DiskTransferArea* dta_ = &own_dta_;
  std::deque<Search> searches_;
  uint32_t next_search_id_ = 1;
  std::array<Handle, 20> handles_;
  SkippedTransfers skipped_;
  uint32_t next_temporary_ = 0;  // the seed of the names dos_create_beside tries
};

}  // namespace kivo

#endif  // KIVO_HOST_DOS_FILES_H_
