#include "text/line_store.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "dos/dos.h"
#include "dos/dos_file.h"

namespace kivo {
namespace {

constexpr int kOpenFailedStatus = 1;

}  // namespace

LineStore::LineStore(Machine& pc, Screen& scr, ViewState& view, StatusLine& status, Page& page,
                     Dialogs& dialogs)
    : pc_(pc), scr_(scr), view_(view), status_(status), page_(page), dialogs_(dialogs) {
  std::memcpy(end_line_, kEndOfFileText, sizeof kEndOfFileText);
  lines[0] = end_line_;
}

LineStore::~LineStore() {
  for (char*& line : lines) {
    if (line != nullptr && line != end_line_) pc_.heap_free(line);
    line = nullptr;
  }
}

std::span<char* const> LineStore::from(int index) const {
  if (index < 0 || index >= kTableEntries) return {};
  return std::span<char* const>(lines + index, static_cast<size_t>(kTableEntries - index));
}

void LineStore::open_failed(int error, bool usage) {
  scr_.text_attr = kNormalAttr;
  scr_.scr_term();
  report_error(pc_, texts::kFileErrorSource, error);
  if (usage) {
    for (size_t i = 1; i < std::size(kUsageBlock); ++i) print_line(pc_, kUsageBlock[i]);
  }
  pc_.dos_exit(kOpenFailedStatus);
}

int LineStore::open(DosFile& file, const char* name, bool usage) {
  // A name longer than the file name buffer is refused, never cut.
  if (std::strlen(name) >= kNameBufferBytes) open_failed(ENAMETOOLONG, usage);
  if (int err = file.open(name, "r"); err != 0) open_failed(err, usage);
  return 0;
}

void LineStore::tell(const char* message) {
  dialogs_.dlg_message(1, 10, message);
  page_.invalidate();
}

int LineStore::read_line(DosFile& file) {
  const size_t got = file.read_line(read_buffer_, kReadChars + 1);
  if (got == 0) return -1;
  size_t len = got;
  while (len > 0 && read_buffer_[len - 1] == '\0') --len;
  for (char* p = read_buffer_;
       (p = static_cast<char*>(std::memchr(p, '\0', read_buffer_ + len - p)));) {
    *p++ = '\x01';
  }
  if (static_cast<int>(len) > view_.longest_line) view_.longest_line = static_cast<int16_t>(len);
  if (len == 0 || read_buffer_[len - 1] != '\n') read_buffer_[len++] = '\n';
  read_buffer_[len] = '\0';
  return static_cast<int>(len);
}

bool LineStore::store(int length, int& at) {
  if (at == kMaxFileLines) {
    tell(texts::kLineLimit);
    return false;
  }
  auto* block = static_cast<char*>(pc_.heap_alloc_raw(static_cast<size_t>(length) + 1));
  if (block == nullptr) {
    tell(texts::kOutOfMemory);
    // The line before is given up too, leaving some memory free.
    if (at > 0) {
      pc_.heap_free(lines[--at]);
      lines[at] = nullptr;
    }
    return false;
  }
  std::memcpy(block, read_buffer_, static_cast<size_t>(length) + 1);
  lines[at++] = block;
  return true;
}

int16_t LineStore::load_file(const char* name) {
  view_.mark_start = view_.mark_stop = 0;
  std::fill(std::begin(lines), std::end(lines), nullptr);
  DosFile file(pc_);
  open(file, name, true);
  int n = 0;
  for (int length; (length = read_line(file)) >= 0 && store(length, n);) {
    if (n == kFirstPageLines) {
      status_.draw_status(name, -1);
      page_.invalidate();
      page_.draw_page(from(0), 0, 0);
    }
  }
  lines[n] = end_line_;
  lines[n + 1] = nullptr;
  file.close();
  return static_cast<int16_t>(n);
}

int16_t LineStore::append_file(const char* name) {
  int e = 0;
  while (e < kTableEntries && lines[e] != nullptr) ++e;
  e = std::max(e - 1, 0);  // the end-of-file line, which appending overwrites
  const int first = e;
  DosFile file(pc_);
  open(file, name, false);
  for (int length; (length = read_line(file)) >= 0 && store(length, e);) {
  }
  lines[e] = end_line_;
  lines[e + 1] = nullptr;
  file.close();
  return static_cast<int16_t>(e - first);
}

int16_t LineStore::merge_file(const char* name, int16_t index, int16_t old_count) {
  const int16_t total = static_cast<int16_t>(old_count + append_file(name));
  if (index >= 0 && index < old_count && total > old_count) {
    // Moves table entries only: the new lines go in front of line `index`.
    std::rotate(lines + index, lines + old_count, lines + total);
  }
  return total;
}

void LineStore::free_lines() {
  for (int i = 0; i + 1 < kTableEntries && lines[i + 1] != nullptr; ++i) {
    pc_.heap_free(lines[i]);
    lines[i] = nullptr;
  }
}

}  // namespace kivo
