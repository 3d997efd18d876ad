/*
 * Moves file data through one buffer that serves a single direction at a time. When reading, fill
 * loads it, translate applies text mode in place, and pos_ to len_ is what callers have yet to
 * take. When writing, put_byte appends at len_ and drain empties it, so a failed write may show
 * only at a later call, or at flush or close. Each open starts with reset, and a replacement must
 * end with commit to take effect.
 */
#include "dos/dos_file.h"

#include <cerrno>
#include <cstring>

namespace kivo {
namespace {

constexpr uint8_t kCtrlZ = 0x1A;
constexpr uint8_t kEndOrigin = 2;

}  // namespace

void DosFile::reset(const char* mode) {
  // Comes first because closing flushes by the old mode and buffer, which the lines below
  // overwrite.
  close();
  text_ = std::strchr(mode, 'b') == nullptr;
  writing_ = mode[0] != 'r';
  eof_ = held_cr_ = replacing_ = read_skipped_ = write_skipped_ = false;
  error_ = 0;
  pos_ = len_ = 0;
}

int DosFile::open_replacement(const char* name, const char* mode, DosTarget& target) {
  reset(mode);
  if (mode[0] != 'w') return EINVAL;
  const DosResult r = pc_.dos_create_beside(name, target);
  if (!r.ok()) return r.error;
  handle_ = r.value;
  replacing_ = true;
  return 0;
}

DosFile::Commit DosFile::commit() {
  // close() runs before error_code() is asked, so a failure in the last flush is seen. EIO stands
  // in when closing failed without a recorded error.
  if (!replacing_) return Commit{close() == 0 ? 0 : error_code() != 0 ? error_code() : EIO, false};
  Commit result;
  if (flush() != 0) {
    result.error = error_code();
  } else if (int err = pc_.dos_commit(handle_); err != 0) {
    result.error = err;
  } else {
    // The order matters: buffered data is written, then committed to disk, and only then does the
    // new file take the old one's place.
    const DosResult placed = pc_.dos_put_in_place(handle_);
    // Cleared whether or not the placing worked, so the destructor does not close the handle
    // again.
    handle_ = -1;
    pos_ = len_ = 0;
    return Commit{placed.error, placed.value == 1};
  }
  close();
  return result;
}

int DosFile::open(const char* name, const char* mode) {
  reset(mode);
  const char kind = mode[0];
  DosResult r;
  if (kind == 'r') {
    r = pc_.dos_open(name, DosAccess::kRead);
  } else if (kind == 'w') {
    // "x": a new file only, never one already there or a link.
    r = std::strchr(mode, 'x') != nullptr ? pc_.dos_create_new(name) : pc_.dos_create(name);
  } else if (kind == 'a') {
    r = pc_.dos_open(name, DosAccess::kWrite);
    if (r.error == ENOENT) r = pc_.dos_create(name);
    if (r.ok()) {
      DosResult end = pc_.dos_seek(r.value, 0, kEndOrigin);
      if (!end.ok()) {
        // handle_ is not set yet, so nothing else would close this one.
        pc_.dos_close(r.value);
        r = end;
      }
    }
  } else {
    return EINVAL;
  }
  if (!r.ok()) return r.error;
  handle_ = r.value;
  return 0;
}

size_t DosFile::translate(size_t n) {
  uint8_t* data = buf_.data();
  // A Ctrl-Z ends the data.
  if (const void* z = std::memchr(data, kCtrlZ, n); z != nullptr) {
    n = static_cast<size_t>(static_cast<const uint8_t*>(z) - data);
    eof_ = true;
  }
  // Compacts in place: out never passes i, so no unread byte is overwritten. "a\r\nb" keeps three
  // bytes, "a\nb", while "a\rb" keeps all three.
  size_t out = 0;
  size_t i = 0;
  while (i < n) {
    // Copy the run up to the next carriage return in one move.
    const void* cr = std::memchr(data + i, '\r', n - i);
    const size_t run =
        cr == nullptr ? n - i : static_cast<size_t>(static_cast<const uint8_t*>(cr) - (data + i));
    if (out != i) std::memmove(data + out, data + i, run);
    out += run;
    i += run;
    if (cr == nullptr) break;
    // A carriage return is dropped before a line feed and kept elsewhere;
    // at the end of the chunk the next chunk decides.
    if (i + 1 < n) {
      if (data[i + 1] != '\n') data[out++] = '\r';
    } else if (!eof_ && error_ == 0) {
      // Not counted in the result; fill puts it in front of the next chunk, where the byte after
      // it is known.
      held_cr_ = true;
    } else {
      data[out++] = '\r';
    }
    ++i;
  }
  return out;
}

bool DosFile::fill() {
  // Loops because a good read can leave nothing, as when the chunk is a lone carriage return that
  // is held back or starts with Ctrl-Z.
  while (!eof_ && error_ == 0) {
    size_t start = 0;
    if (held_cr_) {
      buf_[0] = '\r';
      // The held byte takes a place in the buffer, so the read asks for one byte fewer, 65534.
      start = 1;
      held_cr_ = false;
    }
    DosResult r =
        pc_.dos_read(handle_, buf_.data() + start, static_cast<uint16_t>(kBufferBytes - start));
    size_t n = start;
    if (!r.ok()) {
      error_ = r.error;
    } else if (r.value == 0) {
      eof_ = true;
      read_skipped_ = r.skipped;
    } else {
      n += static_cast<size_t>(r.value);
    }
    if (!text_) {
      pos_ = 0;
      len_ = n;
    } else {
      pos_ = 0;
      len_ = translate(n);
    }
    if (len_ > 0) return true;
  }
  return false;
}

size_t DosFile::read_line(char* buf, size_t size) {
  if (handle_ < 0 || writing_ || size == 0) return 0;
  size_t got = 0;
  while (got < size - 1) {
    if (pos_ == len_ && !fill()) break;
    const size_t want = size - 1 - got;
    const size_t avail = len_ - pos_;
    size_t take = avail < want ? avail : want;
    const uint8_t* start = buf_.data() + pos_;
    const void* nl = std::memchr(start, '\n', take);
    // The line feed is part of the line, hence the 1 added.
    if (nl != nullptr) take = static_cast<size_t>(static_cast<const uint8_t*>(nl) - start) + 1;
    std::memcpy(buf + got, start, take);
    pos_ += take;
    got += take;
    if (nl != nullptr) break;
  }
  buf[got] = '\0';
  return got;
}

char* DosFile::gets(char* buf, int size) {
  if (size <= 0) return nullptr;
  return read_line(buf, static_cast<size_t>(size)) == 0 ? nullptr : buf;
}

size_t DosFile::read(void* buf, size_t size, size_t count) {
  if (handle_ < 0 || writing_ || size == 0) return 0;
  auto* out = static_cast<uint8_t*>(buf);
  const size_t total = size * count;
  size_t got = 0;
  while (got < total) {
    if (pos_ == len_ && !fill()) break;
    size_t take = len_ - pos_;
    if (take > total - got) take = total - got;
    std::memcpy(out + got, buf_.data() + pos_, take);
    pos_ += take;
    got += take;
  }
  // With items of 4 bytes and 10 bytes left the result is 2, though all 10 are copied and
  // consumed.
  return got / size;
}

bool DosFile::drain() {
  size_t done = 0;
  // A write may take only part of the data, so the rest is offered again.
  while (done < len_) {
    DosResult r = pc_.dos_write(handle_, buf_.data() + done, static_cast<uint16_t>(len_ - done));
    if (!r.ok()) {
      error_ = r.error;
      break;
    }
    if (r.value == 0) {
      error_ = ENOSPC;  // DOS reports a full disk as a short write
      break;
    }
    // A skipped write counts as written, so the rest goes on; the stream
    // has failed all the same.
    if (r.skipped) write_skipped_ = true;
    done += static_cast<size_t>(r.value);
  }
  // Emptied even after an error: what was not written is dropped, and put_byte always finds room.
  len_ = 0;
  return error_ == 0;
}

bool DosFile::put_byte(uint8_t byte) {
  if (len_ == kBufferBytes && !drain()) return false;
  buf_[len_++] = byte;
  return true;
}

size_t DosFile::write(const void* buf, size_t size, size_t count) {
  if (handle_ < 0 || !writing_ || size == 0 || error_ != 0) return 0;
  const auto* in = static_cast<const uint8_t*>(buf);
  const size_t total = size * count;
  for (size_t i = 0; i < total; ++i) {
    // The added carriage return is not counted, as i follows the caller's bytes: "a\n" buffers
    // three but returns 2 for items of one byte.
    if (text_ && in[i] == '\n' && !put_byte('\r')) return i / size;
    if (!put_byte(in[i])) return i / size;
  }
  return count;
}

int DosFile::puts(const char* text) {
  const size_t n = std::strlen(text);
  return write(text, 1, n) == n ? 0 : -1;
}

int DosFile::flush() {
  if (handle_ < 0) return -1;
  if (writing_ && len_ > 0) drain();
  // Judged by error() and not by drain's result, which ignores skipped writes.
  return error() ? -1 : 0;
}

int DosFile::close() {
  if (handle_ < 0) return -1;
  // A replacement that is dropped needs none of its data.
  int result = replacing_ ? -1 : flush();
  // Done even when the flush failed, so the handle is not leaked. error_ is kept, and error_code()
  // still answers until the next open.
  if (pc_.dos_close(handle_) != 0) result = -1;
  handle_ = -1;
  pos_ = len_ = 0;
  return result;
}

}  // namespace kivo
