// The settings record and the configuration file on the headless machine:
// the defaulted bytes, loading (missing, short, foreign, out-of-range) and
// saving with the live marker row.
#include <gtest/gtest.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <utility>

#include <sys/stat.h>
#include <unistd.h>

#include "config/config_file.h"
#include "config/settings.h"
#include "host/testing/headless.h"

namespace kivo {
namespace {

using Image = std::array<uint8_t, kSettingsBytes>;

// Most tests write, load and save under this relative name; the machine looks it up in its own
// directory.
constexpr char kCfg[] = "KIVO.CFG";

// Puts a text and its terminator into an image.
void put_text(Image& image, size_t offset, const char* text) {
  // The extra byte is the terminator. Nothing past it is touched, so an image filled beforehand
  // keeps its filler there. The copy has no bounds check: the caller picks an offset that leaves
  // room for the text.
  std::memcpy(image.data() + offset, text, std::strlen(text) + 1);
}

std::string as_string(const Image& image) {
  // Passing the size keeps zero bytes, so comparing two of these strings compares every byte of
  // the record, not just the part before the first zero.
  return std::string(reinterpret_cast<const char*>(image.data()), image.size());
}

// A signed record in which no two neighbouring bytes are alike, with a valid
// status position (2) and marker word: bar style, row 9, anchor on, unused
// bits 1011010.
Image signed_image() {
  Image image;
  // Each byte is 37 above the one before, modulo 256: 11, 48, 85 and so on, with byte 7 at 270 -
  // 256 = 14. Since 37 is odd, a value returns only after 256 bytes, so a shifted or swapped byte
  // shows.
  for (size_t i = 0; i < image.size(); ++i) image[i] = static_cast<uint8_t>(i * 37 + 11);
  image[kStatusPositionOffset] = 2;
  // The word is stored low byte first, here B54Ah. In 4Ah, 01001 010, the low three bits are the
  // style (2) and the upper five the row (9). In B5h the lowest bit is the anchor.
  image[kMarkerWordOffset] = 0x4A;
  image[kMarkerWordOffset + 1] = 0xB5;
  std::memcpy(image.data() + kSignatureOffset, "TARNIV", 6);  // no terminator needed
  return image;
}

// The marker row and applied style, with values no load or default sets.
struct Marker {
  // Neither -1 fits the marker word's five row bits or three style bits, so a value still at -1
  // was never written. The functions under test write through state(), which is why the tests read
  // row and style here after the call.
  int16_t row = -1;
  int16_t style = -1;
  MarkerState state() { return MarkerState{row, style}; }
};

// --- Defaults --------------------------------------------------------------------

TEST(DefaultSettings, FillAZeroRecordWithTheDefaultBytes) {
  // The offsets below are plain numbers, not the layout constants, so a constant moved by mistake
  // fails here instead of shifting both sides alike. The two names are 65 bytes apart: 64
  // characters and a terminator.
  Image expected{};
  const uint8_t colours[] = {7, 0, 15, 0, 0, 7, 0, 7};
  std::memcpy(expected.data(), colours, sizeof colours);
  expected[9] = 1;      // status line on the top row
  expected[12] = 0x19;  // arrow, row 3
  put_text(expected, 14, "\\VELMARO\\*.DEL");
  put_text(expected, 79, "\\VELMARO\\*.RPY");
  put_text(expected, 144, "TARNIV");

  // No byte is set beforehand: the comparison relies on a new Settings holding zeros wherever
  // default_settings writes nothing.
  Settings s;
  Marker marker;
  default_settings(s, "\\VELMARO", marker.state());
  EXPECT_EQ(as_string(s.bytes), as_string(expected));
  EXPECT_EQ(marker.row, 3);
  EXPECT_EQ(marker.style, kMarkerArrow);
}

TEST(DefaultSettings, KeepTheReservedByteUnusedBitsAndBytesAfterTerminators) {
  Image expected;
  expected.fill(0xA5);
  // These are bytes 0 to 10. Bytes 8 and 10 get a zero that a zeroed record would have held
  // anyway, so only this filled record proves they are written. Byte 11, the reserved one, is left
  // out and must stay A5h.
  const uint8_t head[] = {7, 0, 15, 0, 0, 7, 0, 7, 0, 1, 0};
  std::memcpy(expected.data(), head, sizeof head);
  expected[12] = 0x19;
  expected[13] = 0xA4;  // the anchor bit cleared, bits 9-15 kept
  // The name takes 8 characters and a terminator, bytes 14 to 22; bytes 23 to 78 must keep the
  // filler.
  put_text(expected, 14, "\\V\\*.DEL");
  put_text(expected, 79, "\\V\\*.RPY");
  put_text(expected, 144, "TARNIV");

  Settings s;
  s.bytes.fill(0xA5);
  Marker marker;
  default_settings(s, "\\V", marker.state());
  EXPECT_EQ(as_string(s.bytes), as_string(expected));
}

TEST(DefaultSettings, NamesFollowTheConfigDirectoryOrStayEmptyWhenTooLong) {
  struct Case {
    std::string dir, del, rpy;
  };
  const std::string fits(kDosNameChars - 6, 'D');  // "\*.DEL" brings it to 64 characters
  // With 59 letters the name would be 65 characters, one more than fits. It is then left empty,
  // not cut short. Both endings are six characters long, so both names go empty together.
  const std::string too_long(kDosNameChars - 5, 'D');
  for (const Case& c : {Case{"", "\\*.DEL", "\\*.RPY"},
                        Case{fits, fits + "\\*.DEL", fits + "\\*.RPY"}, Case{too_long, "", ""}}) {
    Settings s;
    s.bytes.fill(0xA5);
    Marker marker;
    default_settings(s, c.dir.c_str(), marker.state());
    for (auto [offset, name] :
         {std::pair{kDeleteFileNameOffset, c.del}, std::pair{kSpareFileNameOffset, c.rpy}}) {
      std::string field(kDosNameBytes, '\xA5');
      // Only the name and its terminator replace filler. For the empty name that is one zero byte,
      // with A5h kept in the rest of the field; for the 64-character name it is the whole field.
      field.replace(0, name.size() + 1, name + '\0');
      EXPECT_EQ(std::string(reinterpret_cast<const char*>(s.bytes.data() + offset), kDosNameBytes),
                field)
          << c.dir.size() << " at " << offset;
    }
  }
}

// --- Loading ---------------------------------------------------------------------

TEST(LoadSettings, RecordRoundTripsThroughLoadAndSaveUnchanged) {
  HeadlessMachine m;
  const Image image = signed_image();
  m.write_file(kCfg, as_string(image));
  Settings s;
  Marker marker;
  ASSERT_EQ(load_settings(m, kCfg, s, marker.state()), SettingsLoad::kLoaded);
  EXPECT_EQ(as_string(s.bytes), as_string(image));
  EXPECT_EQ(marker.row, 9);
  EXPECT_EQ(marker.style, kMarkerBar);

  // Saving puts the given row into the marker word, so the copy matches byte for byte only because
  // the row passed is the 9 that was just loaded.
  ASSERT_EQ(save_settings(m, "COPY.CFG", s, marker.row), SettingsSave::kSaved);
  EXPECT_EQ(m.read_file("COPY.CFG"), as_string(image));
}

TEST(LoadSettings, MissingShortAndForeignFilesAreReportedAndLeaveTheMarker) {
  struct Case {
    const char* what;
    std::string bytes;  // absent file when "-"
    SettingsLoad result;
  };
  const std::string good = as_string(signed_image());
  // Overwrites as many bytes as the text has, so the record keeps its length and only the
  // signature decides. The nine-letter text also changes the three bytes after the signature,
  // which loading does not compare.
  auto signed_with = [&](const std::string& sig) {
    std::string b = good;
    b.replace(kSignatureOffset, sig.size(), sig);
    return b;
  };
  const Case cases[] = {
      {"no file", "-", SettingsLoad::kNoFile},
      {"empty", "", SettingsLoad::kNotSettings},
      {"163 bytes", good.substr(0, 163), SettingsLoad::kNotSettings},
      {"wrong signature", signed_with("TARNIW"), SettingsLoad::kNotSettings},
      {"signature in lower case", signed_with("tarniv"), SettingsLoad::kNotSettings},
      {"five letters and a terminator", signed_with(std::string("TARNI\0", 6)),
       SettingsLoad::kNotSettings},
      {"only six letters compared", signed_with("TARNIVXYZ"), SettingsLoad::kLoaded},
  };
  for (const Case& c : cases) {
    HeadlessMachine m;
    // An absent file and an empty one give different results, so the empty text cannot stand for
    // "no file".
    if (c.bytes != "-") m.write_file(kCfg, c.bytes);
    Settings s;
    Marker marker;
    EXPECT_EQ(load_settings(m, kCfg, s, marker.state()), c.result) << c.what;
    // The rejected copies with a wrong signature hold row 9 in their marker word too, so -1 shows
    // that the signature is checked before the marker is applied.
    EXPECT_EQ(marker.row, c.result == SettingsLoad::kLoaded ? 9 : -1) << c.what;
  }
}

TEST(LoadSettings, ADirectoryOrAFailedReadCountsAsNoRecord) {
  HeadlessMachine m;
  Settings s;
  Marker marker;
  std::filesystem::create_directory(m.file("CFGDIR"));
  EXPECT_EQ(load_settings(m, "CFGDIR", s, marker.state()), SettingsLoad::kNoFile);

  m.write_file(kCfg, as_string(signed_image()));
  // The file opens and only the read fails, so the result is kNotSettings and not kNoFile.
  m.fail_host_call(HostCall::kRead, EIO);
  EXPECT_EQ(load_settings(m, kCfg, s, marker.state()), SettingsLoad::kNotSettings);
  EXPECT_EQ(marker.row, -1);
}

TEST(LoadSettings, BytesAfterTheRecordAreIgnoredAndSaveWritesTheRecordAlone) {
  HeadlessMachine m;
  const Image image = signed_image();
  m.write_file(kCfg, as_string(image) + "TRAILING BYTES");
  Settings s;
  Marker marker;
  ASSERT_EQ(load_settings(m, kCfg, s, marker.state()), SettingsLoad::kLoaded);
  EXPECT_EQ(as_string(s.bytes), as_string(image));
  // The save goes to the same file, so the 14 trailing bytes would still be there if the old
  // contents were merely overwritten from the start.
  ASSERT_EQ(save_settings(m, kCfg, s, marker.row), SettingsSave::kSaved);
  EXPECT_EQ(m.read_file(kCfg), as_string(image));
}

TEST(LoadSettings, OutOfRangePositionAndStyleAreBroughtToOne) {
  struct Case {
    uint8_t position, style, want_position, want_style;
  };
  // Positions and styles above 2 become 1, each on its own: {2, 7} keeps position 2 and changes
  // only the style. Style 7 is the largest its three bits can hold.
  const Case cases[] = {
      {0, 0, 0, 0}, {2, 2, 2, 2}, {3, 1, 1, 1}, {255, 0, 1, 0}, {1, 3, 1, 1}, {2, 7, 2, 1},
  };
  for (const Case& c : cases) {
    HeadlessMachine m;
    Image image = signed_image();
    image[kStatusPositionOffset] = c.position;
    image[kMarkerWordOffset] = static_cast<uint8_t>(5 << 3 | c.style);  // row 5
    m.write_file(kCfg, as_string(image));
    Settings s;
    Marker marker;
    ASSERT_EQ(load_settings(m, kCfg, s, marker.state()), SettingsLoad::kLoaded);
    const int label = c.position * 10 + c.style;
    EXPECT_EQ(s.status_position(), c.want_position) << label;
    // The corrected style goes back into the record, not just into the marker. For style 7 the
    // file holds B52Fh and the record then B529h: row 5 (28h) and the high byte B5h are kept.
    EXPECT_EQ(s.marker_word(), 0xB500 | 5 << 3 | c.want_style) << label;
    EXPECT_EQ(marker.style, c.want_style) << label;
    EXPECT_EQ(marker.row, 5) << label;
  }
}

// --- Saving ----------------------------------------------------------------------

TEST(SaveSettings, LiveMarkerRowGoesIntoBitsThreeToSeven) {
  struct Case {
    int16_t row;
    uint16_t word;
  };
  // Row 7 gives 7 << 3 | 7 = 3Fh. Only five bits are stored, so row 33 wraps to 1 and gives 0Fh.
  // The style bits, all set here, and the high byte ABh stay as they were; saving does not correct
  // the style.
  for (const Case& c : {Case{7, 0xAB3F}, Case{0, 0xAB07}, Case{31, 0xABFF}, Case{33, 0xAB0F}}) {
    HeadlessMachine m;
    Settings s;
    s.bytes = signed_image();
    s.set_marker_word(0xABFF);
    Image expected = s.bytes;
    // The cast keeps the low byte of the word. The high byte is already in place, as the image was
    // copied after set_marker_word.
    expected[kMarkerWordOffset] = static_cast<uint8_t>(c.word);
    ASSERT_EQ(save_settings(m, kCfg, s, c.row), SettingsSave::kSaved) << c.row;
    // Saving updates the record in memory as well as the file.
    EXPECT_EQ(s.marker_word(), c.word) << c.row;
    EXPECT_EQ(m.read_file(kCfg), as_string(expected)) << c.row;
  }
}

TEST(SaveSettings, FailedOpenAndShortWriteAreReported) {
  struct Case {
    HostCall call;
    int error;
    SettingsSave result;
  };
  for (const Case& c : {Case{HostCall::kOpen, EACCES, SettingsSave::kCannotWrite},
                        Case{HostCall::kWrite, ENOSPC, SettingsSave::kWriteFellShort},
                        Case{HostCall::kWrite, EIO, SettingsSave::kWriteFellShort}}) {
    HeadlessMachine m;
    Settings s;
    s.bytes = signed_image();
    m.fail_host_call(c.call, c.error);
    EXPECT_EQ(save_settings(m, kCfg, s, 4), c.result) << c.error;
  }
}

// The names in the machine's directory, or in a directory in it.
std::set<std::string> names_in(const HeadlessMachine& m, const char* dir = "") {
  std::set<std::string> names;
  // The iterator does not descend, and it gives links and directories by their own names. Its
  // order is unspecified, which the set evens out.
  for (const auto& e : std::filesystem::directory_iterator(m.dir() + "/" + dir)) {
    names.insert(e.path().filename().string());
  }
  return names;
}

TEST(SaveSettings, ASaveReplacesTheOldFileWholeAndLeavesNoTemporaryFile) {
  HeadlessMachine m;
  // The old file is longer than a record, so a save that wrote over it without cutting it would
  // leave a tail.
  m.write_file(kCfg, "an old file that is not a record, longer than one: " + std::string(200, 'x'));
  Settings s;
  s.bytes = signed_image();
  ASSERT_EQ(save_settings(m, kCfg, s, 9), SettingsSave::kSaved);
  EXPECT_EQ(m.read_file(kCfg), as_string(s.bytes));
  EXPECT_EQ(names_in(m), std::set<std::string>{kCfg});
}

TEST(SaveSettings, AFailedSaveLeavesTheOldFileAsItWas) {
  struct Case {
    const char* what;
    HostCall call;  // the host call that fails, unless the file is read-only
    int error;
    bool read_only;
    SettingsSave result;
  };
  // A failed close counts with the failed writes, since the data cannot be relied on until the
  // close succeeds. Failing to create the temporary file or to rename it counts as being unable to
  // write.
  const Case cases[] = {
      {"full disk", HostCall::kWrite, ENOSPC, false, SettingsSave::kWriteFellShort},
      {"drive fails during the write", HostCall::kWrite, EIO, false, SettingsSave::kWriteFellShort},
      {"the close fails", HostCall::kClose, EIO, false, SettingsSave::kWriteFellShort},
      {"no room for the temporary file", HostCall::kOpen, ENOSPC, false,
       SettingsSave::kCannotWrite},
      {"the rename fails", HostCall::kRename, EIO, false, SettingsSave::kCannotWrite},
      {"read-only file", HostCall::kOpen, 0, true, SettingsSave::kCannotWrite},
  };
  const std::string old = "the saved settings, as they were";
  for (const Case& c : cases) {
    HeadlessMachine m;
    m.write_file(kCfg, old);
    if (c.read_only) {
      // On POSIX a rename needs write permission on the directory, not on the file it replaces.
      // The refusal therefore has to come from looking at the old file itself.
      ASSERT_EQ(chmod(m.file(kCfg).c_str(), 0444), 0);
    }
    if (c.error != 0) m.fail_host_call(c.call, c.error);
    Settings s;
    s.bytes = signed_image();
    EXPECT_EQ(save_settings(m, kCfg, s, 4), c.result) << c.what;
    EXPECT_EQ(m.read_file(kCfg), old) << c.what;
    EXPECT_EQ(names_in(m), std::set<std::string>{kCfg}) << c.what;
  }
}

// A file of the user's own named like a temporary file (KIVO.$$$, here a
// link) is neither written through nor removed, and a settings file behind
// a link of the user's is updated where it lives, keeping its permissions.
TEST(SaveSettings, LinksAreNeitherFollowedForTheTemporaryFileNorReplaced) {
  HeadlessMachine m;
  Settings s;
  s.bytes = signed_image();
  m.write_file("victim.txt", "not to be touched");
  ASSERT_EQ(symlink(m.file("victim.txt").c_str(), m.file("KIVO.$$$").c_str()), 0);
  std::filesystem::create_directory(m.file("dot"));
  m.write_file("dot/real.cfg", "old");
  ASSERT_EQ(chmod(m.file("dot/real.cfg").c_str(), 0600), 0);
  // The target is relative, so it is resolved from the directory that holds the link.
  ASSERT_EQ(symlink("dot/real.cfg", m.file(kCfg).c_str()), 0);

  ASSERT_EQ(save_settings(m, kCfg, s, 4), SettingsSave::kSaved);
  EXPECT_EQ(m.read_file("victim.txt"), "not to be touched");
  EXPECT_TRUE(std::filesystem::is_symlink(m.file(kCfg)));
  EXPECT_EQ(m.read_file("dot/real.cfg"), as_string(s.bytes));
  struct stat st;
  ASSERT_EQ(stat(m.file("dot/real.cfg").c_str(), &st), 0);
  // A replacement file gets its own permissions when it is created, so the old ones have to be
  // carried over.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_TRUE(std::filesystem::is_symlink(m.file("KIVO.$$$")));
  EXPECT_EQ(names_in(m), (std::set<std::string>{"KIVO.$$$", kCfg, "dot", "victim.txt"}));
  EXPECT_EQ(names_in(m, "dot"), std::set<std::string>{"real.cfg"});
}

TEST(SaveSettings, TheTemporaryFileStandsNextToTheConfigurationFile) {
  HeadlessMachine m;
  std::filesystem::create_directory(m.file("CFG.DIR"));
  Settings s;
  s.bytes = signed_image();
  // The temporary file is where the full disk strikes.
  m.fail_host_call(HostCall::kWrite, ENOSPC, 1, "CFG.DIR/");
  // The fault strikes one write, and only below CFG.DIR. A temporary file made elsewhere would
  // escape it and this save would not fall short; with the fault used up, the second save
  // succeeds.
  EXPECT_EQ(save_settings(m, "CFG.DIR\\KIVO.CFG", s, 4), SettingsSave::kWriteFellShort);
  EXPECT_EQ(save_settings(m, "CFG.DIR\\KIVO.CFG", s, 4), SettingsSave::kSaved);
  EXPECT_EQ(m.read_file("CFG.DIR/KIVO.CFG"), as_string(s.bytes));
  EXPECT_EQ(names_in(m), std::set<std::string>{"CFG.DIR"});
}

}  // namespace
}  // namespace kivo
