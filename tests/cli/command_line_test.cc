// The Linux command line before the program starts: the options, standard
// input, +LINE, and the drive letters that long names get.
#include "cli/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kivo {
namespace {

using Names = std::vector<std::string>;

TEST(CommandLine, OptionsStandardInputAndLineNumbers) {
  struct Case {
    Names args;
    bool stdin_is_terminal;
    Names files;
    bool reads_stdin;
    std::string keys;
  };
  for (const Case& c : {
           // No file: the program prints its usage, unless a pipe is there to view.
           Case{{}, true, {}, false, ""},
           Case{{}, false, {"-"}, true, ""},
           Case{{"+30"}, false, {"-"}, true, "g30\r"},
           Case{{"a.txt"}, false, {"a.txt"}, false, ""},
           Case{{"a.txt", "-", "b.txt"}, true, {"a.txt", "-", "b.txt"}, true, ""},
           Case{{"+12", "a.txt"}, true, {"a.txt"}, false, "g12\r"},
           Case{{"a.txt", "+007", "+9"}, true, {"a.txt"}, false, "g9\r"},
           Case{{"+007", "a.txt"}, true, {"a.txt"}, false, "g7\r"},
           Case{{"+0", "a"}, true, {"a"}, false, "g0\r"},
           // The goto box cuts a number only where it lies beyond the text;
           // one beyond any count is the largest that the box can take.
           Case{{"+1234567", "a"}, true, {"a"}, false, "g1234567\r"},
           Case{{"+000123456789012345678901", "a"},
                true,
                {"a"},
                false,
                "g" + std::string(19, '9') + "\r"},
           // Not line numbers: file names.
           Case{{"+", "+x1", "+1x"}, true, {"+", "+x1", "+1x"}, false, ""},
           // After "--" everything is a name; "-" is still standard input.
           Case{{"--", "-h", "+5", "--version", "--"},
                true,
                {"-h", "+5", "--version", "--"},
                false,
                ""},
           Case{{"--", "-"}, true, {"-"}, true, ""},
       }) {
    const CommandLine line = read_command_line(c.args, c.stdin_is_terminal);
    const std::string what = ::testing::PrintToString(c.args);
    EXPECT_FALSE(line.answered) << what;
    EXPECT_EQ(line.files, c.files) << what;
    EXPECT_EQ(line.reads_stdin, c.reads_stdin) << what;
    EXPECT_EQ(line.keys, c.keys) << what;
  }
}

TEST(CommandLine, FollowIsAnOptionWhereverItStandsBeforeDoubleDash) {
  struct Case {
    Names args;
    bool follow;
    Names files;
  };
  for (const Case& c : {
           Case{{"-f", "a.log"}, true, {"a.log"}},
           Case{{"a.log", "--follow"}, true, {"a.log"}},
           Case{{"-f"}, true, {"-"}},  // a pipe to view
           Case{{"a.log"}, false, {"a.log"}},
           Case{{"--", "-f"}, false, {"-f"}},
       }) {
    const CommandLine line = read_command_line(c.args, false);
    const std::string what = ::testing::PrintToString(c.args);
    EXPECT_FALSE(line.answered) << what;
    EXPECT_EQ(line.follow, c.follow) << what;
    EXPECT_EQ(line.files, c.files) << what;
  }
}

TEST(CommandLine, HelpVersionAndUnknownOptionsAnswerBeforeTheProgram) {
  struct Case {
    Names args;
    int status;
    std::string out_start;
    std::string err_start;
  };
  for (const Case& c : {
           Case{{"-h"}, 0, "kivo - a full-screen viewer", ""},
           Case{{"a.txt", "--help"}, 0, "kivo - a full-screen viewer", ""},
           Case{{"--version", "-h"}, 0, "kivo " KIVO_VERSION "\n", ""},
           Case{{"-x", "a.txt"}, 2, "", "kivo: unknown option \"-x\"\nUsage: kivo [-f] [+LINE]"},
           // The first option decides.
           Case{{"--bogus", "--help"}, 2, "", "kivo: unknown option \"--bogus\"\n"},
           Case{{"-hv"}, 2, "", "kivo: unknown option \"-hv\"\n"},
           Case{{"--lines=12k", "a.txt"}, 2, "", "kivo: --lines takes a number of lines"},
           Case{{"--lines=", "a.txt"}, 2, "", "kivo: --lines takes a number of lines"},
           Case{{"--lines=-1"}, 2, "", "kivo: --lines takes a number of lines"},
       }) {
    const CommandLine line = read_command_line(c.args, false);
    const std::string what = ::testing::PrintToString(c.args);
    EXPECT_TRUE(line.answered) << what;
    EXPECT_EQ(line.status, c.status) << what;
    EXPECT_EQ(line.out.substr(0, c.out_start.size()), c.out_start) << what;
    EXPECT_EQ(line.err.substr(0, c.err_start.size()), c.err_start) << what;
    EXPECT_EQ(line.out.empty(), c.out_start.empty()) << what;
    EXPECT_EQ(line.err.empty(), c.err_start.empty()) << what;
  }
  // --lines=N: the table's capacity for the program; the last one counts.
  for (const auto& [args, lines] : std::vector<std::pair<Names, std::string>>{
           {{"a.txt"}, ""},
           {{"--lines=0", "a.txt"}, "0"},
           {{"--lines=5", "--lines=250000", "a.txt"}, "250000"},
           {{"--", "--lines=5"}, ""},
       }) {
    const CommandLine line = read_command_line(args, true);
    EXPECT_FALSE(line.answered) << ::testing::PrintToString(args);
    EXPECT_EQ(line.lines, lines) << ::testing::PrintToString(args);
  }
  const std::string help = read_command_line({"--help"}, true).out;
  EXPECT_NE(help.find("See kivo(1)"), std::string::npos);
  EXPECT_EQ(read_command_line({"--version"}, true).out, "kivo " KIVO_VERSION "\n");
}

TEST(CommandLine, TheHelpFitsAnEightyColumnTerminal) {
  const std::string help = read_command_line({"-h"}, true).out;
  size_t start = 0;
  for (size_t end; (end = help.find('\n', start)) != std::string::npos; start = end + 1) {
    EXPECT_LE(end - start, 79u) << help.substr(start, end - start);
  }
  EXPECT_EQ(start, help.size());  // ends with a line feed
}

// The keys paragraph names the keys of the commands it summarises, those
// that do the same in one clause.
TEST(CommandLine, TheHelpSummarisesTheKeysBetweenTheOptionsAndTheSettings) {
  const std::string help = read_command_line({"--help"}, true).out;
  EXPECT_NE(help.find("  --version   print the version and exit\n"
                      "\n"
                      "Keys: Up, Down, J, K, PgUp, PgDn, Space, B, Home and End move; Left,\n"
                      "Right, Ctrl-Left and Ctrl-Right move sideways; G goes to a line; F or /\n"
                      "finds; R or N finds again; F7 and F8 mark a block; F1 exports it; Alt-B\n"
                      "deletes it; Del deletes a line; Alt-K keeps only the lines holding a text;\n"
                      "Alt-U undoes the last deletion; ? or H shows every key; Esc or Q leaves\n"
                      "after a question; Alt-X leaves at once; Ctrl-Z suspends kivo.\n"
                      "\n"
                      "Settings: "),
            std::string::npos)
      << help;
}

TEST(FileArguments, StandardInputIsItsCopyAndOtherNamesStayAsTheHostWritesThem) {
  // The machine makes DOS names of them (see the machine's tests).
  EXPECT_EQ(file_arguments({"a.txt", "sub/b.txt", "-", "caf\xC3\xA9.txt"}, "/tmp/kivo-x/stdin"),
            (Names{"a.txt", "sub/b.txt", "/tmp/kivo-x/stdin", "caf\xC3\xA9.txt"}));
}

}  // namespace
}  // namespace kivo
