/*
 * Feeds byte sequences to KeyDecoder as a terminal would send them and compares the decoded keys
 * with those expected. Table tests give each row a fresh decoder and pass it to check(), which
 * feeds the bytes, signals a pause if the row needs one, and then drains the queued keys. Other
 * tests feed single bytes to pin down when a key becomes available, or register extra sequences
 * before feeding. The last two tests use no decoder: they call modified_key() and bios_reports()
 * directly.
 */
#include "term/key_decoder.h"

#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "host/keys.h"

namespace kivo {
namespace {

using namespace std::string_literals;

// The terminal: UTF-8 or not, and whether its description says it sends
// Alt as the eighth bit (km).
enum Terminal { kEightBit, kUtf8, kEightBitMeta, kUtf8Meta };
// Values for Case::timeout. The single-byte tests pass kUtf8 straight to the constructor, which
// works because its value is 1, like the true the table tests pass; reordering Terminal would
// change what they test.
constexpr bool kTimeout = true, kNow = false;

// Keys by their names, separated by spaces ("Up Alt-D F7").
std::vector<PcKey> keys_named(std::string_view names) {
  // A space separates names, so the space key itself has to be written "Space". An empty string
  // gives an empty list.
  std::vector<PcKey> keys;
  while (!names.empty()) {
    // For the last name find() returns npos, and substr(0, npos) then takes all that is left.
    size_t end = names.find(' ');
    std::string_view name = names.substr(0, end);
    std::optional<PcKey> key = key_by_name(name);
    if (key) {
      keys.push_back(*key);
    } else {
      // This failure does not stop the test: the unknown name is left out and the remaining names
      // are still looked up.
      ADD_FAILURE() << "no key named " << name;
    }
    // Drops the name and its space: with "Up Alt-D F7", end is 2 and three characters go, leaving
    // "Alt-D F7". npos needs its own branch because npos + 1 wraps to 0, which would remove
    // nothing and loop forever.
    names.remove_prefix(end == std::string_view::npos ? names.size() : end + 1);
  }
  return keys;
}

// Takes keys until next() returns false. This uses them up, so a second call returns only keys
// decoded since the first.
std::vector<PcKey> drain(KeyDecoder& decoder) {
  std::vector<PcKey> keys;
  PcKey key;
  while (decoder.next(key)) keys.push_back(key);
  return keys;
}

struct Case {
  const char* what;
  // A std::string, so that it can hold a zero byte. Such a row needs the s suffix, as in "\0"s,
  // because a plain literal is cut at its first zero.
  std::string bytes;
  Terminal utf8;
  bool timeout;  // the input pauses after the bytes
  // The exact keys in order; an empty list means the bytes must be swallowed without producing a
  // key.
  std::vector<PcKey> keys;
};

// Feeds the case's bytes at once; keys that need no pause must be there at
// once, and a case that needs one must still be pending.
void check(KeyDecoder& decoder, const Case& c) {
  decoder.feed(c.bytes);
  if (c.timeout) {
    EXPECT_TRUE(decoder.pending()) << c.what;
    // The pause settles what the unfinished bytes mean: "\x1b[" becomes Esc and [, while the
    // partial "\x1b[1;5" yields nothing.
    decoder.timeout();
  }
  // Checked for both kinds of case: neither a complete sequence nor a pause may leave bytes
  // waiting.
  EXPECT_FALSE(decoder.pending()) << c.what;
  EXPECT_EQ(drain(decoder), c.keys) << c.what;
}

TEST(KeyDecoderTest, DecodesWhatTerminalsSend) {
  // Home, were it not far too long.
  const std::string runaway = "\x1b[" + std::string(40, '0') + "1~z";
  // In the modifier rows the parameter is 1 plus Shift 1, Alt 2, Ctrl 4 and Meta 8. So 5 is Ctrl,
  // 9 is Meta and gives Alt, 7 is Alt with Ctrl and gives Alt alone, and 6 on an arrow is Shift
  // with Ctrl and gives Ctrl. The Alt row writes Esc as \033 because a \x escape would take in a
  // following hex digit, while an octal one ends after three digits. A key after a dropped
  // sequence, such as q or z, shows where decoding resumes.
  const Case cases[] = {
      // Ordinary and control characters.
      {"printable ASCII", "aZ5 ~", kUtf8, kNow, keys_named("a Z 5 Space ~")},
      {"Enter from CR and LF", "\r\n", kUtf8, kNow, keys_named("Enter Enter")},
      {"Backspace from DEL and BS", "\x7f\b", kUtf8, kNow, keys_named("Backspace Backspace")},
      {"Tab and Ctrl-C", "\t\x03", kUtf8, kNow, keys_named("Tab Ctrl-C")},
      {"Ctrl-@", "\0"s, kUtf8, kNow, keys_named("Ctrl-@")},

      // Esc and Alt.
      {"lone Esc", "\x1b", kUtf8, kTimeout, keys_named("Esc")},
      {"Esc Esc", "\x1b\x1b", kUtf8, kTimeout, keys_named("Esc Esc")},
      {"Esc, then a sequence", "\x1b\x1b[A", kUtf8, kNow, keys_named("Esc Up")},
      {"Esc, then punctuation", "\x1b!", kUtf8, kNow, keys_named("Esc !")},
      {"Esc [ typed", "\x1b[", kUtf8, kTimeout, keys_named("Esc [")},
      {"Esc O typed is Alt-O", "\x1bO", kUtf8, kTimeout, keys_named("Alt-O")},
      {"Alt as Esc and a letter, digit or -", "\033x\033W\0331\033-", kUtf8, kNow,
       keys_named("Alt-X Alt-W Alt-1 Alt--")},
      {"Alt as the eighth bit", "\xf8\xc4\xb1", kEightBitMeta, kNow,
       keys_named("Alt-X Alt-D Alt-1")},
      {"the eighth bit is no Alt without km", "\xf8", kEightBit, kNow, {PcKey{0xF8, 0}}},
      {"eighth bit on a non-letter is a character", "\xa1", kEightBit, kNow, {PcKey{0xA1, 0}}},

      // UTF-8.
      {"UTF-8 e acute", "\xc3\xa9", kUtf8, kNow, {PcKey{0x82, 0, U'\u00e9'}}},
      {"UTF-8 pointer", "\xe2\x96\xba", kUtf8, kNow, {PcKey{0x10, 0, U'\u25ba'}}},
      {"UTF-8 without a glyph",
       "\xe2\x82\xac\xf0\x9f\x98\x80",
       kUtf8,
       kNow,
       {PcKey{0, 0, U'\u20ac'}, PcKey{0, 0, U'\U0001F600'}}},
      {"UTF-8 CJK", "\xe4\xb8\xad", kUtf8, kNow, {PcKey{0, 0, U'\u4e2d'}}},
      {"UTF-8 lead then ASCII is meta with km", "\xc3x", kUtf8Meta, kNow, keys_named("Alt-C x")},
      {"UTF-8 lead then ASCII drops the lead", "\xc3x", kUtf8, kNow, keys_named("x")},
      {"UTF-8 lead cut short is meta with km", "\xc4", kUtf8Meta, kTimeout, keys_named("Alt-D")},
      {"UTF-8 lead cut short is dropped", "\xc4", kUtf8, kTimeout, {}},
      {"UTF-8 stray continuation is meta with km", "\xb1\xa1", kUtf8Meta, kNow,
       keys_named("Alt-1")},
      {"UTF-8 stray continuation is dropped", "\xb1\xa1", kUtf8, kNow, {}},
      {"0xF8 from a UTF-8 terminal never quits", "\xf8", kUtf8, kNow, {}},
      {"0xF8 is Alt-X from a UTF-8 terminal with km", "\xf8", kUtf8Meta, kNow, keys_named("Alt-X")},

      // Cursor and editing keys.
      {"xterm cursor keys", "\x1b[A\x1b[B\x1b[C\x1b[D\x1b[H\x1b[F", kUtf8, kNow,
       keys_named("Up Down Right Left Home End")},
      {"application cursor keys", "\x1bOA\x1bOB\x1bOC\x1bOD\x1bOH\x1bOF", kUtf8, kNow,
       keys_named("Up Down Right Left Home End")},
      {"editing keys", "\x1b[2~\x1b[3~\x1b[5~\x1b[6~", kUtf8, kNow,
       keys_named("Ins Del PgUp PgDn")},
      {"tmux and console Home End", "\x1b[1~\x1b[4~", kUtf8, kNow, keys_named("Home End")},
      {"rxvt Home End", "\x1b[7~\x1b[8~", kUtf8, kNow, keys_named("Home End")},

      // Function keys.
      {"xterm F1-F4", "\x1bOP\x1bOQ\x1bOR\x1bOS", kUtf8, kNow, keys_named("F1 F2 F3 F4")},
      {"CSI F1-F5", "\x1b[11~\x1b[12~\x1b[13~\x1b[14~\x1b[15~", kUtf8, kNow,
       keys_named("F1 F2 F3 F4 F5")},
      {"F6-F10", "\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~", kUtf8, kNow,
       keys_named("F6 F7 F8 F9 F10")},
      {"console F1-F5", "\x1b[[A\x1b[[B\x1b[[C\x1b[[D\x1b[[E", kUtf8, kNow,
       keys_named("F1 F2 F3 F4 F5")},
      {"F11 F12 dropped", "\x1b[23~\x1b[24~", kUtf8, kNow, {}},
      {"Pause dropped, not F1", "\x1b[P", kUtf8, kNow, {}},

      // Modifiers.
      {"xterm Ctrl keys", "\x1b[1;5D\x1b[1;5C\x1b[1;5H\x1b[1;5F\x1b[5;5~\x1b[6;5~", kUtf8, kNow,
       keys_named("Ctrl-Left Ctrl-Right Ctrl-Home Ctrl-End Ctrl-PgUp Ctrl-PgDn")},
      {"old xterm Ctrl-arrows", "\x1b[5D\x1b[5C", kUtf8, kNow, keys_named("Ctrl-Left Ctrl-Right")},
      {"SS3 with modifiers", "\x1bO5D\x1bO1;2P\x1bO2Q", kUtf8, kNow,
       keys_named("Ctrl-Left Shift-F1 Shift-F2")},
      {"Alt-F5", "\x1b[15;3~", kUtf8, kNow, keys_named("Alt-F5")},
      {"Meta as Alt, Alt over Ctrl", "\x1b[15;9~\x1b[17;7~", kUtf8, kNow,
       keys_named("Alt-F5 Alt-F6")},
      {"CSI modified F1-F4", "\x1b[1;2P\x1b[1;5Q\x1b[1;3S", kUtf8, kNow,
       keys_named("Shift-F1 Ctrl-F2 Alt-F4")},
      {"Shift on cursor keys ignored", "\x1b[1;2A\x1b[1;6D", kUtf8, kNow,
       keys_named("Up Ctrl-Left")},
      {"combinations the PC lacks dropped", "\x1b[1;5A\x1b[1;3D\x1b[2;5~", kUtf8, kNow, {}},
      {"rxvt Shift and Ctrl", "\x1b[2$\x1b[5^\x1b[7^\x1b[11^\x1b[a\x1bOd\x1bOc\x1bOa", kUtf8, kNow,
       keys_named("Ins Ctrl-PgUp Ctrl-Home Ctrl-F1 Up Ctrl-Left Ctrl-Right")},
      {"Shift-Tab", "\x1b[Z", kUtf8, kNow, keys_named("Shift-Tab")},

      // Keypad in application mode.
      {"keypad digits", "\x1bOp\x1bOq\x1bOr\x1bOs\x1bOt\x1bOu\x1bOv\x1bOw\x1bOx\x1bOy", kUtf8, kNow,
       keys_named("0 1 2 3 4 5 6 7 8 9")},
      {"keypad operators", "\x1bOj\x1bOk\x1bOl\x1bOm\x1bOn\x1bOo\x1bOX\x1bOM", kUtf8, kNow,
       keys_named("* + , - . / = Enter")},

      // Reports and junk, dropped whole.
      {"X10 mouse report", "\x1b[M CBq", kUtf8, kNow, keys_named("q")},
      {"SGR mouse reports", "\x1b[<0;12;5M\x1b[<0;12;5m", kUtf8, kNow, {}},
      {"focus reports", "\x1b[I\x1b[O", kUtf8, kNow, {}},
      {"other reports and keys", "\x1b[?1;2c\x1b[24;80R\x1b[27;5;13~\x1b[200~", kUtf8, kNow, {}},
      {"partial CSI", "\x1b[1;5", kUtf8, kTimeout, {}},
      {"control byte inside a CSI", "\x1b[1\r", kUtf8, kNow, keys_named("Enter")},
      {"runaway CSI", runaway, kUtf8, kNow, keys_named("z")},
  };
  for (const Case& c : cases) {
    // The four terminals become two independent flags, UTF-8 and km. The byte 0xF8 shows why both
    // matter: with km it is Alt-X on either kind of terminal (0xF8 - 0x80 = 0x78, 'x'), without km
    // it is a plain character on an eight-bit terminal and nothing on a UTF-8 one.
    KeyDecoder decoder(c.utf8 == kUtf8 || c.utf8 == kUtf8Meta,
                       c.utf8 == kEightBitMeta || c.utf8 == kUtf8Meta);
    check(decoder, c);
  }
}

TEST(KeyDecoderTest, KeyArrivesWithItsLastByte) {
  // The table test names the result for each of these. They must not be empty, since back() is
  // called on them.
  const std::string_view sequences[] = {"\x1b[A",  "\x1b[15;3~", "\x1bOP",
                                        "\x1b[[E", "\x1b[M CB",  "\xe2\x96\xba"};
  for (std::string_view seq : sequences) {
    KeyDecoder decoder(kUtf8);
    for (size_t i = 0; i + 1 < seq.size(); ++i) {
      // The cast keeps bytes such as 0xe2 from being negative where char is signed.
      decoder.feed(static_cast<uint8_t>(seq[i]));
      EXPECT_TRUE(decoder.pending()) << seq << " byte " << i;
      // Together with pending(), this shows that a prefix is held back and not given out as keys
      // of its own, such as Esc.
      EXPECT_TRUE(drain(decoder).empty()) << seq << " byte " << i;
    }
    decoder.feed(static_cast<uint8_t>(seq.back()));
    EXPECT_FALSE(decoder.pending()) << seq;
    KeyDecoder at_once(kUtf8);
    at_once.feed(seq);
    // Splitting the input must not change the result. For the mouse report both lists are empty.
    EXPECT_EQ(drain(decoder), drain(at_once)) << seq;
  }
}

TEST(KeyDecoderTest, LoneEscWaitsForThePause) {
  KeyDecoder decoder(kUtf8);
  decoder.feed(kEscChar);
  PcKey key;
  EXPECT_TRUE(decoder.pending());
  EXPECT_FALSE(decoder.next(key));
  decoder.timeout();
  // Fatal on failure, because key holds nothing worth comparing unless next() succeeded.
  ASSERT_TRUE(decoder.next(key));
  // key_by_name() returns an optional; an empty one equals no key, so an unknown name would fail
  // here.
  EXPECT_EQ(key, key_by_name("Esc"));
}

TEST(KeyDecoderTest, AddedSequences) {
  // Every row runs with all the sequences below registered, so rows also show that additions leave
  // other input alone.
  const Case cases[] = {
      {"new sequence", "\x1b[200x", kUtf8, kNow, keys_named("F9")},
      {"overrides a built-in form", "\x1bOw", kUtf8, kNow, keys_named("Home")},
      {"built-in forms still work", "\x1bOx", kUtf8, kNow, keys_named("8")},
      {"extends a built-in form", "\x1b\x1b[D", kUtf8, kNow, keys_named("Ctrl-Left")},
      {"its prefix waits, then decodes as usual", "\x1b\x1b", kUtf8, kTimeout,
       keys_named("Esc Esc")},
      {"one not starting with Esc is ignored", "x", kUtf8, kNow, keys_named("x")},
  };
  for (const Case& c : cases) {
    KeyDecoder decoder(c.utf8 == kUtf8 || c.utf8 == kUtf8Meta,
                       c.utf8 == kEightBitMeta || c.utf8 == kUtf8Meta);
    // The names must be known to key_by_name(), as dereferencing an empty optional is undefined.
    decoder.add_sequence("\x1b[200x", *key_by_name("F9"));
    decoder.add_sequence("\x1bOw", *key_by_name("Home"));  // keypad 7 as Home, as terminfo has it
    // Overlaps built-in decoding, which would give Esc and then Left. The added form wins, and so
    // "\x1b\x1b" has to stay pending until a third byte or a pause decides.
    decoder.add_sequence("\x1b\x1b[D", *key_by_name("Ctrl-Left"));
    decoder.add_sequence("", *key_by_name("F1"));
    // Must have no effect: the last row expects a typed x to stay x, not F2.
    decoder.add_sequence("x", *key_by_name("F2"));
    check(decoder, c);
  }
}

TEST(KeyDecoderTest, ModifiedKeyOfOtherKeys) {
  PcKey key;
  // Modifier 1 means none held, so the key comes back unchanged.
  EXPECT_TRUE(modified_key(ext::kShiftTab, 1, key));
  EXPECT_EQ(key, extended_key(ext::kShiftTab));
  // Modifier 5 is Ctrl, a combination with no PC key; the result is false, and key is not examined
  // afterwards.
  EXPECT_FALSE(modified_key(ext::kShiftTab, 5, key));
}

TEST(BiosReportsTest, TellsKeystrokesThePcKeyboardGivesFromOthers) {
  struct Report {
    const char* what;
    PcKey key;
    bool reported;
  };
  // Rows come in contrasting pairs where possible: 'a' passes with scan code 30 but not 31, and a
  // character with scan code 0 passes as keypad input. The extended codes test both the ends of
  // accepted ranges and codes that belong to no reported key.
  const Report cases[] = {
      {"a letter with its key's scan code", PcKey{'a', 30}, true},
      {"a character typed on the keypad", PcKey{0xE9, 0}, true},
      {"Enter on the keypad's own key", PcKey{kEnterChar, 28}, true},
      {"a letter with another key's scan code", PcKey{'a', 31}, false},
      {"F1", extended_key(ext::kF1), true},
      {"Alt-Q, first of the letter rows", extended_key(16), true},
      {"Alt-M, last of the letter rows", extended_key(ext::kAltM), true},
      {"Ctrl-PgUp, the highest code", extended_key(ext::kCtrlPgUp), true},
      {"code 1, no key's", extended_key(1), false},
      {"code 69, Num Lock gives none", extended_key(69), false},
      {"code 133, past the standard keyboard", extended_key(133), false},
  };
  for (const Report& c : cases) EXPECT_EQ(bios_reports(c.key), c.reported) << c.what;
}

}  // namespace
}  // namespace kivo
