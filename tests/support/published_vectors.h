#pragma once

// Published test vectors of GOST 28147-89 and GOST R 34.11-94 under the test parameter set
// (id-GostR3411-94-TestParamSet, the program's S-box), each row naming where it is printed.
// Values are copied as their source prints them, in the order that source uses (HexOrder).
// The tests that read them also check every row against libgcrypt or nettle, so a slip in
// copying shows as a failure of its own.

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>

#include "support/test_support.h"

namespace kestrin::test {

enum class HexOrder {
    MemoryOrder,           // byte 0 first, as the bytes lie in memory
    MostSignificantFirst,  // the whole value as one number: the last byte in memory first
};

// The bytes of `hex` in memory order.
inline Bytes InMemoryOrder(std::string_view hex, HexOrder order) {
    Bytes bytes = FromHex(hex);
    if (order == HexOrder::MostSignificantFirst)
        std::reverse(bytes.begin(), bytes.end());
    return bytes;
}

// One GOST 28147-89 basic encryption: out = E_key(in).
struct PublishedBlock {
    const char* source;
    HexOrder order;
    const char* key;
    const char* in;
    const char* out;
};

// clang-format off
inline constexpr PublishedBlock kPublishedBlocks[] = {
    // The four encryptions of the first step of the RFC's first example, keys K1..K4 on the
    // zero blocks h1..h4 of H = 0.
    {"RFC 5831 7.3.1, K1: s1 = E_K1(h1)", HexOrder::MostSignificantFirst,
     "733D2C20656865737474676979676120626E737320657369326C656833206D54",
     "0000000000000000", "42ABBCCE32BC0B1B"},
    {"RFC 5831 7.3.1, K2: s2 = E_K2(h2)", HexOrder::MostSignificantFirst,
     "110C733D0D166568130E7474064179671D00626E161A2065090D326C4D393320",
     "0000000000000000", "5203EBC85D9BCFFD"},
    {"RFC 5831 7.3.1, K3: s3 = E_K3(h3)", HexOrder::MostSignificantFirst,
     "80B111F3730DF216850013F1C7E1F941620C1DFF3ABAE91A3FA109F2F513B239",
     "0000000000000000", "8D34589900FF0E28"},
    {"RFC 5831 7.3.1, K4: s4 = E_K4(h4)", HexOrder::MostSignificantFirst,
     "A0E2804EFF1B73F2ECE27A00E7B8C7E1EE1D620CAC0CC5BAA804C05EA18B0AEC",
     "0000000000000000", "E78604190D2A562D"},
    // Crypto++'s GOST, whose S-box is this set, lists key, plain and cipher text per entry.
    {"Crypto++ TestData/gostval.dat, entry 1", HexOrder::MemoryOrder,
     "BE5EC2006CFF9DCF52354959F1FF0CBFE95061B5A648C10387069C25997C0672",
     "0DF82802B741A292", "07F9027DF7F7DF89"},
    {"Crypto++ TestData/gostval.dat, entry 2", HexOrder::MemoryOrder,
     "B385272AC8D72A5A8B344BC80363AC4D09BF58F41F540624CBCB8FDCF55307D7",
     "1354EE9C0A11CD4C", "4FB50536F960A7B1"},
    {"Crypto++ TestData/gostval.dat, entry 3", HexOrder::MemoryOrder,
     "AEE02F609A35660E4097E546FD3026B032CD107C7D459977ADF489BEF2652262",
     "6693D492C4B0CC39", "670034AC0FA811B5"},
    {"Crypto++ TestData/gostval.dat, entry 4", HexOrder::MemoryOrder,
     "320E9D8422165D58911DFC7D8BBB1F81B0ECD924023BF94D9DF7DCF7801240E0",
     "99E2D13080928D79", "8118FF9D3B3CFE7D"},
    {"Crypto++ TestData/gostval.dat, entry 5", HexOrder::MemoryOrder,
     "C9F703BBBFC63691BFA3B7B87EA8FD5E8E8EF384EF733F1A61AEF68C8FFA265F",
     "D1E787749C72814C", "A083826A790D3E0C"},
    {"Crypto++ TestData/gostval.dat, entry 6", HexOrder::MemoryOrder,
     "728FEE32F04B4C654AD7F607D71C660C2C2670D7C999713233149A1C0C17A1F0",
     "D4C05323A4F7A7B5", "4D1F2E6B0D9DE2CE"},
    {"Crypto++ TestData/gostval.dat, entry 7", HexOrder::MemoryOrder,
     "35FC96402209500FCFDEF5352D1ABB038FE33FC0D9D58512E56370B22BAA133B",
     "8742D9A05F6A3AF6", "2F3BB84879D11E52"},
    {"Crypto++ TestData/gostval.dat, entry 8", HexOrder::MemoryOrder,
     "D416F630BE65B7FE150656183370E07018234EE5DA3D89C4CE9152A03E5BFB77",
     "F86506DA04E41CB8", "96F0A5C77A04F5CE"},
};
// clang-format on

// One GOST R 34.11-94 hash value: the message is `piece` repeated `repeat` times.
struct PublishedDigest {
    const char* source;
    const char* piece;
    std::size_t repeat;
    HexOrder order;
    const char* hash;
};

// clang-format off
inline constexpr PublishedDigest kPublishedDigests[] = {
    {"PHP ext/hash/tests/gost.phpt: the empty string", "", 1, HexOrder::MemoryOrder,
     "ce85b99cc46752fffee35cab9a7b0278abb4c2d2055cff685af4912c49490f8d"},
    {"PyGOST pygost/test_gost341194.py, TestVectors.test_a", "a", 1, HexOrder::MemoryOrder,
     "d42c539e367c66e9c88a801f6649349c21871b4344c6a573f849fdce62f314dd"},
    {"PyGOST pygost/test_gost341194.py, TestVectors.test_abc", "abc", 1, HexOrder::MemoryOrder,
     "f3134348c44fb1b2a277729e2285ebb5cb5e0f29c975bc753b70497c06a4d51d"},
    {"PyGOST pygost/test_gost341194.py, TestVectors.test_message_digest", "message digest", 1,
     HexOrder::MemoryOrder, "ad4434ecb18f2c99b60cbe59ec3d2469582b65273f48de72db2fde16a4889a4d"},
    {"RFC 5831 7.3.1: the 32-byte message", "This is message, length=32 bytes", 1,
     HexOrder::MostSignificantFirst,
     "FAFF37A615A816691CFF3EF8B68CA247E09525F39F8119832EB81975D366C4B1"},
    {"RFC 5831 7.3.2: the 50-byte message", "Suppose the original message has length = 50 bytes",
     1, HexOrder::MostSignificantFirst,
     "0852F5623B89DD57AEB4781FE54DF14EEAFBC1350613763A0D770AA657BA1A47"},
    {"PHP ext/hash/tests/gost.phpt: 31 x 'a'", "a", 31, HexOrder::MemoryOrder,
     "03840d6348763f11e28e7b1ecc4da0cdf7f898fa555b928ef684c6c5b8f46d9f"},
    {"PHP ext/hash/tests/gost.phpt: 32 x 'a'", "a", 32, HexOrder::MemoryOrder,
     "fd1b746d9397e78edd311baef391450434271e02816caa37680d6d7381c79d4e"},
    {"PHP ext/hash/tests/gost.phpt: 33 x 'a'", "a", 33, HexOrder::MemoryOrder,
     "715e59cdc8ebde9fdf0fe2a2e811b3bf7f48209a01505e467d2cd2aa2bbb5ecf"},
    {"PyGOST pygost/test_gost341194.py, TestVectors.test_Us: 128 x 'U'", "U", 128,
     HexOrder::MemoryOrder, "53a3a3ed25180cef0c1d85a074273e551c25660a87062a52d926a9e8fe5733a4"},
    {"PHP ext/hash/tests/gost.phpt: the lazy dog", "The quick brown fox jumps over the lazy dog",
     1, HexOrder::MemoryOrder, "77b7fa410c9ac58a25f49bca7d0468c9296529315eaca76bd1a10f376d1f4294"},
    {"PHP ext/hash/tests/gost.phpt: the lazy cog", "The quick brown fox jumps over the lazy cog",
     1, HexOrder::MemoryOrder, "a3ebc4daaab78b0be131dab5737a7f67e602670d543521319150d2e14eeec445"},
};
// clang-format on

inline std::string MessageOf(const PublishedDigest& d) {
    std::string message;
    for (std::size_t i = 0; i < d.repeat; ++i)
        message += d.piece;
    return message;
}

}  // namespace kestrin::test
