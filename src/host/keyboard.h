// The PC's keyboard as a program reads it: the keyboard BIOS (INT 16h), the
// DOS console input services (INT 21h 08h and 0Bh) with their key buffer,
// keys stuffed into that buffer before the program's first idle wait, the
// idle wait between keys, and the one console output offered, the bell
// (INT 21h 06h). The keystrokes themselves come from the console (ports.h).
#ifndef KIVO_HOST_KEYBOARD_H_
#define KIVO_HOST_KEYBOARD_H_

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

#include "host/keys.h"
#include "host/ports.h"

namespace kivo {

// Code pages, as DOS numbers them: the PC's own and UTF-8.
inline constexpr uint16_t kCodePage437 = 437;
inline constexpr uint16_t kCodePageUtf8 = 65001;

class Keyboard {
 public:
  Keyboard(const Keyboard&) = delete;
  Keyboard& operator=(const Keyboard&) = delete;

  // INT 16h 00h: waits for a keystroke.
  PcKey int16_read_key();
  // INT 21h 08h: reads a key without echo; an extended key gives 0, then
  // its extended code on the next call.
  uint8_t dos_read_key();
  // INT 21h 0Bh: whether a key is waiting (the second code of an extended
  // key counts).
  bool dos_key_available();
  // Whether the character's key has been typed: the keys typed so far go
  // into the key buffer, and the first key of that character among them
  // is taken out; every other key stays for the program's next reads (so
  // that long work can watch for Esc without losing keys typed ahead).
  bool take_typed_char(uint8_t ascii);
  // The idle wait a PC program makes between keys (DOS's idle call): returns
  // kInputKey once a key can be read without waiting, or
  // kInputScreenChanged when the text mode's size changed during the wait
  // (the terminal was resized). Keys are never lost to it.
  int wait_for_input();
  // The same wait for a program that follows a growing file, waiting for a
  // key, a change of the screen's size or arriving input, at most
  // timeout_ms (0: only what is there now): kInputKey, kInputScreenChanged,
  // kInputArrived when input the machine copies into a file (standard
  // input's copy, DosFileStatus::growing) has grown or ended, kInputTimedOut
  // when the time passed first (a file another program writes is to be
  // looked at then).
  int wait_for_input(int timeout_ms);
  // Tells the machine that no more of the input it copies into a file is
  // wanted (the text could take no more of it): the copy stands as it is,
  // DosFileStatus::growing turns false, and the stream's writer is let go.
  void end_arrivals() { console_.end_arrivals(); }
  // INT 21h 6601h: the global code page, and the one the display shows
  // (65001 where it shows UTF-8 text; 437 otherwise, and at the start).
  uint16_t dos_get_code_page() const { return code_page_; }
  uint16_t display_code_page() const { return display_code_page_; }
  // INT 21h 6602h: sets the global code page, as CHCP does; false, with
  // nothing changed, for one the display does not show. While it is 65001
  // a character typed beyond ASCII arrives as its UTF-8 bytes, one
  // keystroke each (scan code 0), as a double-byte DOS delivers a
  // double-byte character; under 437 as its PC character, and not at all
  // where the PC has none.
  bool dos_set_code_page(uint16_t code_page);
  // INT 21h 06h: direct console output. Only DL = 7, the bell, is offered.
  void dos_direct_output(uint8_t dl);
  // Puts the keystrokes that type `chars` into the key buffer, as the PC's
  // keyboard-stuffing utilities did. They go in at the program's first idle
  // wait (the viewer waiting for its first command), ahead of anything typed,
  // so that a pick list or message before it does not take them.
  void stuff_keys(std::string_view chars);

 protected:
  explicit Keyboard(Console& console) : console_(console) {}
  ~Keyboard() = default;
  // For the machine that supplies the display: the code page it shows.
  void set_display_code_page(uint16_t code_page) { display_code_page_ = code_page; }

 private:
  // The next keystroke: a stuffed one, else the console's.
  PcKey take_key();
  // Puts a console key into typed_ as the code page gives it.
  void queue_typed(PcKey k);

  Console& console_;
  uint16_t code_page_ = kCodePage437;
  uint16_t display_code_page_ = kCodePage437;
  // Console keys taken and given by the code page, not yet read: the rest
  // of a character typed in UTF-8, or a key the availability test took.
  std::deque<PcKey> typed_;
  int pending_scan_ = -1;      // second code of an extended key read by 08h
  std::string keys_to_stuff_;  // until the first idle wait
  std::deque<PcKey> stuffed_;
};

}  // namespace kivo

#endif  // KIVO_HOST_KEYBOARD_H_
