// Texts longer than the DOS table and exports that are the file's own
// bytes: a cut file named at the end, the lifted table through the whole
// program, and every kind of line written back as it stood.
#include <string>
#include <vector>

#include "app/export_command.h"
#include "app/text_cuts.h"
#include "dos/dos_file.h"
#include "run_fixture.h"

namespace kivo {
namespace {

// Checks that text leaves the program byte for byte as it was read, and that a cut load is
// announced. The first tests call the store, the export writer, the note text and the limit parser
// directly. The later ones run the whole program on a headless machine, with the table either at
// its default limit or lifted through KIVO_LINES, which has to be set before the start. Each of
// those compares the screen, the exported file or the error output with exact text.
class FileBytesTest : public RunTest {};

// Lets a LineStore be loaded without a viewer: its callbacks have nothing to redraw.
struct QuietListener final : LoadListener {
  void text_replaced() override {}
  void first_page_ready(const char*, const LineStore&) override {}
};

TEST_F(FileBytesTest, EveryLineIsWrittenBackAsItStoodInItsFile) {
  using namespace std::string_literals;
  struct Case {
    const char* what;
    // A std::string rather than a char pointer, because some cases hold zero bytes that would end
    // a C string early.
    std::string bytes;
    int64_t capacity;
  };
  const std::string x5000(5000, 'x');
  std::string long_line;
  // The letters cycle, so pieces joined in the wrong order would show, which a run of one
  // character would hide.
  for (int i = 0; i < 100000; ++i) long_line += static_cast<char>('a' + i % 26);
  const Case cases[] = {
      {"LF", "one\ntwo\n\nfour\n", kDefaultLineCapacity},
      {"CR LF", "one\r\ntwo\r\n\r\n", kDefaultLineCapacity},
      {"mixed, a lone CR kept", "a\r\nb\nc\rd\r\n", kDefaultLineCapacity},
      {"no final line end", "one\ntwo", kDefaultLineCapacity},
      {"a last CR without LF", "one\r", kDefaultLineCapacity},
      {"5,000 characters in pieces", x5000 + "\n" + x5000, kDefaultLineCapacity},
      {"1,031 characters and CR LF", std::string(1031, 'c') + "\r\n", kDefaultLineCapacity},
      {"zero bytes", "a\0b\n\0\n\0\0"s, kDefaultLineCapacity},
      {"zero bytes ending a piece", std::string(1031, 'z') + "\0\0\0\n"s, kDefaultLineCapacity},
      {"100,000 characters, lifted", long_line + "\r\n" + long_line, kNoLineLimit},
  };
  for (const Case& c : cases) {
    int32_t longest = 0;
    QuietListener heard;
    LineStore store(m, longest, heard);
    // Set before the load, since the capacity decides whether the load is cut.
    store.set_capacity(c.capacity);
    m.write_file("in.txt", c.bytes);
    // Asserted first, so that a partial load is reported as such and not as a byte mismatch.
    ASSERT_EQ(store.load_file("in.txt").status, LoadStatus::kComplete) << c.what;
    DosFile out(m);
    ASSERT_EQ(out.open("out.txt", "wb"), 0);
    write_file_lines(store, 0, store.count(), out);
    // Closed before the file is read back, so that the comparison sees all that was written.
    ASSERT_EQ(out.close(), 0);
    // Compared inside EXPECT_TRUE so that a failure prints the case's name and not up to 200,000
    // characters.
    EXPECT_TRUE(m.read_file("out.txt") == c.bytes) << c.what;
  }
}

TEST(CutNote, SaysWhichFileWasCutWhereAndHowToSeeAllOfIt) {
  struct Case {
    TextCut cut;
    // When this equals the cut file's name, the note says "standard input" and suggests a pipe;
    // the a.log case with a copy set keeps its own name.
    const char* stdin_copy;
    const char* note;
  };
  // Only the line limit and Esc lead to the --lines=0 advice; a Ctrl-Z byte or lack of memory
  // would stop a rerun as well.
  const Case cases[] = {
      {{"a.log", LoadStatus::kLineLimit, 9998},
       nullptr,
       "kivo: a.log was cut after line 9998 (line limit reached); to see all of it: "
       "kivo --lines=0 a.log\n"},
      {{"/tmp/k/stdin", LoadStatus::kLineLimit, 9998},
       "/tmp/k/stdin",
       "kivo: standard input was cut after line 9998 (line limit reached); to see all of it: "
       "COMMAND | kivo --lines=0\n"},
      {{"a.log", LoadStatus::kEndByte, 3},
       "/tmp/k/stdin",
       "kivo: a.log was cut after line 3 (a Ctrl-Z byte ends the text); the rest of it "
       "follows the Ctrl-Z byte in the file\n"},
      {{"a.log", LoadStatus::kOutOfMemory, 70},
       nullptr,
       "kivo: a.log was cut after line 70 (out of memory); it needs more memory than kivo "
       "could have\n"},
      {{"a.log", LoadStatus::kStopped, 12},
       nullptr,
       "kivo: a.log was cut after line 12 (loading stopped by Esc); to see all of it: "
       "kivo --lines=0 a.log\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(cut_note(c.cut, c.stdin_copy), c.note);
  EXPECT_EQ(partial_text({"a", LoadStatus::kReadFault, 1}), "partial: a read failed");
}

TEST(LineCapacity, ReadsDigitsOnly) {
  EXPECT_EQ(line_capacity("0"), 0);
  EXPECT_EQ(line_capacity("250000"), 250000);
  // The last value has only digits but exceeds 9,223,372,036,854,775,807, the largest int64_t.
  for (const char* bad : {"", "-1", "12k", " 5", "9999999999999999999"}) {
    EXPECT_EQ(line_capacity(bad), std::nullopt) << bad;
  }
  EXPECT_EQ(line_capacity(nullptr), std::nullopt);
}

class CutFileTest : public RunTest, public ::testing::WithParamInterface<int> {};

TEST_P(CutFileTest, ADefaultTableNamesTheCutFileWhenKivoEnds) {
  m.write_file("log.txt", numbered(GetParam()));
  start({"log.txt"});
  ASSERT_TRUE(m.waiting());
  EXPECT_NE(m.screen().find("Line limit reached, partial file loaded."), std::string::npos);
  // Space dismisses the partial-load message first; only then does D reach the viewer as a
  // command.
  m.press("Space D");
  EXPECT_NE(m.screen().find("partial: line limit reached"), std::string::npos) << m.screen();
  m.press("Space Alt-X");
  ASSERT_TRUE(m.ended());
  EXPECT_EQ(m.err(),
            "kivo: log.txt was cut after line 9998 (line limit reached); to see all of it: "
            "kivo --lines=0 log.txt\n");
}

// 9,999 lines is one more than the 9,998 kept, the smallest text that is cut; 50,000 is far beyond
// it.
INSTANTIATE_TEST_SUITE_P(Lines, CutFileTest, ::testing::Values(9999, 50000));

TEST_F(FileBytesTest, ALiftedTableHoldsEveryLineAndExportsPastTheDosTable) {
  m.set_env("KIVO_LINES", "0");
  std::string text = numbered(50000);
  // One CR LF among LF lines, inside the block exported below, shows that each line keeps its own
  // ending. The 11 characters replaced include the LF.
  text.replace(text.find("line 45001\n"), 11, "line 45001\r\n");
  m.write_file("log.txt", text);
  start({"log.txt"});
  ASSERT_TRUE(m.waiting());
  EXPECT_EQ(m.screen().find("Line limit"), std::string::npos);
  m.press("G");
  m.type("45000");
  m.press("Enter F7 Down Down F8 F1");
  m.type("out.txt");
  m.press("Enter");
  EXPECT_NE(m.screen().find("line 45000"), std::string::npos);
  EXPECT_TRUE(m.read_file("out.txt") == "line 45000\nline 45001\r\nline 45002\n")
      << m.read_file("out.txt");
  m.press("End");
  EXPECT_NE(m.screen().find("line 50000"), std::string::npos);
  m.press("Alt-X");
  ASSERT_TRUE(m.ended());
  // Nothing was cut, so no note may appear at the end.
  EXPECT_EQ(m.err(), "");
}

// true: the lifted table; false: the DOS table, which reads the line in
// pieces of 1,031 characters.
class WholeLineTest : public RunTest, public ::testing::WithParamInterface<bool> {};

TEST_P(WholeLineTest, TheSidewaysScrollAndTheLineLengthSeeTheWholeLine) {
  const bool lifted = GetParam();
  std::string long_line(5000, '.');
  // From column 4,429 the mark at 4,500 lies 71 columns in, so its four characters fit on the
  // 80-column row.
  long_line.replace(4500, 4, "MARK");
  if (lifted) m.set_env("KIVO_LINES", "0");
  m.write_file("t.txt", "one\ntwo\nthree\n" + long_line + "\nlast\n");
  start({"t.txt"});
  ASSERT_TRUE(m.waiting());
  for (int i = 0; i < 56; ++i) m.press("Ctrl-Right");
  m.press("Right Right Right Right Right");
  // The marker's line, the long one, shown from column 4,429 on (56 jumps
  // of 79 columns and 5 steps).
  const std::string row = m.row(4);
  // One check serves both tables: in pieces, the row holds only the line's first 1,031 characters,
  // and the mark lies in the fifth piece.
  EXPECT_EQ(row.find("MARK") != std::string::npos, lifted) << m.screen();
  m.press("Enter L");
  EXPECT_EQ(m.screen().find("5001") != std::string::npos, lifted) << m.screen();
}

INSTANTIATE_TEST_SUITE_P(Tables, WholeLineTest, ::testing::Bool());

}  // namespace
}  // namespace kivo
