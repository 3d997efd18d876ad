// Names between the PC's characters and the host's UTF-8, which names DOS
// can hold, and the aliases of those it cannot.
#include "host/pc_names.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace kivo {
namespace {

TEST(PcNames, CharactersMapBothWaysWhereThePcHasThem) {
  struct Case {
    std::string host;
    std::optional<std::string> pc;  // none: the PC lacks a character
  };
  for (const Case& c : {
           Case{"notes.txt", "notes.txt"}, Case{"caf\xC3\xA9.txt", "caf\x82.txt"},  // é
           Case{"\xC3\x85ngstr\xC3\xB6m \xC2\xA3", "\x8Fngstr\x94m \x9C"},          // Å ö £
           Case{"a\xC2\xA0"
                "b",
                "a\xFF"
                "b"},                           // the no-break space
           Case{"\xE2\x96\x91", "\xB0"},        // a shade, 80h up
           Case{"tab\there", "tab\there"},      // controls as they are
           Case{"\xE2\x98\xBA", std::nullopt},  // a glyph of a control code is not that code
           Case{"\xE6\x97\xA5\xE6\x9C\xAC", std::nullopt},  // 日本
           Case{"bad\xFF", std::nullopt},                   // not UTF-8
           Case{"\xC0\xAF", std::nullopt},                  // an overlong "/"
           Case{"\xED\xA0\x80", std::nullopt},              // a surrogate
           Case{"cut\xC3", std::nullopt},                   // a character cut short
       }) {
    EXPECT_EQ(pc_from_host(c.host), c.pc) << c.host;
    if (c.pc) EXPECT_EQ(host_from_pc(*c.pc), c.host) << c.host;
  }
  EXPECT_EQ(pc_shown_from_host("\xE6\x97\xA5\xE6\x9C\xAC.txt"), "??.txt");
  EXPECT_EQ(pc_shown_from_host("bad\xFF"
                               "c\xC3\xA9",
                               '_'),
            "bad_c\x82");
}

TEST(PcNames, DosHoldsShortNamesOfThePcsCharactersWithoutItsOwnSigns) {
  const std::string accented61 = [] {
    std::string s;
    for (int i = 0; i < 61; ++i) s += "\xC3\xA9";  // 122 bytes, 61 characters
    return s;
  }();
  struct Case {
    std::string name;
    NameFit fit;
  };
  for (const Case& c : {
           Case{"notes.txt", NameFit::kHeld},
           Case{"with blanks and.many.dots", NameFit::kHeld},
           Case{std::string(kHeldNameChars, 'a'), NameFit::kHeld},
           Case{std::string(kHeldNameChars + 1, 'a'), NameFit::kNotHeld},
           Case{accented61, NameFit::kHeld},
           Case{accented61 + "x", NameFit::kNotHeld},
           Case{"\xE6\x97\xA5.txt", NameFit::kNotHeld},
           Case{"esc\x1b.txt", NameFit::kNotHeld},
           Case{"del\x7f", NameFit::kNotHeld},
           Case{"a\\b.txt", NameFit::kMeaningful},
           Case{"c:d", NameFit::kMeaningful},
           Case{"what?.txt", NameFit::kMeaningful},
           Case{"*.log", NameFit::kMeaningful},
       }) {
    EXPECT_EQ(name_fit(c.name), c.fit) << c.name;
  }
}

TEST(PcNames, AnAliasIsTheFirstLettersANumberAndTheExtensionCutToThree) {
  struct Case {
    std::string name;
    unsigned n;
    std::string alias;
  };
  for (const Case& c : {
           Case{"2026-12-24T10-00-00_payments-service_eu-west-1_access.log", 1, "2026-1~1.log"},
           Case{"2026-12-24T10-00-00_payments-service_eu-west-1_access.log", 2, "2026-1~2.log"},
           Case{"2026-12-24T10-00-00_payments-service_eu-west-1_access.log", 10, "2026-~10.log"},
           Case{"archive.tar.gzip", 1, "archiv~1.gzi"},               // the last dot's extension
           Case{".hidden-settings-file", 1, "hidden~1"},              // leading dots dropped
           Case{"a b c d e f g.txt", 1, "abcdef~1.txt"},              // blanks dropped
           Case{"x+y=z[1];2", 1, "x_y_z_~1"},                         // signs DOS refuses as "_"
           Case{"caf\xC3\xA9-cr\xC3\xA8me.md", 1, "caf\x82-c~1.md"},  // the PC's letters kept
           Case{"\xE6\x97\xA5\xE6\x9C\xAC.txt", 1, "__~1.txt"},       // letters the PC lacks
           Case{"...", 1, "_~1"},
           Case{"e\x1b]0;T\x07.txt", 1, "e__0_T~1.txt"},
       }) {
    EXPECT_EQ(alias_name(c.name, c.n), c.alias) << c.name << " " << c.n;
    EXPECT_EQ(name_fit(host_from_pc(alias_name(c.name, c.n))), NameFit::kHeld) << c.name;
  }
}

TEST(PcNames, DosComparesNamesWithTheLettersAToZFolded) {
  EXPECT_EQ(folded_dos_name("2026-1~1.log"), "2026-1~1.LOG");
  EXPECT_EQ(folded_dos_name("caf\x82"), "CAF\x82");  // only a to z fold
}

}  // namespace
}  // namespace kivo
