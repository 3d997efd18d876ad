#include "host/host_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace kivo {
namespace {

FileKind kind_of(mode_t mode) {
  if (S_ISREG(mode)) return FileKind::kRegular;
  if (S_ISDIR(mode)) return FileKind::kDirectory;
  if (S_ISCHR(mode)) return FileKind::kCharDevice;
  if (S_ISBLK(mode)) return FileKind::kBlockDevice;
  if (S_ISFIFO(mode)) return FileKind::kFifo;
  if (S_ISSOCK(mode)) return FileKind::kSocket;
  return FileKind::kOther;
}

// Whether the user may give a file of this owner and group away, as a
// rename over it does: the superuser always, another user only for a file
// of the user's own in a group the user is in.
bool may_keep_owner(const struct stat& s) {
  if (geteuid() == 0) return true;
  if (s.st_uid != geteuid()) return false;
  if (s.st_gid == getegid()) return true;
  gid_t groups[256];
  const int n = ::getgroups(256, groups);
  for (int i = 0; i < n; ++i) {
    if (groups[i] == s.st_gid) return true;
  }
  return false;
}

// The controlling terminal's own name: /dev/tty, character device 5,0.
constexpr unsigned kTtyMajor = 5, kTtyMinor = 0;

// The process's file mode creation mask, read without changing it (which
// umask() alone cannot do).
mode_t process_umask() {
  if (FILE* f = std::fopen("/proc/self/status", "r")) {
    char line[128];
    unsigned mask = 0;
    bool found = false;
    while (!found && std::fgets(line, sizeof line, f) != nullptr) {
      found = std::sscanf(line, "Umask: %o", &mask) == 1;
    }
    std::fclose(f);
    if (found) return static_cast<mode_t>(mask);
  }
  const mode_t mask = ::umask(022);
  ::umask(mask);
  return mask;
}

// Returns only the error code, so the callable must store its own result, as the lambdas here do
// with fd and n.
int retry_eintr(auto call) {
  for (;;) {
    if (call() >= 0) return 0;
    if (errno != EINTR) return errno;
  }
}

// A host file's status; `terminal` tells whether a character device is the
// machine's terminal.
HostStat from_stat(const struct stat& s, bool writable, bool terminal) {
  HostStat st;
  st.kind = kind_of(s.st_mode);
  st.size = static_cast<uint64_t>(s.st_size);
  st.mtime = static_cast<int64_t>(s.st_mtime);
  st.writable = writable;
  st.links = static_cast<uint64_t>(s.st_nlink);
  st.owned = s.st_uid == geteuid();
  st.others_may_write = (s.st_mode & 0022) != 0 || (s.st_uid != geteuid() && s.st_uid != 0);
  st.replaceable = S_ISREG(s.st_mode) && s.st_nlink == 1 && may_keep_owner(s);
  st.terminal = S_ISCHR(s.st_mode) && terminal;
  st.device = static_cast<uint64_t>(s.st_dev);
  st.inode = static_cast<uint64_t>(s.st_ino);
  return st;
}

}  // namespace

void PosixFiles::set_terminal(int fd, bool controlling) {
  // The device behind the descriptor: a terminal opened as /dev/tty reports
  // its own device through TIOCGDEV.
  unsigned int device = 0;
  struct stat s;
  if (::ioctl(fd, TIOCGDEV, &device) == 0) {
    terminal_device_ = device;
  } else if (::fstat(fd, &s) == 0) {
    terminal_device_ = static_cast<uint64_t>(s.st_rdev);
  } else {
    return;
  }
  terminal_known_ = true;
  terminal_controlling_ = controlling;
}

void PosixFiles::set_growing(const std::string& path) {
  struct stat s;
  growing_known_ = !path.empty() && ::stat(path.c_str(), &s) == 0;
  if (!growing_known_) return;
  growing_device_ = static_cast<uint64_t>(s.st_dev);
  growing_inode_ = static_cast<uint64_t>(s.st_ino);
}

void PosixFiles::mark_growing(HostStat& st) const {
  st.growing = growing_known_ && st.device == growing_device_ && st.inode == growing_inode_;
}

bool PosixFiles::is_terminal_device(uint64_t device) const {
  return terminal_known_ && (device == terminal_device_ ||
                             (terminal_controlling_ && device == makedev(kTtyMajor, kTtyMinor)));
}

int PosixFiles::open(const std::string& path, HostOpen how, int& fd) {
  // A terminal opened here never becomes the process's controlling one.
  int flags = O_CLOEXEC | O_NOCTTY;
  switch (how) {
    case HostOpen::kRead:
      flags |= O_RDONLY;
      break;
    case HostOpen::kWrite:
      flags |= O_WRONLY;
      break;
    case HostOpen::kReadWrite:
      flags |= O_RDWR;
      break;
    case HostOpen::kCreate:
      flags |= O_WRONLY | O_CREAT | O_TRUNC;
      break;
    case HostOpen::kCreateNew:
    case HostOpen::kCreatePrivate:
      flags |= O_WRONLY | O_CREAT | O_EXCL;
      break;
  }
  const mode_t mode = how == HostOpen::kCreatePrivate ? 0600 : 0666;
  // Without O_NONBLOCK, opening a named pipe waits for its other end, and
  // nothing could end that wait.
  const int err = retry_eintr([&] { return fd = ::open(path.c_str(), flags | O_NONBLOCK, mode); });
  if (err) return err;
  struct stat s;
  if (::fstat(fd, &s) == 0 && S_ISFIFO(s.st_mode) && how != HostOpen::kReadWrite) {
    pipes_.push_back({fd, path, how != HostOpen::kRead});  // see read() and write()
  } else {
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  }
  return 0;
}

int PosixFiles::read(int fd, void* buf, size_t count, size_t& got) {
  got = 0;
  const Pipe* pipe = pipe_of(fd);
  for (;;) {
    ssize_t n = 0;
    const int err = retry_eintr([&] { return n = ::read(fd, buf, count); });
    if (pipe == nullptr) {
      if (!err) got = static_cast<size_t>(n);
      return err;
    }
    if (!err && n > 0) {
      got = static_cast<size_t>(n);
      return 0;
    }
    if (err && err != EAGAIN) return err;
    // No data: the end only when a writer has come and gone (Linux reports
    // a hang-up then, and not before the first writer).
    struct pollfd p = {fd, POLLIN, 0};
    if (!err && ::poll(&p, 1, 0) > 0 && (p.revents & POLLHUP) != 0 && (p.revents & POLLIN) == 0) {
      return 0;
    }
    if (waiter_ != nullptr) {
      waiter_->wait_for_pipe(fd, pipe->path, false);
    } else {
      p.revents = 0;
      ::poll(&p, 1, -1);
    }
  }
}

// The result points into pipes_, which open() and close() change, so it must not be used after
// either; read() and write() hold it across the waiter's call.
const PosixFiles::Pipe* PosixFiles::pipe_of(int fd) const {
  for (const Pipe& p : pipes_) {
    if (p.fd == fd) return &p;
  }
  return nullptr;
}

int PosixFiles::write(int fd, const void* buf, size_t count, size_t& put) {
  put = 0;
  const char* p = static_cast<const char*>(buf);
  const Pipe* pipe = pipe_of(fd);
  while (put < count) {
    ssize_t n = 0;
    // Resumes after a partial write: with count 10 and 4 bytes taken, the next call offers 6 bytes
    // from p + 4.
    int err = retry_eintr([&] { return n = ::write(fd, p + put, count - put); });
    if (err == EAGAIN && pipe != nullptr) {
      // A pipe whose reader does not take the bytes yet.
      if (waiter_ != nullptr) {
        waiter_->wait_for_pipe(fd, pipe->path, true);
      } else {
        struct pollfd w = {fd, POLLOUT, 0};
        ::poll(&w, 1, -1);
      }
      continue;
    }
    if (err) return err;
    // No progress without an error would loop forever, so it is reported as a full disk.
    if (n == 0) return ENOSPC;
    put += static_cast<size_t>(n);
  }
  return 0;
}

int PosixFiles::seek(int fd, int64_t offset, int whence, int64_t& position) {
  off_t r = ::lseek(fd, static_cast<off_t>(offset), whence);
  if (r < 0) return errno;
  position = static_cast<int64_t>(r);
  return 0;
}

int PosixFiles::close(int fd) {
  // The record goes first because the system may give the same number to the next file opened,
  // which would then be handled as a pipe.
  std::erase_if(pipes_, [fd](const Pipe& p) { return p.fd == fd; });
  // A close interrupted by a signal has still released the descriptor.
  if (::close(fd) == 0 || errno == EINTR) return 0;
  return errno;
}

int PosixFiles::stat(const std::string& path, HostStat& st) {
  struct stat s;
  if (::stat(path.c_str(), &s) != 0) return errno;
  // Writable means some write permission bit is set (see PosixFiles).
  st = from_stat(s, (s.st_mode & 0222) != 0, S_ISCHR(s.st_mode) && is_terminal_device(s.st_rdev));
  mark_growing(st);
  return 0;
}

int PosixFiles::fstat(int fd, HostStat& st) {
  struct stat s;
  if (::fstat(fd, &s) != 0) return errno;
  int flags = fcntl(fd, F_GETFL);
  st = from_stat(s, flags >= 0 && (flags & O_ACCMODE) != O_RDONLY,
                 S_ISCHR(s.st_mode) && is_terminal_device(s.st_rdev));
  mark_growing(st);
  return 0;
}

int PosixFiles::link_status(const std::string& path, HostLink& link) {
  struct stat s;
  if (::lstat(path.c_str(), &s) != 0) return errno;
  link = HostLink{};
  link.owned = s.st_uid == geteuid();
  if (!S_ISLNK(s.st_mode)) return 0;
  link.is_link = true;
  std::string text(static_cast<size_t>(s.st_size > 0 ? s.st_size : 256), '\0');
  for (;;) {
    const ssize_t n = ::readlink(path.c_str(), text.data(), text.size());
    if (n < 0) return errno;
    if (static_cast<size_t>(n) < text.size()) {
      text.resize(static_cast<size_t>(n));
      break;
    }
    text.resize(text.size() * 2);  // the link grew meanwhile
  }
  link.target = std::move(text);
  return 0;
}

int PosixFiles::real_path(const std::string& path, std::string& out) {
  char* real = ::realpath(path.empty() ? "." : path.c_str(), nullptr);
  if (real == nullptr) return errno;
  out = real;
  std::free(real);
  return 0;
}

int PosixFiles::sync(int fd) {
  return retry_eintr([&] { return ::fsync(fd); });
}

int PosixFiles::set_append(int fd, bool append) {
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0) return errno;
  return ::fcntl(fd, F_SETFL, append ? flags | O_APPEND : flags & ~O_APPEND) == 0 ? 0 : errno;
}

int PosixFiles::list(const std::string& dir, std::vector<std::string>& names) {
  names.clear();
  DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
  if (d == nullptr) return errno;
  for (;;) {
    // readdir() returns null both at the end and on an error; only a cleared errno tells them
    // apart.
    errno = 0;
    struct dirent* e = ::readdir(d);
    if (e == nullptr) break;
    std::string name = e->d_name;
    if (name != "." && name != "..") names.push_back(std::move(name));
  }
  // Saved before closedir() can overwrite it. After an error the names read so far are still
  // sorted and left in place.
  int err = errno;
  ::closedir(d);
  std::sort(names.begin(), names.end());
  return err;
}

int PosixFiles::rename(const std::string& from, const std::string& to) {
  return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

int PosixFiles::replace(const std::string& from, const std::string& to) {
  struct stat old;
  if (::lstat(to.c_str(), &old) == 0 && S_ISREG(old.st_mode)) {
    // The new file takes the old one's owner and group (which clears any
    // set-user-ID bit) and then its mode.
    struct stat now;
    if (::stat(from.c_str(), &now) != 0) return errno;
    if ((now.st_uid != old.st_uid || now.st_gid != old.st_gid) &&
        ::chown(from.c_str(), old.st_uid, old.st_gid) != 0) {
      return errno;
    }
    if (::chmod(from.c_str(), old.st_mode & 07777) != 0) return errno;
  } else if (::chmod(from.c_str(), 0666 & ~process_umask()) != 0) {
    return errno;
  }
  return rename(from, to);
}

int PosixFiles::remove(const std::string& path) {
  return ::unlink(path.c_str()) == 0 ? 0 : errno;
}

}  // namespace kivo
