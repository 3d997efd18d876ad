#include "host/critical_errors.h"

#include <cerrno>
#include <iterator>

namespace kivo {
namespace {

// The host errors that are device faults, with DOS's error code for each
// kind of call.
struct DeviceFault {
  int host_error;
  uint8_t read_code, write_code, other_code;
};
constexpr DeviceFault kDeviceFaults[] = {
    {EROFS, 0, 0, 0},      // write-protected
    {ENOMEDIUM, 2, 2, 2},  // drive not ready
    {ENXIO, 2, 2, 2},      // drive not ready
    {ENODEV, 2, 2, 2},     // drive not ready
    {EIO, 11, 10, 12},     // read fault, write fault, general failure
};

// The critical-error code of a host error, or -1 for an ordinary error.
int device_error_code(int err, FileOp op) {
  for (const DeviceFault& f : kDeviceFaults) {
    if (f.host_error != err) continue;
    return op == FileOp::kRead ? f.read_code : op == FileOp::kWrite ? f.write_code : f.other_code;
  }
  return -1;
}

}  // namespace

int CriticalErrors::ask(FileOp op, const std::string& path, bool device, int code) {
  const bool data = op == FileOp::kRead || op == FileOp::kWrite;
  // A close has released the handle even when it failed: there is nothing
  // to repeat.
  uint16_t ax = kCritFailAllowed | kCritIgnoreAllowed;
  if (op != FileOp::kClose) ax |= kCritRetryAllowed;
  if (op == FileOp::kWrite) ax |= kCritWrite;
  if (data) ax |= kCritDataArea;
  uint8_t header[kDeviceHeaderBytes] = {};
  if (device) {
    ax |= kCritCharDevice;
    header[5] = 0x80;  // attribute word, bit 15: character device
    const size_t slash = path.find_last_of('/');
    const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    for (size_t i = 0; i < 8; ++i) {
      header[kDeviceNameOffset + i] = i < base.size() ? static_cast<uint8_t>(base[i]) : ' ';
    }
  } else {
    ax |= 2;                        // drive C, the host's one drive
    header[kDeviceNameOffset] = 1;  // a block device's unit count
  }
  const int answer = handler_(ax, static_cast<uint16_t>(code), header) & 0xFF;
  // An answer the call did not allow counts as failing, as DOS treats it.
  if (answer == kCritAnswerRetry && (ax & kCritRetryAllowed) == 0) return kCritAnswerFail;
  return answer;
}

int CriticalErrors::guarded(FileOp op, const std::string& path, bool device,
                            const std::function<int()>& call, bool* ignored) {
  for (;;) {
    const int err = call();
    const int code = device_error_code(err, op);
    if (code < 0 || !handler_) return err;
    const int answer = ask(op, path, device, code);
    if (answer == kCritAnswerEnd) console_.end(kCriticalEndStatus);
    if (answer == kCritAnswerRetry) continue;
    if (answer != kCritAnswerIgnore) return err;
    if (op != FileOp::kRead && op != FileOp::kWrite) return err;
    if (ignored != nullptr) *ignored = true;
    return 0;
  }
}

}  // namespace kivo
