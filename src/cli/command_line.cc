#include "cli/command_line.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "app/commands.h"

#ifndef KIVO_VERSION
#define KIVO_VERSION "0"
#endif

namespace kivo {
namespace {

constexpr char kStdinArgument[] = "-";
// The goto box takes a digit more than the line count has, so that a
// number it cuts still lies beyond the text; no count has more than 19.
constexpr size_t kLineDigits = 19;

constexpr char kUsage[] =
    "Usage: kivo [-f] [+LINE] [--lines=N] [--] FILE...\n"
    "       COMMAND | kivo [+LINE] [--lines=N]\n";

// --help: this, the keys (from the command table), and kHelpAfterKeys.
constexpr char kHelpBeforeKeys[] =
    "kivo - a full-screen viewer and line trimmer for text files\n"
    "\n"
    "Usage: kivo [-f] [+LINE] [--lines=N] [--] FILE...\n"
    "       COMMAND | kivo [+LINE] [--lines=N]\n"
    "\n"
    "Shows a FILE a page at a time; names may hold the wildcards * and ?, and\n"
    "\"-\", or no FILE with a pipe, is standard input. Files are only read: lines\n"
    "are removed from the copy in memory, and text is written only when a\n"
    "marked block is exported.\n"
    "\n"
    "Standard input shows at once what has come, and the lines that come later\n"
    "are added at the end while you view it, until it ends.\n"
    "\n"
    "  -f, --follow\n"
    "              add the lines written to the FILE while it is viewed: End\n"
    "              shows the end and keeps showing it as the file grows, and a\n"
    "              FILE replaced or cut (a rotated log) is read from its start\n"
    "  +LINE       start with line LINE under the marker\n"
    "  --lines=N   hold up to N lines, each whole up to 65,535 bytes; 0 holds\n"
    "              as many as memory does (also KIVO_LINES=N). Without it the\n"
    "              table holds 9,998 lines read in pieces of 1,031 characters,\n"
    "              and a file cut short is named on leaving\n"
    "  --          end of the options: what follows are file names\n"
    "  -h, --help  print this help and exit\n"
    "  --version   print the version and exit\n"
    "\n";
constexpr char kHelpAfterKeys[] =
    "\n"
    "Settings: the file named by KIVO, else KIVO.CFG in ~/VELMARO when that\n"
    "directory exists, else in the home directory; F2 saves them.\n"
    "\n"
    "See kivo(1) for every key, the settings and the files.\n";
// The width --help's paragraphs keep to.
constexpr size_t kHelpColumns = 74;

// The keys as prose names them: "A", "A and B", "A, B and C"; "or" in place
// of "and" when they all run one command.
std::string key_list(const std::vector<const Command*>& keys) {
  const bool one_command = std::all_of(keys.begin(), keys.end(), [&](const Command* c) {
    return c->run != nullptr && c->run == keys.front()->run;
  });
  std::string out;
  for (size_t i = 0; i < keys.size(); ++i) {
    if (i > 0) out += i + 1 < keys.size() ? ", " : one_command ? " or " : " and ";
    out += keys[i]->name;
  }
  return out;
}

// The commands --help summarises, in the table's order, with one clause for
// the keys in a row that do the same: "Keys: Up, Down and End move; G goes
// to a line; ? or H shows every key."
std::string key_sentence() {
  std::string sentence = "Keys: ";
  std::vector<const Command*> keys;  // the keys of the clause under way
  const auto end_clause = [&](const char* after) {
    if (keys.empty()) return;
    sentence += key_list(keys) + " " + std::string(keys.front()->summary) + after;
    keys.clear();
  };
  for (const Command& c : command_table()) {
    if (c.summary.empty()) continue;
    if (!keys.empty() && c.summary != keys.front()->summary) end_clause("; ");
    keys.push_back(&c);
  }
  end_clause(".");
  return sentence;
}

// The words of `text` in lines of at most `width` characters.
std::string wrapped(const std::string& text, size_t width) {
  std::string out, line;
  size_t from = 0;
  while (from < text.size()) {
    size_t to = text.find(' ', from);
    if (to == std::string::npos) to = text.size();
    const std::string word = text.substr(from, to - from);
    if (!line.empty() && line.size() + 1 + word.size() > width) {
      out += line + "\n";
      line.clear();
    }
    line += (line.empty() ? "" : " ") + word;
    from = to + 1;
  }
  return line.empty() ? out : out + line + "\n";
}

std::string help_text() {
  return kHelpBeforeKeys + wrapped(key_sentence(), kHelpColumns) + kHelpAfterKeys;
}

bool all_digits(const std::string& s, size_t from) {
  if (s.size() <= from) return false;
  for (size_t i = from; i < s.size(); ++i) {
    if (s[i] < '0' || s[i] > '9') return false;
  }
  return true;
}

// G, the line number's digits and Enter.
std::string goto_keys(const std::string& digits) {
  const size_t first = digits.find_first_not_of('0');
  std::string number = first == std::string::npos ? "0" : digits.substr(first);
  if (number.size() > kLineDigits) number.assign(kLineDigits, '9');
  return "g" + number + "\r";
}

CommandLine answer(int status, std::string out, std::string err) {
  CommandLine c;
  c.answered = true;
  c.status = status;
  c.out = std::move(out);
  c.err = std::move(err);
  return c;
}

}  // namespace

CommandLine read_command_line(const std::vector<std::string>& args, bool stdin_is_terminal) {
  CommandLine c;
  bool options = true;
  for (const std::string& arg : args) {
    if (options && arg == "--") {
      options = false;
    } else if (options && (arg == "-h" || arg == "--help")) {
      return answer(kHelpStatus, help_text(), "");
    } else if (options && arg == "--version") {
      return answer(kHelpStatus, std::string("kivo ") + KIVO_VERSION + "\n", "");
    } else if (options && (arg == "-f" || arg == "--follow")) {
      c.follow = true;
    } else if (options && arg.rfind("--lines=", 0) == 0) {
      if (!all_digits(arg, std::strlen("--lines=")) || arg.size() > std::strlen("--lines=") + 18) {
        return answer(kBadOptionStatus, "",
                      "kivo: --lines takes a number of lines (0: as many as memory holds), not \"" +
                          arg.substr(std::strlen("--lines=")) + "\"\n" + kUsage);
      }
      c.lines = arg.substr(std::strlen("--lines="));
    } else if (options && arg.size() > 1 && arg[0] == '+' && all_digits(arg, 1)) {
      c.keys = goto_keys(arg.substr(1));
    } else if (options && arg.size() > 1 && arg[0] == '-') {
      return answer(
          kBadOptionStatus, "",
          "kivo: unknown option \"" + arg + "\"\n" + kUsage + "Try \"kivo --help\" for more.\n");
    } else {
      c.files.push_back(arg);
    }
  }
  if (c.files.empty() && !stdin_is_terminal) c.files.push_back(kStdinArgument);
  for (const std::string& f : c.files) c.reads_stdin = c.reads_stdin || f == kStdinArgument;
  return c;
}

std::vector<std::string> file_arguments(const std::vector<std::string>& files,
                                        const std::string& stdin_path) {
  std::vector<std::string> out;
  out.reserve(files.size());
  for (const std::string& file : files) out.push_back(file == kStdinArgument ? stdin_path : file);
  return out;
}

}  // namespace kivo
