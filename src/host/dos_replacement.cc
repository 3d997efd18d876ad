// The DOS file services that replace a file whole: where a name leads
// through its symbolic links, a new file made beside the file it leads to,
// and that new file put in the old one's place.
#include <cerrno>
#include <cstdio>
#include <random>

#include "host/dos_files.h"

namespace kivo {
namespace {

// As many links as the host follows before it gives up (ELOOP).
constexpr int kMostLinks = 40;
// Names tried before dos_create_beside gives up.
constexpr int kTemporaryNamesTried = 100;

// A host path's directory ("." for none) and last name.
void split(const std::string& path, std::string& dir, std::string& name) {
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) {
    dir = ".";
    name = path;
  } else {
    dir = slash == 0 ? "/" : path.substr(0, slash);
    name = path.substr(slash + 1);
  }
}

}  // namespace

int DosFiles::resolve(const std::string& path, std::string& final_path, DosTarget& target) {
  target = DosTarget{};
  std::string at = path;
  std::string dir, name;
  for (int hops = 0;; ++hops) {
    split(at, dir, name);
    if (name.empty() || name == "." || name == "..") {
      // A name that ends in a directory: the directory itself.
      dir = at;
      name.clear();
      break;
    }
    HostLink link;
    const int err =
        critical_.guarded(FileOp::kOther, at, false, [&] { return files_.link_status(at, link); });
    if (err == ENOENT) break;  // nothing there yet
    if (err != 0) return err;
    if (!link.is_link) break;
    if (hops == kMostLinks) return ELOOP;
    target.through_link = true;
    if (!link.owned) target.links_owned = false;
    at = !link.target.empty() && link.target[0] == '/' ? link.target : join_path(dir, link.target);
  }
  std::string real_dir;
  if (int err = critical_.guarded(FileOp::kOther, dir, false,
                                  [&] { return files_.real_path(dir, real_dir); })) {
    return err;
  }
  final_path = name.empty() ? real_dir : join_path(real_dir, name);
  HostStat st;
  if (!name.empty() && files_.stat(real_dir, st) == 0)
    target.shared_directory = st.others_may_write;
  const int err = critical_.guarded(FileOp::kOther, final_path, false,
                                    [&] { return files_.stat(final_path, st); });
  if (err != 0 && err != ENOENT) return err;
  target.exists = err == 0;
  if (target.exists) target.status = status_of(st);
  return 0;
}

int DosFiles::dos_target_status(const char* name, DosTarget& target) {
  console_.on_file_call();
  const std::string path = host_path(name);
  if (path.empty()) return ENOENT;
  std::string final_path;
  return resolve(path, final_path, target);
}

DosResult DosFiles::dos_create_beside(const char* name, DosTarget& target) {
  console_.on_file_call();
  const std::string path = host_path(name);
  if (path.empty()) return {0, ENOENT};
  std::string final_path;
  if (int err = resolve(path, final_path, target)) return {0, err};
  if (target.exists && target.status.kind == FileKind::kDirectory) return {0, EISDIR};
  std::string dir, base;
  split(final_path, dir, base);
  if (next_temporary_ == 0) next_temporary_ = std::random_device{}() | 1;
  DosResult r{0, EEXIST};
  std::string made;
  for (int i = 0; i < kTemporaryNamesTried && r.error == EEXIST; ++i) {
    // A new name each try, from a sequence no other program shares.
    next_temporary_ = next_temporary_ * 1103515245u + 12345u;
    char temporary[16];
    std::snprintf(temporary, sizeof temporary, "%08X.$$$", next_temporary_);
    made = join_path(dir, temporary);
    r = open_path(made, HostOpen::kCreatePrivate);
  }
  if (!r.ok()) return r;
  Handle& h = handles_[r.value];
  h.replaces = final_path;
  HostStat st;
  if (files_.fstat(h.fd, st) == 0) {
    h.file_device = st.device;
    h.file_inode = st.inode;
  }
  return r;
}

DosResult DosFiles::dos_put_in_place(int h) {
  console_.on_file_call();
  Handle* e = handle(h);
  if (e == nullptr || e->replaces.empty()) return {0, EBADF};
  const Handle made = *e;
  const int closed =
      critical_.guarded(FileOp::kClose, made.path, false, [&] { return files_.close(made.fd); });
  *e = Handle{};
  if (closed != 0) {
    remove_made_file(made);
    return {0, closed};
  }
  // A read-only file is not replaced, as DOS would not delete it.
  HostStat old;
  int renamed =
      files_.stat(made.replaces, old) == 0 && old.kind == FileKind::kRegular && !old.writable
          ? EACCES
          : 0;
  if (renamed == 0) {
    renamed = critical_.guarded(FileOp::kOther, made.path, false,
                                [&] { return files_.replace(made.path, made.replaces); });
  }
  if (renamed != 0) {
    remove_made_file(made);
    return {1, renamed};
  }
  return {0, 0};
}

void DosFiles::remove_made_file(const Handle& h) {
  // Only the file this handle made: a name that others have since given to
  // another file, or to a link, is left alone.
  HostLink link;
  HostStat st;
  if (files_.link_status(h.path, link) != 0 || link.is_link) return;
  if (files_.stat(h.path, st) != 0 || st.device != h.file_device || st.inode != h.file_inode) {
    return;
  }
  files_.remove(h.path);
}

}  // namespace kivo
