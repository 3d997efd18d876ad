// Turns the bytes a terminal sends into PC keystrokes. A pure parser: it is
// fed bytes and told when the input has paused (the caller's timeout, about
// 25 ms), and it never reads, sleeps or looks at a clock.
//
// Owned by the terminal machine, which feeds it what it reads from the tty
// and arms the timeout while pending() is true. Tests drive it with byte
// strings.
//
// What it understands: printable ASCII, control codes (CR and LF as Enter,
// 0x7F and 0x08 as Backspace, Ctrl-C as the ordinary code 3), a lone Esc,
// Alt with a letter or digit (as Esc and the character, or with the eighth
// bit set where the terminal sends meta that way and that byte cannot start
// a UTF-8 character), UTF-8 characters (with their code page 437 code
// where they have one), and the cursor, editing and function keys
// in the encodings of xterm, tmux/screen, rxvt and the Linux console (CSI and
// SS3 forms, normal and application cursor and keypad modes, xterm modifier
// parameters), plus any sequence added from the terminal's own description.
// Keys the PC keyboard service would not report (F11, Ctrl-Up, Alt-arrows)
// and sequences it does not know (mouse and focus reports) are dropped whole.
#ifndef KIVO_TERM_KEY_DECODER_H_
#define KIVO_TERM_KEY_DECODER_H_

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "host/keys.h"

namespace kivo {

class KeyDecoder {
 public:
  // utf8: the terminal sends UTF-8 (bytes >= 0x80 start characters, and
  // one that starts none is dropped); otherwise a byte >= 0x80 is a
  // character code. meta_bit: the terminal sends Alt as the eighth bit (its
  // description has the meta key, km), so that such a byte that starts no
  // character is Alt with the byte's low seven bits.
  explicit KeyDecoder(bool utf8, bool meta_bit = false);

  // Adds a byte string that means `key` (from terminfo). It takes precedence
  // over the built-in forms; an empty string or one that does not start with
  // Esc is ignored.
  void add_sequence(std::string_view bytes, PcKey key);

  // Feeds one byte. Complete keystrokes become available through next().
  void feed(uint8_t byte);
  void feed(std::string_view bytes);

  // True while bytes are held that may still grow into a longer sequence
  // (a lone Esc, an unfinished escape sequence or UTF-8 character).
  bool pending() const { return !held_.empty(); }

  // The input paused: whatever is held is complete as it stands (Esc alone
  // becomes the Esc key, Esc and a letter Alt with it). No effect when
  // nothing is held.
  void timeout();

  // Takes the oldest decoded keystroke; false when there is none.
  bool next(PcKey& key);

 private:
  enum class Match { kNeedMore, kDone, kNone };

  void decode_held(bool final);
  Match try_sequences(size_t& used, bool final);
  Match try_escape(size_t& used, bool final);
  Match try_csi(size_t& used, bool final);
  Match try_ss3(size_t& used, bool final);
  Match try_utf8(size_t& used, bool final);
  Match unfinished(size_t& used, bool final);
  void emit(PcKey key) { out_.push_back(key); }
  void emit_plain(uint8_t byte);

  struct Sequence {
    std::string bytes;
    PcKey key;
  };

  bool utf8_;
  bool meta_bit_;
  std::vector<Sequence> sequences_;
  std::string held_;
  std::deque<PcKey> out_;
};

// The PC keystroke of an xterm-style key with a modifier parameter m
// (1 + 1 shift + 2 alt + 4 ctrl, 1 or absent meaning none). `base` is the
// unmodified key's extended code (Home, Up, F5, ...). Returns false for
// combinations the PC keyboard service does not report.
bool modified_key(uint8_t base, int modifier, PcKey& key);

}  // namespace kivo

#endif  // KIVO_TERM_KEY_DECODER_H_
