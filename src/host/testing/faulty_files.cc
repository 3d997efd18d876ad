/*
 * Puts a layer of scripted failures and counters in front of another HostFiles. Most operations
 * first ask fault() whether a rule applies and return its error if so; otherwise the call goes on
 * to base_. Descriptors carry no name, so open records each one's path and close drops it, which
 * lets calls on a descriptor be matched by path.
 */
#include "host/testing/faulty_files.h"

#include <algorithm>

namespace kivo {

void FaultyFiles::fail(HostCall call, int error, int times, std::string path_part, int after) {
  rules_.push_back({call, error, times, std::move(path_part), after});
}

// Counts the call, then takes the first matching rule that is ready to fail. Returns 0 when the
// call may go on.
int FaultyFiles::fault(HostCall call, const std::string& path) {
  ++counts_[static_cast<int>(call)];
  for (Rule& r : rules_) {
    if (r.call == call && r.times > 0 && path.find(r.path_part) != std::string::npos) {
      // A rule still counting down lets the search go on, so one call can count down several
      // rules. With after 1 and times 2, the first matching call passes, the next two fail and the
      // fourth passes.
      if (r.after > 0) {
        --r.after;
        continue;
      }
      --r.times;
      return r.error;
    }
  }
  return 0;
}

// A descriptor not opened through this object gets an empty path, which matches just the rules
// whose path_part is empty.
const std::string& FaultyFiles::path_of(int fd) const {
  static const std::string kNone;
  for (const OpenFile& f : open_) {
    if (f.fd == fd) return f.path;
  }
  return kNone;
}

int FaultyFiles::open(const std::string& path, HostOpen how, int& fd) {
  if (int e = fault(HostCall::kOpen, path)) return e;
  if (how == HostOpen::kCreate || how == HostOpen::kCreateNew || how == HostOpen::kCreatePrivate) {
    // Counted before the host is asked, so a creating open that the host then refuses counts as a
    // change too.
    ++changes_;
  }
  int e = base_.open(path, how, fd);
  if (e == 0) open_.push_back({fd, path});
  return e;
}

int FaultyFiles::read(int fd, void* buf, size_t count, size_t& got) {
  if (int e = fault(HostCall::kRead, path_of(fd))) return e;
  return base_.read(fd, buf, count, got);
}

int FaultyFiles::write(int fd, const void* buf, size_t count, size_t& put) {
  if (int e = fault(HostCall::kWrite, path_of(fd))) return e;
  if (before_write_) before_write_(path_of(fd));
  ++changes_;
  return base_.write(fd, buf, count, put);
}

int FaultyFiles::seek(int fd, int64_t offset, int whence, int64_t& position) {
  if (int e = fault(HostCall::kSeek, path_of(fd))) return e;
  return base_.seek(fd, offset, whence, position);
}

int FaultyFiles::close(int fd) {
  // A close that fails has still released the descriptor, as on Linux.
  const int e = fault(HostCall::kClose, path_of(fd));
  // The entry goes after fault() has looked up the path and before the host can hand the same
  // number out again; a stale entry would be found first and give a later file the wrong path.
  std::erase_if(open_, [fd](const OpenFile& f) { return f.fd == fd; });
  const int closed = base_.close(fd);
  return e != 0 ? e : closed;
}

int FaultyFiles::stat(const std::string& path, HostStat& st) {
  if (int e = fault(HostCall::kStat, path)) return e;
  return base_.stat(path, st);
}

int FaultyFiles::fstat(int fd, HostStat& st) {
  return base_.fstat(fd, st);
}

int FaultyFiles::link_status(const std::string& path, HostLink& link) {
  return base_.link_status(path, link);
}

int FaultyFiles::real_path(const std::string& path, std::string& out) {
  return base_.real_path(path, out);
}

int FaultyFiles::sync(int fd) {
  if (int e = fault(HostCall::kSync, path_of(fd))) return e;
  return base_.sync(fd);
}

int FaultyFiles::set_append(int fd, bool append) {
  return base_.set_append(fd, append);
}

int FaultyFiles::list(const std::string& dir, std::vector<std::string>& names) {
  if (int e = fault(HostCall::kList, dir)) return e;
  return base_.list(dir, names);
}

int FaultyFiles::rename(const std::string& from, const std::string& to) {
  if (int e = fault(HostCall::kRename, from)) return e;
  ++changes_;
  return base_.rename(from, to);
}

int FaultyFiles::replace(const std::string& from, const std::string& to) {
  if (int e = fault(HostCall::kRename, from)) return e;
  ++changes_;
  return base_.replace(from, to);
}

int FaultyFiles::remove(const std::string& path) {
  if (int e = fault(HostCall::kRemove, path)) return e;
  ++changes_;
  return base_.remove(path);
}

}  // namespace kivo
