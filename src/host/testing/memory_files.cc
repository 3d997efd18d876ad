/*
 * Keeps a tree of shared nodes under one root and serves path calls and descriptor calls from it.
 * Path calls resolve a string with find(), and those that add, move or remove a name also use
 * place_of() to get the parent directory whose map holds it. open() puts a node into the
 * descriptor table, where read(), write(), seek() and the other descriptor calls look it up
 * through file(). Tree and table both hold shared pointers, so a node lives on while either still
 * refers to it.
 */
#include "host/testing/memory_files.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>

namespace kivo {
namespace {

// The names of a path from the root, "." and ".." resolved as written.
std::vector<std::string> components(const std::string& path) {
  std::vector<std::string> parts;
  size_t start = 0;
  // The <= lets the last piece be taken even when it is empty, as after a final slash; start then
  // becomes size + 1 and ends the loop. "/a/./b//../c" gives a, c.
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    const std::string part = path.substr(start, end - start);
    if (part == "..") {
      // At the root there is nothing to drop, so "/../a" is the same as "/a".
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    start = end + 1;
  }
  return parts;
}

int64_t now() {
  return static_cast<int64_t>(std::time(nullptr));
}

}  // namespace

MemoryFiles::MemoryFiles() : root_(std::make_shared<Node>()) {
  // A Node starts as a file; without this each lookup below the root would answer ENOTDIR.
  root_->directory = true;
  root_->mtime = now();
}

// --- Lookup ---------------------------------------------------------------------

int MemoryFiles::find(const std::string& path, std::shared_ptr<Node>& node) const {
  if (path.empty()) return ENOENT;
  node = root_;
  // ".." is gone before the walk starts, so "/missing/../a" finds "/a" whether or not "missing"
  // exists. On failure node may hold the last one reached: look at the result first.
  for (const std::string& part : components(path)) {
    if (!node->directory) return ENOTDIR;
    const auto entry = node->entries.find(part);
    if (entry == node->entries.end()) return ENOENT;
    node = entry->second;
  }
  // "name/" names a directory.
  if (path.back() == '/' && !node->directory) return ENOTDIR;
  return 0;
}

// Requires the directories above to exist, but not the last name itself, so it serves names still
// to be made. "/a/b/c" gives the directory /a/b and the name "c".
int MemoryFiles::place_of(const std::string& path, Place& place) const {
  std::vector<std::string> parts = components(path);
  if (path.empty()) return ENOENT;
  if (parts.empty()) return EBUSY;  // the root has no place of its own
  place.name = parts.back();
  parts.pop_back();
  place.dir = root_;
  for (const std::string& part : parts) {
    const auto entry = place.dir->entries.find(part);
    if (entry == place.dir->entries.end()) return ENOENT;
    if (!entry->second->directory) return ENOTDIR;
    place.dir = entry->second;
  }
  return 0;
}

int MemoryFiles::add(const Place& place, bool directory, std::shared_ptr<Node>& node) {
  // A directory's permission guards its names only; writing to a file already in it depends on the
  // file's own flag.
  if (!place.dir->writable) return EACCES;
  if (place.dir->entries.count(place.name) != 0) return EEXIST;
  node = std::make_shared<Node>();
  node->directory = directory;
  node->mtime = now();
  place.dir->entries[place.name] = node;
  place.dir->mtime = node->mtime;
  return 0;
}

// The pointer goes into a std::map, so opening or closing other descriptors leaves it valid;
// closing this one ends it.
MemoryFiles::OpenFile* MemoryFiles::file(int fd) {
  const auto it = open_.find(fd);
  return it == open_.end() ? nullptr : &it->second;
}

// The caller supplies writable because the two sources differ: stat() passes the node's
// permission, fstat() whether the descriptor was opened for writing.
HostStat MemoryFiles::stat_of(const Node& node, bool writable) {
  HostStat st;
  st.kind = node.directory ? FileKind::kDirectory : FileKind::kRegular;
  st.size = node.directory ? 0 : node.bytes.size();
  st.mtime = node.mtime;
  st.writable = writable;
  st.owned = true;
  st.replaceable = !node.directory;
  // The node's address is its identity: it stays the same through a rename and is unique only
  // while the node lives.
  st.inode = reinterpret_cast<uintptr_t>(&node);
  st.growing = node.growing;
  return st;
}

// --- For tests --------------------------------------------------------------------

int MemoryFiles::make_directories(const std::string& path) {
  std::shared_ptr<Node> dir = root_;
  for (const std::string& part : components(path)) {
    const auto entry = dir->entries.find(part);
    if (entry == dir->entries.end()) {
      std::shared_ptr<Node> made;
      // A directory just made is empty and writable, so after the first one the rest cannot fail:
      // an error means nothing was made.
      if (int err = add(Place{dir, part}, true, made)) return err;
      dir = made;
    } else if (!entry->second->directory) {
      return ENOTDIR;
    } else {
      dir = entry->second;
    }
  }
  return 0;
}

int MemoryFiles::put(const std::string& path, std::string_view bytes) {
  const size_t slash = path.find_last_of('/');
  // A name right under the root, as "/a", or one with no slash has no directories to make; for
  // "/a/b/c" the part made is "/a/b".
  if (slash != std::string::npos && slash > 0) {
    if (int err = make_directories(path.substr(0, slash))) return err;
  }
  int fd = -1;
  if (int err = open(path, HostOpen::kCreate, fd)) return err;
  size_t written = 0;
  const int err = write(fd, bytes.data(), bytes.size(), written);
  // Closed whether or not the write succeeded, so no descriptor is left in the table.
  close(fd);
  return err;
}

std::optional<std::string> MemoryFiles::get(const std::string& path) const {
  std::shared_ptr<Node> node;
  if (find(path, node) != 0 || node->directory) return std::nullopt;
  return node->bytes;
}

int MemoryFiles::set_growing(const std::string& path, bool growing) {
  std::shared_ptr<Node> node;
  if (int err = find(path, node)) return err;
  // The flag is only reported through stat_of(); reads and writes take no notice of it.
  node->growing = growing;
  return 0;
}

int MemoryFiles::append(const std::string& path, std::string_view bytes) {
  std::shared_ptr<Node> node;
  if (int err = find(path, node)) return err;
  if (node->directory) return EISDIR;
  // Goes past the descriptor table and the write permission; a descriptor already open sees the
  // new bytes at its next read.
  node->bytes.append(bytes);
  return 0;
}

int MemoryFiles::set_writable(const std::string& path, bool writable) {
  std::shared_ptr<Node> node;
  if (int err = find(path, node)) return err;
  // open() tests this, write() does not: a descriptor already open for writing goes on writing.
  node->writable = writable;
  return 0;
}

int MemoryFiles::set_mtime(const std::string& path, int64_t mtime) {
  std::shared_ptr<Node> node;
  if (int err = find(path, node)) return err;
  node->mtime = mtime;
  return 0;
}

// --- Files ------------------------------------------------------------------------

int MemoryFiles::open(const std::string& path, HostOpen how, int& fd) {
  const bool exclusive = how == HostOpen::kCreateNew || how == HostOpen::kCreatePrivate;
  const bool creating = how == HostOpen::kCreate || exclusive;
  const bool writing = how != HostOpen::kRead;
  std::shared_ptr<Node> node;
  const int found = find(path, node);
  // ENOENT may also mean that a directory above is missing; place_of() then answers ENOENT itself
  // and nothing is made.
  if (found == ENOENT && creating) {
    Place place;
    if (int err = place_of(path, place)) return err;
    if (int err = add(place, false, node)) return err;
  } else if (found != 0) {
    return found;
  } else if (exclusive) {
    // Tested before kind and permission, so an exclusive creation over a directory also answers
    // EEXIST.
    return EEXIST;
  } else if (writing && node->directory) {
    return EISDIR;
  } else if (writing && !node->writable) {
    return EACCES;
  } else if (how == HostOpen::kCreate) {
    // Only kCreate empties an existing file; the other ways of opening keep its bytes.
    node->bytes.clear();
    node->mtime = now();
  }
  // Numbers only go up and are not reused, so a closed descriptor answers EBADF instead of
  // reaching another file.
  fd = next_fd_++;
  open_[fd] = OpenFile{node, 0, !writing || how == HostOpen::kReadWrite, writing, false};
  return 0;
}

int MemoryFiles::read(int fd, void* buf, size_t count, size_t& got) {
  got = 0;
  OpenFile* f = file(fd);
  if (f == nullptr || !f->reading) return EBADF;
  if (f->node->directory) return EISDIR;
  const std::string& bytes = f->node->bytes;
  const auto at = static_cast<size_t>(f->position);
  // A seek may have gone past the end; returning here also keeps the subtraction below from
  // wrapping.
  if (at >= bytes.size()) return 0;
  // With 10 bytes, position 8 and count 5, got is 2 and the position becomes 10.
  got = std::min(count, bytes.size() - at);
  std::memcpy(buf, bytes.data() + at, got);
  f->position += static_cast<int64_t>(got);
  return 0;
}

int MemoryFiles::write(int fd, const void* buf, size_t count, size_t& put) {
  put = 0;
  OpenFile* f = file(fd);
  if (f == nullptr || !f->writing) return EBADF;
  std::string& bytes = f->node->bytes;
  // Done at each write, not once in set_append(), so bytes added meanwhile by others are not
  // overwritten.
  if (f->append) f->position = static_cast<int64_t>(bytes.size());
  const auto at = static_cast<size_t>(f->position);
  // With 4 bytes, position 6 and count 3, the file grows to 9 and bytes 4 and 5 are zero.
  if (bytes.size() < at + count) bytes.resize(at + count);  // a gap reads as zero bytes
  std::memcpy(bytes.data() + at, buf, count);
  f->position += static_cast<int64_t>(count);
  f->node->mtime = now();
  put = count;
  return 0;
}

int MemoryFiles::seek(int fd, int64_t offset, int whence, int64_t& position) {
  OpenFile* f = file(fd);
  if (f == nullptr) return EBADF;
  const int64_t size = static_cast<int64_t>(f->node->bytes.size());
  // Indexed by whence: 0 the start, 1 the current position, 2 the end. With size 10, whence 2 and
  // offset -3 give 7.
  const int64_t bases[] = {0, f->position, size};
  // The range of whence must be tested before it indexes the array. A position past the end is
  // allowed.
  if (whence < 0 || whence > 2 || bases[whence] + offset < 0) return EINVAL;
  f->position = position = bases[whence] + offset;
  return 0;
}

int MemoryFiles::close(int fd) {
  return open_.erase(fd) == 1 ? 0 : EBADF;
}

int MemoryFiles::stat(const std::string& path, HostStat& st) {
  std::shared_ptr<Node> node;
  if (int err = find(path, node)) return err;
  st = stat_of(*node, node->writable);
  return 0;
}

int MemoryFiles::fstat(int fd, HostStat& st) {
  const OpenFile* f = file(fd);
  if (f == nullptr) return EBADF;
  st = stat_of(*f->node, f->writing);
  return 0;
}

int MemoryFiles::link_status(const std::string& path, HostLink& link) {
  std::shared_ptr<Node> node;
  if (int err = find(path, node)) return err;
  link = HostLink{};
  link.owned = true;
  return 0;
}

int MemoryFiles::real_path(const std::string& path, std::string& out) {
  std::shared_ptr<Node> node;
  // An empty path means the root here, though find() itself refuses one.
  if (int err = find(path.empty() ? "/" : path, node)) return err;
  out.clear();
  for (const std::string& part : components(path)) out += "/" + part;
  if (out.empty()) out = "/";
  return 0;
}

int MemoryFiles::sync(int fd) {
  // Writes go straight to the node, so only the descriptor needs checking.
  return file(fd) != nullptr ? 0 : EBADF;
}

int MemoryFiles::set_append(int fd, bool append) {
  OpenFile* f = file(fd);
  if (f == nullptr) return EBADF;
  f->append = append;
  return 0;
}

// --- Directories ------------------------------------------------------------------

int MemoryFiles::names(const std::string& dir, std::vector<std::string>& out) const {
  // Cleared before the lookup, so a failure leaves the list empty.
  out.clear();
  std::shared_ptr<Node> node;
  if (int err = find(dir.empty() ? "/" : dir, node)) return err;
  if (!node->directory) return ENOTDIR;
  for (const auto& entry : node->entries) out.push_back(entry.first);  // in byte order
  return 0;
}

int MemoryFiles::list(const std::string& dir, std::vector<std::string>& names) {
  // The parameter hides the method of the same name, hence this->.
  return this->names(dir, names);
}

int MemoryFiles::rename(const std::string& from, const std::string& to) {
  std::shared_ptr<Node> node;
  Place source, target;
  if (int err = find(from, node)) return err;
  if (int err = place_of(from, source)) return err;
  if (int err = place_of(to, target)) return err;
  if (!source.dir->writable || !target.dir->writable) return EACCES;
  const auto existing = target.dir->entries.find(target.name);
  if (existing != target.dir->entries.end()) {
    const Node& old = *existing->second;
    // Both paths name one node, so there is nothing to move.
    if (existing->second == node) return 0;
    if (old.directory != node->directory) return old.directory ? EISDIR : ENOTDIR;
    if (old.directory && !old.entries.empty()) return ENOTEMPTY;
    node->writable = old.writable;  // as PosixFiles passes the permissions on
  }
  const std::vector<std::string> inner = components(from), outer = components(to);
  // Moving /a/b to /a/b/c has {a, b} as the start of {a, b, c}. Let through, the directory would
  // become its own entry, cut off from the root and kept alive by its own pointer.
  if (node->directory && outer.size() > inner.size() &&
      std::equal(inner.begin(), inner.end(), outer.begin())) {
    return EINVAL;  // a directory cannot move into itself
  }
  source.dir->entries.erase(source.name);
  // Descriptors open on the moved node follow it; those open on a replaced file keep the old node.
  target.dir->entries[target.name] = node;
  return 0;
}

int MemoryFiles::replace(const std::string& from, const std::string& to) {
  return rename(from, to);
}

int MemoryFiles::remove(const std::string& path) {
  std::shared_ptr<Node> node;
  Place place;
  if (int err = find(path, node)) return err;
  if (node->directory) return EISDIR;
  if (int err = place_of(path, place)) return err;
  // The parent's permission decides; a file that is itself not writable can still be removed.
  if (!place.dir->writable) return EACCES;
  place.dir->entries.erase(place.name);
  return 0;
}

}  // namespace kivo
