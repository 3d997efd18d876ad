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
// stream's error indicator stays set, and flush and close report it.
#ifndef KIVO_DOS_DOS_FILE_H_
#define KIVO_DOS_DOS_FILE_H_

#include <array>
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
  bool is_open() const { return handle_ >= 0; }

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
  // Flushes and closes. Returns 0 or -1 (also when not open).
  int close();

  bool error() const { return error_ != 0; }
  int error_code() const { return error_; }
  bool at_end() const { return eof_ && pos_ == len_; }

 private:
  static constexpr size_t kBufferBytes = 65535;  // the largest DOS read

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
  bool held_cr_ = false;  // a carriage return that ended the last chunk read
  int error_ = 0;
  size_t pos_ = 0;
  size_t len_ = 0;
  std::array<uint8_t, kBufferBytes> buf_;
};

}  // namespace kivo

#endif  // KIVO_DOS_DOS_FILE_H_
