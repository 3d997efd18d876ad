// The PC that the program runs on. Everything above src/host reaches the
// outside world only through a Machine: text-mode video memory, the video
// BIOS (INT 10h), the keyboard BIOS (INT 16h), the DOS services (INT 21h)
// that the program uses, the critical-error hook (INT 24h), the heap, the
// environment, the standard streams and the end of the process.
//
// The services take and return what the interrupts take and return. This
// class implements the PC's rules once (scrolling, set mode, the DOS key
// buffer, file handles, the directory search, critical errors, the mapping
// of DOS names to host paths); the two machines derived from it supply the
// keyboard, the display and the process: TerminalMachine for users,
// HeadlessMachine for tests.
//
// Errors of the file services are the C library's errno numbers (ENOENT,
// EACCES, ENOSPC, ...), as the program's standard library reports them;
// the directory search returns DOS error codes.
#ifndef KIVO_HOST_MACHINE_H_
#define KIVO_HOST_MACHINE_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/arena.h"
#include "host/host_files.h"
#include "host/keys.h"
#include "host/video.h"

namespace kivo {

// INT 10h AH=03h: cursor position and shape (scan lines) of a page.
struct CursorInfo {
  uint8_t row = 0;
  uint8_t col = 0;
  uint8_t start_line = kColourCursorStart;
  uint8_t end_line = kColourCursorEnd;
};

// A window scroll of page 0 as INT 10h 06h or 07h made it: inclusive
// coordinates clipped to the screen, moved by 1 or more lines (fewer than
// the window's height; a blanked window is not a scroll). A display can
// move what it shows rather than redraw it.
struct WindowScroll {
  uint8_t top = 0, left = 0, bottom = 0, right = 0;
  uint8_t lines = 0;
  bool up = true;
};

// The BIOS data area at segment 0040h, as far as the machine keeps it: what
// a PC program reads there to learn the text screen's size.
inline constexpr uint16_t kBdaColumns = 0x4A;    // word: columns
inline constexpr uint16_t kBdaPageBytes = 0x4C;  // word: bytes of a page
inline constexpr uint16_t kBdaLastRow = 0x84;    // byte: rows - 1
inline constexpr size_t kBdaBytes = 256;

// What the idle wait between keys ended on.
inline constexpr int kInputKey = 0;            // a key can be read
inline constexpr int kInputScreenChanged = 1;  // the text mode's size changed

// INT 10h AH=0Fh.
struct VideoModeInfo {
  uint8_t mode = kColourTextMode;
  uint8_t columns = kScreenCols;
  uint8_t page = 0;
};

struct DosVersion {
  uint8_t major = 5;
  uint8_t minor = 0;
};

// A file service's result: a value (handle, count, position, attributes)
// when error is 0.
struct DosResult {
  int32_t value = 0;
  int error = 0;
  bool ok() const { return error == 0; }
};

// DOS error codes of the directory search.
inline constexpr int kDosFileNotFound = 2;
inline constexpr int kDosPathNotFound = 3;
inline constexpr int kDosNoMoreFiles = 18;

// DOS file attribute bits.
inline constexpr uint8_t kAttrReadOnly = 0x01;
inline constexpr uint8_t kAttrHidden = 0x02;
inline constexpr uint8_t kAttrSystem = 0x04;
inline constexpr uint8_t kAttrDirectory = 0x10;
inline constexpr uint8_t kAttrArchive = 0x20;

// INT 21h AX=3Dxxh access codes.
enum class DosAccess : uint8_t { kRead = 0, kWrite = 1, kReadWrite = 2 };

// The Disk Transfer Area of the directory search, in DOS's layout. The name
// field holds host names of up to 255 bytes and their terminator, so code
// that packs names must check that each name fits rather than assume 13
// bytes. The first 21 bytes are DOS's own: they carry the search on to the
// next find-next call.
inline constexpr size_t kDtaAttrOffset = 21;  // 8-bit
inline constexpr size_t kDtaTimeOffset = 22;  // 16-bit packed time
inline constexpr size_t kDtaDateOffset = 24;  // 16-bit packed date
inline constexpr size_t kDtaSizeOffset = 26;  // 32-bit size
inline constexpr size_t kDtaNameOffset = 30;  // NUL-terminated name
inline constexpr size_t kDtaNameBytes = 256;
inline constexpr size_t kDtaBytes = kDtaNameOffset + kDtaNameBytes;

struct DiskTransferArea {
  std::array<uint8_t, kDtaBytes> bytes{};
};

// A DOS device header as INT 24h passes it: attribute word at offset 4 (bit
// 15 for a character device), the 8-character blank-padded name at 10.
inline constexpr size_t kDeviceHeaderBytes = 18;
inline constexpr size_t kDeviceNameOffset = 10;

// The critical-error handler: called with the device-error word (AX), the
// error-code word (DI) and the device header; returns the answer in its low
// byte: 0 ignore, 1 retry, 2 end the program, 3 fail the call.
using CriticalErrorHandler =
    std::function<int(uint16_t device_error, uint16_t error_code, const uint8_t* device_header)>;

// Device-error word bits.
inline constexpr uint16_t kCritWrite = 0x0100;
inline constexpr uint16_t kCritDataArea = 0x0600;
inline constexpr uint16_t kCritFailAllowed = 0x0800;
inline constexpr uint16_t kCritRetryAllowed = 0x1000;
inline constexpr uint16_t kCritIgnoreAllowed = 0x2000;
inline constexpr uint16_t kCritCharDevice = 0x8000;
inline constexpr int kCritAnswerIgnore = 0, kCritAnswerRetry = 1, kCritAnswerEnd = 2,
                     kCritAnswerFail = 3;
// The exit status of a program ended from the critical-error prompt.
inline constexpr int kCriticalEndStatus = 3;

// File status as the standard library's stat reports it.
inline constexpr uint16_t kStatDirectory = 0x4000;
inline constexpr uint16_t kStatRegular = 0x8000;
struct DosFileStatus {
  uint16_t mode = 0;
  uint64_t size = 0;  // the host's true size, which may pass DOS's 32 bits
  int64_t mtime = 0;  // seconds since 1970
};

class Machine;
// The program: gets the machine and the command-line arguments after
// wildcard expansion, returns the exit status.
using Program = std::function<int(Machine&, std::vector<std::string>& args)>;

class Machine {
 public:
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;
  virtual ~Machine();

  // --- Video memory -------------------------------------------------------
  // The image of a segment: B000h for kMonoSegment, B800h for any other.
  VideoSegment& video(uint16_t segment) { return segment == kMonoSegment ? mono_ : colour_; }
  // Page 0 of the segment the current mode displays.
  const uint8_t* displayed_page() const {
    return mode_ == kMonoTextMode ? mono_.page0() : colour_.page0();
  }
  // The text mode's size: the terminal's, within the limits of video.h.
  TextGeometry text_geometry() const { return geometry_; }

  // --- BIOS data area (segment 0040h) -----------------------------------------
  uint8_t bios_data_byte(uint16_t offset) const { return bda_[offset % kBdaBytes]; }
  uint16_t bios_data_word(uint16_t offset) const {
    return static_cast<uint16_t>(bios_data_byte(offset) | bios_data_byte(offset + 1) << 8);
  }

  // --- INT 10h, video BIOS (page 0 only) ----------------------------------
  // 00h: sets the mode, blanks page 0 in attribute 07h, restores the
  // mode's default cursor shape and homes the cursor.
  void int10_set_mode(uint8_t mode);
  // 01h: CH and CL, the first and last scan line of the cursor.
  void int10_set_cursor_shape(uint8_t start_line, uint8_t end_line);
  // 02h and 03h. The row after the last (25 in the 80x25 mode) and beyond
  // park the cursor out of sight.
  void int10_set_cursor(uint8_t page, uint8_t row, uint8_t col);
  CursorInfo int10_get_cursor(uint8_t page);
  // 06h and 07h: scroll the window (inclusive coordinates, clipped to the
  // screen) by `lines`, filling opened rows with blanks in `attr`; 0 lines,
  // or as many as the window has, blanks it.
  void int10_scroll_up(uint8_t lines, uint8_t attr, uint8_t top, uint8_t left, uint8_t bottom,
                       uint8_t right);
  void int10_scroll_down(uint8_t lines, uint8_t attr, uint8_t top, uint8_t left, uint8_t bottom,
                         uint8_t right);
  // 09h: writes the character and attribute `count` times from the cursor
  // on, without moving it; stops at the end of the page.
  void int10_write_char_attr(uint8_t ch, uint8_t page, uint8_t attr, uint16_t count);
  // 0Fh.
  VideoModeInfo int10_get_mode();

  // --- INT 16h, keyboard BIOS ---------------------------------------------
  // 00h: waits for a keystroke.
  PcKey int16_read_key();

  // --- INT 21h, DOS -------------------------------------------------------
  // 08h: reads a key without echo; an extended key gives 0, then its
  // extended code on the next call.
  uint8_t dos_read_key();
  // 0Bh: whether a key is waiting (the second code of an extended key
  // counts).
  bool dos_key_available();
  // The idle wait a PC program makes between keys (DOS's idle call): returns
  // kInputKey once a key can be read without waiting, or
  // kInputScreenChanged when the text mode's size changed during the wait
  // (the terminal was resized). Keys are never lost to it.
  int wait_for_input();
  // 06h: direct console output. Only DL = 7, the bell, is offered.
  void dos_direct_output(uint8_t dl);
  // 1Ah and 2Fh. The machine starts with a transfer area of its own.
  void dos_set_dta(DiskTransferArea* dta) { dta_ = dta; }
  DiskTransferArea* dos_get_dta() { return dta_; }
  // 4Eh and 4Fh: find the first and next name matching the pattern whose
  // attributes the search attributes allow (hidden, system and directory
  // entries only when asked for; never "." or ".."). Fills the transfer area;
  // returns 0 or a DOS error code.
  int dos_find_first(const char* pattern, uint16_t attributes);
  int dos_find_next();
  // 4300h: the attributes of a file or directory.
  DosResult dos_get_attributes(const char* name);
  // 3Dh, 3Ch, 3Fh, 40h, 42h, 3Eh: file handles. Opening an existing
  // read-only file for writing, or creating over it, fails with EACCES.
  DosResult dos_open(const char* name, DosAccess access);
  DosResult dos_create(const char* name);
  // 5Bh: creates a file that does not exist yet; EEXIST when the name stands
  // for anything, a link included, so that nothing else is written through it.
  DosResult dos_create_new(const char* name);
  DosResult dos_read(int handle, void* buf, uint16_t count);
  DosResult dos_write(int handle, const void* buf, uint16_t count);
  DosResult dos_seek(int handle, int32_t offset, uint8_t origin);
  int dos_close(int handle);
  // 56h: gives a file another name; 0 or the error. Unlike DOS's, it
  // replaces a file of the new name, in one step, so that a file written
  // under a temporary name can take the place of the old one without a
  // moment in which the name stands for no file. A read-only file of the
  // new name is not replaced (EACCES), as DOS would not delete it.
  int dos_rename(const char* from, const char* to);
  // 41h: deletes a file; 0 or the error. A read-only file stays (EACCES).
  int dos_delete(const char* name);
  // The file status behind the standard library's stat.
  int dos_file_status(const char* name, DosFileStatus& status);
  // The local time of a moment (seconds since 1970), as the standard
  // library's localtime gives it, in the zone that TZ in the program's
  // environment names (the host's own zone when TZ is not set). False when
  // the host cannot convert it.
  bool local_time(int64_t seconds, std::tm& out);
  // 30h.
  DosVersion dos_version() const { return version_; }
  // The environment: the value of a variable, or null. The pointer stays
  // valid for the machine's life.
  const char* dos_getenv(const char* name);
  // The critical-error hook: the handler is called for device errors during
  // the file services, before they return.
  void install_critical_error_handler(CriticalErrorHandler handler) {
    critical_ = std::move(handler);
  }
  // 4Ch: ends the program with the status.
  [[noreturn]] void dos_exit(int status);

  // --- Standard streams and heap ------------------------------------------
  void write_stdout(std::string_view bytes) { write_stream(1, bytes); }
  void write_stderr(std::string_view bytes) { write_stream(2, bytes); }
  // The heap behind the standard library: zero-filled blocks (or, raw, as
  // they come, for callers that fill them at once: a loaded file's lines,
  // which come from the arena); null when no memory is left.
  void* heap_alloc(size_t bytes);
  void* heap_alloc_raw(size_t bytes);
  void heap_free(void* block);

  // --- Start-up ------------------------------------------------------------
  // The wildcard expansion DOS programs get before they start: every
  // argument holding "*" or "?" is replaced by the names it matches
  // (directories included), each with the argument's directory prefix as
  // typed and the names of one argument sorted by byte value; an argument
  // that matches nothing stays as it is.
  std::vector<std::string> expand_arguments(const std::vector<std::string>& args);

  // The host path of a DOS name: "\" and "/" both separate directories, a
  // substituted drive (below) names its directory, any other drive letter
  // and colon are dropped, a leading backslash starts at the
  // home directory (the root of the one drive), a leading slash is a host
  // absolute path, anything else is relative to the current directory.
  std::string host_path(std::string_view dos_name);

  // Whether a DOS name pattern matches a name: letter case ignored, "*" any
  // run of characters (dots included), "?" exactly one, "*.*" every name.
  static bool name_matches(std::string_view pattern, std::string_view name);

  // --- Substituted drives and stuffed keys ------------------------------------
  // Lets a drive letter (D to Z) stand for a directory, as DOS's SUBST does,
  // so that names longer than DOS holds fit: "D:\name" and "D:name" are then
  // `name` in that directory. The directory is a name as host_path takes it,
  // resolved now.
  void substitute_drive(char letter, std::string_view directory);
  // Puts the keystrokes that type `chars` into the key buffer, as the PC's
  // keyboard-stuffing utilities did. They go in at the program's first idle
  // wait (the viewer waiting for its first command), ahead of anything typed,
  // so that a pick list or message before it does not take them.
  void stuff_keys(std::string_view chars);

 protected:
  // `cwd` is the host directory that relative names start from ("" for the
  // process's own).
  Machine(HostFiles& files, std::string cwd);

  // What a machine supplies.
  // Makes the display and keyboard ready; called before every video,
  // keyboard and console service.
  virtual void take_over() {}
  // Waits for the next keystroke, showing video memory first.
  virtual PcKey next_key() = 0;
  // The idle wait: returns kInputKey when a keystroke is ready for
  // next_key, kInputScreenChanged after set_text_geometry changed the size.
  virtual int idle() { return kInputKey; }
  // Whether a keystroke is waiting, showing video memory first.
  virtual bool key_waiting() = 0;
  // Called at every file service, for showing video memory during long work.
  virtual void on_file_call() {}
  // Called after each window scroll of the displayed page.
  virtual void on_scroll(const WindowScroll& /*scroll*/) {}
  virtual void ring_bell() = 0;
  virtual void write_stream(int fd, std::string_view bytes) = 0;
  [[noreturn]] virtual void end(int status) = 0;
  virtual const char* env(const char* name) = 0;
  virtual bool allocation_allowed(size_t /*bytes*/) { return true; }

  void set_mode_value(uint8_t mode) { mode_ = mode; }
  // Gives the text mode the size nearest to cols x rows (fit_geometry): page
  // 0 of both segments keeps what fits of its cells, the BIOS data area and
  // the mode service report the new size, and a parked cursor stays parked.
  // Returns whether the size changed.
  bool set_text_geometry(int cols, int rows);
  uint8_t mode_value() const { return mode_; }
  void set_dos_version(DosVersion v) { version_ = v; }
  const CursorInfo& cursor() const { return cursor_; }
  void set_cursor_value(const CursorInfo& c) { cursor_ = c; }

 private:
  struct Handle {
    bool used = false;
    int fd = -1;
    std::string path;
    bool device = false;
  };
  struct Found {
    std::string name;
    uint8_t attr = 0;
    uint16_t time = 0, date = 0;
    uint32_t size = 0;
  };
  struct Search {
    uint32_t id = 0;
    std::vector<Found> matches;
  };
  enum class Op { kRead, kWrite, kClose, kOther };

  uint8_t* page_for_mode();
  Handle* handle(int h);
  DosResult open_handle(const char* name, HostOpen how);
  // Runs a host call under the critical-error rules: a device fault goes to
  // the handler, and its answer decides (retry, fail, ignore, end). Returns
  // the call's final errno; *ignored is set when the answer was "ignore".
  int guarded(Op op, const std::string& path, bool device, const std::function<int()>& call,
              bool* ignored = nullptr);
  // The DOS attributes of a host file.
  static uint8_t classify(const std::string& path, const HostStat& st);
  void fill_dta(const Found& f);
  int search(std::string_view pattern, uint16_t attributes, std::vector<Found>& out);

  HostFiles& files_;
  std::string cwd_;
  void write_geometry_to_bda();

  uint8_t mode_ = kColourTextMode;
  TextGeometry geometry_;
  std::array<uint8_t, kBdaBytes> bda_{};
  VideoSegment colour_;
  VideoSegment mono_;
  CursorInfo cursor_;
  DosVersion version_;
  int pending_scan_ = -1;  // second code of an extended key read by 08h
  DiskTransferArea own_dta_;
  DiskTransferArea* dta_ = &own_dta_;
  std::deque<Search> searches_;
  uint32_t next_search_id_ = 1;
  std::array<Handle, 20> handles_;
  CriticalErrorHandler critical_;
  Arena arena_;
  std::array<std::string, 26> drives_;  // substituted drives' host directories, by letter
  std::string keys_to_stuff_;           // until the first idle wait
  std::deque<PcKey> stuffed_;
  // The next keystroke: a stuffed one, else the machine's.
  PcKey take_key();
};

}  // namespace kivo

#endif  // KIVO_HOST_MACHINE_H_
