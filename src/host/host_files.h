// The host's file system as the machine's DOS services use it: a narrow
// abstract class and its POSIX implementation (the in-memory and
// fault-injecting ones for tests are in host/testing). Paths are host paths
// (the machine has already mapped DOS names).
//
// Every operation returns 0 or an errno value and leaves its outputs
// unspecified on failure.
#ifndef KIVO_HOST_HOST_FILES_H_
#define KIVO_HOST_HOST_FILES_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace kivo {

enum class HostOpen {
  kRead,       // existing file, reading
  kWrite,      // existing file, writing, not truncated
  kReadWrite,  // existing file, both
  kCreate,     // create or truncate, writing
  kCreateNew,  // create, writing; fails (EEXIST) when the name exists, a link included
};

enum class FileKind { kRegular, kDirectory, kCharDevice, kOther };

struct HostStat {
  FileKind kind = FileKind::kOther;
  uint64_t size = 0;
  int64_t mtime = 0;      // seconds since 1970, UTC
  bool writable = false;  // some write permission bit is set (see PosixFiles)
};

class HostFiles {
 public:
  virtual ~HostFiles() = default;

  virtual int open(const std::string& path, HostOpen how, int& fd) = 0;
  virtual int read(int fd, void* buf, size_t count, size_t& got) = 0;
  virtual int write(int fd, const void* buf, size_t count, size_t& put) = 0;
  // whence: 0 start, 1 current, 2 end.
  virtual int seek(int fd, int64_t offset, int whence, int64_t& position) = 0;
  virtual int close(int fd) = 0;
  virtual int stat(const std::string& path, HostStat& st) = 0;
  virtual int fstat(int fd, HostStat& st) = 0;
  // The names in a directory, "." and ".." left out, sorted by byte value so
  // that searches report them in a fixed order.
  virtual int list(const std::string& dir, std::vector<std::string>& names) = 0;
  // Gives a file another name, replacing any file of that name in one step.
  // PosixFiles: where the name is a symbolic link to a file, the file it
  // points to is replaced and the link stays; the replaced file's
  // permissions pass to the new one.
  virtual int rename(const std::string& from, const std::string& to) = 0;
  virtual int remove(const std::string& path) = 0;
};

// Waits, on behalf of PosixFiles, for a named pipe to have data or lose its
// writer, so that the wait can show what it waits for and let the user end
// the program meanwhile. Implemented by the terminal machine.
class PipeWaiter {
 public:
  virtual ~PipeWaiter() = default;
  // Returns once fd polls readable (writable, when `writing`) or hung up;
  // may end the process.
  virtual void wait_for_pipe(int fd, const std::string& path, bool writing) = 0;
};

// The real file system. A file counts as writable when some write
// permission bit is set: the PC's read-only attribute means a file nobody
// may write, not one this user may not write, so that another user's
// readable file is not taken for read-only (writing it still fails, with
// the host's error) and a file made read-only stays so for the superuser.
//
// Opening never waits: a named pipe with no writer opens at once for
// reading (and one with no reader fails to open for writing, ENXIO), and a
// read from a pipe waits for data or the end of its writer, a write to one
// for its reader to take the bytes, through the PipeWaiter, or a plain poll
// without one. A pipe that no writer has opened yet is not at its end.
class PosixFiles : public HostFiles {
 public:
  void set_pipe_waiter(PipeWaiter* waiter) { waiter_ = waiter; }

  int open(const std::string& path, HostOpen how, int& fd) override;
  int read(int fd, void* buf, size_t count, size_t& got) override;
  int write(int fd, const void* buf, size_t count, size_t& put) override;
  int seek(int fd, int64_t offset, int whence, int64_t& position) override;
  int close(int fd) override;
  int stat(const std::string& path, HostStat& st) override;
  int fstat(int fd, HostStat& st) override;
  int list(const std::string& dir, std::vector<std::string>& names) override;
  int rename(const std::string& from, const std::string& to) override;
  int remove(const std::string& path) override;

 private:
  struct Pipe {
    int fd;
    std::string path;
    bool writing;
  };
  const Pipe* pipe_of(int fd) const;
  PipeWaiter* waiter_ = nullptr;
  std::vector<Pipe> pipes_;  // named pipes, kept non-blocking
};

}  // namespace kivo

#endif  // KIVO_HOST_HOST_FILES_H_
