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
           // A number longer than the goto box lies beyond any text anyway.
           Case{{"+1234567", "a"}, true, {"a"}, false, "g99999\r"},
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
           Case{{"-x", "a.txt"}, 2, "", "kivo: unknown option \"-x\"\nUsage: kivo [+LINE]"},
           // The first option decides.
           Case{{"--bogus", "--help"}, 2, "", "kivo: unknown option \"--bogus\"\n"},
           Case{{"-hv"}, 2, "", "kivo: unknown option \"-hv\"\n"},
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
                      "Keys: Up, Down, PgUp, PgDn, Home and End move; Left, Right, Ctrl-Left and\n"
                      "Ctrl-Right move sideways; G goes to a line; F finds; R finds again; F7 and\n"
                      "F8 mark a block; F1 exports it; Alt-B deletes it; Del deletes a line; ? or\n"
                      "H shows every key; Esc leaves after a question; Alt-X leaves at once.\n"
                      "\n"
                      "Settings: "),
            std::string::npos)
      << help;
}

// A directory of the given length ("/" and letters), for names of a chosen size.
std::string dir_of(size_t length, char fill = 'd') {
  return "/" + std::string(length - 1, fill);
}

TEST(DosArguments, LongNamesGetOneDriveForEachDirectory) {
  const std::string long_dir = dir_of(70);
  const std::string other_dir = dir_of(70, 'e');
  const std::string own61(61, 'n');
  struct Case {
    Names files;
    std::string stdin_path;
    Names names;
    std::vector<SubstitutedDrive> drives;
  };
  for (const Case& c : {
           Case{{"a.txt", "sub/b.txt", "-"},
                "/tmp/kivo-x/stdin",
                {"a.txt", "sub/b.txt", "/tmp/kivo-x/stdin"},
                {}},
           // 64 characters fit; 65 do not.
           Case{{dir_of(58) + "/a.txt"}, "", {dir_of(58) + "/a.txt"}, {}},
           Case{{dir_of(59) + "/a.txt"}, "", {"D:\\a.txt"}, {{'D', dir_of(59)}}},
           Case{{long_dir + "/x.log", other_dir + "/y.log", long_dir + "/z.log"},
                "",
                {"D:\\x.log", "E:\\y.log", "D:\\z.log"},
                {{'D', long_dir}, {'E', other_dir}}},
           // Relative directories and DOS-style separators work alike.
           Case{{std::string(70, 'r') + "\\w.txt"},
                "",
                {"D:\\w.txt"},
                {{'D', std::string(70, 'r')}}},
           // The file's own name: 61 characters fit after "D:\", 62 do not.
           Case{{long_dir + "/" + own61}, "", {"D:\\" + own61}, {{'D', long_dir}}},
           Case{{long_dir + "/" + own61 + "x"}, "", {long_dir + "/" + own61 + "x"}, {}},
           Case{{std::string(70, 'n')}, "", {std::string(70, 'n')}, {}},
           // Standard input's copy under a long TMPDIR.
           Case{{"-"}, long_dir + "/stdin", {"D:\\stdin"}, {{'D', long_dir}}},
       }) {
    const DosArguments dos = dos_arguments(c.files, c.stdin_path);
    const std::string what = ::testing::PrintToString(c.files);
    EXPECT_EQ(dos.names, c.names) << what;
    EXPECT_EQ(dos.drives, c.drives) << what;
  }
}

TEST(DosArguments, NamesBeyondTheLastDriveLetterStayAsTheyAre) {
  Names files;
  for (char d = 'a'; d <= 'x'; ++d) files.push_back(dir_of(70, d) + "/f.txt");  // 24 directories
  const DosArguments dos = dos_arguments(files, "");
  ASSERT_EQ(dos.drives.size(), 23u);
  EXPECT_EQ(dos.drives.back().letter, 'Z');
  EXPECT_EQ(dos.names[22], "Z:\\f.txt");
  EXPECT_EQ(dos.names[23], files[23]);
}

}  // namespace
}  // namespace kivo
