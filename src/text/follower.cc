#include "text/follower.h"

#include <algorithm>
#include <climits>
#include <string_view>

namespace kivo {
namespace {

constexpr uint16_t kReadBytes = 32 * 1024;
// The most one look reads, so that keys stay answered while a long stream
// arrives.
constexpr uint64_t kLookBytes = 4u << 20;
constexpr uint8_t kFromStart = 0;
constexpr uint8_t kFromHere = 1;
constexpr char kCtrlZ = 0x1A;

}  // namespace

bool Follower::open_name() {
  const DosResult opened = pc_.dos_open(name_.c_str(), DosAccess::kRead);
  if (!opened.ok()) return false;
  handle_ = opened.value;
  DosFileStatus status;
  if (pc_.dos_handle_status(handle_, status) != 0) {
    stop();
    return false;
  }
  device_ = status.device;
  inode_ = status.inode;
  return true;
}

void Follower::start(const char* name, bool asked, uint64_t loaded_bytes, int64_t& line_count) {
  stop();
  name_ = name;
  if (!open_name()) return;
  DosFileStatus status;
  if (pc_.dos_handle_status(handle_, status) != 0 || (!asked && !status.growing)) {
    stop();
    return;
  }
  until_written_ = status.growing;
  // Bytes written while the file loaded are read on from where the load
  // stopped; a file cut meanwhile is found so by the first look.
  position_ = line_start_ = loaded_bytes;
  file_lines_ = line_count;
  for_now_ = nullptr;
  ended_by_mark_ = false;
  note_unfinished(line_count);
  seek_to(position_);
}

void Follower::seek_to(uint64_t offset) {
  pc_.dos_seek(handle_, 0, kFromStart);
  for (uint64_t left = offset; left > 0;) {
    const uint64_t step = std::min<uint64_t>(left, INT32_MAX);
    pc_.dos_seek(handle_, static_cast<int32_t>(step), kFromHere);
    left -= step;
  }
}

void Follower::note_unfinished(int64_t line_count) {
  if (position_ == 0 || line_count <= 0) return;
  char last = '\n';
  seek_to(position_ - 1);
  if (pc_.dos_read(handle_, &last, 1).value != 1) last = '\n';
  if (last == kCtrlZ) {
    // The load ended at the file's end mark: no line arrives after it.
    ended_by_mark_ = true;
    return;
  }
  if (lines_.line_end(line_count - 1) != LineEnd::kNone) return;
  // The load gave the line a line end of its own. Its bytes, zero bytes
  // at its end included, are read again with what follows them.
  const uint64_t bytes = lines_.file_bytes(line_count - 1).size();
  if (bytes == 0 || bytes > position_) return;
  for_now_ = lines_.line(line_count - 1);
  for_now_lines_ = 1;
  for_now_bytes_ = bytes;
  line_start_ = position_ - bytes;
}

void Follower::take_back_unfinished(FollowReport& report, int64_t& line_count) {
  const char* shown = for_now_;
  for_now_ = nullptr;
  // Lines the user has removed, or that are no longer last, stay as they are.
  const int64_t first = line_count - for_now_lines_;
  if (shown == nullptr || first < 0 || lines_.line(first) != shown) return;
  for (int64_t k = 0; k < for_now_lines_; ++k) {
    if (lines_.withdraw_arrived_line(first) != 1) return;
    --line_count;
    --file_lines_;
    --report.added.lines;
  }
  pc_.dos_seek(handle_, -static_cast<int32_t>(for_now_bytes_), kFromHere);
  position_ -= for_now_bytes_;
}

void Follower::show_unfinished(FollowReport& report, int64_t& line_count) {
  if (position_ == line_start_ || for_now_ != nullptr) return;
  const LoadResult shown = lines_.finish_arriving();
  add(shown, report, line_count);
  if (shown.lines < 1 || shown.status != LoadStatus::kComplete) return;
  // A line longer than a piece stands as its pieces.
  for_now_lines_ = shown.lines;
  for_now_ = lines_.line(line_count - shown.lines);
  for_now_bytes_ = 0;
  for (int64_t i = line_count - shown.lines; i < line_count; ++i) {
    for_now_bytes_ += lines_.file_bytes(i).size();
  }
}

void Follower::stop() {
  if (handle_ >= 0) pc_.dos_close(handle_);
  handle_ = -1;
}

void Follower::stop_short(const char* name) {
  stop();
  DosFileStatus status;
  if (pc_.dos_file_status(name, status) == 0 && status.growing) pc_.end_arrivals();
}

void Follower::add(const LoadResult& result, FollowReport& report, int64_t& line_count) {
  line_count += result.lines;
  file_lines_ += result.lines;
  report.added.lines += result.lines;
  if (result.status != LoadStatus::kComplete) report.added.status = result.status;
}

bool Follower::take_bytes(std::string_view bytes, FollowReport& report, int64_t& line_count) {
  if (ended_by_mark_) {
    // Bytes after the mark: the text stays cut there, as a load leaves it.
    report.added.status = LoadStatus::kEndByte;
    return false;
  }
  const size_t mark = bytes.find(kCtrlZ);
  const std::string_view taken = bytes.substr(0, mark);
  if (const size_t end = taken.rfind('\n'); end != std::string_view::npos) {
    line_start_ = position_ + end + 1;
  }
  position_ += taken.size();
  add(lines_.append_arriving(taken), report, line_count);
  if (report.added.status != LoadStatus::kComplete) return false;
  if (mark == std::string_view::npos) return true;
  // The line before the mark is the text's last; a load ends there too.
  add(lines_.finish_arriving(), report, line_count);
  position_ = line_start_ = position_ + 1;
  ended_by_mark_ = true;
  if (mark + 1 < bytes.size() && report.added.status == LoadStatus::kComplete) {
    report.added.status = LoadStatus::kEndByte;
  }
  return false;
}

bool Follower::read_on(FollowReport& report, int64_t& line_count, bool take_back) {
  char buf[kReadBytes];
  for (uint64_t done = 0; done < kLookBytes;) {
    const DosResult got = pc_.dos_read(handle_, buf, kReadBytes);
    if (!got.ok() || got.skipped) {
      report.added.status = LoadStatus::kReadFault;
      return false;
    }
    if (got.value <= 0) return false;
    if (take_back) {
      // Only once more has come is the line shown unfinished taken back, to
      // be read again from its start with what follows it: a read that
      // fails first leaves it shown.
      take_back = false;
      pc_.dos_seek(handle_, -static_cast<int32_t>(got.value), kFromHere);
      take_back_unfinished(report, line_count);
      continue;
    }
    const size_t n = static_cast<size_t>(got.value);
    done += n;
    report.grew = true;
    if (!take_bytes(std::string_view(buf, n), report, line_count)) return false;
  }
  return true;
}

void Follower::restart(FollowReport& report, FollowChange why, int64_t& line_count) {
  // The old file's last line has ended with it.
  add(lines_.finish_arriving(), report, line_count);
  for_now_ = nullptr;
  report.change = why;
  position_ = line_start_ = 0;
  file_lines_ = 0;
  ended_by_mark_ = false;
}

FollowReport Follower::cut_short(FollowReport& report) {
  // The text keeps what was read, and the program tells of the rest.
  lines_.note_cut(name_.c_str(), report.added.status, file_lines_);
  stop_short(name_.c_str());
  return report;
}

FollowReport Follower::look(int64_t& line_count) {
  FollowReport report;
  if (!active()) return report;
  DosFileStatus named;
  if (!until_written_ && pc_.dos_file_status(name_.c_str(), named) == 0 &&
      (named.device != device_ || named.inode != inode_)) {
    // Rotated: what was written to the old file before it went is read
    // first.
    for (bool take_back = true; read_on(report, line_count, take_back);) take_back = false;
    if (report.added.status != LoadStatus::kComplete) return cut_short(report);
    // Its last line has ended with it, whether or not a new file is there.
    add(lines_.finish_arriving(), report, line_count);
    stop();
    if (open_name()) restart(report, FollowChange::kReplaced, line_count);
  }
  DosFileStatus status;
  if (!active() || pc_.dos_handle_status(handle_, status) != 0) {
    stop();
    return report;
  }
  if (status.size < position_) {
    pc_.dos_seek(handle_, 0, kFromStart);
    restart(report, FollowChange::kCut, line_count);
  }
  report.more = read_on(report, line_count, status.size > position_);
  if (report.added.status == LoadStatus::kComplete && !report.more) {
    show_unfinished(report, line_count);
  }
  if (report.added.status != LoadStatus::kComplete) return cut_short(report);
  if (until_written_ && !status.growing && !report.more) {
    report.change = FollowChange::kEnded;
    stop();
  }
  return report;
}

}  // namespace kivo
