// The terminal capabilities the screen writer uses, read once from the
// terminal's terminfo entry. Templates are kept as terminfo holds them
// (parameters and padding still in them); the writer's cost model formats
// and pads them. Every part of the writer refers to one TermCaps, owned by
// the ScreenWriter, by address: the cost model's memo is keyed on it.
#ifndef KIVO_TERM_WRITER_CAPS_H_
#define KIVO_TERM_WRITER_CAPS_H_

#include <string>

namespace kivo {

// The capabilities the writer uses: terminfo templates, "" where the entry
// lacks one.
struct TermCaps {
  // Cursor motion.
  std::string cup, hpa, vpa, home, cr, cub1, cuf1, cuu1, cud1, cub, cuf, cuu, cud;
  // Erasing, scrolling and editing.
  std::string clear, el, csr, ind, indn, ri, rin, il, il1, dl, dl1, ich, ich1, dch, dch1;
  // Left and right margins.
  std::string smglp, smgrp, smglr, mgc;
  // Rendition.
  std::string sgr0, setaf, setab, op, bold, smul, rmul, blink, rev;
  // Cursor, screens and margins.
  std::string civis, cnorm, ss, smcup, rmcup, rmam, smam;
  bool am = false;    // writing the last column wraps
  bool xenl = false;  // ... only when the next character comes
  bool bce = false;   // erasing fills with the current background
  bool msgr = true;   // moving is safe in any rendition
  int colours = 0;

  // The capabilities of the terminal terminfo has loaded.
  static TermCaps from_terminfo();
};

}  // namespace kivo

#endif  // KIVO_TERM_WRITER_CAPS_H_
