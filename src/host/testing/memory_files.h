// A file system in memory, for tests where the disk is not the point:
// directories and regular files under "/", with the write permission a test
// gives them, all the user's own, behaving as PosixFiles does for the calls the machine makes
// (the same errno values, names listed in byte order, a file kept alive by
// its open descriptors after it was removed). There are no links, pipes or
// devices. Paths are absolute; a relative one starts at "/", and "." and
// ".." are resolved as written.
#ifndef KIVO_HOST_TESTING_MEMORY_FILES_H_
#define KIVO_HOST_TESTING_MEMORY_FILES_H_

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/host_files.h"

namespace kivo {

class MemoryFiles final : public HostFiles {
 public:
  MemoryFiles();

  // --- For tests -------------------------------------------------------------
  // Makes the directory and those above it; 0 or the errno.
  int make_directories(const std::string& path);
  // Writes a file whole, making the directories above it; 0 or the errno.
  int put(const std::string& path, std::string_view bytes);
  // A file's bytes; nothing when it is missing or a directory.
  std::optional<std::string> get(const std::string& path) const;
  // The names in a directory, in byte order; 0 or the errno.
  int names(const std::string& dir, std::vector<std::string>& out) const;
  // Whether the user may write the file or directory (a directory that may
  // not be written takes no new names and loses none); 0 or the errno.
  int set_writable(const std::string& path, bool writable);
  // The time of the last write (seconds since 1970); 0 or the errno.
  int set_mtime(const std::string& path, int64_t mtime);
  // Whether the machine still writes the file, as it writes standard
  // input's copy (HostStat::growing); 0 or the errno.
  int set_growing(const std::string& path, bool growing);
  // Adds bytes at the file's end, as another program writing it would; 0
  // or the errno.
  int append(const std::string& path, std::string_view bytes);

  // --- HostFiles ---------------------------------------------------------------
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
  // As rename: a file here has no mode or owner beyond being writable.
  int replace(const std::string& from, const std::string& to) override;
  int remove(const std::string& path) override;

 private:
  struct Node {
    bool directory = false;
    std::string bytes;
    std::map<std::string, std::shared_ptr<Node>> entries;  // of a directory, by name
    int64_t mtime = 0;
    bool writable = true;
    bool growing = false;
  };
  struct OpenFile {
    std::shared_ptr<Node> node;
    int64_t position = 0;
    bool reading = false;
    bool writing = false;
    bool append = false;
  };
  // A path's parent directory and last name.
  struct Place {
    std::shared_ptr<Node> dir;
    std::string name;
  };

  // The node a path names; 0 or the errno.
  int find(const std::string& path, std::shared_ptr<Node>& node) const;
  // The directory a path's last name is in; 0 or the errno ("/" has none).
  int place_of(const std::string& path, Place& place) const;
  // A new entry in a directory; 0 or the errno.
  int add(const Place& place, bool directory, std::shared_ptr<Node>& node);
  OpenFile* file(int fd);
  static HostStat stat_of(const Node& node, bool writable);

  std::shared_ptr<Node> root_;
  std::map<int, OpenFile> open_;
  int next_fd_ = 3;
};

}  // namespace kivo

#endif  // KIVO_HOST_TESTING_MEMORY_FILES_H_
