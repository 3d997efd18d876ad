#include "term/key_decoder.h"

#include <algorithm>
#include <array>
#include <optional>

#include "host/cp437.h"

namespace kivo {
namespace {

// Longest escape sequence kept; a longer one is garbage and is dropped whole.
constexpr size_t kMaxSequence = 32;

uint8_t byte_at(const std::string& s, size_t i) {
  return static_cast<uint8_t>(s[i]);
}

bool is_letter_or_digit(uint8_t c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}
bool is_final(uint8_t c) {
  return c >= 0x40 && c <= 0x7E;
}
bool is_param(uint8_t c) {
  return c >= 0x30 && c <= 0x3F;
}
bool is_intermediate(uint8_t c) {
  return c >= 0x20 && c <= 0x2F;
}

// Numeric parameters of a sequence ("1;5"); an empty one counts as 0.
struct Params {
  std::array<int, 3> v{};
  size_t count = 0;
};

// Nothing when the text holds anything but digits and semicolons (private
// markers of reports, subparameters) or too many parameters for a key.
std::optional<Params> parse_params(std::string_view text) {
  Params p;
  if (text.empty()) return p;
  p.count = 1;
  for (char c : text) {
    if (c == ';') {
      if (p.count == p.v.size()) return std::nullopt;
      ++p.count;
    } else if (c >= '0' && c <= '9') {
      int& v = p.v[p.count - 1];
      v = std::min(v * 10 + (c - '0'), 9999);  // large enough to be no key
    } else {
      return std::nullopt;
    }
  }
  return p;
}

// The xterm modifier of a key: "1;m", or one parameter that is the modifier
// itself (older xterms send ESC [ 5 D for Ctrl-Left).
std::optional<int> modifier_param(const Params& p) {
  if (p.count == 0) return 1;
  if (p.count == 1) return p.v[0];
  if (p.count == 2 && p.v[0] <= 1) return p.v[1];
  return std::nullopt;
}

std::optional<PcKey> with_modifier(uint8_t base, std::optional<int> modifier) {
  PcKey key;
  if (base == 0 || !modifier || !modified_key(base, *modifier, key)) return std::nullopt;
  return key;
}

// The key of a cursor-key final (A B C D H F), 0 for other bytes.
uint8_t cursor_base(uint8_t final_byte) {
  switch (final_byte) {
    case 'A':
      return ext::kUp;
    case 'B':
      return ext::kDown;
    case 'C':
      return ext::kRight;
    case 'D':
      return ext::kLeft;
    case 'H':
      return ext::kHome;
    case 'F':
      return ext::kEnd;
    default:
      return 0;
  }
}

// The key of ESC [ n ~ (and of the rxvt forms with $ ^ @), 0 when it is not
// one the PC reports (F11, F12, bracketed paste marks, ...).
uint8_t tilde_base(int n) {
  switch (n) {
    case 1:
    case 7:
      return ext::kHome;
    case 2:
      return ext::kIns;
    case 3:
      return ext::kDel;
    case 4:
    case 8:
      return ext::kEnd;
    case 5:
      return ext::kPgUp;
    case 6:
      return ext::kPgDn;
    default:
      break;
  }
  if (n >= 11 && n <= 15) return static_cast<uint8_t>(ext::kF1 + n - 11);
  if (n >= 17 && n <= 21) return static_cast<uint8_t>(ext::kF1 + 5 + n - 17);
  return 0;
}

std::optional<PcKey> csi_key(std::string_view params, uint8_t final_byte) {
  std::optional<Params> p = parse_params(params);
  if (!p) return std::nullopt;
  if (uint8_t base = cursor_base(final_byte)) return with_modifier(base, modifier_param(*p));
  if (final_byte >= 'P' && final_byte <= 'S') {
    // Without parameters this is the Linux console's Pause, not F1.
    if (p->count == 0) return std::nullopt;
    return with_modifier(static_cast<uint8_t>(ext::kF1 + final_byte - 'P'), modifier_param(*p));
  }
  if (p->count == 0) {
    if (final_byte == 'Z') return extended_key(ext::kShiftTab);
    // rxvt's shifted arrows.
    if (final_byte >= 'a' && final_byte <= 'd') {
      return with_modifier(cursor_base(final_byte - 32), 2);
    }
    return std::nullopt;
  }
  int modifier = 1;
  switch (final_byte) {
    case '~':
      if (p->count > 2) return std::nullopt;  // e.g. xterm's modifyOtherKeys form
      if (p->count == 2) modifier = p->v[1];
      break;
    // rxvt: Shift, Ctrl and Ctrl-Shift with the key of ESC [ n ~.
    case '$':
      modifier = 2;
      break;
    case '^':
      modifier = 5;
      break;
    case '@':
      modifier = 6;
      break;
    default:
      return std::nullopt;
  }
  if (final_byte != '~' && p->count != 1) return std::nullopt;
  return with_modifier(tilde_base(p->v[0]), modifier);
}

std::optional<PcKey> ss3_key(std::string_view params, uint8_t final_byte) {
  std::optional<Params> p = parse_params(params);
  if (!p) return std::nullopt;
  if (uint8_t base = cursor_base(final_byte)) return with_modifier(base, modifier_param(*p));
  if (final_byte >= 'P' && final_byte <= 'S') {
    return with_modifier(static_cast<uint8_t>(ext::kF1 + final_byte - 'P'), modifier_param(*p));
  }
  // rxvt's Ctrl-arrows.
  if (final_byte >= 'a' && final_byte <= 'd' && p->count == 0) {
    return with_modifier(cursor_base(final_byte - 32), 5);
  }
  // The numeric keypad in application mode types its characters.
  if (final_byte == 'M') return key_for_char(kEnterChar);
  if (final_byte == 'X') return key_for_char('=');
  if (final_byte >= 'j' && final_byte <= 'y') {
    constexpr std::string_view kKeypad = "*+,-./0123456789";
    return key_for_char(static_cast<uint8_t>(kKeypad[final_byte - 'j']));
  }
  return std::nullopt;
}

}  // namespace

KeyDecoder::KeyDecoder(bool utf8, bool meta_bit) : utf8_(utf8), meta_bit_(meta_bit) {}

void KeyDecoder::add_sequence(std::string_view bytes, PcKey key) {
  if (bytes.empty() || bytes[0] != kEscChar) return;
  for (Sequence& s : sequences_) {
    if (s.bytes == bytes) {
      s.key = key;
      return;
    }
  }
  sequences_.push_back({std::string(bytes), key});
}

void KeyDecoder::feed(uint8_t byte) {
  held_.push_back(static_cast<char>(byte));
  decode_held(false);
}

void KeyDecoder::feed(std::string_view bytes) {
  for (char c : bytes) feed(static_cast<uint8_t>(c));
}

void KeyDecoder::timeout() {
  if (!held_.empty()) decode_held(true);
}

bool KeyDecoder::next(PcKey& key) {
  if (out_.empty()) return false;
  key = out_.front();
  out_.pop_front();
  return true;
}

// Decodes from the front of held_ until it is empty or holds only the start
// of something longer. `final`: the input paused, so nothing will grow.
void KeyDecoder::decode_held(bool final) {
  while (!held_.empty()) {
    size_t used = 0;
    Match match = Match::kNone;
    uint8_t first = byte_at(held_, 0);
    if (first == kEscChar) {
      match = try_sequences(used, final);
      if (match == Match::kNone) match = try_escape(used, final);
    } else if (utf8_ && first >= 0xC2 && first <= 0xF4) {
      match = try_utf8(used, final);
    }
    if (match == Match::kNeedMore) return;
    if (match == Match::kNone) {
      emit_plain(first);
      used = 1;
    }
    held_.erase(0, used);
  }
}

// The sequences added from the terminal's description: the longest one that
// held_ starts with, unless held_ could still grow into a longer one.
KeyDecoder::Match KeyDecoder::try_sequences(size_t& used, bool final) {
  const Sequence* best = nullptr;
  bool longer = false;
  for (const Sequence& s : sequences_) {
    if (held_.starts_with(s.bytes)) {
      if (!best || s.bytes.size() > best->bytes.size()) best = &s;
    } else if (s.bytes.starts_with(held_)) {
      longer = true;
    }
  }
  if (longer && !final) return Match::kNeedMore;
  if (!best) return Match::kNone;
  emit(best->key);
  used = best->bytes.size();
  return Match::kDone;
}

// held_ starts with Esc. kNone: it is the Esc key, and what follows starts over.
KeyDecoder::Match KeyDecoder::try_escape(size_t& used, bool final) {
  if (held_.size() < 2) return final ? Match::kNone : Match::kNeedMore;
  uint8_t second = byte_at(held_, 1);
  if (second == '[') return try_csi(used, final);
  if (second == 'O') return try_ss3(used, final);
  if (std::optional<PcKey> alt = alt_key_for_char(second)) {
    emit(*alt);
    used = 2;
    return Match::kDone;
  }
  return Match::kNone;
}

// A sequence still missing bytes: wait for them, or drop it when the input
// paused. A runaway one is cut short so that held_ stays bounded; its final
// byte then finds it too long and drops it.
KeyDecoder::Match KeyDecoder::unfinished(size_t& used, bool final) {
  if (final) {
    used = held_.size();
    return Match::kDone;
  }
  if (held_.size() > kMaxSequence) held_.resize(kMaxSequence);
  return Match::kNeedMore;
}

KeyDecoder::Match KeyDecoder::try_csi(size_t& used, bool final) {
  const size_t n = held_.size();
  // Esc and '[' alone, typed rather than sent: both keys.
  if (n < 3) return final ? Match::kNone : Match::kNeedMore;
  const uint8_t third = byte_at(held_, 2);
  if (third == '[') {  // Linux console F1..F5: ESC [ [ A..E
    if (n < 4) return unfinished(used, final);
    uint8_t fourth = byte_at(held_, 3);
    if (!is_final(fourth)) {
      used = 3;
      return Match::kDone;
    }
    if (fourth >= 'A' && fourth <= 'E') emit(extended_key(ext::kF1 + fourth - 'A'));
    used = 4;
    return Match::kDone;
  }
  if (third == 'M') {  // X10 mouse report: three raw bytes follow
    if (n < 6) return unfinished(used, final);
    used = 6;
    return Match::kDone;
  }

  size_t i = 2;
  while (i < n && is_param(byte_at(held_, i))) ++i;
  const std::string_view params(held_.data() + 2, i - 2);
  // rxvt ends a shifted key with '$', which is otherwise an intermediate.
  const bool rxvt_shift = i < n && held_[i] == '$' && !params.empty() &&
                          params.find_first_not_of("0123456789") == std::string_view::npos;
  const size_t params_end = i;
  if (!rxvt_shift) {
    while (i < n && is_intermediate(byte_at(held_, i))) ++i;
  }
  if (i == n) return unfinished(used, final);
  const uint8_t last = byte_at(held_, i);
  if (!rxvt_shift && !is_final(last)) {
    // A control or high byte cannot be inside a sequence: drop what came
    // before it and let it start over.
    used = i;
    return Match::kDone;
  }
  used = i + 1;
  if (used > kMaxSequence || (!rxvt_shift && i != params_end)) return Match::kDone;
  if (std::optional<PcKey> key = csi_key(params, last)) emit(*key);
  return Match::kDone;
}

KeyDecoder::Match KeyDecoder::try_ss3(size_t& used, bool final) {
  const size_t n = held_.size();
  size_t i = 2;
  while (i < n && ((held_[i] >= '0' && held_[i] <= '9') || held_[i] == ';')) ++i;
  if (i == n) {
    // Esc and 'O' alone are Alt-O.
    if (n == 2 && final) {
      emit(*alt_key_for_char('O'));
      used = 2;
      return Match::kDone;
    }
    return unfinished(used, final);
  }
  const uint8_t last = byte_at(held_, i);
  if (!is_final(last)) {
    used = i;
    if (i == 2) emit(*alt_key_for_char('O'));  // Alt-O, then a key that starts over
    return Match::kDone;
  }
  used = i + 1;
  if (used > kMaxSequence) return Match::kDone;
  if (std::optional<PcKey> key = ss3_key(std::string_view(held_).substr(2, i - 2), last)) {
    emit(*key);
  }
  return Match::kDone;
}

// held_ starts with a UTF-8 lead byte. kNone: the sequence is broken or cut
// short, and the lead byte counts as a byte of its own.
KeyDecoder::Match KeyDecoder::try_utf8(size_t& used, bool final) {
  const uint8_t lead = byte_at(held_, 0);
  const size_t len = lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
  char32_t cp = lead & (len == 2 ? 0x1F : len == 3 ? 0x0F : 0x07);
  for (size_t i = 1; i < len; ++i) {
    if (i >= held_.size()) return final ? Match::kNone : Match::kNeedMore;
    const uint8_t b = byte_at(held_, i);
    // The second byte's range also excludes overlong forms, surrogates and
    // code points past U+10FFFF.
    uint8_t lo = 0x80, hi = 0xBF;
    if (i == 1) {
      if (lead == 0xE0) lo = 0xA0;
      if (lead == 0xED) hi = 0x9F;
      if (lead == 0xF0) lo = 0x90;
      if (lead == 0xF4) hi = 0x8F;
    }
    if (b < lo || b > hi) return Match::kNone;
    cp = (cp << 6) | (b & 0x3F);
  }
  used = len;
  // Scan code 0, as for a character typed as its code on the numeric keypad;
  // code 0 where the PC has no such character (the keyboard gives it on a
  // UTF-8 code page or drops it).
  emit(PcKey{cp437_from_unicode(cp).value_or(0), 0, cp});
  return Match::kDone;
}

void KeyDecoder::emit_plain(uint8_t byte) {
  switch (byte) {
    case 0x00:
      emit(extended_key(ext::kCtrlAt));
      return;
    case '\r':
    case '\n':
      emit(key_for_char(kEnterChar));
      return;
    case 0x7F:
    case kBackspaceChar:
      emit(key_for_char(kBackspaceChar));
      return;
    default:
      break;
  }
  if (byte < 0x80) {
    emit(key_for_char(byte));
    return;
  }
  // The eighth bit is Alt only on terminals whose description says they
  // send meta that way. In UTF-8 any other such byte is a broken character
  // and dropped; otherwise it is a character code.
  const uint8_t low = byte & 0x7F;
  if (meta_bit_ && is_letter_or_digit(low)) {
    emit(*alt_key_for_char(low));
  } else if (!utf8_) {
    emit(key_for_char(byte));
  }
}

bool modified_key(uint8_t base, int modifier, PcKey& key) {
  // Shift 1, Alt 2, Ctrl 4, Meta 8 (taken as Alt); higher bits (lock keys
  // on some terminals) do not change the key.
  const int bits = modifier > 1 ? (modifier - 1) & 15 : 0;
  const bool shift = bits & 1, alt = bits & (2 | 8), ctrl = bits & 4;
  if (base >= ext::kF1 && base < ext::kF1 + 10) {
    const uint8_t first = alt     ? ext::kAltF1
                          : ctrl  ? ext::kCtrlF1
                          : shift ? ext::kShiftF1
                                  : ext::kF1;
    key = extended_key(static_cast<uint8_t>(first + base - ext::kF1));
    return true;
  }
  uint8_t with_ctrl = 0;
  switch (base) {
    case ext::kLeft:
      with_ctrl = ext::kCtrlLeft;
      break;
    case ext::kRight:
      with_ctrl = ext::kCtrlRight;
      break;
    case ext::kHome:
      with_ctrl = ext::kCtrlHome;
      break;
    case ext::kEnd:
      with_ctrl = ext::kCtrlEnd;
      break;
    case ext::kPgUp:
      with_ctrl = ext::kCtrlPgUp;
      break;
    case ext::kPgDn:
      with_ctrl = ext::kCtrlPgDn;
      break;
    case ext::kUp:
    case ext::kDown:
    case ext::kIns:
    case ext::kDel:
      break;  // the PC has no Ctrl form of these
    default:
      if (bits) return false;
      key = extended_key(base);
      return true;
  }
  if (alt || (ctrl && with_ctrl == 0)) return false;
  key = extended_key(ctrl ? with_ctrl : base);
  return true;
}

}  // namespace kivo
