#include "dos/dos_file.h"

#include <cerrno>
#include <cstring>

namespace kivo {
namespace {

constexpr uint8_t kCtrlZ = 0x1A;
constexpr uint8_t kEndOrigin = 2;

}  // namespace

int DosFile::open(const char* name, const char* mode) {
  close();
  const char kind = mode[0];
  text_ = std::strchr(mode, 'b') == nullptr;
  writing_ = kind != 'r';
  eof_ = held_cr_ = false;
  error_ = 0;
  pos_ = len_ = 0;
  DosResult r;
  if (kind == 'r') {
    r = pc_.dos_open(name, DosAccess::kRead);
  } else if (kind == 'w') {
    r = pc_.dos_create(name);
  } else if (kind == 'a') {
    r = pc_.dos_open(name, DosAccess::kWrite);
    if (r.error == ENOENT) r = pc_.dos_create(name);
    if (r.ok()) {
      DosResult end = pc_.dos_seek(r.value, 0, kEndOrigin);
      if (!end.ok()) {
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

bool DosFile::fill() {
  while (!eof_ && error_ == 0) {
    size_t start = 0;
    if (held_cr_) {
      buf_[0] = '\r';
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
    } else {
      n += static_cast<size_t>(r.value);
    }
    if (!text_) {
      pos_ = 0;
      len_ = n;
    } else {
      size_t out = 0;
      for (size_t i = 0; i < n; ++i) {
        const uint8_t c = buf_[i];
        if (c == kCtrlZ) {
          eof_ = true;
          break;
        }
        if (c == '\r') {
          if (i + 1 < n) {
            if (buf_[i + 1] == '\n') continue;
          } else if (!eof_ && error_ == 0) {
            held_cr_ = true;  // whether it is dropped depends on the next chunk
            continue;
          }
        }
        buf_[out++] = c;
      }
      pos_ = 0;
      len_ = out;
    }
    if (len_ > 0) return true;
  }
  return false;
}

char* DosFile::gets(char* buf, int size) {
  if (handle_ < 0 || writing_ || size <= 0) return nullptr;
  int got = 0;
  while (got < size - 1) {
    if (pos_ == len_ && !fill()) break;
    const size_t want = static_cast<size_t>(size - 1 - got);
    const size_t avail = len_ - pos_;
    size_t take = avail < want ? avail : want;
    const void* nl = std::memchr(buf_.data() + pos_, '\n', take);
    if (nl != nullptr) {
      take = static_cast<size_t>(static_cast<const uint8_t*>(nl) - (buf_.data() + pos_)) + 1;
    }
    std::memcpy(buf + got, buf_.data() + pos_, take);
    pos_ += take;
    got += static_cast<int>(take);
    if (nl != nullptr) break;
  }
  if (got == 0) return nullptr;
  buf[got] = '\0';
  return buf;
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
  return got / size;
}

bool DosFile::drain() {
  size_t done = 0;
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
    done += static_cast<size_t>(r.value);
  }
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
  return error_ == 0 ? 0 : -1;
}

int DosFile::close() {
  if (handle_ < 0) return -1;
  int result = flush();
  if (pc_.dos_close(handle_) != 0) result = -1;
  handle_ = -1;
  pos_ = len_ = 0;
  return result;
}

}  // namespace kivo
