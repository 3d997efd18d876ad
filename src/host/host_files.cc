#include "host/host_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace kivo {
namespace {

HostStat from_stat(const struct stat& s, bool writable) {
  // `writable`: whether anyone may write the file, or, for a descriptor,
  // whether it was opened for writing.
  HostStat st;
  if (S_ISREG(s.st_mode)) {
    st.kind = FileKind::kRegular;
  } else if (S_ISDIR(s.st_mode)) {
    st.kind = FileKind::kDirectory;
  } else if (S_ISCHR(s.st_mode)) {
    st.kind = FileKind::kCharDevice;
  } else {
    st.kind = FileKind::kOther;
  }
  st.size = static_cast<uint64_t>(s.st_size);
  st.mtime = static_cast<int64_t>(s.st_mtime);
  st.writable = writable;
  return st;
}

int retry_eintr(auto call) {
  for (;;) {
    if (call() >= 0) return 0;
    if (errno != EINTR) return errno;
  }
}

}  // namespace

int PosixFiles::open(const std::string& path, HostOpen how, int& fd) {
  int flags = O_CLOEXEC;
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
      flags |= O_WRONLY | O_CREAT | O_EXCL;
      break;
  }
  // Without O_NONBLOCK, opening a named pipe waits for its other end, and
  // nothing could end that wait.
  const int err = retry_eintr([&] { return fd = ::open(path.c_str(), flags | O_NONBLOCK, 0666); });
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
  std::erase_if(pipes_, [fd](const Pipe& p) { return p.fd == fd; });
  // A close interrupted by a signal has still released the descriptor.
  if (::close(fd) == 0 || errno == EINTR) return 0;
  return errno;
}

int PosixFiles::stat(const std::string& path, HostStat& st) {
  struct stat s;
  if (::stat(path.c_str(), &s) != 0) return errno;
  st = from_stat(s, (s.st_mode & 0222) != 0);
  return 0;
}

int PosixFiles::fstat(int fd, HostStat& st) {
  struct stat s;
  if (::fstat(fd, &s) != 0) return errno;
  int flags = fcntl(fd, F_GETFL);
  st = from_stat(s, flags >= 0 && (flags & O_ACCMODE) != O_RDONLY);
  return 0;
}

int PosixFiles::list(const std::string& dir, std::vector<std::string>& names) {
  names.clear();
  DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
  if (d == nullptr) return errno;
  for (;;) {
    errno = 0;
    struct dirent* e = ::readdir(d);
    if (e == nullptr) break;
    std::string name = e->d_name;
    if (name != "." && name != "..") names.push_back(std::move(name));
  }
  int err = errno;
  ::closedir(d);
  std::sort(names.begin(), names.end());
  return err;
}

int PosixFiles::rename(const std::string& from, const std::string& to) {
  std::string target = to;
  struct stat link;
  if (::lstat(to.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
    // A settings file kept elsewhere behind a link: the file is replaced,
    // not the link.
    char* real = ::realpath(to.c_str(), nullptr);
    if (real != nullptr) {
      target = real;
      std::free(real);
    }
  }
  struct stat old;
  if (::stat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode)) {
    ::chmod(from.c_str(), old.st_mode & 07777);
  }
  return ::rename(from.c_str(), target.c_str()) == 0 ? 0 : errno;
}

int PosixFiles::remove(const std::string& path) {
  return ::unlink(path.c_str()) == 0 ? 0 : errno;
}

}  // namespace kivo
