// The critical-error prompt: DOS's question, asked in the middle of a
// failing disk or device call, whether to abort, retry or ignore. It draws a
// framed box in the middle of page 0 with the error, the drive or device and
// the answers allowed, waits for one of their letters and hands DOS the
// answer code.
//
// It runs inside the critical-error interrupt, where DOS may not be called:
// it draws through the video BIOS only, in light grey on black, reads keys
// through the keyboard BIOS, and touches none of the screen library's
// state. Start-up installs it before any file is opened; it stays for the
// whole run.
#ifndef KIVO_DOS_CRITICAL_ERROR_H_
#define KIVO_DOS_CRITICAL_ERROR_H_

#include <cstdint>
#include <functional>

#include "host/machine.h"

namespace kivo {

inline constexpr uint8_t kBiosTextAttr = 0x07;
inline constexpr int kBiosPrintfBytes = 82;  // at most 81 characters

// The texts of the error codes 0..12; codes above show "Unknown Error".
const char* critical_error_text(uint16_t error_code);

// What the prompt shows and accepts for an error.
struct CriticalPrompt {
  char error_line[kBiosPrintfBytes];   // "Critical Error: ..."
  char place_line[kBiosPrintfBytes];   // "Drive: C" or "Device: PRN     "
  char answer_line[kBiosPrintfBytes];  // "Abort Retry Ignore ?  "
  char answer_keys[4];                 // the letters offered, in that order
};
CriticalPrompt critical_prompt(uint16_t device_error, uint16_t error_code,
                               const uint8_t* device_header);

// DOS's answer code for the letter that ended the wait (0 when the box
// offered none): abort fails the call from DOS 3 on and ends the program
// before; a box that offered nothing fails the call.
int critical_answer(uint8_t key, DosVersion version);

// Reads keys through the keyboard BIOS until one is a letter of
// `answer_keys` (capitals folded); an extended key never answers. With no
// letters offered, the first key ends the wait, giving 0.
uint8_t read_critical_answer(Machine& pc, const char* answer_keys);

// Formats like printf (at most 81 characters) and writes the text from
// (row, col) on display page 0, one character at a time through the video
// BIOS, in light grey on black.
void bios_printf(Machine& pc, int16_t row, int16_t col, const char* format, ...)
    __attribute__((format(printf, 4, 5)));

// Shows the prompt, waits for an answer, puts the cursor back and returns
// DOS's answer code; the box stays on the screen.
int critical_error_handler(Machine& pc, uint16_t device_error, uint16_t error_code,
                           const uint8_t* device_header);

// Installs the handler for the rest of the run; `shown` is called after
// every prompt, so that the next redraw repaints what the box covered.
void install_critical_error_prompt(Machine& pc, std::function<void()> shown);

}  // namespace kivo

#endif  // KIVO_DOS_CRITICAL_ERROR_H_
