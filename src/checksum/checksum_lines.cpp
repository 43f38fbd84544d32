/*
 * Turns a digest and a path into one listing line and reads such lines back, in three forms.
 * ChecksumLine picks the digits from ChecksumText or CompactHex and escapes the path through
 * Escaped when asked. ParseChecksumLine strips a carriage return and an escape backslash, then
 * hands a tagged line to ParseTagged; otherwise it picks the grouped or compact digits by length
 * and by the blank at index 8. All digit reading goes through HexWord, and escaped paths go back
 * through Unescaped.
 */
#include "checksum/checksum_lines.h"

#include <cctype>
#include <cstdint>

namespace kestrin {

namespace {

// 32 digest bytes at two digits each; the grouped text is 8 groups of 8 digits with 7 blanks
// between, hence 71.
constexpr std::size_t kCompactLength = 64;
constexpr std::size_t kGroupsLength = 71;

bool NeedsEscape(const std::string& path) {
    // Only these three characters bring in the escaped form; any other byte is written as it is.
    return path.find_first_of("\\\n\r") != std::string::npos;
}

std::string Escaped(const std::string& path) {
    std::string out;
    for (const char c : path) {
        if (c == '\\')
            out += "\\\\";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else
            out += c;
    }
    return out;
}

// Undoes Escaped. A backslash at the very end, or one followed by any letter but a backslash, n or
// r (for example "\t"), makes the whole path unreadable.
std::optional<std::string> Unescaped(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            out += text[i];
            continue;
        }
        if (++i == text.size())
            return std::nullopt;
        switch (text[i]) {
            case '\\':
                out += '\\';
                break;
            case 'n':
                out += '\n';
                break;
            case 'r':
                out += '\r';
                break;
            default:
                return std::nullopt;
        }
    }
    return out;
}

// Reads as many hex digits as it is given, in either case, most significant first; this file calls
// it with 8 for a word and 2 for a byte, and a sign, prefix or blank rejects.
std::optional<uint32_t> HexWord(std::string_view eight) {
    uint32_t word = 0;
    for (const char c : eight) {
        const int u = std::tolower(static_cast<unsigned char>(c));
        uint32_t nibble = 0;
        if (u >= '0' && u <= '9')
            nibble = static_cast<uint32_t>(u - '0');
        else if (u >= 'a' && u <= 'f')
            nibble = static_cast<uint32_t>(u - 'a' + 10);
        else
            return std::nullopt;
        // Example: "0000001A" shifts in 0,0,0,0,0,0,1,10 and gives 26.
        word = word << 4 | nibble;
    }
    return word;
}

// The digest of a grouped checksum, or of a compact one in the checksum text's order: both
// write word 7 first.
std::optional<Digest> ParseDigest(std::string_view text) {
    const bool groups = text.size() == kGroupsLength;
    const std::size_t stride = groups ? 9 : 8;
    Digest digest;
    for (std::size_t i = 0; i < 8; ++i) {
        // In the grouped form the blanks sit at 8, 17, …, 62; a digit there rejects. The compact
        // form (stride 8, no blanks) skips this check.
        if (groups && i > 0 && text[i * stride - 1] != ' ')
            return std::nullopt;
        const auto word = HexWord(text.substr(i * stride, 8));
        if (!word)
            return std::nullopt;
        // The first group read becomes word 7, so the text runs from the most significant word
        // down.
        digest.words[7 - i] = *word;
    }
    return digest;
}

// The digest of 64 digits in `order`.
std::optional<Digest> ParseCompact(std::string_view text, DigestOrder order) {
    // Last-byte-first compact digits are the grouped digits without blanks, so ParseDigest reads
    // them with stride 8 (64 is not 71).
    if (order == DigestOrder::LastByteFirst)
        return ParseDigest(text);
    Digest digest;
    for (std::size_t k = 0; k < 32; ++k) {
        const auto byte = HexWord(text.substr(2 * k, 2));
        if (!byte)
            return std::nullopt;
        // Byte k lands in word k / 4 at bit 8 × (k % 4); for example k = 5 fills bits 8..15 of
        // word 1.
        digest.words[k / 4] |= *byte << (8 * (k % 4));
    }
    return digest;
}

std::string CompactHex(const Digest& digest, DigestOrder order) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string hex(kCompactLength, '0');
    for (std::size_t k = 0; k < 32; ++k) {
        const uint32_t byte = digest.words[k / 4] >> (8 * (k % 4)) & 0xFF;
        // First-byte-first puts byte k at digit 2k; the other order mirrors it, so byte 31 (the
        // top byte of word 7) leads.
        const std::size_t at = order == DigestOrder::FirstByteFirst ? 2 * k : 2 * (31 - k);
        hex[at] = kDigits[byte >> 4];
        hex[at + 1] = kDigits[byte & 0xF];
    }
    return hex;
}

// A Tagged line without its leading backslash: "GOST94 (" PATH ") = " HEX.
std::optional<ListedChecksum> ParseTagged(std::string_view rest, bool escaped, DigestOrder order) {
    constexpr std::string_view kClose = ") = ";
    // Index just past "GOST94 (": the tag's 6 characters plus the blank and the parenthesis give
    // 8.
    const std::size_t open = kTagName.size() + 2;
    if (!rest.starts_with(kTagName) || rest.substr(kTagName.size(), 2) != " (" ||
        rest.size() < open + kClose.size() + kCompactLength)
        return std::nullopt;
    // The ") = " is looked for only right before the last 64 characters, so a path may itself hold
    // ") = ". Example: "GOST94 (a) = " with 64 digits is 77 long, close = 77 − 64 − 4 = 9 and the
    // path is rest[8, 9), "a".
    const std::size_t close = rest.size() - kCompactLength - kClose.size();
    if (rest.substr(close, kClose.size()) != kClose || close < open)
        return std::nullopt;
    const auto digest = ParseCompact(rest.substr(rest.size() - kCompactLength), order);
    const std::string_view shown = rest.substr(open, close - open);
    std::optional<std::string> path = escaped ? Unescaped(shown) : std::string(shown);
    if (!digest || !path || path->empty())
        return std::nullopt;
    // display keeps the text as the line shows it; the backslash added below makes it match the
    // line's own start.
    ListedChecksum listed{*digest, std::move(*path), std::string(shown)};
    if (escaped)
        listed.display.insert(0, 1, '\\');
    return listed;
}

}  // namespace

std::string ChecksumLine(const Digest& digest, const std::string& path, ChecksumForm form,
                         DigestOrder order, bool escapeNames) {
    const std::string sum =
        form == ChecksumForm::Groups ? ChecksumText(digest) : CompactHex(digest, order);
    const bool escape = escapeNames && NeedsEscape(path);
    const std::string name = escape ? Escaped(path) : path;
    std::string line = escape ? "\\" : "";
    if (form == ChecksumForm::Tagged)
        line += std::string(kTagName) + " (" + name + ") = " + sum;
    else
        line += sum + "  " + name;
    return line;
}

std::optional<ListedChecksum> ParseChecksumLine(std::string_view line, DigestOrder order) {
    // Lines from a file with CRLF ends still parse; only one carriage return is dropped.
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    const bool escaped = !line.empty() && line.front() == '\\';
    std::string_view rest = escaped ? line.substr(1) : line;
    if (rest.starts_with(kTagName))
        return ParseTagged(rest, escaped, order);

    std::size_t sumLength = kCompactLength;
    // A compact line has a hex digit at index 8, so a blank there together with a length over 71
    // marks the grouped form.
    if (rest.size() > kGroupsLength && rest[8] == ' ')
        sumLength = kGroupsLength;
    // After the digits, one blank and then a blank or the '*' marker, and at least one path
    // character: hence sumLength + 3.
    if (rest.size() < sumLength + 3 || rest[sumLength] != ' ' ||
        (rest[sumLength + 1] != ' ' && rest[sumLength + 1] != '*'))
        return std::nullopt;
    const auto digest = sumLength == kGroupsLength ? ParseDigest(rest.substr(0, sumLength))
                                                   : ParseCompact(rest.substr(0, sumLength), order);
    if (!digest)
        return std::nullopt;

    // The path starts past the two-character separator; it may hold blanks.
    const std::string_view shown = rest.substr(sumLength + 2);
    std::optional<std::string> path = escaped ? Unescaped(shown) : std::string(shown);
    if (!path || path->empty())
        return std::nullopt;
    ListedChecksum listed{*digest, std::move(*path), std::string(shown)};
    if (escaped)
        listed.display.insert(0, 1, '\\');
    return listed;
}

bool IsSkippedListLine(std::string_view line) {
    // A lone "\r" is a blank line from a CRLF file, since this check runs before any carriage
    // return is stripped.
    return line.empty() || line[0] == '#' || line == "\r";
}

}  // namespace kestrin
