/*
 * Tests GostCfbEncode and GostCfbDecode, which code a buffer in place and take a signed 32-bit
 * length, against libgcrypt's CFB mode in both directions. The helpers take the buffer by value,
 * so each call codes a copy and returns it. Lengths around the 8-byte block cover tails shorter
 * than a block, where both directions are one XOR with the encrypted start vector, and
 * non-positive lengths, which leave the buffer alone but still set g_pKey. Every call starts its
 * chain again from the start vector.
 */
#include "cipher/feedback_coding.h"

#include <gtest/gtest.h>

#include "cipher/block_cipher.h"
#include "support/libgcrypt_gost.h"
#include "support/test_support.h"

namespace kestrin {
namespace {

using test::Bytes;

Bytes Encode(Bytes data, const Bytes& sv, const Bytes& key) {
    // The cast is exact here: every length tested is at most 1,000,000.
    GostCfbEncode(data.data(), static_cast<int32_t>(data.size()), sv.data(), key.data());
    return data;
}

Bytes Decode(Bytes data, const Bytes& sv, const Bytes& key) {
    GostCfbDecode(data.data(), static_cast<int32_t>(data.size()), sv.data(), key.data());
    return data;
}

TEST(FeedbackCoding, MatchesLibgcryptCfbInBothDirections) {
    constexpr std::size_t kLengths[] = {0, 1, 7, 8, 9, 15, 16, 17, 999999, 1000000};
    for (uint64_t keySeed : {1u, 2u, 3u}) {
        const Bytes key = test::PseudoRandomBytes(32, keySeed);
        const Bytes sv(key.begin(), key.begin() + 8);  // as MakeKeyMaterial lays it out
        for (const std::size_t length : kLengths) {
            SCOPED_TRACE(testing::Message() << "key " << keySeed << ", length " << length);
            const Bytes plain = test::PseudoRandomBytes(length, length + 17);
            const Bytes cipher = test::GcryptCfb(true, key.data(), sv.data(), plain);
            ASSERT_EQ(Encode(plain, sv, key), cipher);
            // Decoding the cipher text is checked against libgcrypt's decode, not only against
            // plain, so both directions are compared with the reference on their own.
            ASSERT_EQ(Decode(cipher, sv, key),
                      test::GcryptCfb(false, key.data(), sv.data(), cipher));
        }
    }
}

// A start vector made apart from the key must work as well as the one taken from key[0..7].
TEST(FeedbackCoding, StartVectorIndependentOfKeyAlsoMatches) {
    const Bytes key = test::PseudoRandomBytes(32, 40);
    const Bytes sv = test::PseudoRandomBytes(8, 41);
    const Bytes plain = test::PseudoRandomBytes(1234, 42);
    EXPECT_EQ(Encode(plain, sv, key), test::GcryptCfb(true, key.data(), sv.data(), plain));
}

TEST(FeedbackCoding, DecodeUndoesEncodeAroundBlockBoundaries) {
    const Bytes key = test::PseudoRandomBytes(32, 5);
    const Bytes sv = test::PseudoRandomBytes(8, 6);
    std::vector<std::size_t> lengths;
    for (std::size_t n = 0; n <= 40; ++n)
        lengths.push_back(n);
    // 999,992 and 1,000,000 are whole numbers of blocks; 999,999 leaves a 7-byte tail.
    for (std::size_t n : {999992u, 999999u, 1000000u})
        lengths.push_back(n);
    for (const std::size_t length : lengths) {
        const Bytes plain = test::PseudoRandomBytes(length, length);
        const Bytes coded = Encode(plain, sv, key);
        // Length 0 always stays as it is, and a few bytes could by chance meet zero key-stream
        // bytes, so only lengths of a block or more are required to change.
        if (length >= 8) {
            EXPECT_NE(coded, plain) << length;
        }
        EXPECT_EQ(Decode(coded, sv, key), plain) << length;
    }
}

TEST(FeedbackCoding, ShortBuffersAreXoredWithTheFirstGamma) {
    const Bytes key = test::PseudoRandomBytes(32, 9);
    const Bytes sv = test::PseudoRandomBytes(8, 10);
    // The first gamma is the start vector encrypted, by libgcrypt.
    const Bytes gamma = test::GcryptEcbEncrypt(key.data(), sv);
    for (std::size_t length = 1; length <= 7; ++length) {
        SCOPED_TRACE(testing::Message() << length << " bytes");
        const Bytes plain = test::PseudoRandomBytes(length, 3 * length);
        Bytes expected = plain;
        for (std::size_t i = 0; i < length; ++i)
            expected[i] ^= gamma[i];
        // The hand-built XOR is first checked against libgcrypt in both directions, so it is known
        // right before the code under test meets it.
        ASSERT_EQ(test::GcryptCfb(true, key.data(), sv.data(), plain), expected);
        ASSERT_EQ(test::GcryptCfb(false, key.data(), sv.data(), plain), expected);
        EXPECT_EQ(Encode(plain, sv, key), expected);
        EXPECT_EQ(Decode(plain, sv, key), expected) << "both directions are one operation";
    }
}

TEST(FeedbackCoding, NonPositiveLengthLeavesBufferAndSetsKey) {
    const Bytes key = test::PseudoRandomBytes(32, 11);
    const Bytes sv = test::PseudoRandomBytes(8, 12);
    Bytes buffer = test::PseudoRandomBytes(16, 13);
    const Bytes before = buffer;
    // Cleared first, so the next check shows that a zero-length call still sets g_pKey.
    g_pKey = nullptr;
    GostCfbEncode(buffer.data(), 0, sv.data(), key.data());
    EXPECT_EQ(g_pKey, key.data());
    // Negative lengths must leave the buffer alone, as zero does.
    GostCfbEncode(buffer.data(), -5, sv.data(), key.data());
    GostCfbDecode(buffer.data(), -1, sv.data(), key.data());
    EXPECT_EQ(buffer, before);
}

TEST(FeedbackCoding, EveryCallRestartsItsChain) {
    const Bytes key = test::PseudoRandomBytes(32, 17);
    const Bytes sv = test::PseudoRandomBytes(8, 18);
    const Bytes plain = test::PseudoRandomBytes(64, 19);
    const Bytes whole = Encode(plain, sv, key);
    // The first half of the whole encoding equals a fresh encoding of bytes 0..31, but the second
    // half alone does not, since it starts from the start vector instead of the preceding
    // cipher-text block.
    const Bytes first = Encode(Bytes(plain.begin(), plain.begin() + 32), sv, key);
    const Bytes second = Encode(Bytes(plain.begin() + 32, plain.end()), sv, key);
    EXPECT_TRUE(std::equal(first.begin(), first.end(), whole.begin()));
    EXPECT_FALSE(std::equal(second.begin(), second.end(), whole.begin() + 32));
    // With the same inputs a restarted call gives the same bytes.
    EXPECT_EQ(second, Encode(Bytes(plain.begin() + 32, plain.end()), sv, key));
    // Buffers that share their first blocks share those cipher-text blocks.
    Bytes changed = plain;
    // Byte 40 lies in the sixth block (bytes 40..47), so the first five blocks, bytes 0..39, must
    // stay equal and only later bytes may differ.
    changed[40] ^= 1;
    const Bytes changedCoded = Encode(changed, sv, key);
    EXPECT_TRUE(std::equal(whole.begin(), whole.begin() + 40, changedCoded.begin()));
    EXPECT_NE(whole, changedCoded);
}

}  // namespace
}  // namespace kestrin
