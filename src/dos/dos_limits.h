// The limits that DOS and the program's fixed tables set, named once for
// every layer above: how long a name may be, how much of a line one read
// takes, and how many lines the table holds, with the buffers they size.
#ifndef KIVO_DOS_DOS_LIMITS_H_
#define KIVO_DOS_DOS_LIMITS_H_

#include <cstdint>

namespace kivo {

// --- Names -----------------------------------------------------------------
// The longest DOS name, a drive and directories included.
inline constexpr int kDosNameChars = 64;
// Such a name and its NUL: the settings record's name fields, the export's
// target name, the file chooser's path buffer and the line editor's limit
// for a typed name.
inline constexpr int kDosNameBytes = kDosNameChars + 1;
// The program's file name buffers hold one character more and the NUL: the
// viewed file's name, the configuration directory and path, the typed name.
inline constexpr int kNameBufferBytes = kDosNameChars + 2;

// --- Lines -----------------------------------------------------------------
// One read of a line takes at most this many characters; a longer line
// arrives in pieces, each a line of its own.
inline constexpr int kReadChars = 1031;
// The longest line the table holds: a read and the line feed added to it.
inline constexpr int kLongestLineChars = kReadChars + 1;
// That line and its NUL.
inline constexpr int kLongestLineBytes = kLongestLineChars + 1;
// The buffer a line is read into: a read, the line feed added, the NUL and
// one spare byte.
inline constexpr int kReadBufferBytes = kReadChars + 3;

// --- The line table --------------------------------------------------------
inline constexpr int kTableEntries = 10000;
// The end-of-file line and the empty entry after it take two entries.
inline constexpr int16_t kMaxFileLines = kTableEntries - 2;

}  // namespace kivo

#endif  // KIVO_DOS_DOS_LIMITS_H_
