/*
 * Checks the single-block cipher against the S-box it is built from, published vectors and
 * libgcrypt. RoundFunctionFromSbox recomputes the round function nibble by nibble, so the four
 * byte tables in g_substTables and GostF can be checked entry by entry. GostEncryptBlock reads its
 * key through the global g_pKey, so every call here follows a store to g_pKey;
 * GostEncryptBlockUnder takes the key as an argument instead.
 */
#include "cipher/block_cipher.h"

#include <gtest/gtest.h>

#include "support/libgcrypt_gost.h"
#include "support/published_vectors.h"
#include "support/test_support.h"

namespace kestrin {
namespace {

using test::Bytes;
using test::ToHex;

Bytes EncryptUnder(const Bytes& key, const Bytes& in) {
    // g_pKey holds only a pointer to the caller's bytes, so key must stay alive while the block is
    // encrypted.
    g_pKey = key.data();
    Bytes out(8);
    GostEncryptBlock(in.data(), out.data());
    return out;
}

// f(x) nibble by nibble, straight from the S-box rows: nibble i through row K(i+1).
uint32_t RoundFunctionFromSbox(uint32_t x) {
    uint32_t y = 0;
    for (int i = 0; i < 8; ++i)
        y |= uint32_t{g_sbox[static_cast<std::size_t>(i)][(x >> (4 * i)) & 15]} << (4 * i);
    // Rotate left by 11 bits: bit 21 moves to bit 0 and bit 0 to bit 11.
    return (y << 11) | (y >> 21);
}

TEST(BlockCipher, SboxRowsArePermutations) {
    for (const auto& row : g_sbox) {
        std::array<bool, 16> seen{};
        for (const uint8_t v : row) {
            // Each value below 16 and all 16 seen means the row is a permutation of 0..15.
            ASSERT_LT(v, 16);
            seen[v] = true;
        }
        EXPECT_EQ(std::count(seen.begin(), seen.end(), true), 16);
    }
    EXPECT_EQ(g_sbox[0][0], 4);  // RFC 4357 test parameter set: K1 begins 4, 10, 9, 2
    EXPECT_EQ(g_sbox[0][3], 2);
}

TEST(BlockCipher, ExpandedTablesFollowTheSbox) {
    for (int k = 0; k < 4; ++k) {
        for (uint32_t b = 0; b < 256; ++b) {
            SCOPED_TRACE(testing::Message() << "T" << k << "[" << b << "]");
            EXPECT_EQ(
                g_substTables[static_cast<std::size_t>(k)][b],
                RoundFunctionFromSbox(b << (8 * k)) & RotateLeft(uint32_t{0xFF} << (8 * k), 11));
        }
    }
    // The four entries occupy disjoint bits, so their or is the whole round function.
    for (uint32_t x : {0u, 1u, 0x12345678u, 0xFFFFFFFFu, 0xDEADBEEFu, 0x80000001u})
        EXPECT_EQ(GostF(x), RoundFunctionFromSbox(x));
}

TEST(BlockCipher, MatchesPublishedVectors) {
    for (const test::PublishedBlock& c : test::kPublishedBlocks) {
        SCOPED_TRACE(c.source);
        const Bytes key = test::InMemoryOrder(c.key, c.order);
        const Bytes in = test::InMemoryOrder(c.in, c.order);
        const Bytes out = test::InMemoryOrder(c.out, c.order);
        EXPECT_EQ(ToHex(EncryptUnder(key, in)), ToHex(out));
        EXPECT_EQ(ToHex(test::GcryptEcbEncrypt(key.data(), in)), ToHex(out))
            << "the row disagrees with libgcrypt";
    }
}

TEST(BlockCipher, MatchesLibgcryptOverManyKeysAndBlocks) {
    for (uint64_t seed = 1; seed <= 20; ++seed) {
        const Bytes key = test::PseudoRandomBytes(32, seed);
        const Bytes blocks = test::PseudoRandomBytes(8 * 64, seed + 1000);
        const Bytes expected = test::GcryptEcbEncrypt(key.data(), blocks);
        // Set once for all 64 blocks of this seed.
        g_pKey = key.data();
        for (std::size_t i = 0; i < blocks.size(); i += 8) {
            uint8_t out[8];
            GostEncryptBlock(blocks.data() + i, out);
            ASSERT_EQ(ToHex(out, 8), ToHex(expected.data() + i, 8)) << "seed " << seed;
        }
    }
}

TEST(BlockCipher, InPlaceEqualsSeparateBuffersAndKeyIsOnlyRead) {
    const Bytes key = test::PseudoRandomBytes(32, 7);
    const Bytes keyBefore = key;
    Bytes block = test::PseudoRandomBytes(8, 8);
    const Bytes separate = EncryptUnder(key, block);
    g_pKey = key.data();
    // Same buffer for input and output: the result must equal encryption into a separate buffer.
    GostEncryptBlock(block.data(), block.data());
    EXPECT_EQ(block, separate);
    EXPECT_EQ(key, keyBefore);

    Bytes under(8);
    // The plain block is made again from seed 8, since block now holds cipher text.
    GostEncryptBlockUnder(key.data(), test::PseudoRandomBytes(8, 8).data(), under.data());
    EXPECT_EQ(under, separate);
}

}  // namespace
}  // namespace kestrin
