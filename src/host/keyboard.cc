/*
 * Turns console keystrokes into what the BIOS and DOS calls return, by way of two queues:
 * stuffed_, which is read first, and typed_, which holds console keys already converted for the
 * code page. Reads and waits call the console's take_over before anything else. pending_scan_
 * carries the second half of an extended key from one dos_read_key to the next, so the
 * availability test and the idle wait count it as a key.
 */
#include "host/keyboard.h"

#include <string>

#include "host/unicode.h"

namespace kivo {

// One key may add several entries or none: with 65001, U+00E9 becomes the bytes C3 and A9, while
// under 437 a character whose ascii is 0 is dropped.
void Keyboard::queue_typed(PcKey k) {
  if (k.typed < 0x80) {
    typed_.push_back(k);
  } else if (code_page_ == kCodePageUtf8) {
    std::string bytes;
    put_utf8(bytes, k.typed);
    for (char b : bytes) typed_.push_back(PcKey{static_cast<uint8_t>(b), 0});
  } else if (k.ascii != 0) {
    typed_.push_back(PcKey{k.ascii, k.scan});
  }
}

PcKey Keyboard::take_key() {
  for (;;) {
    std::deque<PcKey>& from = !stuffed_.empty() ? stuffed_ : typed_;
    if (!from.empty()) {
      const PcKey k = from.front();
      from.pop_front();
      return k;
    }
    // This may queue nothing, hence the loop.
    queue_typed(console_.next_key());
  }
}

bool Keyboard::dos_set_code_page(uint16_t code_page) {
  if (code_page != kCodePage437 && code_page != display_code_page_) return false;
  code_page_ = code_page;
  return true;
}

void Keyboard::stuff_keys(std::string_view chars) {
  keys_to_stuff_.append(chars);
}

PcKey Keyboard::int16_read_key() {
  console_.take_over();
  return take_key();
}

uint8_t Keyboard::dos_read_key() {
  console_.take_over();
  if (pending_scan_ >= 0) {
    const uint8_t code = static_cast<uint8_t>(pending_scan_);
    pending_scan_ = -1;
    return code;
  }
  const PcKey k = take_key();
  // Up returns 0 now and leaves 72 for the next call.
  if (k.extended()) pending_scan_ = k.scan;
  return k.ascii;
}

bool Keyboard::dos_key_available() {
  console_.take_over();
  if (pending_scan_ >= 0 || !typed_.empty() || !stuffed_.empty()) return true;
  // A key waiting may give nothing (a character the PC lacks, under 437).
  while (console_.key_waiting()) {
    queue_typed(console_.next_key());
    if (!typed_.empty()) return true;
  }
  return false;
}

bool Keyboard::take_typed_char(uint8_t ascii) {
  console_.take_over();
  while (console_.key_waiting()) queue_typed(console_.next_key());
  for (std::deque<PcKey>* keys : {&stuffed_, &typed_}) {
    for (auto k = keys->begin(); k != keys->end(); ++k) {
      if (!k->extended() && k->ascii == ascii) {
        keys->erase(k);
        return true;
      }
    }
  }
  return false;
}

int Keyboard::wait_for_input() {
  for (;;) {
    const int why = wait_for_input(-1);
    // Arrived input or a timeout only starts the wait again.
    if (why == kInputKey || why == kInputScreenChanged) return why;
  }
}

int Keyboard::wait_for_input(int timeout_ms) {
  console_.take_over();
  if (!keys_to_stuff_.empty()) {
    // Pushing to the front from the last character back keeps the order: "ab" pushes b, then a, so
    // a is read first.
    for (auto c = keys_to_stuff_.rbegin(); c != keys_to_stuff_.rend(); ++c) {
      stuffed_.push_front(key_for_char(static_cast<uint8_t>(*c)));
    }
    keys_to_stuff_.clear();
  }
  if (pending_scan_ >= 0 || !typed_.empty() || !stuffed_.empty()) return kInputKey;
  return console_.idle(timeout_ms);
}

void Keyboard::dos_direct_output(uint8_t dl) {
  console_.take_over();
  if (dl == 7) console_.ring_bell();
}

}  // namespace kivo
