#include "ui/dialogs.h"

namespace kivo {

uint16_t wait_key(Screen& scr, const char* text) {
  Machine& pc = scr.pc();
  if (text != nullptr) scr.scr_puts(text);
  while (pc.dos_key_available()) pc.dos_read_key();
  const uint8_t key = pc.dos_read_key();
  return key != 0 ? key : pc.dos_read_key();
}

}  // namespace kivo
