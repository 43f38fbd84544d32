/*
 * Checks GostEncryptBlocks and GostEncryptFourUnder on every LanePath that SupportedLanePaths
 * reports, each path an instantiation named by LanePathName. The many-block function is compared
 * with GostEncryptBlockUnder applied one block at a time and with libgcrypt, for block counts 0 to
 * 70 and 1000, into a separate buffer and in place. The four-key form takes its keys and blocks as
 * little-endian 32-bit words, one column per block, and returns the results in the same n1 and n2
 * arrays.
 */
#include "cipher/lane_cipher.h"

#include <gtest/gtest.h>

#include "cipher/block_cipher.h"
#include "support/libgcrypt_gost.h"
#include "support/test_support.h"

namespace kestrin {
namespace {

using test::Bytes;

// Every path this processor runs; the scalar one always.
class LanePaths : public testing::TestWithParam<LanePath> {};

std::string PathName(const testing::TestParamInfo<LanePath>& info) {
    return LanePathName(info.param);
}

INSTANTIATE_TEST_SUITE_P(Supported, LanePaths, testing::ValuesIn(SupportedLanePaths()), PathName);

TEST_P(LanePaths, BlocksMatchTheReferenceForEveryCountAroundTheLaneWidth) {
    // Counts below, at and around one and two batches of each kernel, and a long run.
    std::vector<std::size_t> counts;
    for (std::size_t n = 0; n <= 70; ++n)
        counts.push_back(n);
    counts.push_back(1000);
    for (uint64_t seed = 1; seed <= 4; ++seed) {
        const Bytes key = test::PseudoRandomBytes(32, seed);
        for (const std::size_t count : counts) {
            SCOPED_TRACE(testing::Message() << "key " << seed << ", " << count << " blocks");
            const Bytes in = test::PseudoRandomBytes(8 * count, 100 * seed + count);
            Bytes expected(in.size());
            for (std::size_t i = 0; i < count; ++i)
                GostEncryptBlockUnder(key.data(), in.data() + 8 * i, expected.data() + 8 * i);
            Bytes out(in.size() + 8, 0xA5);  // one guard block past the end
            GostEncryptBlocks(key.data(), in.data(), out.data(), count, GetParam());
            // Only the first in.size() bytes are compared here; the extra block is checked on its
            // own next.
            ASSERT_EQ(Bytes(out.begin(), out.begin() + static_cast<long>(in.size())), expected);
            ASSERT_EQ(Bytes(out.end() - 8, out.end()), Bytes(8, 0xA5)) << "wrote past the end";
            Bytes inPlace = in;
            // In place: input and output are the same buffer.
            GostEncryptBlocks(key.data(), inPlace.data(), inPlace.data(), count, GetParam());
            ASSERT_EQ(inPlace, expected);
        }
    }
}

TEST_P(LanePaths, BlocksMatchLibgcrypt) {
    const Bytes key = test::PseudoRandomBytes(32, 77);
    const Bytes in = test::PseudoRandomBytes(8 * 333, 78);
    Bytes out(in.size());
    GostEncryptBlocks(key.data(), in.data(), out.data(), 333, GetParam());
    EXPECT_EQ(out, test::GcryptEcbEncrypt(key.data(), in));
}

TEST_P(LanePaths, FourBlocksUnderFourKeysMatchTheReference) {
    for (uint64_t seed = 1; seed <= 20; ++seed) {
        // keyWords[j][i] is key word j of block i, so each row holds one key word for all four
        // blocks side by side.
        uint32_t keyWords[8][4];
        uint32_t n1[4], n2[4];
        Bytes keys[4], blocks[4];
        for (std::size_t i = 0; i < 4; ++i) {
            keys[i] = test::PseudoRandomBytes(32, 1000 * seed + i);
            blocks[i] = test::PseudoRandomBytes(8, 2000 * seed + i);
            for (std::size_t j = 0; j < 8; ++j)
                keyWords[j][i] = Load32Le(keys[i].data() + 4 * j);
            // n1 is the block's first four bytes and n2 the next four, both read little-endian.
            n1[i] = Load32Le(blocks[i].data());
            n2[i] = Load32Le(blocks[i].data() + 4);
        }
        GostEncryptFourUnder(keyWords, n1, n2, GetParam());
        for (std::size_t i = 0; i < 4; ++i) {
            uint8_t expected[8];
            GostEncryptBlockUnder(keys[i].data(), blocks[i].data(), expected);
            // The results come back in n1 and n2 and must equal the reference's output bytes read
            // the same way.
            EXPECT_EQ(n1[i], Load32Le(expected)) << "seed " << seed << ", block " << i;
            EXPECT_EQ(n2[i], Load32Le(expected + 4)) << "seed " << seed << ", block " << i;
        }
    }
}

}  // namespace
}  // namespace kestrin
