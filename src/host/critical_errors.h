// DOS's critical-error hook (INT 24h) as the file services meet it: a host
// error that is a device fault (a write-protected medium, a drive that is
// not ready, an I/O error) goes to the handler the program installed before
// the service returns, and the handler's answer decides: retry the host
// call, fail it, ignore the error, or end the program.
#ifndef KIVO_HOST_CRITICAL_ERRORS_H_
#define KIVO_HOST_CRITICAL_ERRORS_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>

#include "host/ports.h"

namespace kivo {

// A DOS device header as INT 24h passes it: attribute word at offset 4 (bit
// 15 for a character device), the 8-character blank-padded name at 10.
inline constexpr size_t kDeviceHeaderBytes = 18;
inline constexpr size_t kDeviceNameOffset = 10;

// The critical-error handler: called with the device-error word (AX), the
// error-code word (DI) and the device header; returns the answer in its low
// byte: 0 ignore, 1 retry, 2 end the program, 3 fail the call.
using CriticalErrorHandler =
    std::function<int(uint16_t device_error, uint16_t error_code, const uint8_t* device_header)>;

// Device-error word bits.
inline constexpr uint16_t kCritWrite = 0x0100;
inline constexpr uint16_t kCritDataArea = 0x0600;
inline constexpr uint16_t kCritFailAllowed = 0x0800;
inline constexpr uint16_t kCritRetryAllowed = 0x1000;
inline constexpr uint16_t kCritIgnoreAllowed = 0x2000;
inline constexpr uint16_t kCritCharDevice = 0x8000;
inline constexpr int kCritAnswerIgnore = 0, kCritAnswerRetry = 1, kCritAnswerEnd = 2,
                     kCritAnswerFail = 3;
// The exit status of a program ended from the critical-error prompt.
inline constexpr int kCriticalEndStatus = 3;

// What a guarded host call does, for the error code and the answers.
enum class FileOp { kRead, kWrite, kClose, kOther };

class CriticalErrors {
 public:
  explicit CriticalErrors(Console& console) : console_(console) {}

  void install(CriticalErrorHandler handler) { handler_ = std::move(handler); }

  // Runs a host call (0 or an errno) under the critical-error rules: a
  // device fault goes to the handler, and its answer decides (retry, fail,
  // ignore, end). Returns the call's final errno; *ignored is set when the
  // answer was "ignore" on a read or write, which then counts as done.
  // Without a handler a device fault simply fails the call.
  int guarded(FileOp op, const std::string& path, bool device, const std::function<int()>& call,
              bool* ignored = nullptr);

 private:
  // Asks the handler about a device fault; returns its answer.
  int ask(FileOp op, const std::string& path, bool device, int code);

  Console& console_;
  CriticalErrorHandler handler_;
};

}  // namespace kivo

#endif  // KIVO_HOST_CRITICAL_ERRORS_H_
