// File streams in DOS text and binary mode on the headless machine.
#include "dos/dos_file.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "dos/dos_limits.h"
#include "host/testing/headless.h"

namespace kivo {
namespace {

// Every line fgets returns with a buffer of `size` bytes.
std::vector<std::string> lines_of(HeadlessMachine& m, const char* name, const char* mode,
                                  int size = 256) {
  DosFile f(m);
  // A fatal ASSERT cannot be used in a function that returns a value, so a failed open is recorded
  // and the loop still runs.
  EXPECT_EQ(f.open(name, mode), 0);
  std::vector<std::string> lines;
  std::vector<char> buf(size);
  while (f.gets(buf.data(), size) != nullptr) lines.emplace_back(buf.data());
  return lines;
}

TEST(DosFileRead, TextModeDropsCarriageReturnsBeforeLineFeedsAndStopsAtCtrlZ) {
  struct Case {
    std::string bytes;
    std::vector<std::string> text, binary;
  };
  // Only a carriage return directly before a line feed is dropped: of the two in "b\r\r\n" one
  // stays, and so does one at the end of the file. Binary mode keeps them all and reads on past
  // Ctrl-Z.
  const std::vector<Case> cases = {
      {"one\r\ntwo\r\n", {"one\n", "two\n"}, {"one\r\n", "two\r\n"}},
      {"a\rb\r\r\nc\r", {"a\rb\r\n", "c\r"}, {"a\rb\r\r\n", "c\r"}},
      {"kept\x1alost\r\n", {"kept"}, {"kept\x1alost\r\n"}},
      {"no end", {"no end"}, {"no end"}},
      {"", {}, {}},
  };
  for (const Case& c : cases) {
    HeadlessMachine m(HeadlessMachine::in_memory());
    m.write_file("t.txt", c.bytes);
    EXPECT_EQ(lines_of(m, "t.txt", "r"), c.text) << c.bytes;
    EXPECT_EQ(lines_of(m, "t.txt", "rb"), c.binary) << c.bytes;
  }
}

TEST(DosFileRead, CarriageReturnAtTheEndOfABufferLooksAtTheNextByte) {
  // The number is the offset of the carriage return. 16383 and 32767 make it the last byte of a
  // 16384-byte block, with its line feed first in the next; 16384 puts the pair just after such a
  // boundary. The final carriage return has no next byte and is kept.
  for (size_t before : {16383u, 16384u, 32767u}) {
    HeadlessMachine m(HeadlessMachine::in_memory());
    m.write_file("t.txt", std::string(before, 'a') + "\r\nb\r");
    DosFile f(m);
    ASSERT_EQ(f.open("t.txt", "r"), 0);
    std::string all;
    char buf[1000];
    while (f.gets(buf, sizeof buf) != nullptr) all += buf;
    EXPECT_EQ(all, std::string(before, 'a') + "\nb\r") << before;
  }
}

TEST(DosFileRead, LinesLongerThanTheBufferArriveInPiecesAndZeroBytesAreCopied) {
  HeadlessMachine m(HeadlessMachine::in_memory());
  // The second text needs its length given, as it holds a zero byte.
  m.write_file("t.txt", std::string(2500, 'x') + "\n" + std::string("a\0b\n", 4));
  DosFile f(m);
  ASSERT_EQ(f.open("t.txt", "r"), 0);
  std::vector<size_t> lengths;
  char buf[kReadChars + 1];
  while (f.gets(buf, sizeof buf) != nullptr) lengths.push_back(std::string(buf).size());
  const size_t read = kReadChars;
  // The line feed counts, so the long line has 2501 characters. Three pieces come out only while
  // kReadChars lies between 834 and 1250. The last length is 1 because the string made from the
  // buffer ends at the zero byte.
  EXPECT_EQ(lengths, (std::vector<size_t>{read, read, 2501 - 2 * read, 1}));
  EXPECT_TRUE(f.at_end());

  // Opening the stream again, without a close in between, starts over at the beginning of the
  // file.
  ASSERT_EQ(f.open("t.txt", "r"), 0);
  for (int i = 0; i < 3; ++i) f.gets(buf, sizeof buf);  // the long line's pieces
  char raw[8] = {};
  ASSERT_NE(f.gets(raw, sizeof raw), nullptr);
  EXPECT_EQ(std::string(raw, 5), std::string("a\0b\n\0", 5));
}

TEST(DosFileRead, BinaryItemsAreWholeOrNotAtAll) {
  HeadlessMachine m(HeadlessMachine::in_memory());
  // One byte short of the 164-byte item, so no item is counted.
  m.write_file("cfg", std::string(163, '\x1a'));
  DosFile f(m);
  ASSERT_EQ(f.open("cfg", "rb"), 0);
  char record[164];
  EXPECT_EQ(f.read(record, sizeof record, 1), 0u);
  // One whole item and six bytes left over. The carriage returns arrive unchanged in binary mode.
  m.write_file("cfg", std::string(170, '\r'));
  ASSERT_EQ(f.open("cfg", "rb"), 0);
  EXPECT_EQ(f.read(record, sizeof record, 1), 1u);
  EXPECT_EQ(record[163], '\r');
}

TEST(DosFileRead, OpeningAMissingFileGivesTheError) {
  HeadlessMachine m(HeadlessMachine::in_memory());
  DosFile f(m);
  EXPECT_EQ(f.open("missing.txt", "r"), ENOENT);
  EXPECT_FALSE(f.is_open());
  // Closing a stream that is not open is reported as a failure.
  EXPECT_EQ(f.close(), -1);
}

TEST(DosFileWrite, TextModeWritesCarriageReturnBeforeEachLineFeed) {
  HeadlessMachine m(HeadlessMachine::in_memory());
  DosFile f(m);
  ASSERT_EQ(f.open("out.txt", "w"), 0);
  // Unlike the standard puts, this one adds no line feed of its own: "end" is written without one.
  EXPECT_EQ(f.puts("one\ntwo\n\nend"), 0);
  EXPECT_EQ(f.close(), 0);
  EXPECT_EQ(m.read_file("out.txt"), "one\r\ntwo\r\n\r\nend");

  ASSERT_EQ(f.open("out.bin", "wb"), 0);
  EXPECT_EQ(f.write("a\nb", 1, 3), 3u);
  EXPECT_EQ(f.close(), 0);
  EXPECT_EQ(m.read_file("out.bin"), "a\nb");
}

TEST(DosFileWrite, WriteEmptiesAndAppendAddsAfterTheEnd) {
  HeadlessMachine m(HeadlessMachine::in_memory());
  m.write_file("t.txt", "old\r\n");
  DosFile f(m);
  ASSERT_EQ(f.open("t.txt", "a"), 0);
  f.puts("more\n");
  ASSERT_EQ(f.close(), 0);
  EXPECT_EQ(m.read_file("t.txt"), "old\r\nmore\r\n");
  ASSERT_EQ(f.open("new.txt", "a"), 0);
  f.puts("x");
  ASSERT_EQ(f.close(), 0);
  EXPECT_EQ(m.read_file("new.txt"), "x");
  // Opening with "w" empties the file even though nothing is written afterwards.
  ASSERT_EQ(f.open("t.txt", "w"), 0);
  ASSERT_EQ(f.close(), 0);
  EXPECT_EQ(m.read_file("t.txt"), "");
}

TEST(DosFileWrite, AFailedWriteIsReportedByFlushAndClose) {
  HeadlessMachine m(HeadlessMachine::in_memory());
  DosFile f(m);
  ASSERT_EQ(f.open("full.txt", "w"), 0);
  m.fail_host_call(HostCall::kWrite, ENOSPC);
  // A puts that succeeds only means the text was buffered. The full disk shows at the flush, and
  // since the error stays, a caller that checks only close still learns of it.
  EXPECT_EQ(f.puts("line\n"), 0);  // still buffered
  EXPECT_EQ(f.flush(), -1);
  EXPECT_EQ(f.error_code(), ENOSPC);
  EXPECT_EQ(f.flush(), -1);  // the error stays
  EXPECT_EQ(f.close(), -1);
}

TEST(DosFileWrite, LargeOutputIsWrittenInBufferLoads) {
  HeadlessMachine m(HeadlessMachine::in_memory());
  DosFile f(m);
  ASSERT_EQ(f.open("big.txt", "w"), 0);
  const std::string line = std::string(99, 'z') + "\n";
  for (int i = 0; i < 1000; ++i) ASSERT_EQ(f.puts(line.c_str()), 0);
  ASSERT_EQ(f.close(), 0);
  // Each of the 1000 lines has 100 characters and gains a carriage return, giving 101 bytes a
  // line.
  EXPECT_EQ(m.read_file("big.txt").size(), 101000u);
  // At most nine calls for 101000 bytes means over 11000 bytes a call on average; writing line by
  // line would take 1000 calls.
  EXPECT_LT(m.host_calls(HostCall::kWrite), 10);
}

}  // namespace
}  // namespace kivo
