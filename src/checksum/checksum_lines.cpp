#include "checksum/checksum_lines.h"

#include <cctype>
#include <cstdint>

namespace kestrin {

namespace {

constexpr std::size_t kCompactLength = 64;
constexpr std::size_t kGroupsLength = 71;

bool NeedsEscape(const std::string& path) {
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
        word = word << 4 | nibble;
    }
    return word;
}

// The digest of a compact or grouped checksum; both write word 7 first.
std::optional<Digest> ParseDigest(std::string_view text) {
    const bool groups = text.size() == kGroupsLength;
    const std::size_t stride = groups ? 9 : 8;
    Digest digest;
    for (std::size_t i = 0; i < 8; ++i) {
        if (groups && i > 0 && text[i * stride - 1] != ' ')
            return std::nullopt;
        const auto word = HexWord(text.substr(i * stride, 8));
        if (!word)
            return std::nullopt;
        digest.words[7 - i] = *word;
    }
    return digest;
}

}  // namespace

std::string ChecksumLine(const Digest& digest, const std::string& path, ChecksumForm form) {
    std::string sum = ChecksumText(digest);
    if (form == ChecksumForm::Compact) {
        std::string compact;
        for (const char c : sum) {
            if (c != ' ')
                compact += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
        sum = compact;
    }
    if (NeedsEscape(path))
        return "\\" + sum + "  " + Escaped(path);
    return sum + "  " + path;
}

std::optional<ListedChecksum> ParseChecksumLine(std::string_view line) {
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    const bool escaped = !line.empty() && line.front() == '\\';
    std::string_view rest = escaped ? line.substr(1) : line;

    std::size_t sumLength = kCompactLength;
    if (rest.size() > kGroupsLength && rest[8] == ' ')
        sumLength = kGroupsLength;
    if (rest.size() < sumLength + 3 || rest[sumLength] != ' ' ||
        (rest[sumLength + 1] != ' ' && rest[sumLength + 1] != '*'))
        return std::nullopt;
    const auto digest = ParseDigest(rest.substr(0, sumLength));
    if (!digest)
        return std::nullopt;

    const std::string_view shown = rest.substr(sumLength + 2);
    std::optional<std::string> path = escaped ? Unescaped(shown) : std::string(shown);
    if (!path || path->empty())
        return std::nullopt;
    ListedChecksum listed{*digest, std::move(*path), std::string(shown)};
    if (escaped)
        listed.display.insert(0, 1, '\\');
    return listed;
}

}  // namespace kestrin
