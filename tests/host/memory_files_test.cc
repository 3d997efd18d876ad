// The in-memory host files: the same session on the host's disk and in
// memory gives the same results, errno for errno, and the headless machine
// on a memory disk leaves the disk alone.
#include "host/testing/memory_files.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "host/testing/headless.h"

namespace kivo {
namespace {

// Host files under a root, with a way to make a directory (HostFiles makes
// none).
struct Disk {
  // Borrowed, not owned: the file system behind the reference must outlive the Disk.
  HostFiles& files;
  std::string root;
  // Has to make missing parents too, because a session asks for "full/inner" without making "full"
  // first.
  std::function<void(const std::string&)> make_directory;
  std::string at(const std::string& name) const { return root + "/" + name; }
};

// What each step of a session gave, as text: one line a step.
class Transcript {
 public:
  // Keeps a reference to the disk, not a copy, so a Transcript must not outlive the Disk it was
  // given. The sessions return a copy of the lines for that reason.
  explicit Transcript(const Disk& disk) : d_(disk) {}

  void note(const std::string& step, int err, const std::string& more = "") {
    lines_.push_back(step + ": " + std::to_string(err) + (more.empty() ? "" : " " + more));
  }
  // The descriptor's number goes to the caller but not into the transcript, since two file systems
  // may number their descriptors differently and still behave alike.
  int open(const std::string& name, HostOpen how, const std::string& step) {
    int fd = -1;
    note(step, d_.files.open(d_.at(name), how, fd));
    return fd;
  }
  // The quotes keep a read that gives nothing visible, as in `read at the end: 0 ""`. The text is
  // cut to the count reported, so a short read shows as such.
  void read(int fd, size_t count, const std::string& step) {
    std::string buf(count, '\0');
    size_t got = 0;
    const int err = d_.files.read(fd, buf.data(), count, got);
    note(step, err, "\"" + buf.substr(0, got) + "\"");
  }
  void write(int fd, const std::string& bytes, const std::string& step) {
    size_t put = 0;
    note(step, d_.files.write(fd, bytes.data(), bytes.size(), put), std::to_string(put));
  }
  void seek(int fd, int64_t offset, int whence, const std::string& step) {
    int64_t pos = -1;
    const int err = d_.files.seek(fd, offset, whence, pos);
    // A failed seek records its error alone, so whatever it leaves in the position is not
    // compared.
    note(step, err, err == 0 ? std::to_string(pos) : "");
  }
  void stat(const std::string& name, const std::string& step) {
    HostStat st;
    const int err = d_.files.stat(d_.at(name), st);
    // A directory's size is the file system's own.
    const std::string size = st.kind == FileKind::kRegular ? " " + std::to_string(st.size) : "";
    note(step, err, err == 0 ? kind(st) + size : "");
  }
  void fstat(int fd, const std::string& step) {
    HostStat st;
    const int err = d_.files.fstat(fd, st);
    note(step, err, err == 0 ? kind(st) + (st.writable ? " writable" : " read-only") : "");
  }
  // An empty name stands for the root itself. The names are joined in the order they came, without
  // sorting, so a difference in order alone makes two transcripts differ.
  void list(const std::string& name, const std::string& step) {
    std::vector<std::string> names;
    const int err = d_.files.list(name.empty() ? d_.root : d_.at(name), names);
    std::string joined;
    for (const std::string& n : names) joined += n + ",";
    note(step, err, joined);
  }
  const std::vector<std::string>& lines() const { return lines_; }
  const Disk& disk() const { return d_; }

 private:
  static std::string kind(const HostStat& st) {
    return st.kind == FileKind::kDirectory ? "dir" : st.kind == FileKind::kRegular ? "file" : "?";
  }
  const Disk& d_;
  std::vector<std::string> lines_;
};

// Files: create, write, read back, seek, the errors of missing and wrong
// names and descriptors, a removed file read through a descriptor still open.
std::vector<std::string> file_session(const Disk& disk) {
  Transcript t(disk);
  HostFiles& f = disk.files;
  t.open("missing.txt", HostOpen::kRead, "open a missing file");
  int fd = t.open("a.txt", HostOpen::kCreate, "create");
  t.write(fd, "hello", "write");
  // The errors are part of the transcript: a step that fails is recorded and the session goes on,
  // so later steps also show that the failure changed nothing.
  t.read(fd, 3, "read a file open for writing only");
  t.seek(fd, 0, 1, "where");
  // The position is 5 after "hello", so going back 10 would land at -5.
  t.seek(fd, -10, 1, "seek before the start");
  // Two beyond the end of five bytes is position 7. The "!" written there makes the file 8 bytes
  // long, with two zero bytes in the gap.
  t.seek(fd, 2, 2, "seek past the end");
  t.write(fd, "!", "write past the end");
  t.fstat(fd, "fstat");
  t.note("close", f.close(fd));
  // Nothing is opened between the two closes, so the number cannot have been given to another
  // file.
  t.note("close again", f.close(fd));
  t.stat("a.txt", "stat");
  fd = t.open("a.txt", HostOpen::kRead, "open for reading");
  // Three of the 8 bytes come here, the next read asks for 10 and gets the 5 left, zero bytes
  // included, and the one after gets none.
  t.read(fd, 3, "read");
  t.read(fd, 10, "read the rest");
  t.read(fd, 10, "read at the end");
  t.write(fd, "x", "write a file open for reading only");
  t.fstat(fd, "fstat");
  // On a POSIX disk the name goes at once but the contents last until the last descriptor is
  // closed, so the rewind and read below still find "hel" and "lo".
  t.note("remove while open", f.remove(disk.at("a.txt")));
  t.seek(fd, 0, 0, "rewind");
  t.read(fd, 5, "read the removed file");
  t.note("close", f.close(fd));
  t.stat("a.txt", "stat the removed file");
  // The name is free again after the remove. This leaves an empty a.txt, which the steps after it
  // need as an existing file.
  t.open("a.txt", HostOpen::kCreateNew, "create new");
  t.open("a.txt", HostOpen::kCreateNew, "create new again");
  t.open("a.txt/x", HostOpen::kCreate, "create under a file");
  t.open("nowhere/x", HostOpen::kCreate, "create in a missing directory");
  t.stat("a.txt/x", "stat under a file");
  fd = t.open("a.txt", HostOpen::kReadWrite, "open both ways");
  t.write(fd, "abc", "write");
  // From position 1 of "abc" a read of 5 gives "bc".
  t.seek(fd, 1, 0, "seek");
  t.read(fd, 5, "read");
  t.note("close", f.close(fd));
  return t.lines();
}

// Directories: listing in byte order, opening one, renames over files and
// directories, removes.
std::vector<std::string> directory_session(const Disk& disk) {
  Transcript t(disk);
  HostFiles& f = disk.files;
  disk.make_directory(disk.at("sub"));
  disk.make_directory(disk.at("full/inner"));
  // Made in an order other than that of their bytes, so a listing in order of creation would show
  // up as wrong.
  for (const char* name : {"b.txt", "B.txt", "a.txt", "\xC3\xA9.txt", "sub/x.txt"}) {
    int fd = -1;
    f.open(disk.at(name), HostOpen::kCreate, fd);
    f.close(fd);
  }
  t.list("", "list");
  t.list("sub", "list a directory");
  t.list("a.txt", "list a file");
  t.list("missing", "list a missing directory");
  t.stat("sub", "stat a directory");
  t.open("sub", HostOpen::kWrite, "open a directory for writing");
  const int fd = t.open("sub", HostOpen::kRead, "open a directory for reading");
  t.fstat(fd, "fstat it");
  t.read(fd, 4, "read it");
  t.note("close", f.close(fd));
  t.open("sub", HostOpen::kCreate, "create over a directory");
  // The renames from here to the missing directory are meant to fail and leave every name in
  // place, since the later steps use the same names again.
  t.note("rename a file over a directory", f.rename(disk.at("a.txt"), disk.at("sub")));
  t.note("rename a directory over a file", f.rename(disk.at("sub"), disk.at("a.txt")));
  // "full" holds "inner", and a directory can replace only an empty one.
  t.note("rename over a full directory", f.rename(disk.at("sub"), disk.at("full")));
  t.note("rename into itself", f.rename(disk.at("sub"), disk.at("sub/deeper")));
  t.note("rename a missing file", f.rename(disk.at("none"), disk.at("x")));
  t.note("rename into a missing directory", f.rename(disk.at("a.txt"), disk.at("no/a.txt")));
  // Takes the place of b.txt, so a.txt is gone from the next listing of the root.
  t.note("rename a file over a file", f.rename(disk.at("a.txt"), disk.at("b.txt")));
  t.note("rename a file to itself", f.rename(disk.at("b.txt"), disk.at("b.txt")));
  t.note("move a directory", f.rename(disk.at("sub"), disk.at("full/sub")));
  t.list("", "list");
  t.list("full/sub", "list the moved directory");
  // "full" still holds "inner" and the moved "sub", and the steps below reach through it, so it
  // has to survive this.
  t.note("remove a directory", f.remove(disk.at("full")));
  t.note("remove a missing file", f.remove(disk.at("none")));
  t.note("remove a file", f.remove(disk.at("full/sub/x.txt")));
  t.list("full/sub", "list");
  t.stat("./full/../b.txt", "stat through . and ..");
  return t.lines();
}

// GoogleTest builds a new fixture for each test, so no test sees the files of another.
class MemoryFilesTest : public ::testing::Test {
 protected:
  Disk posix_disk() {
    return Disk{posix, host.dir(),
                [](const std::string& p) { std::filesystem::create_directories(p); }};
  }
  Disk memory_disk() {
    // The root must be there before a session starts, as opening a file to create it makes no
    // directories.
    memory.make_directories("/work");
    return Disk{memory, "/work", [this](const std::string& p) { memory.make_directories(p); }};
  }

  HeadlessMachine host;  // for its temporary directory
  PosixFiles posix;
  MemoryFiles memory;
};

TEST_F(MemoryFilesTest, FilesBehaveAsOnTheDisk) {
  // The real disk's transcript is the expected one; the memory files are held to it.
  const std::vector<std::string> on_disk = file_session(posix_disk());
  EXPECT_EQ(file_session(memory_disk()), on_disk);
  // Pins one line to a known value, since two equal transcripts could both be wrong.
  EXPECT_EQ(on_disk[0], "open a missing file: " + std::to_string(ENOENT));
}

TEST_F(MemoryFilesTest, DirectoriesBehaveAsOnTheDisk) {
  const std::vector<std::string> on_disk = directory_session(posix_disk());
  EXPECT_EQ(directory_session(memory_disk()), on_disk);
  // In byte order "B" (42h) comes before "a" (61h), and the first byte of "é" (C3h) comes after
  // every ASCII letter. Making the directories adds no line, so the listing is the first.
  EXPECT_EQ(on_disk[0], "list: 0 B.txt,a.txt,b.txt,full,sub,\xC3\xA9.txt,");
}

// What the superuser's disk cannot show: a file or directory the user may
// not write.
TEST_F(MemoryFilesTest, ReadOnlyFilesAndDirectoriesRefuseChanges) {
  ASSERT_EQ(memory.put("/d/locked.txt", "kept"), 0);
  ASSERT_EQ(memory.set_writable("/d/locked.txt", false), 0);
  HostStat st;
  ASSERT_EQ(memory.stat("/d/locked.txt", st), 0);
  EXPECT_FALSE(st.writable);
  int fd = -1;
  EXPECT_EQ(memory.open("/d/locked.txt", HostOpen::kWrite, fd), EACCES);
  // Creating over an existing file needs the right to write it too; the contents are checked
  // further down.
  EXPECT_EQ(memory.open("/d/locked.txt", HostOpen::kCreate, fd), EACCES);
  // Locked only after the file is in place, because a directory that may not be written takes no
  // new names and gives none up.
  ASSERT_EQ(memory.set_writable("/d", false), 0);
  EXPECT_EQ(memory.open("/d/new.txt", HostOpen::kCreate, fd), EACCES);
  EXPECT_EQ(memory.remove("/d/locked.txt"), EACCES);
  EXPECT_EQ(memory.get("/d/locked.txt"), "kept");
  EXPECT_EQ(memory.set_mtime("/d/locked.txt", 86400), 0);
  ASSERT_EQ(memory.stat("/d/locked.txt", st), 0);
  EXPECT_EQ(st.mtime, 86400);
}

TEST(HeadlessMemoryDisk, TheProgramsFilesStayInMemory) {
  HeadlessMachine m(HeadlessMachine::in_memory());
  m.write_file("in.txt", "text");
  m.make_directory("sub/deep");
  // Checked after files and directories have been made through the machine, and again once the
  // program has run.
  EXPECT_FALSE(std::filesystem::exists(m.dir()));
  m.start([](Machine& pc, std::vector<std::string>&) {
    const DosResult r = pc.dos_create("sub\\deep\\out.txt");
    // Shows up as exit status 1 in the check below.
    if (!r.ok()) return 1;
    pc.dos_write(r.value, "written", 7);
    // The result of the close becomes the exit status, so 0 means that both the create and the
    // close went well. The write is checked by its contents.
    return pc.dos_close(r.value);
  });
  EXPECT_EQ(m.exit_status(), 0);
  EXPECT_EQ(m.read_file("sub/deep/out.txt"), "written");
  // Only the top level is listed, so the program's file shows through "sub" alone.
  EXPECT_EQ(m.names(), (std::vector<std::string>{"in.txt", "sub"}));
  EXPECT_FALSE(std::filesystem::exists(m.file("sub")));
}

}  // namespace
}  // namespace kivo
