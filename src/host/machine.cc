#include "host/machine.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace kivo {
namespace {

constexpr int kFirstFileHandle = 5;  // 0..4 are DOS's standard devices
constexpr size_t kKeptSearches = 16;

void put16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
void put32(uint8_t* p, uint32_t v) {
  put16(p, static_cast<uint16_t>(v));
  put16(p + 2, static_cast<uint16_t>(v >> 16));
}
uint32_t get32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

// DOS packs the local date and time of the last write into two words.
void pack_time(int64_t mtime, uint16_t& time, uint16_t& date) {
  time_t t = static_cast<time_t>(mtime);
  struct tm tm {};
  if (localtime_r(&t, &tm) == nullptr || tm.tm_year < 80) {
    time = 0;
    date = (0 << 9) | (1 << 5) | 1;  // 1 January 1980, DOS's first day
    return;
  }
  time = static_cast<uint16_t>(tm.tm_hour << 11 | tm.tm_min << 5 | tm.tm_sec / 2);
  date = static_cast<uint16_t>((tm.tm_year - 80) << 9 | (tm.tm_mon + 1) << 5 | tm.tm_mday);
}

uint8_t fold(uint8_t c) {
  return c >= 'a' && c <= 'z' ? static_cast<uint8_t>(c - 32) : c;
}

bool glob_matches(std::string_view p, std::string_view n) {
  // Iterative matcher with one backtrack point for the last star.
  size_t pi = 0, ni = 0, star = std::string_view::npos, mark = 0;
  while (ni < n.size()) {
    if (pi < p.size() && p[pi] == '*') {
      star = pi++;
      mark = ni;
    } else if (pi < p.size() && (p[pi] == '?' || fold(static_cast<uint8_t>(p[pi])) ==
                                                     fold(static_cast<uint8_t>(n[ni])))) {
      ++pi;
      ++ni;
    } else if (star != std::string_view::npos) {
      pi = star + 1;
      ni = ++mark;
    } else {
      return false;
    }
  }
  while (pi < p.size() && p[pi] == '*') ++pi;
  return pi == p.size();
}

// Where the directory part of a DOS name ends: after its last separator, or
// after a drive prefix.
size_t directory_part_length(std::string_view name) {
  size_t sep = name.find_last_of("\\/");
  if (sep != std::string_view::npos) return sep + 1;
  if (name.size() >= 2 && name[1] == ':') return 2;
  return 0;
}

// The host directory a substituted drive at the start of the name stands
// for, or null.
const std::string* substituted_directory(std::string_view name,
                                         const std::array<std::string, 26>& drives) {
  if (name.size() < 2 || name[1] != ':') return nullptr;
  const uint8_t letter = fold(static_cast<uint8_t>(name[0]));
  if (letter < 'A' || letter > 'Z') return nullptr;
  const std::string& dir = drives[letter - 'A'];
  return dir.empty() ? nullptr : &dir;
}

bool has_wildcard(std::string_view s) {
  return s.find_first_of("*?") != std::string_view::npos;
}

std::string join(const std::string& dir, const std::string& name) {
  if (dir.empty()) return name;
  if (dir.back() == '/') return dir + name;
  return dir + "/" + name;
}

// The critical-error code of a host error, or -1 for an ordinary error.
int device_error_code(int err, bool read, bool write) {
  switch (err) {
    case EROFS:
      return 0;  // write-protected
    case ENOMEDIUM:
    case ENXIO:
    case ENODEV:
      return 2;  // drive not ready
    case EIO:
      return read ? 11 : write ? 10 : 12;
    default:
      return -1;
  }
}

}  // namespace

Machine::Machine(HostFiles& files, std::string cwd) : files_(files), cwd_(std::move(cwd)) {
  blank_page(colour_.page0());
  blank_page(mono_.page0());
  write_geometry_to_bda();
}

void Machine::write_geometry_to_bda() {
  const auto word = [this](uint16_t offset, size_t v) {
    bda_[offset] = static_cast<uint8_t>(v);
    bda_[offset + 1] = static_cast<uint8_t>(v >> 8);
  };
  word(kBdaColumns, static_cast<size_t>(geometry_.cols));
  // A page of the whole segment does not fit the word; it is reported as 0,
  // as 64 KB wraps to 0 in 16 bits.
  word(kBdaPageBytes, geometry_.page_bytes());
  bda_[kBdaLastRow] = static_cast<uint8_t>(geometry_.rows - 1);
}

bool Machine::set_text_geometry(int cols, int rows) {
  const TextGeometry next = fit_geometry(cols, rows);
  if (next == geometry_) return false;
  for (VideoSegment* segment : {&colour_, &mono_}) {
    std::vector<uint8_t> old(segment->page0(), segment->page0() + geometry_.page_bytes());
    relay_page(old.data(), geometry_, segment->page0(), next);
  }
  if (cursor_.row >= geometry_.rows) {
    cursor_.row = static_cast<uint8_t>(next.rows);
  } else if (cursor_.row >= next.rows || cursor_.col >= next.cols) {
    cursor_.row = static_cast<uint8_t>(next.rows);  // its cell is gone: out of sight
  }
  geometry_ = next;
  write_geometry_to_bda();
  return true;
}

Machine::~Machine() {
  for (Handle& h : handles_) {
    if (h.used) files_.close(h.fd);
  }
}

// --- INT 10h ---------------------------------------------------------------

uint8_t* Machine::page_for_mode() {
  return mode_ == kMonoTextMode ? mono_.page0() : colour_.page0();
}

void Machine::int10_set_mode(uint8_t mode) {
  take_over();
  mode_ = mode;
  blank_page(page_for_mode(), geometry_.page_bytes());
  cursor_.row = cursor_.col = 0;
  if (mode == kMonoTextMode) {
    cursor_.start_line = kMonoCursorStart;
    cursor_.end_line = kMonoCursorEnd;
  } else {
    cursor_.start_line = kColourCursorStart;
    cursor_.end_line = kColourCursorEnd;
  }
}

void Machine::int10_set_cursor_shape(uint8_t start_line, uint8_t end_line) {
  take_over();
  cursor_.start_line = start_line;
  cursor_.end_line = end_line;
}

void Machine::int10_set_cursor(uint8_t page, uint8_t row, uint8_t col) {
  take_over();
  if (page != 0) return;
  cursor_.row = row;
  cursor_.col = col;
}

CursorInfo Machine::int10_get_cursor(uint8_t page) {
  take_over();
  if (page != 0) return CursorInfo{0, 0, cursor_.start_line, cursor_.end_line};
  return cursor_;
}

namespace {

void blank_cells(uint8_t* row_start, int left, int right, uint8_t attr) {
  if (left > right) return;
  uint8_t* first = row_start + static_cast<size_t>(left) * kBytesPerCell;
  first[0] = kBlankChar;
  first[1] = attr;
  // Each copy doubles the blanked cells: a few copies a row, not a step a cell.
  const size_t total = static_cast<size_t>(right - left + 1) * kBytesPerCell;
  for (size_t done = kBytesPerCell; done < total;) {
    const size_t n = std::min(done, total - done);
    std::memcpy(first + done, first, n);
    done += n;
  }
}

// Scrolls the window and returns what moved, or a window of 0 lines when
// the window was blanked or is empty.
WindowScroll scroll_window(uint8_t* page, TextGeometry g, bool up, int lines, uint8_t attr,
                           int top, int left, int bottom, int right) {
  bottom = std::min(bottom, g.rows - 1);
  right = std::min(right, g.cols - 1);
  if (top > bottom || left > right) return {};
  const int height = bottom - top + 1;
  const size_t width_bytes = static_cast<size_t>(right - left + 1) * kBytesPerCell;
  auto row = [&](int r) { return page + g.offset(r, 0); };
  if (lines == 0 || lines >= height) {
    for (int r = top; r <= bottom; ++r) blank_cells(row(r), left, right, attr);
    return {};
  }
  if (up) {
    for (int r = top; r + lines <= bottom; ++r) {
      std::memcpy(row(r) + left * kBytesPerCell, row(r + lines) + left * kBytesPerCell,
                  width_bytes);
    }
    for (int r = bottom - lines + 1; r <= bottom; ++r) blank_cells(row(r), left, right, attr);
  } else {
    for (int r = bottom; r - lines >= top; --r) {
      std::memcpy(row(r) + left * kBytesPerCell, row(r - lines) + left * kBytesPerCell,
                  width_bytes);
    }
    for (int r = top; r < top + lines; ++r) blank_cells(row(r), left, right, attr);
  }
  return WindowScroll{static_cast<uint8_t>(top),    static_cast<uint8_t>(left),
                      static_cast<uint8_t>(bottom), static_cast<uint8_t>(right),
                      static_cast<uint8_t>(lines),  up};
}

}  // namespace

void Machine::int10_scroll_up(uint8_t lines, uint8_t attr, uint8_t top, uint8_t left,
                              uint8_t bottom, uint8_t right) {
  take_over();
  const WindowScroll s =
      scroll_window(page_for_mode(), geometry_, true, lines, attr, top, left, bottom, right);
  if (s.lines != 0) on_scroll(s);
}

void Machine::int10_scroll_down(uint8_t lines, uint8_t attr, uint8_t top, uint8_t left,
                                uint8_t bottom, uint8_t right) {
  take_over();
  const WindowScroll s =
      scroll_window(page_for_mode(), geometry_, false, lines, attr, top, left, bottom, right);
  if (s.lines != 0) on_scroll(s);
}

void Machine::int10_write_char_attr(uint8_t ch, uint8_t page, uint8_t attr, uint16_t count) {
  take_over();
  if (page != 0 || cursor_.row >= geometry_.rows || cursor_.col >= geometry_.cols) return;
  uint8_t* p = page_for_mode();
  const size_t end = geometry_.page_bytes();
  for (size_t off = geometry_.offset(cursor_.row, cursor_.col); count > 0 && off < end;
       off += kBytesPerCell, --count) {
    p[off] = ch;
    p[off + 1] = attr;
  }
}

VideoModeInfo Machine::int10_get_mode() {
  take_over();
  return VideoModeInfo{mode_, static_cast<uint8_t>(geometry_.cols), 0};
}

// --- Keyboard --------------------------------------------------------------

PcKey Machine::take_key() {
  if (stuffed_.empty()) return next_key();
  const PcKey k = stuffed_.front();
  stuffed_.pop_front();
  return k;
}

void Machine::stuff_keys(std::string_view chars) {
  keys_to_stuff_.append(chars);
}

PcKey Machine::int16_read_key() {
  take_over();
  return take_key();
}

uint8_t Machine::dos_read_key() {
  take_over();
  if (pending_scan_ >= 0) {
    uint8_t code = static_cast<uint8_t>(pending_scan_);
    pending_scan_ = -1;
    return code;
  }
  PcKey k = take_key();
  if (k.extended()) pending_scan_ = k.scan;
  return k.ascii;
}

bool Machine::dos_key_available() {
  take_over();
  return pending_scan_ >= 0 || !stuffed_.empty() || key_waiting();
}

int Machine::wait_for_input() {
  take_over();
  if (!keys_to_stuff_.empty()) {
    for (auto c = keys_to_stuff_.rbegin(); c != keys_to_stuff_.rend(); ++c) {
      stuffed_.push_front(key_for_char(static_cast<uint8_t>(*c)));
    }
    keys_to_stuff_.clear();
  }
  if (pending_scan_ >= 0 || !stuffed_.empty()) return kInputKey;
  return idle();
}

void Machine::dos_direct_output(uint8_t dl) {
  take_over();
  if (dl == 7) ring_bell();
}

// --- Names -----------------------------------------------------------------

std::string Machine::host_path(std::string_view dos_name) {
  if (const std::string* dir = substituted_directory(dos_name, drives_)) {
    std::string rest(dos_name.substr(2));
    std::replace(rest.begin(), rest.end(), '\\', '/');
    const size_t start = std::min(rest.find_first_not_of('/'), rest.size());
    return start == rest.size() ? *dir : join(*dir, rest.substr(start));
  }
  std::string s(dos_name);
  if (s.size() >= 2 && s[1] == ':' &&
      ((s[0] >= 'A' && s[0] <= 'Z') || (s[0] >= 'a' && s[0] <= 'z'))) {
    s.erase(0, 2);
  }
  if (s.empty()) return s;
  const bool from_root = s[0] == '\\';
  std::replace(s.begin(), s.end(), '\\', '/');
  if (from_root) {
    const char* home = env("HOME");
    std::string root = home != nullptr ? home : "";
    while (!root.empty() && root.back() == '/') root.pop_back();
    return root + s;
  }
  if (s[0] == '/' || cwd_.empty()) return s;
  return join(cwd_, s);
}

void Machine::substitute_drive(char letter, std::string_view directory) {
  const char upper = static_cast<char>(fold(static_cast<uint8_t>(letter)));
  if (upper < 'D' || upper > 'Z') return;
  drives_[static_cast<size_t>(upper - 'A')] = host_path(directory);
}

bool Machine::name_matches(std::string_view pattern, std::string_view name) {
  if (pattern == "*.*") return true;
  return glob_matches(pattern, name);
}

uint8_t Machine::classify(const std::string& path, const HostStat& st) {
  uint8_t attr = 0;
  switch (st.kind) {
    case FileKind::kDirectory:
      attr = kAttrDirectory;
      break;
    case FileKind::kRegular:
      attr = kAttrArchive;
      break;
    default:
      attr = kAttrSystem;
      break;
  }
  size_t slash = path.find_last_of('/');
  std::string_view base = slash == std::string::npos ? std::string_view(path)
                                                     : std::string_view(path).substr(slash + 1);
  if (!base.empty() && base[0] == '.' && base != "." && base != "..") attr |= kAttrHidden;
  if (!st.writable) attr |= kAttrReadOnly;
  return attr;
}

// --- Critical errors -------------------------------------------------------

int Machine::guarded(Op op, const std::string& path, bool device, const std::function<int()>& call,
                     bool* ignored) {
  for (;;) {
    int err = call();
    int code = device_error_code(err, op == Op::kRead, op == Op::kWrite);
    if (code < 0 || !critical_) return err;
    // A close has released the handle even when it failed: there is nothing
    // to repeat, and a retry counts as a failure, as DOS treats an answer it
    // did not allow.
    const bool repeatable = op != Op::kClose;
    uint16_t ax = kCritFailAllowed | kCritIgnoreAllowed;
    if (repeatable) ax |= kCritRetryAllowed;
    if (op == Op::kWrite) ax |= kCritWrite;
    if (op == Op::kRead || op == Op::kWrite) ax |= kCritDataArea;
    uint8_t header[kDeviceHeaderBytes] = {};
    if (device) {
      ax |= kCritCharDevice;
      header[5] = 0x80;  // attribute word, bit 15: character device
      size_t slash = path.find_last_of('/');
      std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
      for (size_t i = 0; i < 8; ++i) {
        header[kDeviceNameOffset + i] = i < base.size() ? static_cast<uint8_t>(base[i]) : ' ';
      }
    } else {
      ax |= 2;                        // drive C, the host's one drive
      header[kDeviceNameOffset] = 1;  // a block device's unit count
    }
    switch (critical_(ax, static_cast<uint16_t>(code), header) & 0xFF) {
      case kCritAnswerRetry:
        if (!repeatable) return err;
        continue;
      case kCritAnswerIgnore:
        if (op == Op::kOther || op == Op::kClose) return err;
        if (ignored != nullptr) *ignored = true;
        return 0;
      case kCritAnswerEnd:
        dos_exit(kCriticalEndStatus);
      default:
        return err;
    }
  }
}

// --- Directory search ------------------------------------------------------

int Machine::search(std::string_view pattern, uint16_t attributes, std::vector<Found>& out) {
  out.clear();
  const size_t dir_len = directory_part_length(pattern);
  const std::string_view name_part = pattern.substr(dir_len);
  // A directory part that names no directory ("A:") is the current one.
  std::string dir = dir_len == 0 ? "" : host_path(pattern.substr(0, dir_len));
  if (dir.empty()) dir = cwd_;
  std::vector<std::string> names;
  int err = guarded(Op::kOther, dir, false, [&] { return files_.list(dir, names); });
  if (err != 0) return kDosPathNotFound;
  const uint8_t allowed = static_cast<uint8_t>(attributes) | kAttrReadOnly | kAttrArchive;
  for (const std::string& name : names) {
    if (!name_matches(name_part, name)) continue;
    const std::string path = join(dir, name);
    HostStat st;
    if (guarded(Op::kOther, path, false, [&] { return files_.stat(path, st); }) != 0) continue;
    Found f;
    f.attr = classify(path, st);
    if ((f.attr & ~allowed) != 0) continue;
    f.name = name;
    f.size = st.size > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(st.size);
    pack_time(st.mtime, f.time, f.date);
    out.push_back(std::move(f));
  }
  return out.empty() ? kDosFileNotFound : 0;
}

void Machine::fill_dta(const Found& f) {
  uint8_t* d = dta_->bytes.data();
  d[kDtaAttrOffset] = f.attr;
  put16(d + kDtaTimeOffset, f.time);
  put16(d + kDtaDateOffset, f.date);
  put32(d + kDtaSizeOffset, f.size);
  size_t n = std::min(f.name.size(), kDtaNameBytes - 1);
  std::memcpy(d + kDtaNameOffset, f.name.data(), n);
  d[kDtaNameOffset + n] = 0;
}

int Machine::dos_find_first(const char* pattern, uint16_t attributes) {
  on_file_call();
  Search s;
  if (int err = search(pattern, attributes, s.matches); err != 0) return err;
  s.id = next_search_id_++;
  uint8_t* d = dta_->bytes.data();
  put32(d, s.id);
  put32(d + 4, 1);
  fill_dta(s.matches[0]);
  searches_.push_back(std::move(s));
  if (searches_.size() > kKeptSearches) searches_.pop_front();
  return 0;
}

int Machine::dos_find_next() {
  on_file_call();
  uint8_t* d = dta_->bytes.data();
  const uint32_t id = get32(d);
  const uint32_t next = get32(d + 4);
  for (const Search& s : searches_) {
    if (s.id != id) continue;
    if (next >= s.matches.size()) return kDosNoMoreFiles;
    fill_dta(s.matches[next]);
    put32(d + 4, next + 1);
    return 0;
  }
  return kDosNoMoreFiles;
}

DosResult Machine::dos_get_attributes(const char* name) {
  on_file_call();
  const std::string path = host_path(name);
  if (path.empty()) return {0, ENOENT};
  HostStat st;
  if (int err = guarded(Op::kOther, path, false, [&] { return files_.stat(path, st); })) {
    return {0, err};
  }
  return {classify(path, st), 0};
}

int Machine::dos_file_status(const char* name, DosFileStatus& status) {
  on_file_call();
  const std::string path = host_path(name);
  if (path.empty()) return ENOENT;
  HostStat st;
  if (int err = guarded(Op::kOther, path, false, [&] { return files_.stat(path, st); })) {
    return err;
  }
  status.mode = st.kind == FileKind::kDirectory ? kStatDirectory
                : st.kind == FileKind::kRegular ? kStatRegular
                                                : 0x2000;  // character device or other
  status.mode |= 0x0100;                                   // readable
  if (st.writable) status.mode |= 0x0080;
  status.size = st.size;
  status.mtime = st.mtime;
  return 0;
}

// --- File handles ----------------------------------------------------------

Machine::Handle* Machine::handle(int h) {
  if (h < kFirstFileHandle || h >= static_cast<int>(handles_.size())) return nullptr;
  Handle& e = handles_[h];
  return e.used ? &e : nullptr;
}

DosResult Machine::open_handle(const char* name, HostOpen how) {
  on_file_call();
  const std::string path = host_path(name);
  if (path.empty()) return {0, ENOENT};
  int slot = kFirstFileHandle;
  while (slot < static_cast<int>(handles_.size()) && handles_[slot].used) ++slot;
  if (slot == static_cast<int>(handles_.size())) return {0, EMFILE};
  // DOS refuses to write a read-only file, whoever the user is.
  HostStat st;
  if (how != HostOpen::kRead && files_.stat(path, st) == 0 && !st.writable) return {0, EACCES};
  int fd = -1;
  if (int err = guarded(Op::kOther, path, false, [&] { return files_.open(path, how, fd); })) {
    return {0, err};
  }
  bool device = false;
  if (files_.fstat(fd, st) == 0) {
    if (st.kind == FileKind::kDirectory) {
      files_.close(fd);
      return {0, EISDIR};
    }
    device = st.kind == FileKind::kCharDevice;
    // A large file opened for reading is about to be loaded line by line.
    if (how == HostOpen::kRead && st.kind == FileKind::kRegular) arena_.expect(st.size);
  }
  handles_[slot] = Handle{true, fd, path, device};
  return {slot, 0};
}

DosResult Machine::dos_open(const char* name, DosAccess access) {
  return open_handle(name, access == DosAccess::kRead    ? HostOpen::kRead
                           : access == DosAccess::kWrite ? HostOpen::kWrite
                                                         : HostOpen::kReadWrite);
}

DosResult Machine::dos_create(const char* name) {
  return open_handle(name, HostOpen::kCreate);
}

DosResult Machine::dos_create_new(const char* name) {
  return open_handle(name, HostOpen::kCreateNew);
}

DosResult Machine::dos_read(int h, void* buf, uint16_t count) {
  on_file_call();
  Handle* e = handle(h);
  if (e == nullptr) return {0, EBADF};
  size_t got = 0;
  bool ignored = false;
  int err = guarded(
      Op::kRead, e->path, e->device, [&] { return files_.read(e->fd, buf, count, got); }, &ignored);
  if (err != 0) return {0, err};
  return {ignored ? 0 : static_cast<int32_t>(got), 0};
}

DosResult Machine::dos_write(int h, const void* buf, uint16_t count) {
  on_file_call();
  Handle* e = handle(h);
  if (e == nullptr) return {0, EBADF};
  size_t put = 0;
  bool ignored = false;
  int err = guarded(
      Op::kWrite, e->path, e->device, [&] { return files_.write(e->fd, buf, count, put); },
      &ignored);
  if (err != 0) return {0, err};
  return {ignored ? count : static_cast<int32_t>(put), 0};
}

DosResult Machine::dos_seek(int h, int32_t offset, uint8_t origin) {
  on_file_call();
  Handle* e = handle(h);
  if (e == nullptr || origin > 2) return {0, origin > 2 ? EINVAL : EBADF};
  int64_t pos = 0;
  int err = guarded(Op::kOther, e->path, e->device,
                    [&] { return files_.seek(e->fd, offset, origin, pos); });
  if (err != 0) return {0, err};
  return {static_cast<int32_t>(std::min<int64_t>(pos, INT32_MAX)), 0};
}

int Machine::dos_rename(const char* from, const char* to) {
  on_file_call();
  const std::string old_path = host_path(from), new_path = host_path(to);
  if (old_path.empty() || new_path.empty()) return ENOENT;
  HostStat st;
  if (files_.stat(new_path, st) == 0 && st.kind == FileKind::kRegular && !st.writable) {
    return EACCES;
  }
  return guarded(Op::kOther, old_path, false, [&] { return files_.rename(old_path, new_path); });
}

int Machine::dos_delete(const char* name) {
  on_file_call();
  const std::string path = host_path(name);
  if (path.empty()) return ENOENT;
  HostStat st;
  if (files_.stat(path, st) == 0 && !st.writable) return EACCES;
  return guarded(Op::kOther, path, false, [&] { return files_.remove(path); });
}

int Machine::dos_close(int h) {
  on_file_call();
  Handle* e = handle(h);
  if (e == nullptr) return EBADF;
  int err = guarded(Op::kClose, e->path, e->device, [&] { return files_.close(e->fd); });
  *e = Handle{};
  return err;
}

// --- Environment, process, heap --------------------------------------------

const char* Machine::dos_getenv(const char* name) {
  return env(name);
}

bool Machine::local_time(int64_t seconds, std::tm& out) {
  // The host library reads TZ from the process's environment, which is the
  // program's own on the terminal but not on the headless machine: it is
  // set to the program's value for the one conversion.
  const char* wanted = env("TZ");
  const char* current = std::getenv("TZ");
  const bool had = current != nullptr;
  const std::string saved = had ? current : "";
  const bool same = wanted == nullptr ? !had : had && saved == wanted;
  if (!same) {
    if (wanted != nullptr) {
      setenv("TZ", wanted, 1);
    } else {
      unsetenv("TZ");
    }
  }
  tzset();
  const time_t t = static_cast<time_t>(seconds);
  const bool ok = localtime_r(&t, &out) != nullptr;
  if (!same) {
    if (had) {
      setenv("TZ", saved.c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }
  return ok;
}

void Machine::dos_exit(int status) {
  end(status);
  std::abort();  // end() does not return
}

void* Machine::heap_alloc(size_t bytes) {
  if (!allocation_allowed(bytes)) return nullptr;
  return std::calloc(1, bytes == 0 ? 1 : bytes);
}

void* Machine::heap_alloc_raw(size_t bytes) {
  if (!allocation_allowed(bytes)) return nullptr;
  if (void* block = arena_.allocate(bytes == 0 ? 1 : bytes)) return block;
  return std::malloc(bytes == 0 ? 1 : bytes);
}

void Machine::heap_free(void* block) {
  if (!arena_.release(block)) std::free(block);
}

// --- Start-up --------------------------------------------------------------

std::vector<std::string> Machine::expand_arguments(const std::vector<std::string>& args) {
  std::vector<std::string> out;
  std::vector<Found> found;
  for (const std::string& arg : args) {
    if (!has_wildcard(arg) || search(arg, kAttrDirectory, found) != 0) {
      out.push_back(arg);
      continue;
    }
    const std::string prefix = arg.substr(0, directory_part_length(arg));
    std::vector<std::string> names;
    for (const Found& f : found) names.push_back(prefix + f.name);
    std::sort(names.begin(), names.end());
    out.insert(out.end(), names.begin(), names.end());
  }
  return out;
}

void blank_page(uint8_t* page, size_t bytes) {
  for (size_t i = 0; i + 1 < bytes; i += kBytesPerCell) {
    page[i] = kBlankChar;
    page[i + 1] = kNormalAttr;
  }
}

TextGeometry fit_geometry(int cols, int rows) {
  TextGeometry g;
  g.cols = std::clamp(cols, kMinScreenCols, kMaxScreenCols);
  const int most_rows = static_cast<int>(kSegmentBytes / (static_cast<size_t>(g.cols) * kBytesPerCell));
  g.rows = std::clamp(rows, kMinScreenRows, std::min(kMaxScreenRows, most_rows));
  return g;
}

void relay_page(const uint8_t* from, TextGeometry from_geometry, uint8_t* to,
                TextGeometry to_geometry) {
  blank_page(to, to_geometry.page_bytes());
  const int rows = std::min(from_geometry.rows, to_geometry.rows);
  const size_t row_bytes =
      static_cast<size_t>(std::min(from_geometry.cols, to_geometry.cols)) * kBytesPerCell;
  for (int r = 0; r < rows; ++r) {
    std::memcpy(to + to_geometry.offset(r, 0), from + from_geometry.offset(r, 0), row_bytes);
  }
}

}  // namespace kivo
