#pragma once

#include <nettle/gosthash94.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <string>

#include "support/test_support.h"

// Link PkgConfig::NETTLE to use these.
namespace kestrin::test {

// nettle's GOST R 34.11-94 (test parameters): the digest's bytes in the order nettle gives
// them.
inline Bytes NettleDigest(const Bytes& data) {
    gosthash94_ctx ctx;
    gosthash94_init(&ctx);
    gosthash94_update(&ctx, data.size(), data.data());
    Bytes h(GOSTHASH94_DIGEST_SIZE);
    gosthash94_digest(&ctx, h.size(), h.data());
    return h;
}

// Those bytes in order, in lower-case hex: the form rhash --gost94 prints.
inline std::string NettleBytes(const Bytes& data) {
    return ToHex(NettleDigest(data));
}

// The digest written most significant byte first in lower case: the form of a checksum line.
inline std::string NettleCompact(const Bytes& data) {
    Bytes h = NettleDigest(data);
    std::reverse(h.begin(), h.end());
    return ToHex(h);
}

// The same value as the checksum text: upper case, eight groups of eight.
inline std::string NettleGroups(const Bytes& data) {
    std::string hex = NettleCompact(data);
    std::transform(hex.begin(), hex.end(), hex.begin(), ::toupper);
    std::string text;
    for (std::size_t i = 0; i < hex.size(); i += 8) {
        if (i > 0)
            text += ' ';
        text.append(hex, i, 8);
    }
    return text;
}

}  // namespace kestrin::test
