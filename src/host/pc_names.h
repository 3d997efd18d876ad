// File names between the PC and the host: the PC writes names in its own
// characters (code page 437, one byte each), the host in UTF-8. A byte
// below 80h is the same character on both sides; a byte from 80h up is the
// character its glyph shows (82h is "é", FFh the no-break space).
//
// A host name that a DOS program cannot hold as it is (too long, or with a
// character the PC lacks or DOS names cannot carry) is given to programs by
// a short alias, as a long-name file system gives one to old programs: the
// first letters of the name, "~1", "~2", ..., and the extension cut to
// three letters. This module holds the pure rules; DosNames keeps the
// aliases of a run.
#ifndef KIVO_HOST_PC_NAMES_H_
#define KIVO_HOST_PC_NAMES_H_

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace kivo {

// The longest name a program is given as it is: one that still fits a DOS
// path of 64 characters after a drive and its root, "D:\".
inline constexpr size_t kHeldNameChars = 61;

// The host name (UTF-8) of a name in the PC's characters; every byte has one.
std::string host_from_pc(std::string_view pc);

// The PC form of a host name, or nothing when it is not UTF-8 or holds a
// character the PC has no code for.
std::optional<std::string> pc_from_host(std::string_view host);

// The PC form of a host name for showing it: a character the PC lacks, or a
// byte that is not UTF-8, becomes `stand_in`.
std::string pc_shown_from_host(std::string_view host, char stand_in = '?');

// Why a host name cannot be given to a program as it is.
enum class NameFit {
  kHeld,        // it can: its PC form is the DOS name
  kMeaningful,  // it holds "\", ":", "*" or "?", which mean something else in DOS names
  kNotHeld,     // longer than kHeldNameChars, or a control character or one the PC lacks
};
NameFit name_fit(std::string_view host_name);

// The alias numbered n of a host name, e.g. "2026-1~1.log" for
// "2026-12-24T10-00-00_payments-service.log": up to 8 characters of the
// name before its last dot (dots, blanks and leading dots dropped, other
// characters DOS names cannot hold as "_"), the last of them giving way to
// "~n", and up to 3 of its extension. Letters keep their case.
std::string alias_name(std::string_view host_name, unsigned n);

// The name with "a" to "z" as capitals, the form in which DOS compares
// names (other letters, 80h up among them, stay as they are).
std::string folded_dos_name(std::string_view name);

}  // namespace kivo

#endif  // KIVO_HOST_PC_NAMES_H_
