// The critical-error prompt on the headless machine: what it shows for disk
// and device errors, which keys answer it, the answer codes under old and
// new DOS versions, and the cursor put back with the box left standing.
#include "dos/critical_error.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "dos/dos_file.h"
#include "host/testing/headless.h"

namespace kivo {
namespace {

// The low bits stay free for the drive number, which the tests add with |: 0 is A, 1 is B, 2 is C.
constexpr uint16_t kAllAnswers = kCritFailAllowed | kCritRetryAllowed | kCritIgnoreAllowed;

// A device header whose name field holds `name`, blank-padded.
std::vector<uint8_t> header_named(const char* name) {
  std::vector<uint8_t> h(kDeviceHeaderBytes, 0);
  // Blanks fill the field first, so a short name ends in spaces and not in zeros: "PRN" is stored
  // as "PRN" and five blanks. A ninth letter is dropped, and no terminator is written.
  for (size_t i = 0; i < 8; ++i) h[kDeviceNameOffset + i] = ' ';
  for (size_t i = 0; name[i] != '\0' && i < 8; ++i) {
    h[kDeviceNameOffset + i] = static_cast<uint8_t>(name[i]);
  }
  return h;
}

// Runs the prompt on the program's thread with the keys queued first.
struct Prompt {
  explicit Prompt(DosVersion version = {5, 0}) : m(options(version)) {}
  // Static because it runs while m is still being constructed. The cursor starts at row 5, column
  // 9, outside the box, so a test can tell whether it was put back.
  static HeadlessMachine::Options options(DosVersion version) {
    HeadlessMachine::Options o = HeadlessMachine::in_memory();
    o.dos_version = version;
    o.cursor_row = 5;
    o.cursor_col = 9;
    return o;
  }
  void ask(uint16_t device_error, uint16_t error_code, const char* keys,
           std::vector<uint8_t> header = header_named("")) {
    m.keys(keys);
    // The lambda holds its own copy of the header, because the prompt may still be waiting for a
    // key after ask has returned and its parameter is gone. If the queued keys do not answer, the
    // start returns with the machine waiting, and press can supply more.
    m.start([=, this](Machine& pc, std::vector<std::string>&) {
      answer = critical_error_handler(pc, device_error, error_code, header.data());
      return 0;
    });
  }
  // The box covers columns 18 to 59. Inside the border and one blank on either side, 38 columns
  // remain for text, 20 to 57.
  std::string line(int row) const { return m.cells(row, 20, 38); }

  HeadlessMachine m;
  // Stays -1 until the handler returns, which marks a prompt not yet answered.
  int answer = -1;
};

TEST(CriticalPrompt, DiskErrorBoxNamesTheErrorAndDriveAndStaysAfterTheAnswer) {
  Prompt p;
  p.ask(kAllAnswers | 0, 0, "i");
  ASSERT_TRUE(p.m.ended());
  EXPECT_EQ(p.answer, kCritAnswerIgnore);
  // The cells are compared as raw code page 437 bytes: 40 rule characters and two corners make the
  // 42 columns. The rows below compare the same box as UTF-8 text.
  const std::string rule(40, '\xC4');
  EXPECT_EQ(p.m.cells(7, 18, 42), "\xDA" + rule + "\xBF");
  EXPECT_EQ(p.m.cells(13, 18, 42), "\xC0" + rule + "\xD9");
  EXPECT_EQ(p.m.rows(7, 7),
            "                  ┌────────────────────────────────────────┐\n"
            "                  │ Critical Error: Write Protected Disk   │\n"
            "                  │                                        │\n"
            "                  │ Drive: A                               │\n"
            "                  │                                        │\n"
            "                  │ Abort Retry Ignore ?                   │\n"
            "                  └────────────────────────────────────────┘\n");
  for (int r = 7; r <= 13; ++r) {
    for (int c = 18; c <= 59; ++c) ASSERT_EQ(p.m.attr_at(r, c), kBiosTextAttr) << r << "," << c;
  }
  EXPECT_EQ(p.m.cursor_state().row, 5);
  EXPECT_EQ(p.m.cursor_state().col, 9);
}

// Only the letters offered answer: no extended key stands for Ignore, not
// even one whose scan code is a letter's (Ctrl-F4 is 61h, "a"; Alt-F2 69h, "i").
TEST(CriticalPrompt, OnlyTheLettersGiveTheAnswerCodesForTheDosVersion) {
  // "Abort" is the answer that depends on the version: under DOS 2 it ends the program, while from
  // the 3.30 case on it fails the call. Case does not matter, and other keys are skipped until an
  // offered letter arrives.
  struct Case {
    const char* keys;
    DosVersion version;
    int answer;
  } cases[] = {
      {"a", {5, 0}, kCritAnswerFail},
      {"A", {3, 30}, kCritAnswerFail},
      {"a", {2, 11}, kCritAnswerEnd},
      {"r", {5, 0}, kCritAnswerRetry},
      {"R", {2, 0}, kCritAnswerRetry},
      {"I", {5, 0}, kCritAnswerIgnore},
      {"Up F1 Alt-F2 Ctrl-F4 r", {5, 0}, kCritAnswerRetry},
      {"F1 Down a", {2, 0}, kCritAnswerEnd},
      {"x Esc Enter 1 r", {5, 0}, kCritAnswerRetry},
  };
  for (const Case& c : cases) {
    Prompt p(c.version);
    p.ask(kAllAnswers | 2, 2, c.keys);
    ASSERT_TRUE(p.m.ended()) << c.keys;
    EXPECT_EQ(p.answer, c.answer) << c.keys << " under DOS " << int{c.version.major};
  }
}

TEST(CriticalPrompt, OnlyTheAllowedAnswersAreOfferedAndAccepted) {
  Prompt retry_only;
  // Neither "a" nor "i" is offered, so all three keys are read and dropped, and the prompt still
  // waits.
  retry_only.ask(kCritRetryAllowed, 10, "a i A");
  EXPECT_TRUE(retry_only.m.waiting());  // still asking
  EXPECT_EQ(retry_only.line(12), "Retry ?                               ");
  retry_only.m.press("R");
  EXPECT_EQ(retry_only.answer, kCritAnswerRetry);

  // A box that offers nothing is closed by any key, and the call fails.
  Prompt none;
  none.ask(0, 10, "");
  EXPECT_TRUE(none.m.waiting());
  EXPECT_EQ(none.line(12), "?                                     ");
  none.m.press("Down");
  // Fail is the result even though kCritFailAllowed was not set.
  EXPECT_EQ(none.answer, kCritAnswerFail);
}

TEST(CriticalPrompt, ExtendedKeysLeaveTheBoxWaiting) {
  Prompt p;
  // Alt-I is an extended key and not the letter, so it does not mean Ignore. Every queued key is
  // used up without an answer.
  p.ask(kAllAnswers | 2, 10, "Up Down F1 F10 Alt-I Alt-F2 Ctrl-F4 PgDn");
  EXPECT_TRUE(p.m.waiting());
  EXPECT_EQ(p.answer, -1);
  EXPECT_EQ(p.line(12), "Abort Retry Ignore ?                  ");
  p.m.press("i");
  EXPECT_EQ(p.answer, kCritAnswerIgnore);
}

TEST(CriticalPrompt, ErrorTextsAndThePlaceOfTheError) {
  // Here the texts are built directly, without a machine or keys. Codes above 12 share one text.
  // With kCritCharDevice set, the place is the eight-character name from the header, blanks
  // included; otherwise it is the drive letter.
  struct Case {
    uint16_t device_error, code;
    const char* device;
    const char* error_line;
    const char* place_line;
  } cases[] = {
      {kAllAnswers | 2, 1, "", "Critical Error: Unkown Unit", "Drive: C"},
      {kAllAnswers | 1, 12, "", "Critical Error: General Failure", "Drive: B"},
      {kAllAnswers, 13, "", "Critical Error: Unknown Error", "Drive: A"},
      {kAllAnswers, 0x310F, "", "Critical Error: Unknown Error", "Drive: A"},
      {kAllAnswers | kCritCharDevice, 9, "PRN", "Critical Error: Printer Out Of Paper",
       "Device: PRN     "},
      {kAllAnswers | kCritCharDevice, 10, "LONGNAMEX", "Critical Error: Write Fault",
       "Device: LONGNAME"},
  };
  for (const Case& c : cases) {
    // Kept in a variable so that the bytes stay alive while critical_prompt reads them through the
    // pointer.
    const std::vector<uint8_t> header = header_named(c.device);
    const CriticalPrompt p = critical_prompt(c.device_error, c.code, header.data());
    EXPECT_STREQ(p.error_line, c.error_line);
    EXPECT_STREQ(p.place_line, c.place_line);
  }
}

TEST(CriticalPrompt, InstalledItAnswersTheMachinesDeviceFaults) {
  Prompt p;
  p.m.write_file("t.txt", "kept\n");
  // Two opens fail, one for each key: "r" retries and meets the second failure, and "a" then gives
  // up, so open returns EROFS.
  p.m.fail_host_call(HostCall::kOpen, EROFS, 2);
  p.m.keys("r a");
  int err = -1, shown = 0;
  p.m.start([&](Machine& pc, std::vector<std::string>&) {
    // The prompt has to be installed before the open whose fault it answers. The callback runs
    // after each prompt, which the counter checks.
    install_critical_error_prompt(pc, [&shown] { ++shown; });
    DosFile f(pc);
    err = f.open("t.txt", "w");
    return 0;
  });
  ASSERT_TRUE(p.m.ended());
  EXPECT_EQ(err, EROFS);  // retried once, then failed
  EXPECT_EQ(p.m.host_calls(HostCall::kOpen), 2);
  EXPECT_EQ(shown, 2);  // once after each prompt
  EXPECT_EQ(p.line(8), "Critical Error: Write Protected Disk  ");
  EXPECT_EQ(p.line(10), "Drive: C                              ");
  // No open succeeded, so mode "w" never got to empty the file.
  EXPECT_EQ(p.m.read_file("t.txt"), "kept\n");
}

}  // namespace
}  // namespace kivo
