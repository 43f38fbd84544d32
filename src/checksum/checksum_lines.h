#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "checksum/file_digest.h"

namespace kestrin {

enum class ChecksumForm {
    Compact,  // 64 lower-case hex digits (the sha256sum family's line)
    Groups,   // the checksum text: eight groups of eight upper-case digits
    Tagged,   // BSD style: "GOST94 (PATH) = " and 64 lower-case hex digits
};

// The order of the 32 digest bytes in 64 hex digits. The checksum text writes the digest as
// one number, byte 31 (the most significant of word 7) first; rhash --gost94 and nettle write
// the bytes as they lie, byte 0 first: the same digits reversed two by two.
enum class DigestOrder {
    LastByteFirst,   // the checksum text's order; Groups always has it
    FirstByteFirst,  // rhash --gost94's order
};

// The name a Tagged line gives the digest.
inline constexpr std::string_view kTagName = "GOST94";

// One listing line without its line end: the checksum, two blanks, the path; or for Tagged,
// "GOST94 (PATH) = " and the checksum. With `escapeNames`, a path holding a backslash or a
// line end is written escaped ("\\", "\n", "\r") behind a leading backslash, as the sha256sum
// family does, so that every line reads back to its path; without, it is written as it is
// (for lines ended by NUL). `order` applies to Compact and Tagged.
[[nodiscard]] std::string ChecksumLine(const Digest& digest, const std::string& path,
                                       ChecksumForm form,
                                       DigestOrder order = DigestOrder::LastByteFirst,
                                       bool escapeNames = true);

struct ListedChecksum {
    Digest digest;
    std::string path;     // unescaped: the file to open
    std::string display;  // as the line shows it, escaped form included
};

// Reads a line of any form, hex digits in either letter case, the two blanks or the binary
// marker " *" of the sha256sum family; a Tagged line by its last ") = ", so a path may hold
// one. The 64 digits of Compact and Tagged lines are read in `order`. A trailing carriage
// return is ignored. Nothing when the line is not a checksum line (an empty path, a bad
// escape, a wrong digit count, another tag).
[[nodiscard]] std::optional<ListedChecksum> ParseChecksumLine(
    std::string_view line, DigestOrder order = DigestOrder::LastByteFirst);

// Whether a list's line is passed over without a word when files are checked against the
// list: an empty line, a lone carriage return, or a "#" comment.
[[nodiscard]] bool IsSkippedListLine(std::string_view line);

}  // namespace kestrin
