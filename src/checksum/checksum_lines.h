#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "checksum/file_digest.h"

namespace kestrin {

enum class ChecksumForm {
    Compact,  // 64 lower-case hex digits, most significant byte first (the sha256sum family's)
    Groups,   // the checksum text: eight groups of eight upper-case digits
};

// One listing line without its line end: the checksum, two blanks, the path. A path holding a
// backslash or a line end is written escaped ("\\", "\n", "\r") behind a leading backslash,
// as the sha256sum family does, so that every line reads back to its path.
[[nodiscard]] std::string ChecksumLine(const Digest& digest, const std::string& path,
                                       ChecksumForm form);

struct ListedChecksum {
    Digest digest;
    std::string path;     // unescaped: the file to open
    std::string display;  // as the line shows it, escaped form included
};

// Reads a line of either form, hex digits in either letter case, the two blanks or the
// binary marker " *" of the sha256sum family. A trailing carriage return is ignored. Nothing
// when the line is not a checksum line (an empty path, a bad escape, a wrong digit count).
[[nodiscard]] std::optional<ListedChecksum> ParseChecksumLine(std::string_view line);

}  // namespace kestrin
