// The rules for a file name the user types (the pick list's name or
// pattern, the export's target, the delete-string file's name): what makes
// one invalid, and "~" for the home directory, as in the shell.
#ifndef KIVO_UI_TYPED_NAMES_H_
#define KIVO_UI_TYPED_NAMES_H_

#include <string>
#include <string_view>

namespace kivo {

// Whether a typed name may name a file: it holds no control character
// (codes below 20h and 7Fh), which no file name should carry.
bool typed_name_valid(std::string_view name);

// The name with a leading "~", alone or before "/" or "\", standing for the
// home directory, which is the root of the drive: "~/x.txt" is "\x.txt".
// Any other name is returned as it is.
std::string home_expanded(std::string_view name);

}  // namespace kivo

#endif  // KIVO_UI_TYPED_NAMES_H_
