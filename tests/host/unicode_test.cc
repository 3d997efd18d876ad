// Unicode from the library as the machine uses it: decoding, cells, simple
// folding; the character plane through the video BIOS's services; and the
// code page of typed characters.
#include "host/unicode.h"

#include <gtest/gtest.h>
#include <utf8proc.h>

#include <string>
#include <vector>

#include "host/testing/headless.h"

namespace kivo {
namespace {

TEST(Unicode, CellsFollowTheLibrarysWidths) {
  struct Case {
    char32_t cp;
    int cells;
  } cases[] = {
      {U'a', 1},      {U'\u00e9', 1}, {U'\u03bb', 1},     {U'\u0416', 1},
      {U'\u4e2d', 2}, {U'\u3072', 2}, {U'\U0001F600', 2}, {U'\uff21', 2},  // fullwidth A
      {U'\u0301', 0}, {U'\u200d', 0}, {U'\u20ac', 1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(char_cells(c.cp), c.cells) << std::hex << static_cast<uint32_t>(c.cp);
}

TEST(Unicode, SimpleFoldingIsOneCharacterForOne) {
  struct Case {
    char32_t in, out;
  } cases[] = {
      {U'A', U'a'},           {U'\u00c9', U'\u00e9'},  // É
      {U'\u0416', U'\u0436'},                          // Ж
      {U'\u03a3', U'\u03c3'}, {U'\u03c2', U'\u03c3'},  // final sigma folds to sigma
      {U'\u00df', U'\u00df'},  // sharp s stays: its full folding is two letters
      {U'\u1e9e', U'\u00df'},  // capital sharp s
      {U'\u212a', U'k'},       // Kelvin sign
      {U'\u4e2d', U'\u4e2d'}, {U'1', U'1'},
  };
  for (const Case& c : cases)
    EXPECT_EQ(fold_case(c.in), c.out) << std::hex << static_cast<uint32_t>(c.in);
}

TEST(Unicode, DecodingAndCheckingTellBrokenBytes) {
  EXPECT_TRUE(check_utf8("plain").valid);
  EXPECT_FALSE(check_utf8("plain").non_ascii);
  EXPECT_TRUE(check_utf8("\xc3\xa9t\xc3\xa9").non_ascii);
  for (const char* bad : {"caf\xe9", "\xc3", "\xe0\x80\x80", "\xed\xa0\x80", "\xf8", "\x80"}) {
    EXPECT_FALSE(check_utf8(bad).valid) << bad;
    EXPECT_FALSE(
        decode_utf8(bad, std::string_view(bad).find_first_of("\x80\xc3\xe0\xe9\xed\xf8")).valid);
  }
  const Utf8Char c = decode_utf8("\xf0\x9f\x98\x80", 0);
  EXPECT_EQ(c.cp, U'\U0001F600');
  EXPECT_EQ(c.length, 4);
}

// The checker skips ASCII by words and tells sequences by their bytes; it
// must agree with the library's decoder on every sequence of one to three
// bytes, on four-byte ones around every boundary, and wherever a sequence
// stands in a word.
TEST(Unicode, CheckingAgreesWithTheLibrarysDecoder) {
  const auto by_library = [](std::string_view text) {
    bool valid = true;
    for (size_t i = 0; i < text.size() && valid;) {
      utf8proc_int32_t cp = 0;
      const utf8proc_ssize_t n =
          utf8proc_iterate(reinterpret_cast<const utf8proc_uint8_t*>(text.data() + i),
                           static_cast<utf8proc_ssize_t>(text.size() - i), &cp);
      valid = n > 0;
      i += n > 0 ? static_cast<size_t>(n) : 0;
    }
    return valid;
  };
  std::vector<std::string> texts;
  for (int a = 0x80; a < 0x100; ++a) {
    texts.push_back(std::string(1, static_cast<char>(a)));
    for (int b = 0; b < 0x100; ++b) {
      texts.push_back({static_cast<char>(a), static_cast<char>(b)});
      if (a >= 0xE0) {
        for (int c : {0x00, 0x7F, 0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xBF, 0xC0}) {
          texts.push_back({static_cast<char>(a), static_cast<char>(b), static_cast<char>(c)});
          if (a >= 0xF0) {
            texts.push_back(
                {static_cast<char>(a), static_cast<char>(b), static_cast<char>(c), '\x80'});
          }
        }
      }
    }
  }
  for (const std::string& t : texts) {
    for (const std::string& text : {t, "abcdefg" + t + "hijklmno", "abcdefghijklmnop" + t}) {
      ASSERT_EQ(check_utf8(text).valid, by_library(text)) << testing::PrintToString(text);
      ASSERT_TRUE(check_utf8(text).non_ascii);
    }
  }
  EXPECT_FALSE(check_utf8("sixteen ascii ch").non_ascii);
}

TEST(Unicode, ColumnsAndCharactersOfALineAsThePageShowsIt) {
  struct Case {
    const char* line;
    size_t columns, characters;
  } cases[] = {
      {"abc\n", 3, 3},
      {"\xe4\xb8\xad\xe6\x96\x87\n", 4, 2},  // two wide characters
      {"e\xcc\x81t\xc3\xa9", 3, 3},          // a mark on e
      {"\xcc\x81x", 2, 2},                   // a mark with nothing before it
      {"\t\xcc\x81", 2, 2},                  // nor after a tab
      {"caf\xe9", 4, 4},                     // a stray byte is one
  };
  for (const Case& c : cases) {
    EXPECT_EQ(utf8_columns(c.line), c.columns) << c.line;
    EXPECT_EQ(utf8_characters(c.line), c.characters) << c.line;
  }
}

// Plane characters as the screen library writes them: a narrow one at
// column 1, a wide one at columns 2 and 3, on every row.
void plant(Machine& m) {
  const PlaneChar narrow = m.plane_font().add("\xce\xbb", 1);
  const PlaneChar wide = m.plane_font().add("\xe4\xb8\xad", 2);
  PlaneChar* plane = m.video(kColourSegment).plane0();
  for (int r = 0; r < kScreenRows; ++r) {
    plane[r * kScreenCols + 1] = narrow;
    plane[r * kScreenCols + 2] = wide;
    plane[r * kScreenCols + 3] = kWideRightHalf;
  }
}

TEST(CharacterPlane, ScrollsMoveItAndEveryOtherWriteClearsIt) {
  HeadlessMachine m;
  plant(m);
  EXPECT_EQ(m.row(0).substr(0, 7), " \xce\xbb\xe4\xb8\xad ");
  // A scroll of the whole width moves the characters with their cells and
  // blanks the opened row's.
  m.int10_scroll_up(1, 0x07, 0, 0, 24, 79);
  EXPECT_EQ(m.row(23).substr(0, 7), " \xce\xbb\xe4\xb8\xad ");
  EXPECT_EQ(m.row(24).substr(0, 4), "    ");
  // 09h writes cells: their plane characters go.
  m.int10_set_cursor(0, 5, 1);
  m.int10_write_char_attr('x', 0, 0x07, 1);
  EXPECT_EQ(m.row(5).substr(0, 6), " x\xe4\xb8\xad ");
  // A window whose edge cuts the wide character leaves no half of it: the
  // moved left half and the right half left behind show blanks.
  m.int10_scroll_down(1, 0x07, 0, 0, 24, 2);
  EXPECT_EQ(m.row(2).substr(0, 5), " \xce\xbb  ") << m.row(2);
  m.int10_set_mode(kColourTextMode);
  EXPECT_EQ(m.row(5).substr(0, 4), "    ");
}

TEST(CharacterPlane, AResizeKeepsWhatFitsAndCutsAWideCharacterAtTheEdge) {
  HeadlessMachine m(HeadlessMachine::Options{.cols = 82});
  const PlaneChar wide = m.plane_font().add("\xe4\xb8\xad", 2);
  PlaneChar* plane = m.video(kColourSegment).plane0();
  plane[79] = wide;  // across columns 79 and 80
  plane[80] = kWideRightHalf;
  plane[81 + 82] = wide;
  m.resize(80, 25);
  EXPECT_EQ(m.row(0).substr(78), "  ");
  EXPECT_EQ(m.video(kColourSegment).plane0()[79], kPcChar);
}

TEST(PlaneFont, EachTextOnceWithItsCells) {
  PlaneFont font;
  const PlaneChar a = font.add("\xe4\xb8\xad", 2);
  EXPECT_GE(a, kFirstPlaneChar);
  EXPECT_EQ(font.add("\xe4\xb8\xad", 2), a);
  const PlaneChar b = font.add("e\xcc\x81", 1);
  EXPECT_NE(a, b);
  EXPECT_EQ(font.text(b), "e\xcc\x81");
  EXPECT_EQ(font.cells(a), 2);
  EXPECT_EQ(font.cells(kWideRightHalf), 0);
  EXPECT_EQ(font.text(kPcChar), "");
}

TEST(Keyboard, TypedCharactersArriveByTheCodePage) {
  struct Case {
    uint16_t display, page;
    bool set;
    std::vector<uint8_t> bytes;
  } cases[] = {
      // The PC's characters: é as 82h, the CJK character dropped.
      {kCodePageUtf8, kCodePage437, true, {'a', 0x82, 'b'}},
      // UTF-8: each character's bytes.
      {kCodePageUtf8, kCodePageUtf8, true, {'a', 0xC3, 0xA9, 0xE4, 0xB8, 0xAD, 'b'}},
      // A display without UTF-8 refuses the code page: the PC's characters.
      {kCodePage437, kCodePageUtf8, false, {'a', 0x82, 'b'}},
  };
  for (const Case& c : cases) {
    HeadlessMachine::Options o;
    o.display_code_page = c.display;
    HeadlessMachine m(o);
    std::vector<uint8_t> seen;
    bool set = false;
    uint16_t page = 0;
    m.utf8_text(
        "a\xc3\xa9\xe4\xb8\xad"
        "b.");
    m.start([&](Machine& pc, std::vector<std::string>&) {
      set = pc.dos_set_code_page(c.page);
      page = pc.dos_get_code_page();
      for (uint8_t k = pc.dos_read_key(); k != '.'; k = pc.dos_read_key()) seen.push_back(k);
      return 0;
    });
    EXPECT_EQ(set, c.set);
    EXPECT_EQ(page, c.set ? c.page : kCodePage437);
    EXPECT_EQ(seen, c.bytes);
  }
}

// A key waiting that the code page gives as nothing (a character the PC
// lacks, under 437) is not a key available, so that a program that asks
// before it reads never waits on it.
TEST(Keyboard, ACharacterThePcLacksIsNoKeyAvailableUnder437) {
  HeadlessMachine m;
  bool available = true;
  uint8_t read = 0;
  m.utf8_text("\xe4\xb8\xad", true);
  m.start([&](Machine& pc, std::vector<std::string>&) {
    available = pc.dos_key_available();  // 中 alone: nothing to read
    read = pc.dos_read_key();
    return 0;
  });
  EXPECT_FALSE(available);
  EXPECT_TRUE(m.waiting());
  m.type_utf8("\xc3\xa9");
  EXPECT_EQ(read, 0x82);
}

}  // namespace
}  // namespace kivo
