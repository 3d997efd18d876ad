// What the terminal machine decides before it touches the terminal.
#include "host/terminal.h"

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

}  // namespace
}  // namespace kivo
