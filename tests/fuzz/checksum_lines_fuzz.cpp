// Checksum lines and check lists. Two directions: any text read as a list gives, for every line
// that parses, a checksum and path that come back unchanged through every form and byte order;
// and any checksum and path (taken from the input's bytes) written in every form and order reads
// back to themselves, and read in the other order gives the checksum's bytes reversed.

#include "checksum/checksum_lines.h"
#include "checksum/file_digest.h"
#include "fuzz_check.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

namespace {

using kestrin::fuzz::Require;

using kestrin::ChecksumForm;
using kestrin::Digest;
using kestrin::DigestOrder;

constexpr ChecksumForm kForms[] = {ChecksumForm::Compact, ChecksumForm::Groups,
                                   ChecksumForm::Tagged};
constexpr DigestOrder kOrders[] = {DigestOrder::LastByteFirst, DigestOrder::FirstByteFirst};

DigestOrder Other(DigestOrder order) {
    return order == DigestOrder::LastByteFirst ? DigestOrder::FirstByteFirst
                                               : DigestOrder::LastByteFirst;
}

// The 32 bytes written the other way round: byte k becomes byte 31 - k.
Digest Reversed(const Digest& digest) {
    Digest out;
    for (std::size_t i = 0; i < 8; ++i)
        out.words[i] = __builtin_bswap32(digest.words[7 - i]);
    return out;
}

// `digest` and `path` written in every form and order, read back.
void RoundTrip(const Digest& digest, const std::string& path) {
    const bool plain = path.find_first_of("\\\n\r") == std::string::npos;
    for (const ChecksumForm form : kForms)
        for (const DigestOrder order : kOrders) {
            const std::string line = kestrin::ChecksumLine(digest, path, form, order);
            const auto read = kestrin::ParseChecksumLine(line, order);
            Require(read.has_value());
            Require(read->digest == digest && read->path == path);
            Require(line.find_first_of("\n\r") == std::string::npos);
            if (form != ChecksumForm::Groups) {
                const auto other = kestrin::ParseChecksumLine(line, Other(order));
                Require(other.has_value() && other->digest == Reversed(digest));
            }
            // Unescaped lines (ended by NUL) read back as they are when nothing needed escaping.
            if (plain) {
                const std::string raw = kestrin::ChecksumLine(digest, path, form, order, false);
                Require(raw == line);
            }
        }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    // The input as a check list: every line, in both orders.
    for (std::size_t start = 0; start <= text.size();) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        for (const DigestOrder order : kOrders)
            if (const auto listed =
                    kestrin::ParseChecksumLine(text.substr(start, end - start), order)) {
                Require(!listed->path.empty());
                RoundTrip(listed->digest, listed->path);
            }
        start = end + 1;
    }

    // The input as a checksum (its first 32 bytes) and a path (the rest).
    if (size > 32) {
        Digest digest;
        std::memcpy(digest.words.data(), data, 32);
        RoundTrip(digest, std::string(text.substr(32)));
    }
    return 0;
}
