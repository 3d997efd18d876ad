// Buffered file streams in DOS text and binary mode, on the machine's file
// handles: what the program's standard library gives it for reading text
// files, the configuration record and the exported block.
//
// Text mode reading drops a carriage return that is followed by a line feed
// and ends the data at a Ctrl-Z byte; text mode writing turns each line feed
// into a carriage return and a line feed. Binary mode translates nothing.
//
// A stream is opened and closed within one operation of its caller. Errors
// are errno values (see Machine); once a read or write has failed the
// stream's error indicator stays set, and flush and close report it. A
// read or write whose device fault was answered "ignore" is noted too: a
// stream that skipped a write fails its flush and close (EIO), though it
// writes on; one that skipped a read ends its data there.
//
// A stream opened with open_replacement writes a new file beside the one a
// name leads to, which takes that file's place only at commit(): until
// then, and whenever anything fails, the old file stays as it was, and the
// new one goes.
#ifndef KIVO_DOS_DOS_FILE_H_
#define KIVO_DOS_DOS_FILE_H_

#include <array>
#include <cerrno>
#include <cstddef>
#include <cstdint>

#include "host/machine.h"

namespace kivo {

class DosFile {
 public:
  explicit DosFile(Machine& pc) : pc_(pc) {}
  ~DosFile() { close(); }
  DosFile(const DosFile&) = delete;
  DosFile& operator=(const DosFile&) = delete;

  // Opens with a mode of the standard library: "r" (read), "w" (create or
  // empty, then write), "a" (write after the end, creating the file when it
  // is missing), each with an optional "b" for binary; "w" with "x" creates
  // only a file that does not exist (EEXIST otherwise, a link included).
  // Returns 0, or the error with the stream left closed.
  int open(const char* name, const char* mode);
  // Opens, with "w" or "wb", a new file beside the one `name` leads to (see
  // Machine::dos_create_beside, which fills `target`). Returns 0, or the
  // error with the stream left closed.
  int open_replacement(const char* name, const char* mode, DosTarget& target);
  bool is_open() const { return handle_ >= 0; }
  // The status of the file open: 0 or the error.
  int status(DosFileStatus& status) const { return pc_.dos_handle_status(handle_, status); }

  // Reads a line as the standard library's fgets does: at most size - 1
  // bytes, stopping after a line feed, then a terminator. Zero bytes in the
  // data are copied like any other byte. Returns buf, or null when the end
  // of the data (or an error) came before any byte.
  char* gets(char* buf, int size);
  // The same, returning the number of bytes stored before the terminator
  // (0 at the end of the data).
  size_t read_line(char* buf, size_t size);
  // Reads up to `count` items of `size` bytes; returns the whole items read.
  size_t read(void* buf, size_t size, size_t count);
  // Writes `count` items of `size` bytes; returns the items accepted.
  size_t write(const void* buf, size_t size, size_t count);
  // Writes a NUL-terminated text; returns 0 or -1.
  int puts(const char* text);
  // Writes what is buffered. Returns 0, or -1 when this or an earlier write
  // failed.
  int flush();
  // Flushes and closes. Returns 0 or -1 (also when not open). A
  // replacement is dropped, its target left as it was.
  int close();
  // How commit() ended: 0, or the error and whether the data had reached
  // the new file whole, only putting it in place having failed.
  struct Commit {
    int error = 0;
    bool data_whole = false;
  };
  // Flushes a replacement, writes it to the disk, closes it and puts it in
  // place of its target; on failure the target stays as it was. A stream
  // opened otherwise is closed as by close().
  Commit commit();

  bool error() const { return error_ != 0 || write_skipped_; }
  int error_code() const { return error_ != 0 ? error_ : write_skipped_ ? EIO : 0; }
  bool at_end() const { return eof_ && pos_ == len_; }
  // A read whose device fault was ignored ended the data early.
  bool read_skipped() const { return read_skipped_; }

 private:
  static constexpr size_t kBufferBytes = 65535;  // the largest DOS read

  // Closes what is open and sets the stream up for the mode.
  void reset(const char* mode);
  bool fill();
  // Applies text mode to the n bytes just read; returns the bytes kept.
  size_t translate(size_t n);
  bool put_byte(uint8_t byte);
  bool drain();

  Machine& pc_;
  int handle_ = -1;
  bool text_ = true;
  bool writing_ = false;
  bool eof_ = false;
  bool held_cr_ = false;    // a carriage return that ended the last chunk read
  bool replacing_ = false;  // opened with open_replacement
  bool read_skipped_ = false;
  bool write_skipped_ = false;
  int error_ = 0;
  size_t pos_ = 0;
  size_t len_ = 0;
  std::array<uint8_t, kBufferBytes> buf_;
};

}  // namespace kivo

#endif  // KIVO_DOS_DOS_FILE_H_
