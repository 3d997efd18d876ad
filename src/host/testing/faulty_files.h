// Host files that fail on request, for tests: a wrapper of another
// HostFiles that makes chosen calls fail with a chosen errno, as a failing
// disk, a full one or a vanished directory would.
#ifndef KIVO_HOST_TESTING_FAULTY_FILES_H_
#define KIVO_HOST_TESTING_FAULTY_FILES_H_

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "host/host_files.h"

namespace kivo {

// The host calls that a test can make fail.
enum class HostCall { kOpen, kRead, kWrite, kSeek, kClose, kStat, kList, kRename, kRemove, kSync };
inline constexpr int kHostCallKinds = 10;

// Passes every call to another HostFiles, except those that a rule makes
// fail: a failed call returns the rule's errno without reaching the host,
// except a failed close, which releases the descriptor as a real one does.
class FaultyFiles : public HostFiles {
 public:
  explicit FaultyFiles(HostFiles& base) : base_(base) {}

  // The next `times` calls of `call` whose path contains `path_part` (any
  // path when empty; for read, write, seek and close the path the file was
  // opened with) fail with `error`, once `after` such calls have passed.
  void fail(HostCall call, int error, int times, std::string path_part, int after = 0);
  // Runs `hook` with the path before every write passed on to the host, as
  // another program writing at the same time would (null: none).
  void before_writes(std::function<void(const std::string& path)> hook) {
    before_write_ = std::move(hook);
  }
  // Calls made so far, by kind (faults included).
  int calls(HostCall call) const { return counts_[static_cast<int>(call)]; }
  // Calls passed on to the host that can change the file tree (creating
  // opens, writes, renames, removes): a stamp that stays the same while no
  // file changes.
  int changes() const { return changes_; }

  int open(const std::string& path, HostOpen how, int& fd) override;
  int read(int fd, void* buf, size_t count, size_t& got) override;
  int write(int fd, const void* buf, size_t count, size_t& put) override;
  int seek(int fd, int64_t offset, int whence, int64_t& position) override;
  int close(int fd) override;
  int stat(const std::string& path, HostStat& st) override;
  int fstat(int fd, HostStat& st) override;
  int link_status(const std::string& path, HostLink& link) override;
  int real_path(const std::string& path, std::string& out) override;
  // Faults match the path the file was opened with.
  int sync(int fd) override;
  int set_append(int fd, bool append) override;
  int list(const std::string& dir, std::vector<std::string>& names) override;
  // Faults match the old name; a replace is a rename for the faults.
  int rename(const std::string& from, const std::string& to) override;
  int replace(const std::string& from, const std::string& to) override;
  int remove(const std::string& path) override;

 private:
  struct Rule {
    HostCall call;
    int error;
    int times;
    std::string path_part;
    int after;
  };
  struct OpenFile {
    int fd;
    std::string path;
  };

  int fault(HostCall call, const std::string& path);
  const std::string& path_of(int fd) const;

  HostFiles& base_;
  std::vector<Rule> rules_;
  std::vector<OpenFile> open_;
  int counts_[kHostCallKinds] = {};
  std::function<void(const std::string&)> before_write_;
  int changes_ = 0;
};

}  // namespace kivo

#endif  // KIVO_HOST_TESTING_FAULTY_FILES_H_
