/*
 * Carries out DOS file calls on a host file system. A name becomes a host path first, the host
 * call then usually runs inside critical_.guarded, where a device fault can be retried or ignored,
 * and the outcome returns as a DOS value with an error number. Two tables hold the state between
 * calls: handles_, whose index is the DOS handle, and searches_, whose entries are found again
 * through an id kept in the DTA. A find-next therefore needs the DTA that a find-first filled.
 */
#include "host/dos_files.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <ctime>
#include <iterator>

#include "host/pc_names.h"

namespace kivo {
namespace {

constexpr int kFirstFileHandle = 5;  // 0..4 are DOS's standard devices
constexpr uint8_t kSeekEnd = 2;
// Beyond this number the oldest search is dropped, and going on with it reports no more files.
constexpr size_t kKeptSearches = 16;

// Stores the low byte first whatever the host's byte order: 0x1234 becomes 34 12.
void put16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
void put32(uint8_t* p, uint32_t v) {
  put16(p, static_cast<uint16_t>(v));
  put16(p + 2, static_cast<uint16_t>(v >> 16));
}
// Each byte is widened before its shift, since a top byte of 0x80 or more shifted by 24 would not
// fit a signed int.
uint32_t get32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

// The host open of each DOS access code.
constexpr HostOpen kOpenFor[] = {HostOpen::kRead, HostOpen::kWrite, HostOpen::kReadWrite};

// The standard library's stat mode of each kind of host file.
struct StatMode {
  FileKind kind;
  uint16_t mode;
};
constexpr StatMode kStatModes[] = {
    {FileKind::kDirectory, kStatDirectory},
    {FileKind::kRegular, kStatRegular},
};
constexpr uint16_t kStatCharDevice = 0x2000;  // a character device or anything else

}  // namespace

DosFiles::DosFiles(const DosFilesPorts& ports, std::string cwd)
    : files_(ports.files),
      console_(ports.console),
      clock_(ports.clock),
      names_(ports.files, ports.environment, std::move(cwd)),
      critical_(ports.console) {}

// Closes what the program left open. These closes bypass critical_, so the handler is not called
// during teardown.
DosFiles::~DosFiles() {
  for (Handle& h : handles_) {
    if (h.used) files_.close(h.fd);
  }
}

// --- Directory search and attributes ------------------------------------------

uint8_t DosFiles::classify(const std::string& path, const HostStat& st) {
  // The kind of file picks one starting attribute; hidden and read-only are then added to it.
  uint8_t attr = st.kind == FileKind::kDirectory ? kAttrDirectory
                 : st.kind == FileKind::kRegular ? kAttrArchive
                                                 : kAttrSystem;
  const size_t slash = path.find_last_of('/');
  const std::string_view base = slash == std::string::npos
                                    ? std::string_view(path)
                                    : std::string_view(path).substr(slash + 1);
  // A leading dot hides a name such as ".profile", but "." and ".." are directory entries and stay
  // visible.
  if (!base.empty() && base[0] == '.' && base != "." && base != "..") attr |= kAttrHidden;
  if (!st.writable) attr |= kAttrReadOnly;
  return attr;
}

// Packs a host time into DOS's two words, with seconds halved to fit 5 bits. 15:30:45 gives 15<<11
// | 30<<5 | 22 = 0x7BD6, and 15 March 2024 gives 44<<9 | 3<<5 | 15 = 0x586F.
void DosFiles::pack_time(int64_t mtime, uint16_t& time, uint16_t& date) {
  std::tm tm{};
  // The year field counts from 1980, so an earlier year would come out negative.
  if (!clock_.local_time(mtime, tm) || tm.tm_year < 80) {
    time = 0;
    date = (0 << 9) | (1 << 5) | 1;  // 1 January 1980, DOS's first day
    return;
  }
  time = static_cast<uint16_t>(tm.tm_hour << 11 | tm.tm_min << 5 | tm.tm_sec / 2);
  date = static_cast<uint16_t>((tm.tm_year - 80) << 9 | (tm.tm_mon + 1) << 5 | tm.tm_mday);
}

// Replaces `out` with the entries that match both name and attributes. A return of 0 means at
// least one match, which dos_find_first relies on when it takes the first element.
int DosFiles::search(std::string_view pattern, uint16_t attributes, std::vector<Found>& out) {
  out.clear();
  const size_t dir_len = directory_part_length(pattern);
  const std::string_view name_part = pattern.substr(dir_len);
  // A directory part that names no directory ("A:") is the current one.
  std::string dir = dir_len == 0 ? "" : host_path(pattern.substr(0, dir_len));
  if (dir.empty()) dir = names_.cwd();
  std::vector<std::string> names;
  const int err =
      critical_.guarded(FileOp::kOther, dir, false, [&] { return files_.list(dir, names); });
  // Whatever errno the listing gave, the caller sees one DOS code.
  if (err != 0) return kDosPathNotFound;
  // Read-only and archive never keep an entry out. Other attributes must be asked for: with 0, a
  // directory or a dot file is skipped.
  const uint8_t allowed = static_cast<uint8_t>(attributes) | kAttrReadOnly | kAttrArchive;
  names_.note_listing(dir, names);
  for (const std::string& name : names) {
    // A name with an alias matches by either name.
    const bool aliased = name_fit(name) != NameFit::kHeld;
    std::string dos_name = names_.entry_name(dir, name);
    if (!name_matches(name_part, dos_name) &&
        !(aliased && name_matches(name_part, pc_shown_from_host(name)))) {
      continue;
    }
    const std::string path = join_path(dir, name);
    HostStat st;
    // An entry that cannot be examined, perhaps deleted since the listing, is left out without
    // failing the search.
    if (critical_.guarded(FileOp::kOther, path, false, [&] { return files_.stat(path, st); })) {
      continue;
    }
    Found f;
    f.attr = classify(path, st);
    if ((f.attr & ~allowed) != 0) continue;
    f.name = std::move(dos_name);
    // The size field has 32 bits, so a 5 GB file shows as 4294967295 bytes rather than wrapping to
    // a small number.
    f.size = st.size > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(st.size);
    pack_time(st.mtime, f.time, f.date);
    out.push_back(std::move(f));
  }
  return out.empty() ? kDosFileNotFound : 0;
}

void DosFiles::fill_dta(const Found& f) {
  uint8_t* d = dta_->bytes.data();
  d[kDtaAttrOffset] = f.attr;
  put16(d + kDtaTimeOffset, f.time);
  put16(d + kDtaDateOffset, f.date);
  put32(d + kDtaSizeOffset, f.size);
  // One byte of the name field is kept for the closing zero; a longer name is cut.
  const size_t n = std::min(f.name.size(), kDtaNameBytes - 1);
  std::memcpy(d + kDtaNameOffset, f.name.data(), n);
  d[kDtaNameOffset + n] = 0;
}

// When the search fails, the DTA and the kept searches stay as they were.
int DosFiles::dos_find_first(const char* pattern, uint16_t attributes) {
  console_.on_file_call();
  Search s;
  if (int err = search(pattern, attributes, s.matches); err != 0) return err;
  s.id = next_search_id_++;
  uint8_t* d = dta_->bytes.data();
  put32(d, s.id);
  // Match 0 is delivered by this call, so the next one to give is number 1.
  put32(d + 4, 1);
  fill_dta(s.matches[0]);
  // The move empties `s`, so the DTA has to be filled before it.
  searches_.push_back(std::move(s));
  if (searches_.size() > kKeptSearches) searches_.pop_front();
  return 0;
}

// Id and position are read from the DTA itself, so searches with separate DTAs can be interleaved
// without disturbing each other.
int DosFiles::dos_find_next() {
  console_.on_file_call();
  uint8_t* d = dta_->bytes.data();
  const uint32_t id = get32(d);
  const uint32_t next = get32(d + 4);
  for (const Search& s : searches_) {
    if (s.id != id) continue;
    // The position is not advanced at the end, so further calls give the same answer.
    if (next >= s.matches.size()) return kDosNoMoreFiles;
    fill_dta(s.matches[next]);
    put32(d + 4, next + 1);
    return 0;
  }
  return kDosNoMoreFiles;
}

// Shared by the calls that ask about a name. `path` is filled in as well because classify needs it
// for the hidden attribute.
int DosFiles::stat_name(const char* name, std::string& path, HostStat& st) {
  path = host_path(name);
  if (path.empty()) return ENOENT;
  return critical_.guarded(FileOp::kOther, path, false, [&] { return files_.stat(path, st); });
}

DosResult DosFiles::dos_get_attributes(const char* name) {
  console_.on_file_call();
  std::string path;
  HostStat st;
  if (int err = stat_name(name, path, st)) return {0, err};
  return {classify(path, st), 0};
}

DosFileStatus DosFiles::status_of(const HostStat& st) {
  DosFileStatus status;
  // Holds unless the table has the file's kind, so pipes and the like also count as character
  // devices.
  status.mode = kStatCharDevice;
  for (const StatMode& m : kStatModes) {
    if (m.kind == st.kind) status.mode = m.mode;
  }
  status.mode |= kStatReadable;
  if (st.writable) status.mode |= kStatWritable;
  status.size = st.size;
  status.mtime = st.mtime;
  status.kind = st.kind;
  status.links = st.links;
  status.owned = st.owned;
  status.replaceable = st.replaceable;
  status.terminal = st.terminal;
  status.growing = st.growing;
  status.device = st.device;
  status.inode = st.inode;
  return status;
}

int DosFiles::dos_file_status(const char* name, DosFileStatus& status) {
  console_.on_file_call();
  std::string path;
  HostStat st;
  if (int err = stat_name(name, path, st)) return err;
  status = status_of(st);
  return 0;
}

int DosFiles::dos_handle_status(int h, DosFileStatus& status) {
  Handle* e = handle(h);
  if (e == nullptr) return EBADF;
  HostStat st;
  // Asks by descriptor, not by name, and outside the critical-error rules: a device fault here is
  // returned directly.
  if (int err = files_.fstat(e->fd, st)) return err;
  status = status_of(st);
  return 0;
}

// Replaces each wildcard argument by its matches in sorted order, leaving the arguments' own order
// alone. An argument without wildcards, or one whose search fails, passes through unchanged, so
// the program can report it by the name given.
std::vector<std::string> DosFiles::expand_arguments(const std::vector<std::string>& args) {
  std::vector<std::string> out;
  std::vector<Found> found;
  for (const std::string& arg : args) {
    if (!has_wildcard(arg) || search(arg, kAttrDirectory, found) != 0) {
      out.push_back(arg);
      continue;
    }
    // Matches carry no directory, so the part typed before the pattern is put back: "SRC\*.C"
    // finding A.C gives "SRC\A.C".
    const std::string prefix = arg.substr(0, directory_part_length(arg));
    std::vector<std::string> names;
    for (const Found& f : found) names.push_back(prefix + f.name);
    std::sort(names.begin(), names.end());
    out.insert(out.end(), names.begin(), names.end());
  }
  return out;
}

// Host names are converted first because the search takes DOS patterns; with_drives then works on
// the expanded list.
std::vector<std::string> DosFiles::program_arguments(const std::vector<std::string>& host_args) {
  std::vector<std::string> dos;
  dos.reserve(host_args.size());
  for (const std::string& arg : host_args) dos.push_back(names_.program_name(arg));
  return names_.with_drives(expand_arguments(dos));
}

// --- File handles ---------------------------------------------------------------

DosFiles::Handle* DosFiles::handle(int h) {
  // Handles 0 to 4 are refused here, as are numbers beyond the table; closed slots give null
  // below. Callers turn null into EBADF.
  if (h < kFirstFileHandle || h >= static_cast<int>(handles_.size())) return nullptr;
  Handle& e = handles_[h];
  return e.used ? &e : nullptr;
}

DosResult DosFiles::open_handle(const char* name, HostOpen how) {
  console_.on_file_call();
  const std::string path = host_path(name);
  if (path.empty()) return {0, ENOENT};
  return open_path(path, how);
}

// Opens a host path in the lowest free slot. The slot is filled in only once the open has
// succeeded and the file has proved not to be a directory, so a failure leaves the table
// unchanged.
DosResult DosFiles::open_path(const std::string& path, HostOpen how) {
  int slot = kFirstFileHandle;
  while (slot < static_cast<int>(handles_.size()) && handles_[slot].used) ++slot;
  // Checked before the host open, so that a full table neither creates a file nor leaves a
  // descriptor behind.
  if (slot == static_cast<int>(handles_.size())) return {0, EMFILE};
  // DOS refuses to write a read-only file, whoever the user is.
  HostStat st;
  // A failed stat is no refusal: the file may be about to be created, and otherwise the open
  // reports the error.
  if (how != HostOpen::kRead && files_.stat(path, st) == 0 && !st.writable) return {0, EACCES};
  int fd = -1;
  if (int err = critical_.guarded(FileOp::kOther, path, false,
                                  [&] { return files_.open(path, how, fd); })) {
    return {0, err};
  }
  bool device = false;
  if (files_.fstat(fd, st) == 0) {
    if (st.kind == FileKind::kDirectory) {
      // A host may let a directory be opened for reading, so the descriptor must be given back
      // before refusing.
      files_.close(fd);
      return {0, EISDIR};
    }
    device = st.kind == FileKind::kCharDevice;
  }
  Handle& opened = handles_[slot];
  // Clears what the slot's last user left, such as its append state.
  opened = Handle{};
  opened.used = true;
  opened.fd = fd;
  opened.path = path;
  opened.device = device;
  opened.writing = how != HostOpen::kRead;
  return {slot, 0};
}

DosResult DosFiles::dos_open(const char* name, DosAccess access) {
  const auto code = static_cast<size_t>(access);
  // Codes past the table, 3 and up, open for reading and writing.
  return open_handle(name, code < std::size(kOpenFor) ? kOpenFor[code] : HostOpen::kReadWrite);
}

DosResult DosFiles::dos_create(const char* name) {
  return open_handle(name, HostOpen::kCreate);
}

DosResult DosFiles::dos_create_new(const char* name) {
  return open_handle(name, HostOpen::kCreateNew);
}

DosResult DosFiles::dos_read(int h, void* buf, uint16_t count) {
  console_.on_file_call();
  Handle* e = handle(h);
  if (e == nullptr) return {0, EBADF};
  size_t got = 0;
  bool ignored = false;
  const int err = critical_.guarded(
      FileOp::kRead, e->path, e->device, [&] { return files_.read(e->fd, buf, count, got); },
      &ignored);
  if (err != 0) return {0, err};
  if (ignored) ++skipped_.reads;
  // An ignored fault gives 0 bytes, as end of file does; the third field tells the two apart.
  return {ignored ? 0 : static_cast<int32_t>(got), 0, ignored};
}

DosResult DosFiles::dos_write(int h, const void* buf, uint16_t count) {
  console_.on_file_call();
  Handle* e = handle(h);
  if (e == nullptr) return {0, EBADF};
  size_t put = 0;
  bool ignored = false;
  const int err = critical_.guarded(
      FileOp::kWrite, e->path, e->device, [&] { return files_.write(e->fd, buf, count, put); },
      &ignored);
  if (err != 0) return {0, err};
  if (ignored) ++skipped_.writes;
  // An ignored fault reports the full count, so the program carries on as if all was written. Only
  // the third field and skipped_.writes show otherwise.
  return {ignored ? count : static_cast<int32_t>(put), 0, ignored};
}

DosResult DosFiles::dos_seek(int h, int32_t offset, uint8_t origin) {
  console_.on_file_call();
  Handle* e = handle(h);
  // A bad origin is reported as EINVAL even when the handle is bad too.
  if (e == nullptr || origin > 2) return {0, origin > 2 ? EINVAL : EBADF};
  int64_t pos = 0;
  const int err = critical_.guarded(FileOp::kOther, e->path, e->device,
                                    [&] { return files_.seek(e->fd, offset, origin, pos); });
  if (err != 0) return {0, err};
  // DOS's way of appending, the handle moved to the end before it writes,
  // means the end at every write on a host where others write too.
  const bool append = e->writing && origin == kSeekEnd && offset == 0;
  // Any other seek turns append off again, so that a write after moving back lands at the chosen
  // place. If the host refuses the change, the seek still succeeds and the flag keeps its old
  // value, so a later seek tries again.
  if (append != e->append && files_.set_append(e->fd, append) == 0) e->append = append;
  // A position past 2 GB is reported as 2147483647, though the host's own position is not cut.
  return {static_cast<int32_t>(std::min<int64_t>(pos, INT32_MAX)), 0};
}

int DosFiles::dos_close(int h) {
  console_.on_file_call();
  Handle* e = handle(h);
  if (e == nullptr) return EBADF;
  const int err =
      critical_.guarded(FileOp::kClose, e->path, e->device, [&] { return files_.close(e->fd); });
  // This needs the handle's fields, so it comes before the slot is cleared. The slot is freed even
  // when the close failed.
  if (!e->replaces.empty()) remove_made_file(*e);
  *e = Handle{};
  return err;
}

int DosFiles::dos_commit(int h) {
  console_.on_file_call();
  Handle* e = handle(h);
  if (e == nullptr) return EBADF;
  // Not a write: ignoring a fault here must not pass for data on the disk.
  return critical_.guarded(FileOp::kOther, e->path, e->device, [&] { return files_.sync(e->fd); });
}

int DosFiles::dos_rename(const char* from, const char* to) {
  console_.on_file_call();
  const std::string old_path = host_path(from), new_path = host_path(to);
  if (old_path.empty() || new_path.empty()) return ENOENT;
  HostStat st;
  // A POSIX rename replaces its target without regard to the target's own write permission, so a
  // read-only file is protected here. A missing target or a directory is left to the host to
  // judge.
  if (files_.stat(new_path, st) == 0 && st.kind == FileKind::kRegular && !st.writable) {
    return EACCES;
  }
  return critical_.guarded(FileOp::kOther, old_path, false,
                           [&] { return files_.rename(old_path, new_path); });
}

int DosFiles::dos_delete(const char* name) {
  console_.on_file_call();
  const std::string path = host_path(name);
  if (path.empty()) return ENOENT;
  HostStat st;
  // POSIX removal depends on the directory's permissions, not the file's, so the read-only rule is
  // applied first.
  if (files_.stat(path, st) == 0 && !st.writable) return EACCES;
  return critical_.guarded(FileOp::kOther, path, false, [&] { return files_.remove(path); });
}

}  // namespace kivo
