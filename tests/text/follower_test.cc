// Following a file that grows while it is viewed, over the in-memory disk:
// lines that arrive, a last line finished later, a log rotated by renaming
// or cut short, standard input's copy up to its end, and a full table.
#include "text/follower.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "table_fixture.h"

namespace kivo {
namespace {

struct FollowRig : Rig {
  // Loads the bytes as log.txt and follows it.
  void follow(const std::string& bytes, bool asked = true) {
    load(bytes, "log.txt");
    count = loaded.lines;
    follower.start("log.txt", asked, loaded.bytes, count);
  }
  // Looks, checking the count the follower keeps against the table.
  FollowReport look() {
    const FollowReport report = follower.look(count);
    EXPECT_EQ(static_cast<size_t>(count), table().size());
    return report;
  }

  Follower follower{m, store};
  int64_t count = 0;
};

TEST(Follower, AddsTheLinesThatArriveAndFinishesAnUnfinishedOneWhenItsEndComes) {
  FollowRig rig;
  rig.follow("a\nb\n");
  ASSERT_TRUE(rig.follower.active());
  EXPECT_EQ(rig.look().added.lines, 0);  // nothing new yet
  rig.m.append_file("log.txt", "c\r\nd");
  FollowReport r = rig.look();
  EXPECT_EQ(r.added.lines, 2);
  EXPECT_EQ(r.added.status, LoadStatus::kComplete);
  EXPECT_EQ(r.change, FollowChange::kNone);
  // The unfinished line shows as it stands, for now.
  EXPECT_EQ(rig.table(), (Lines{"a\n", "b\n", "c\n", "d\n"}));
  EXPECT_EQ(rig.look().added.lines, 0);
  rig.m.append_file("log.txt", "on");
  EXPECT_EQ(rig.look().added.lines, 0);
  EXPECT_EQ(rig.table().back(), "don\n");
  rig.m.append_file("log.txt", "e\ne\n");
  EXPECT_EQ(rig.look().added.lines, 1);
  EXPECT_EQ(rig.table(), (Lines{"a\n", "b\n", "c\n", "done\n", "e\n"}));
  EXPECT_TRUE(rig.follower.active());  // a file another program writes has no end
}

// A read that fails while a last line waits for its end, or once a rotated
// log's new name cannot be opened, leaves that line in the text.
TEST(Follower, AnUnfinishedLastLineStaysWhenTheNextReadFailsOrTheNewFileIsMissing) {
  {
    FollowRig rig;
    rig.follow("a\nhalf");
    rig.m.append_file("log.txt", " more\n");
    rig.m.fail_host_call(HostCall::kRead, EIO, 8);
    const FollowReport r = rig.look();
    EXPECT_EQ(r.added.status, LoadStatus::kReadFault);
    EXPECT_EQ(rig.table(), (Lines{"a\n", "half\n"}));
  }
  {
    FollowRig rig;
    rig.follow("a\nhalf");
    rig.m.append_file("log.txt", " more");
    rig.m.rename_file("log.txt", "log.txt.1");  // rotated, and no new log yet
    rig.m.fail_host_call(HostCall::kOpen, ENOENT, 8, "log.txt");
    rig.look();
    EXPECT_EQ(rig.table(), (Lines{"a\n", "half more\n"}));
  }
}

TEST(Follower, ALastLineLoadedWithoutItsEndIsFinishedByWhatArrives) {
  FollowRig rig;
  rig.follow("a\nhalf a li");
  EXPECT_EQ(rig.table(), (Lines{"a\n", "half a li\n"}));
  EXPECT_EQ(rig.look().added.lines, 0);
  rig.m.append_file("log.txt", "ne\nb\n");
  EXPECT_EQ(rig.look().added.lines, 1);
  EXPECT_EQ(rig.table(), (Lines{"a\n", "half a line\n", "b\n"}));
}

TEST(Follower, AnUnfinishedLineTheUserRemovedStaysRemoved) {
  FollowRig rig;
  rig.follow("a\nhalf");
  ASSERT_EQ(rig.store.delete_line(1), 1);
  --rig.count;
  rig.m.append_file("log.txt", " more\nb\n");
  rig.look();
  EXPECT_EQ(rig.table(), (Lines{"a\n", " more\n", "b\n"}));
}

TEST(Follower, ALongUnfinishedLineIsReadAgainOnlyFromItsLastPiece) {
  FollowRig rig;
  const std::string x(kReadChars + 10, 'x');
  rig.follow("a\n");
  rig.m.append_file("log.txt", x);
  rig.look();
  rig.m.append_file("log.txt", "yz\n");
  rig.look();
  Rig whole;
  EXPECT_EQ(rig.table(), whole.load("a\n" + x + "yz\n"));
}

// An unfinished line, loaded or arrived, is read again whole when its end
// comes: the table then holds what a load of the whole file makes.
TEST(Follower, AnUnfinishedLineIsReadAgainWhole) {
  const std::string piece(kReadChars, 'x');
  struct Case {
    const char* what;
    std::string loaded;
    std::vector<std::string> arrivals;
  };
  const Case cases[] = {
      {"zero bytes at the end of an arrived line", "a\n", {std::string("xy\0\0", 4), "z\n"}},
      {"zero bytes at the end of the loaded line", std::string("a\nxy\0\0", 6), {"z\n"}},
      {"a piece and a carriage return", "a\n", {piece + "\r", "\nb\n"}},
      {"a carriage return alone", "a\nb\r", {"\n"}},
  };
  for (const Case& c : cases) {
    FollowRig rig;
    rig.follow(c.loaded);
    std::string all = c.loaded;
    for (const std::string& bytes : c.arrivals) {
      rig.m.append_file("log.txt", bytes);
      all += bytes;
      rig.look();
    }
    Rig whole;
    EXPECT_EQ(rig.table(), whole.load(all)) << c.what;
    const int64_t last = rig.count - 1;
    EXPECT_EQ(rig.store.file_bytes(last), whole.store.file_bytes(last)) << c.what;
  }
}

// Bytes written while the file loaded, during its reads or after its last,
// are read on from where the load stopped, none twice.
TEST(Follower, ReadsOnFromWhereTheLoadStopped) {
  struct GrowsWhileLoading : WorkProgress {
    bool proceed(uint64_t, uint64_t) override {
      if (!grown) m->append_file("log.txt", "written during the load\n");
      grown = true;
      return true;
    }
    HeadlessMachine* m = nullptr;
    bool grown = false;
  };
  FollowRig rig;
  const std::string start = numbered(9000);  // more than one read, fewer lines than the table
  rig.m.write_file("log.txt", start + "unfin");
  GrowsWhileLoading growing;
  growing.m = &rig.m;
  rig.loaded = rig.store.load_file("log.txt", growing);
  ASSERT_TRUE(growing.grown);
  rig.count = rig.loaded.lines;
  rig.m.append_file("log.txt", "ished\nwritten after it\n");
  ASSERT_EQ(rig.loaded.status, LoadStatus::kComplete);
  rig.follower.start("log.txt", true, rig.loaded.bytes, rig.count);
  rig.look();
  Rig whole;
  EXPECT_EQ(rig.table(),
            whole.load(start + "unfinwritten during the load\nished\nwritten after it\n"));
}

// A Ctrl-Z ends arriving bytes as it ends a load: the line before it is
// the last, and bytes after it cut the text there, which is noted.
TEST(Follower, ACtrlZEndsTheTextAsALoadDoes) {
  struct Case {
    const char* what;
    std::string loaded;
    std::vector<std::string> arrivals;
  };
  const Case cases[] = {
      {"arrived with bytes after it", "a\n", {"b\032c\n"}},
      {"arrived, then bytes after it", "a\n", {"b\x1A", "c\n"}},
      {"arrived at a line's start", "a\n", {"\x1A", "c\n"}},
      {"loaded as the end mark, then bytes after it", "a\nb\x1A", {"c\n"}},
  };
  for (const Case& c : cases) {
    FollowRig rig;
    rig.follow(c.loaded);
    ASSERT_TRUE(rig.follower.active()) << c.what;
    std::string all = c.loaded;
    FollowReport r;
    for (const std::string& bytes : c.arrivals) {
      EXPECT_EQ(r.added.status, LoadStatus::kComplete) << c.what;
      rig.m.append_file("log.txt", bytes);
      all += bytes;
      r = rig.look();
    }
    Rig whole;
    EXPECT_EQ(rig.table(), whole.load(all, "log.txt")) << c.what;
    EXPECT_EQ(r.added.status, LoadStatus::kEndByte) << c.what;
    EXPECT_FALSE(rig.follower.active()) << c.what;
    ASSERT_EQ(rig.store.run_cuts().size(), 1u) << c.what;
    EXPECT_EQ(rig.store.run_cuts()[0].reason, LoadStatus::kEndByte) << c.what;
    EXPECT_EQ(rig.store.run_cuts()[0].lines_kept, whole.store.cuts()[0].lines_kept) << c.what;
  }
  // A Ctrl-Z that nothing follows yet is the end mark: the text is whole.
  FollowRig rig;
  rig.follow("a\n");
  rig.m.append_file("log.txt", "b\x1A");
  EXPECT_EQ(rig.look().added.status, LoadStatus::kComplete);
  EXPECT_EQ(rig.table(), (Lines{"a\n", "b\n"}));
  EXPECT_TRUE(rig.follower.active());
  EXPECT_TRUE(rig.store.run_cuts().empty());
}

TEST(Follower, ARotatedOrCutFileIsFollowedFromItsNewStart) {
  struct Case {
    const char* what;
    void (*change)(HeadlessMachine& m);
    FollowChange reported;
    Lines lines;
  };
  const Case cases[] = {
      {"renamed, a new file made",
       [](HeadlessMachine& m) {
         m.append_file("log.txt", "last old\nunfin");  // written before the rotation
         m.append_file("log.txt", "ished");
         m.rename_file("log.txt", "log.txt.1");
         m.write_file("log.txt", "new 1\n");
       },
       FollowChange::kReplaced,
       {"old 1\n", "old 2\n", "last old\n", "unfinished\n", "new 1\n"}},
      {"cut to nothing and written again",
       [](HeadlessMachine& m) { m.write_file("log.txt", "new 1\n"); },
       FollowChange::kCut,
       {"old 1\n", "old 2\n", "new 1\n"}},
  };
  for (const Case& c : cases) {
    FollowRig rig;
    rig.follow("old 1\nold 2\n");
    c.change(rig.m);
    const FollowReport r = rig.look();
    EXPECT_EQ(r.change, c.reported) << c.what;
    EXPECT_EQ(rig.table(), c.lines) << c.what;
    // And on from there.
    rig.m.append_file("log.txt", "new 2\n");
    EXPECT_EQ(rig.look().change, FollowChange::kNone) << c.what;
    EXPECT_EQ(rig.table().back(), "new 2\n") << c.what;
  }
}

TEST(Follower, ARenamedFileWithNoneInItsPlaceYetIsReadOn) {
  FollowRig rig;
  rig.follow("a\n");
  rig.m.rename_file("log.txt", "log.txt.1");
  rig.m.append_file("log.txt.1", "b\n");
  const FollowReport r = rig.look();
  EXPECT_EQ(r.change, FollowChange::kNone);
  EXPECT_EQ(rig.table(), (Lines{"a\n", "b\n"}));
}

TEST(Follower, FollowsAFileTheMachineWritesUntilItStops) {
  FollowRig rig;
  rig.m.write_file("log.txt", "a\n");
  rig.m.set_growing("log.txt", true);
  rig.follow("a\n", false);
  ASSERT_TRUE(rig.follower.active());
  rig.m.append_file("log.txt", "b\nno");
  EXPECT_EQ(rig.look().change, FollowChange::kNone);
  rig.m.append_file("log.txt", " end");
  rig.m.set_growing("log.txt", false);
  const FollowReport r = rig.look();
  EXPECT_EQ(r.change, FollowChange::kEnded);
  EXPECT_EQ(r.added.lines, 0);  // "no" became "no end"
  EXPECT_TRUE(r.grew);
  EXPECT_EQ(rig.table(), (Lines{"a\n", "b\n", "no end\n"}));
  EXPECT_FALSE(rig.follower.active());
}

// Input the machine copies (standard input's copy) is let go once the text
// can take no more of it, so that an endless stream does not fill the disk;
// it stays as it is while the text still takes it.
TEST(Follower, LetsTheMachinesCopyGoWhenTheTextIsCutShort) {
  struct Case {
    const char* what;
    std::string loaded, arriving;
    bool cut;
  };
  const Case cases[] = {
      {"a Ctrl-Z with bytes after it", "a\n",
       "b\x1A"
       "c\n",
       true},
      {"a full table", numbered(kMaxFileLines - 1), "fits\nlost\n", true},
      {"lines that fit", "a\n", "b\nc\n", false},
  };
  for (const Case& c : cases) {
    FollowRig rig;
    rig.m.write_file("log.txt", c.loaded);
    rig.m.set_growing("log.txt", true);
    rig.follow(c.loaded, false);
    ASSERT_TRUE(rig.follower.active()) << c.what;
    rig.m.append_file("log.txt", c.arriving);
    rig.look();
    DosFileStatus status;
    ASSERT_EQ(rig.m.dos_file_status("log.txt", status), 0) << c.what;
    EXPECT_EQ(status.growing, !c.cut) << c.what;
    EXPECT_EQ(rig.follower.active(), !c.cut) << c.what;
  }
  // A load cut short lets it go too.
  FollowRig rig;
  rig.m.write_file("log.txt",
                   "a\n\x1A"
                   "b\n");
  rig.m.set_growing("log.txt", true);
  rig.load(
      "a\n\x1A"
      "b\n",
      "log.txt");
  ASSERT_EQ(rig.loaded.status, LoadStatus::kEndByte);
  rig.follower.stop_short("log.txt");
  DosFileStatus status;
  ASSERT_EQ(rig.m.dos_file_status("log.txt", status), 0);
  EXPECT_FALSE(status.growing);
}

TEST(Follower, AFileNobodyWritesIsFollowedOnlyWhenAsked) {
  FollowRig rig;
  rig.follow("a\n", false);
  EXPECT_FALSE(rig.follower.active());
  rig.follower.start("missing.txt", true, 0, rig.count);
  EXPECT_FALSE(rig.follower.active());
}

TEST(Follower, StopsAtAFullTable) {
  FollowRig rig;
  rig.follow(numbered(kMaxFileLines - 1));
  rig.m.append_file("log.txt", "fits\nlost\n");
  const FollowReport r = rig.look();
  EXPECT_EQ(r.added.status, LoadStatus::kLineLimit);
  EXPECT_EQ(r.added.lines, 1);
  EXPECT_EQ(rig.table().back(), "fits\n");
  EXPECT_FALSE(rig.follower.active());
  // Told as a load's cut is.
  ASSERT_EQ(rig.store.run_cuts().size(), 1u);
  EXPECT_EQ(rig.store.run_cuts()[0].file, "log.txt");
  EXPECT_EQ(rig.store.run_cuts()[0].reason, LoadStatus::kLineLimit);
  EXPECT_EQ(rig.store.run_cuts()[0].lines_kept, kMaxFileLines);
}

TEST(Follower, ALongArrivalIsTakenInSeveralLooks) {
  FollowRig rig;
  rig.follow("");
  // 5 MB in lines of 1,000 bytes: more than one look takes.
  std::string big;
  for (int i = 0; i < 5000; ++i) big += std::string(999, 'y') + "\n";
  rig.m.append_file("log.txt", big);
  FollowReport r = rig.look();
  EXPECT_TRUE(r.more);
  int64_t added = r.added.lines;
  while (r.more) added += (r = rig.look()).added.lines;
  EXPECT_EQ(added, 5000);
}

}  // namespace
}  // namespace kivo
