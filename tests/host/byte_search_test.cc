// The byte search and letter fold: the forms chosen for this target agree
// with the plain C++ ones, at every length around the vector widths and at
// every place in a line.
#include "host/byte_search.h"

#include <gtest/gtest.h>

#include <string>

namespace kivo {
namespace {

// Every byte value in turn, so that each length holds letters, the bytes
// next to them ("@", "[", "`", "{") and bytes above 0x7F.
std::string all_bytes(size_t length) {
  std::string s(length, '\0');
  for (size_t i = 0; i < length; ++i) s[i] = static_cast<char>((i * 7 + 0x3F) % 256);
  return s;
}

TEST(CopyFoldingLetters, FoldsOnlyAToZAtEveryLengthInPlaceOrIntoACopy) {
  for (size_t length : {0, 1, 15, 16, 17, 31, 32, 33, 63, 64, 65, 255, 1033}) {
    const std::string from = all_bytes(length);
    std::string want = from;
    for (char& c : want) {
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    std::string copy(length, '\0'), plain(length, '\0'), in_place = from;
    copy_folding_letters(copy.data(), from.data(), length);
    portable::copy_folding_letters(plain.data(), from.data(), length);
    copy_folding_letters(in_place.data(), in_place.data(), length);
    EXPECT_EQ(copy, want) << length;
    EXPECT_EQ(plain, want) << length;
    EXPECT_EQ(in_place, want) << length;
  }
}

TEST(FindBytes, FindsTheFirstPlaceAtEveryOffsetAndNothingPastTheEnd) {
  const std::string needle = "Needle\xC4";
  for (size_t length : {7, 16, 40, 100, 1033}) {
    for (size_t at = 0; at + needle.size() <= length; ++at) {
      std::string hay(length, 'e');
      hay.replace(at, needle.size(), needle);
      for (auto find : {find_bytes, portable::find_bytes}) {
        EXPECT_EQ(find(hay.data(), hay.size(), needle.data(), needle.size()), hay.data() + at)
            << length << " " << at;
        // Cut one byte short of the whole needle: not there.
        EXPECT_EQ(find(hay.data(), at + needle.size() - 1, needle.data(), needle.size()), nullptr)
            << length << " " << at;
      }
    }
  }
  const std::string twice("ab\0cab\0c", 8);
  for (auto find : {find_bytes, portable::find_bytes}) {
    EXPECT_EQ(find(twice.data(), twice.size(), "b\0c", 3), twice.data() + 1);  // NUL is a byte
    EXPECT_EQ(find(twice.data(), twice.size(), "", 0), twice.data());
    EXPECT_EQ(find(twice.data(), 2, "abc", 3), nullptr);           // longer than the hay
    EXPECT_EQ(find(twice.data(), twice.size(), "B", 1), nullptr);  // no fold here
  }
}

// With case sense off: the text's "A" to "Z" match the needle's "a" to
// "z" at every offset around the vector widths, near the end too; nothing
// else folds.
TEST(FindBytesFolding, FoldsOnlyTheTextsCapitalsAtEveryOffset) {
  const std::string needle = "ne@dle\xC4", written = "NE@dLe\xC4";
  for (size_t length : {7, 16, 40, 100, 1033}) {
    for (size_t at = 0; at + needle.size() <= length; ++at) {
      std::string hay(length, 'E');
      hay.replace(at, written.size(), written);
      for (auto find : {find_bytes_folding, portable::find_bytes_folding}) {
        EXPECT_EQ(find(hay.data(), hay.size(), needle.data(), needle.size()), hay.data() + at)
            << length << " " << at;
        EXPECT_EQ(find(hay.data(), at + needle.size() - 1, needle.data(), needle.size()), nullptr)
            << length << " " << at;
      }
    }
  }
  struct Case {
    std::string hay, needle;
    bool found;
  };
  const Case cases[] = {
      {"say HELLO there", "hello", true},
      {"say HELLO there", "HELLO", false},  // the needle is taken as it is
      {"[`{@", "{`[@", false},              // no bytes but capitals fold
      {"\xC4\xD6", "\xE4\xF6", false},      // nor bytes above 0x7F
      {std::string(70, 'a') + "Zz", "zz", true},
      // Across the stretches that a search without vectors folds in turn.
      {std::string(4094, 'a') + "ZZZ", "zzz", true},
      {std::string(8190, 'b') + "Zz", "zz", true},
      {"x", "", true},
  };
  for (const Case& c : cases) {
    for (auto find : {find_bytes_folding, portable::find_bytes_folding}) {
      EXPECT_EQ(find(c.hay.data(), c.hay.size(), c.needle.data(), c.needle.size()) != nullptr,
                c.found)
          << c.hay << " / " << c.needle;
    }
  }
}

// A line feed at every place around the vector widths, with the range
// ending before it, on it and after it, and one lying only in the slack
// past the range, which must not count.
TEST(CopyThroughLineFeed, CopiesUpToTheFirstLineFeedInRangeOrReportsNone) {
  for (size_t feed_at : {0, 1, 15, 16, 17, 31, 32, 33, 63, 64, 100}) {
    for (size_t bytes : {feed_at, feed_at + 1, feed_at + 2, feed_at + 70}) {
      std::string from = all_bytes(feed_at + 80 + kLineCopySlack);
      for (char& c : from) {
        if (c == '\n') c = 'n';
      }
      from[feed_at] = '\n';
      from[feed_at + 3] = '\n';  // a second line feed: never reached
      const size_t want = bytes > feed_at ? feed_at + 1 : 0;
      std::string to(from.size(), '\0'), plain(from.size(), '\0');
      const size_t copied = copy_through_line_feed(to.data(), from.data(), bytes);
      EXPECT_EQ(copied, want) << feed_at << " in " << bytes;
      EXPECT_EQ(portable::copy_through_line_feed(plain.data(), from.data(), bytes), want);
      EXPECT_EQ(to.substr(0, copied), from.substr(0, want)) << feed_at << " in " << bytes;
      EXPECT_EQ(plain.substr(0, want), from.substr(0, want));
    }
  }
}

}  // namespace
}  // namespace kivo
