// The rules for typed file names: "~" for the home directory, and the
// control characters that make a name invalid.
#include "ui/typed_names.h"

#include <gtest/gtest.h>

#include <string>

namespace kivo {
namespace {

TEST(TypedNames, ATildeAloneOrBeforeASeparatorIsTheRootOfTheDrive) {
  struct Case {
    std::string typed;
    std::string name;
  };
  for (const Case& c : {
           Case{"~/x.txt", "\\x.txt"},
           Case{"~\\logs\\*.log", "\\logs\\*.log"},
           Case{"~", "\\"},
           Case{"~/", "\\"},
           Case{"~user/x.txt", "~user/x.txt"},  // another user's home is not the drive's
           Case{"x~/y", "x~/y"},
           Case{"2026-1~1.log", "2026-1~1.log"},
           Case{"", ""},
       }) {
    EXPECT_EQ(home_expanded(c.typed), c.name) << c.typed;
  }
}

TEST(TypedNames, ControlCharactersMakeANameInvalid) {
  EXPECT_TRUE(typed_name_valid("caf\x82 cr\x8Ame.txt"));
  EXPECT_TRUE(typed_name_valid("\xFF"));
  for (const char* bad : {"a\x01", "\x1b[2J", "tab\there", "del\x7f"}) {
    EXPECT_FALSE(typed_name_valid(bad)) << bad;
  }
}

}  // namespace
}  // namespace kivo
