// A small program of the terminal machine for the end-to-end tests: it
// prints a banner, takes over the screen, draws glyphs and colours, and
// shows every key it reads as its PC codes. Keys 1, 2 and 3 show the cursor
// as an underline, show it as a block, and park it; "!" shows the DOS screen
// until the next key; Alt-X ends the program.
#include <cstdint>

#include "dos/dos.h"
#include "screen/screen.h"
#include "term/terminal.h"

namespace {

using kivo::Machine;
using kivo::Screen;
using kivo::ScreenStatus;

void draw(Screen& scr, int count, int ascii, int scan) {
  scr.set_text_attr(0x07);
  scr.bios_scroll_up(0, 0, 24, 79, 0);
  scr.scr_goto(0, 0);
  scr.scr_puts("\xC9\xCD\xCD\xBB probe");
  scr.scr_goto(1, 0);
  scr.scr_puts("arrow \x10 back \x11");
  scr.scr_goto(2, 0);
  scr.set_text_attr(0x1E);
  scr.scr_puts("YB");
  scr.set_text_attr(0x07);
  scr.scr_goto(5, 0);
  scr.hprintf("n=%d key=%d,%d", count, ascii, scan);
}

int probe(Machine& pc, std::vector<std::string>&) {
  kivo::print_line(pc, "probe banner");
  Screen scr(pc);
  if (scr.scr_init() == ScreenStatus::kNoBuffers) return 3;
  int count = 0, ascii = -1, scan = -1;
  for (;;) {
    draw(scr, count, ascii, scan);
    ascii = pc.dos_read_key();
    scan = ascii == 0 ? pc.dos_read_key() : 0;
    ++count;
    if (ascii == 0 && scan == 45) break;  // Alt-X
    switch (ascii) {
      case '1':
        scr.bios_set_cursor(10, 5);
        scr.bios_cursor_shape(6, 7);
        break;
      case '2':
        scr.bios_set_cursor(10, 5);
        scr.bios_cursor_shape(4, 7);
        break;
      case '3':
        scr.bios_set_cursor(scr.park_row(), 0);
        break;
      case '!':
        scr.scr_pop();
        pc.dos_read_key();
        static_cast<void>(scr.scr_push());
        break;
      default:
        break;
    }
  }
  scr.set_text_attr(0x07);
  scr.scr_term();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  kivo::TerminalMachine machine;
  kivo::StartRequest request;
  request.args.assign(argv + 1, argv + argc);
  machine.run(probe, request);
}
