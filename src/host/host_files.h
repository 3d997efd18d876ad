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
  // As kCreateNew, readable and writable by the user alone until replace()
  // gives it its final mode, so that nobody reads what it holds meanwhile.
  kCreatePrivate,
};

enum class FileKind { kRegular, kDirectory, kCharDevice, kBlockDevice, kFifo, kSocket, kOther };

struct HostStat {
  FileKind kind = FileKind::kOther;
  uint64_t size = 0;
  int64_t mtime = 0;      // seconds since 1970, UTC
  bool writable = false;  // some write permission bit is set (see PosixFiles)
  uint64_t links = 1;     // the names it has (hard links)
  bool owned = false;     // it belongs to the user
  // Someone other than the user and the superuser may write it (a group or
  // world write bit, or another owner): of a directory, others may put
  // names in it or take them away.
  bool others_may_write = false;
  // A new file renamed over it would be what it is: a regular file with
  // one name, whose owner and group the user can give the new file.
  bool replaceable = false;
  bool terminal = false;  // the terminal the machine draws on (see PosixFiles)
  bool growing = false;   // the machine still writes it (see PosixFiles::set_growing)
  // Which file it is: the same pair means the same file.
  uint64_t device = 0, inode = 0;
};

// What a name is before any symbolic link is followed.
struct HostLink {
  bool is_link = false;
  bool owned = false;  // the link (or the file, when it is none) belongs to the user
  std::string target;  // a link's text, as it was written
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
  // The name itself, its last symbolic link not followed.
  virtual int link_status(const std::string& path, HostLink& link) = 0;
  // The absolute path of an existing file or directory with every symbolic
  // link, "." and ".." resolved.
  virtual int real_path(const std::string& path, std::string& out) = 0;
  // Writes what the host holds of the file to its disk.
  virtual int sync(int fd) = 0;
  // With `append`, every write of the descriptor goes to the file's end at
  // the moment of the write (what another program wrote meanwhile stays).
  virtual int set_append(int fd, bool append) = 0;
  // The names in a directory, "." and ".." left out, sorted by byte value so
  // that searches report them in a fixed order.
  virtual int list(const std::string& dir, std::vector<std::string>& names) = 0;
  // Gives a file another name, replacing whatever that name stands for (a
  // symbolic link itself, not what it leads to) in one step.
  virtual int rename(const std::string& from, const std::string& to) = 0;
  // Renames a file made with kCreatePrivate over `to`, as rename does, once
  // it has what the file it replaces had: a regular file's mode, owner and
  // group (nothing is renamed when they cannot pass on); with no regular
  // file there, the mode a file created anew gets.
  virtual int replace(const std::string& from, const std::string& to) = 0;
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
// The terminal the machine draws on (set_terminal) is reported as such by
// stat, under any name that leads to it: its own device, and /dev/tty,
// which stands for the process's controlling terminal.
//
// Opening never waits: a named pipe with no writer opens at once for
// reading (and one with no reader fails to open for writing, ENXIO), and a
// read from a pipe waits for data or the end of its writer, a write to one
// for its reader to take the bytes, through the PipeWaiter, or a plain poll
// without one. A pipe that no writer has opened yet is not at its end.
class PosixFiles : public HostFiles {
 public:
  void set_pipe_waiter(PipeWaiter* waiter) { waiter_ = waiter; }
  // The terminal the machine draws on, open on `fd` (the controlling
  // terminal, when `controlling`), for stat to recognise it.
  void set_terminal(int fd, bool controlling);
  // The file the machine still writes, reported by stat as growing until
  // this is called again with "".
  void set_growing(const std::string& path);

  int open(const std::string& path, HostOpen how, int& fd) override;
  int read(int fd, void* buf, size_t count, size_t& got) override;
  int write(int fd, const void* buf, size_t count, size_t& put) override;
  int seek(int fd, int64_t offset, int whence, int64_t& position) override;
  int close(int fd) override;
  int stat(const std::string& path, HostStat& st) override;
  int fstat(int fd, HostStat& st) override;
  int link_status(const std::string& path, HostLink& link) override;
  int real_path(const std::string& path, std::string& out) override;
  int sync(int fd) override;
  int set_append(int fd, bool append) override;
  int list(const std::string& dir, std::vector<std::string>& names) override;
  int rename(const std::string& from, const std::string& to) override;
  int replace(const std::string& from, const std::string& to) override;
  int remove(const std::string& path) override;

 private:
  // Whether a character device of that number is the terminal.
  bool is_terminal_device(uint64_t device) const;
  void mark_growing(HostStat& st) const;
  bool terminal_known_ = false;
  bool terminal_controlling_ = false;
  uint64_t terminal_device_ = 0;  // the terminal's own device number
  bool growing_known_ = false;
  uint64_t growing_device_ = 0, growing_inode_ = 0;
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
