#include "host/keyboard.h"

namespace kivo {

PcKey Keyboard::take_key() {
  if (stuffed_.empty()) return console_.next_key();
  const PcKey k = stuffed_.front();
  stuffed_.pop_front();
  return k;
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
  if (k.extended()) pending_scan_ = k.scan;
  return k.ascii;
}

bool Keyboard::dos_key_available() {
  console_.take_over();
  return pending_scan_ >= 0 || !stuffed_.empty() || console_.key_waiting();
}

bool Keyboard::take_typed_char(uint8_t ascii) {
  console_.take_over();
  while (console_.key_waiting()) stuffed_.push_back(console_.next_key());
  for (auto k = stuffed_.begin(); k != stuffed_.end(); ++k) {
    if (!k->extended() && k->ascii == ascii) {
      stuffed_.erase(k);
      return true;
    }
  }
  return false;
}

int Keyboard::wait_for_input() {
  for (;;) {
    const int why = wait_for_input(-1);
    if (why == kInputKey || why == kInputScreenChanged) return why;
  }
}

int Keyboard::wait_for_input(int timeout_ms) {
  console_.take_over();
  if (!keys_to_stuff_.empty()) {
    for (auto c = keys_to_stuff_.rbegin(); c != keys_to_stuff_.rend(); ++c) {
      stuffed_.push_front(key_for_char(static_cast<uint8_t>(*c)));
    }
    keys_to_stuff_.clear();
  }
  if (pending_scan_ >= 0 || !stuffed_.empty()) return kInputKey;
  return console_.idle(timeout_ms);
}

void Keyboard::dos_direct_output(uint8_t dl) {
  console_.take_over();
  if (dl == 7) console_.ring_bell();
}

}  // namespace kivo
