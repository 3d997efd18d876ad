// Following a file that grows while it is viewed, over the in-memory disk:
// lines that arrive, a last line finished later, a log rotated by renaming
// or cut short, standard input's copy up to its end, and a full table.
#include "text/follower.h"

#include <gtest/gtest.h>

#include <string>

#include "table_fixture.h"

namespace kivo {
namespace {

struct FollowRig : Rig {
  // Loads the bytes as log.txt and follows it.
  void follow(const std::string& bytes, bool asked = true) {
    load(bytes, "log.txt");
    count = loaded.lines;
    follower.start("log.txt", asked, count);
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

TEST(Follower, AFileNobodyWritesIsFollowedOnlyWhenAsked) {
  FollowRig rig;
  rig.follow("a\n", false);
  EXPECT_FALSE(rig.follower.active());
  rig.follower.start("missing.txt", true, rig.count);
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
