// What the terminal machine decides before it touches the terminal.
#include "term/terminal.h"

#include <gtest/gtest.h>

namespace kivo {
namespace {

TEST(Locale, UsesUtf8WhenTheFirstLocaleSetNamesIt) {
  struct Case {
    const char *all, *ctype, *lang;
    bool want;
  };
  for (const Case& c : {
           Case{nullptr, nullptr, "C.UTF-8", true},
           Case{nullptr, nullptr, "en_US.utf8", true},
           Case{nullptr, nullptr, "de_DE.UTF-8@euro", true},
           Case{nullptr, nullptr, "en_US.ISO-8859-1", false},
           Case{nullptr, nullptr, "en_US", false},
           Case{nullptr, nullptr, "C", false},
           Case{nullptr, nullptr, nullptr, false},
           Case{"C", "en_US.UTF-8", "en_US.UTF-8", false},  // LC_ALL overrides
           Case{"", "POSIX", "en_US.UTF-8", false},         // an empty one does not
           Case{"", "", "en_US.UTF-8", true},
       }) {
    EXPECT_EQ(locale_uses_utf8(c.all, c.ctype, c.lang), c.want)
        << (c.all ? c.all : "-") << " " << (c.ctype ? c.ctype : "-") << " "
        << (c.lang ? c.lang : "-");
  }
}

// Messages may carry file names: nothing in them may reach the terminal as
// a control sequence.
TEST(PrintableForTerminal, ControlsBecomeVisibleAndTextStays) {
  struct Case {
    const char* in;
    bool utf8;
    const char* want;
  };
  for (const Case& c : {
           Case{"File Error, Source File: x.txt\r\n\a\t\b", true,
                "File Error, Source File: x.txt\r\n\a\t\b"},
           Case{"a\x1b]0;title\x07b", true, "a^[]0;title\x07b"},
           Case{"\x1b]52;c;ZWNobw==\x1b\\", true, "^[]52;c;ZWNobw==^[\\"},
           Case{"\x1b[2J\x1b[H\x7f\x01", true, "^[[2J^[[H^?^A"},
           Case{"caf\xc3\xa9 \xe2\x96\xba \xf0\x9f\x98\x80", true,
                "caf\xc3\xa9 \xe2\x96\xba \xf0\x9f\x98\x80"},
           Case{"\xc2\x9b"
                "2J \xc2\x85",
                true, "?2J ?"},  // C1 in UTF-8
           Case{"\x9b"
                "2J \xff \xc3",
                true, "?2J ? ?"},  // not UTF-8
           Case{"\xc0\xaf"
                " \xed\xa0\x80",
                true, "?? ???"},  // overlong, surrogate
           Case{"\x9b"
                "2J caf\xe9",
                false, "?2J caf\xe9"},  // 8-bit: C1 only
       }) {
    EXPECT_EQ(printable_for_terminal(c.in, c.utf8), c.want) << c.in;
  }
}

}  // namespace
}  // namespace kivo
