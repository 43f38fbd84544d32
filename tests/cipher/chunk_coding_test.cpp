#include "cipher/chunk_coding.h"

#include <gtest/gtest.h>

#include "support/libgcrypt_gost.h"
#include "support/test_support.h"

namespace kestrin {
namespace {

using test::Bytes;

class ChunkCoding : public testing::TestWithParam<LanePath> {};

std::string PathName(const testing::TestParamInfo<LanePath>& info) {
    return LanePathName(info.param);
}

INSTANTIATE_TEST_SUITE_P(Supported, ChunkCoding, testing::ValuesIn(SupportedLanePaths()), PathName);

struct LengthCase {
    const char* what;
    std::size_t length;
};
constexpr std::size_t kChunk = kChunkSize;
constexpr LengthCase kLengths[] = {
    {"empty", 0},
    {"a tail only", 5},
    {"one block", 8},
    {"one block and a byte", 9},
    {"a file under one chunk", 123'457},
    {"one chunk less a byte", kChunk - 1},
    {"exactly one chunk", kChunk},
    {"one chunk and one byte", kChunk + 1},
    {"one chunk and a block", kChunk + 8},
    {"3 chunks and a tail", 3 * kChunk + 4'099},
    {"8 chunks and a short tail", 8 * kChunk + 3},
    {"16 chunks", 16 * kChunk},
    {"17 chunks, the last short", 16 * kChunk + 777'777},
};

TEST_P(ChunkCoding, EveryChunkEqualsOneReferenceCall) {
    const LanePath path = GetParam();
    for (uint64_t keySeed : {1u, 2u}) {
        const Bytes key = test::PseudoRandomBytes(32, keySeed);
        // The program's start vector is key[0..7]; another one must serve as well.
        const Bytes sv =
            keySeed == 1 ? Bytes(key.begin(), key.begin() + 8) : test::PseudoRandomBytes(8, 99);
        for (const LengthCase& c : kLengths) {
            if (keySeed == 2 && c.length > 4 * kChunk)
                continue;  // the long cases once are enough
            SCOPED_TRACE(testing::Message() << c.what << ", key " << keySeed);
            const Bytes plain = test::PseudoRandomBytes(c.length, c.length + keySeed);
            const Bytes expectedCoded = test::GcryptCfbChunks(true, plain, key.data(), sv.data());

            Bytes coded = plain;
            CfbEncodeChunks(coded.data(), coded.size(), sv.data(), key.data(), path);
            ASSERT_TRUE(coded == expectedCoded);

            Bytes decoded = coded;
            CfbDecodeChunks(decoded.data(), decoded.size(), sv.data(), key.data(), path);
            ASSERT_TRUE(decoded == plain);
            if (c.length > 4 * kChunk)
                continue;  // slow in a sanitizer build, and the long cases add nothing here
            // Decoding bytes that were never encoded must equal the reference too.
            Bytes other = plain;
            CfbDecodeChunks(other.data(), other.size(), sv.data(), key.data(), path);
            ASSERT_TRUE(other == test::GcryptCfbChunks(false, plain, key.data(), sv.data()));
        }
    }
}

TEST_P(ChunkCoding, BytesPastTheLengthAndTheKeyMaterialStayUntouched) {
    const Bytes key = test::PseudoRandomBytes(32, 5);
    const Bytes sv = test::PseudoRandomBytes(8, 6);
    Bytes keyCopy = key, svCopy = sv;
    const std::size_t length = 2 * kChunk + 13;
    Bytes data = test::PseudoRandomBytes(length + 64, 7);
    const Bytes before = data;
    CfbEncodeChunks(data.data(), length, svCopy.data(), keyCopy.data(), GetParam());
    CfbDecodeChunks(data.data(), length, svCopy.data(), keyCopy.data(), GetParam());
    EXPECT_TRUE(data == before);
    EXPECT_EQ(keyCopy, key);
    EXPECT_EQ(svCopy, sv);
}

}  // namespace
}  // namespace kestrin
