// The start request kivo hands the terminal machine: the program's
// arguments and stuffed keys, or the answer printed in
// place of a run, and kivo's own notices and wait-ending keys.
#include "cli/start_request.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "host/keys.h"
#include "text/line_store.h"

namespace kivo {
namespace {

using Names = std::vector<std::string>;

TEST(StartRequest, CarriesTheNamesAndKeysOfTheCommandLine) {
  // Long names stay as the host writes them: the machine gives them drives.
  const std::string long_name = "/" + std::string(69, 'd') + "/b.txt";
  const StartRequest r = start_request({"+12", "a.txt", long_name});
  EXPECT_FALSE(r.answer.has_value());
  EXPECT_EQ(r.args, (Names{"a.txt", long_name}));
  EXPECT_EQ(r.keys, "g12\r");
}

TEST(StartRequest, HelpAndRefusedOptionsAreAnsweredWithoutARun) {
  const StartRequest help = start_request({"--help"});
  ASSERT_TRUE(help.answer.has_value());
  EXPECT_EQ(help.answer->status, 0);
  EXPECT_EQ(help.answer->out.rfind("kivo - a full-screen viewer", 0), 0u);
  const StartRequest bad = start_request({"-q", "a.txt"});
  ASSERT_TRUE(bad.answer.has_value());
  EXPECT_EQ(bad.answer->status, 2);
  EXPECT_EQ(bad.answer->err.rfind("kivo: unknown option \"-q\"\n", 0), 0u);
  EXPECT_TRUE(bad.args.empty());
}

// Standard input is copied as far as the table can take it: with the
// default table a stream without end stops short of filling the disk, a
// lifted one takes all there is.
TEST(StartRequest, StandardInputIsCopiedAsFarAsTheTableTakesIt) {
  constexpr size_t kDefaultCopyBytes = 16u << 20;
  const struct {
    std::optional<int64_t> capacity;
    size_t limit_bytes;
  } cases[] = {
      {std::nullopt, kDefaultCopyBytes},
      {kMaxFileLines, kDefaultCopyBytes},
      {0, 0},
      {kMaxFileLines + 1, 0},
      {int64_t{1} << 40, 0},
      {5, kDefaultCopyBytes},
      {1000, 1000 * (kWholeLineBytes + 2)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(stdin_copy_limit(c.capacity), c.limit_bytes) << c.capacity.value_or(-1);
  }
}

TEST(StartRequest, NoticesAreInKivosWords) {
  const StartRequest r = start_request({"a.txt"});
  EXPECT_EQ(r.notices.message_prefix, "kivo: ");
  ASSERT_TRUE(r.notices.too_small);
  EXPECT_EQ(r.notices.too_small(80, 20, 40, 10), "kivo needs at least 80x20; now 40x10");
  ASSERT_TRUE(r.notices.pipe_wait);
  EXPECT_EQ(r.notices.pipe_wait("p", false),
            "Waiting for data from the pipe p;  Ctrl-C or Alt-X ends kivo");
  EXPECT_EQ(r.notices.pipe_wait("out.fifo", true),
            "Waiting for the pipe out.fifo to take data;  Ctrl-C or Alt-X ends kivo");
}

// Ctrl-C ends a wait as an interrupt would, Alt-X as leaving does; keys
// that share a code with them but are not them leave the wait alone.
TEST(StartRequest, CtrlCAndAltXEndAWait) {
  const StartRequest r = start_request({"a.txt"});
  auto status_for = [&](PcKey typed) {
    for (const EndingKey& e : r.wait_ending_keys) {
      if (e.matches(typed)) return e.status;
    }
    return -1;
  };
  struct Case {
    const char* name;
    int status;
  };
  for (const Case& c : {Case{"Ctrl-C", 130}, Case{"Alt-X", 0}, Case{"x", -1}, Case{"-", -1},
                        Case{"Esc", -1}, Case{"F10", -1}}) {
    EXPECT_EQ(status_for(*key_by_name(c.name)), c.status) << c.name;
  }
  EXPECT_EQ(status_for(PcKey{3, 0}), 130) << "Ctrl-C from the numeric keypad";
  EXPECT_EQ(status_for(extended_key(ext::kCtrlAt)), -1) << "the NUL key's code is 3 too";
  EXPECT_EQ(status_for(PcKey{ext::kAltX, 0x0C}), -1) << "the character with Alt-X's code";
}

}  // namespace
}  // namespace kivo
