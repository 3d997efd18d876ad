/*
 * Turns the words DOS passes for a critical error into three lines of text and a set of permitted
 * keys, draws them in a box, and blocks until a key settles the matter. critical_prompt computes
 * the lines and keys without touching the machine, and critical_answer maps the letter to a code;
 * critical_error_handler joins the two with BIOS drawing and key reading. The keys chosen at the
 * start limit what the reader accepts, and so which answer can reach DOS.
 */
#include "dos/critical_error.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <utility>

namespace kivo {
namespace {

// Indexed directly by the error code, so the order of the entries matters.
constexpr const char* kErrorTexts[] = {
    "Write Protected Disk", "Unkown Unit",   "Drive Not Ready",
    "Unknown Command",      "CRC Error",     "Bad Structure Length",
    "Seek Error",           "Unknown Media", "Sector Not Found",
    "Printer Out Of Paper", "Write Fault",   "Read Fault",
    "General Failure",
};
constexpr char kUnknownError[] = "Unknown Error";

// The box: a single-line frame 42 characters wide, in table order, ended by
// an empty entry.
constexpr char kBoxTop[] =
    "\xDA\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4"
    "\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xBF";
constexpr char kBoxMiddle[] = "\xB3                                        \xB3";
constexpr char kBoxBottom[] =
    "\xC0\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4"
    "\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xD9";
// 42 characters and the NUL; a row of another width would break the frame's right edge.
static_assert(sizeof kBoxTop == 43 && sizeof kBoxMiddle == 43 && sizeof kBoxBottom == 43);
constexpr const char* kBox[] = {kBoxTop,    kBoxMiddle, kBoxMiddle, kBoxMiddle,
                                kBoxMiddle, kBoxMiddle, kBoxBottom, ""};

// Where the box and its lines go.
constexpr int16_t kBoxRow = 7;
// The box covers columns 18 to 59 and rows 7 to 13. Its text starts at column 20, and the longest
// error line, 36 characters, ends at column 55, short of the border.
constexpr int16_t kBoxCol = 18;
constexpr int16_t kErrorRow = 8;
constexpr int16_t kPlaceRow = 10;
constexpr int16_t kAnswerRow = 12;
constexpr int16_t kLineCol = 20;
constexpr int16_t kLastCol = 79;

// The answers in the order offered, with the device-error bit that allows
// each.
struct Option {
  uint16_t allowed_bit;
  const char* text;
  char key;
};
// Each text ends in a space, so the others stay apart when one is left out.
constexpr Option kOptions[] = {
    {kCritFailAllowed, "Abort ", 'a'},
    {kCritRetryAllowed, "Retry ", 'r'},
    {kCritIgnoreAllowed, "Ignore ", 'i'},
};

}  // namespace

const char* critical_error_text(uint16_t error_code) {
  // Only the low byte counts: 0x0102 gives 2, "Drive Not Ready".
  const uint8_t code = static_cast<uint8_t>(error_code);
  return code < std::size(kErrorTexts) ? kErrorTexts[code] : kUnknownError;
}

CriticalPrompt critical_prompt(uint16_t device_error, uint16_t error_code,
                               const uint8_t* device_header) {
  // Zeroing keeps answer_keys terminated, since at most three letters go into its four bytes.
  CriticalPrompt p{};
  std::snprintf(p.error_line, sizeof p.error_line, "Critical Error: %s",
                critical_error_text(error_code));
  // For a disk the low byte is the drive number counted from 0, so 2 becomes 'C'.
  if ((device_error & kCritCharDevice) == 0) {
    std::snprintf(p.place_line, sizeof p.place_line, "Drive: %c",
                  static_cast<char>('A' + (device_error & 0xFF)));
  } else {
    // The copied name is eight bytes with no NUL of its own; the ninth byte, left zero, ends it.
    // Without a header the name stays empty.
    char name[9] = {};
    if (device_header != nullptr) std::memcpy(name, device_header + kDeviceNameOffset, 8);
    std::snprintf(p.place_line, sizeof p.place_line, "Device: %-.8s", name);
  }
  const char* texts[3];
  size_t keys = 0;
  for (size_t i = 0; i < std::size(kOptions); ++i) {
    const bool offered = (device_error & kOptions[i].allowed_bit) != 0;
    // With retry not allowed the line reads "Abort Ignore ?  " and the keys are "ai".
    texts[i] = offered ? kOptions[i].text : "";
    if (offered) p.answer_keys[keys++] = kOptions[i].key;
  }
  std::snprintf(p.answer_line, sizeof p.answer_line, "%s%s%s?  ", texts[0], texts[1], texts[2]);
  return p;
}

// Expects the small letter that read_critical_answer returns; a capital would fall through to the
// default.
int critical_answer(uint8_t key, DosVersion version) {
  switch (key) {
    case 'a':
      return version.major >= 3 ? kCritAnswerFail : kCritAnswerEnd;
    case 'r':
      return kCritAnswerRetry;
    case 'i':
      return kCritAnswerIgnore;
    default:  // a box that offered nothing: the call fails
      return kCritAnswerFail;
  }
}

uint8_t read_critical_answer(Machine& pc, const char* answer_keys) {
  for (;;) {
    uint8_t key = pc.int16_read_key().ascii;
    // With nothing offered any key closes the box; otherwise only the
    // letters offered answer it, and no extended key (character code 0)
    // stands for one.
    if (answer_keys[0] == '\0') return 0;
    if (key >= 'A' && key <= 'Z') key = static_cast<uint8_t>(key + 32);
    // strchr finds the terminator when asked for 0, so the first test is what keeps extended keys
    // out.
    if (key != 0 && std::strchr(answer_keys, key) != nullptr) return key;
  }
}

void bios_printf(Machine& pc, int16_t row, int16_t col, const char* format, ...) {
  char text[kBiosPrintfBytes];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  // The BIOS write leaves the cursor where it is, so it is set before each character. Text past
  // column 79 is cut off, not wrapped.
  for (const char* c = text; *c != '\0' && col <= kLastCol; ++c, ++col) {
    pc.int10_set_cursor(0, static_cast<uint8_t>(row), static_cast<uint8_t>(col));
    pc.int10_write_char_attr(static_cast<uint8_t>(*c), 0, kBiosTextAttr, 1);
  }
}

int critical_error_handler(Machine& pc, uint16_t device_error, uint16_t error_code,
                           const uint8_t* device_header) {
  const CriticalPrompt p = critical_prompt(device_error, error_code, device_header);
  // Taken before drawing, because bios_printf moves the cursor.
  const uint8_t page = pc.int10_get_mode().page;
  const CursorInfo cursor = pc.int10_get_cursor(page);

  for (int16_t i = 0; kBox[i][0] != '\0'; ++i) {
    bios_printf(pc, static_cast<int16_t>(kBoxRow + i), kBoxCol, "%s", kBox[i]);
  }
  // The lines follow the whole frame, whose blank middle rows would otherwise erase them.
  bios_printf(pc, kErrorRow, kLineCol, "%s", p.error_line);
  bios_printf(pc, kPlaceRow, kLineCol, "%s", p.place_line);
  bios_printf(pc, kAnswerRow, kLineCol, "%s", p.answer_line);

  const uint8_t key = read_critical_answer(pc, p.answer_keys);
  pc.int10_set_cursor(page, cursor.row, cursor.col);
  return critical_answer(key, pc.dos_version());
}

void install_critical_error_prompt(Machine& pc, std::function<void()> shown) {
  // The handler holds a reference to pc, which must outlive it, but owns its callback.
  pc.install_critical_error_handler([&pc, shown = std::move(shown)](uint16_t device_error,
                                                                    uint16_t error_code,
                                                                    const uint8_t* device_header) {
    const int answer = critical_error_handler(pc, device_error, error_code, device_header);
    if (shown) shown();
    return answer;
  });
}

}  // namespace kivo
