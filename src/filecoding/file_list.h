#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kestrin {

// Cuts a File list into paths at ";" and nothing else: no blanks trimmed, nothing quoted.
// Every piece that a ";" ends is a path, even an empty one; the piece after the last ";" is a
// path only when it is not empty. "a;;b" gives a, (empty), b; "a;" gives a; ";" gives (empty).
[[nodiscard]] std::vector<std::string> SplitFileList(std::string_view list);

}  // namespace kestrin
