#include "cipher/chunk_coding.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <vector>

#include "cipher/lane_kernels.h"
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
};

// The lengths around the path's encoding width, `lanes` chunks side by side: half the lanes
// and a short tail, every lane, and one chunk more than the lanes, the last one short.
std::vector<LengthCase> LaneLengths(std::size_t lanes) {
    return {
        {"half the lanes and a short tail", lanes / 2 * kChunk + 3},
        {"a chunk in every lane", lanes * kChunk},
        {"one chunk more than the lanes, the last short", lanes * kChunk + 777'777},
    };
}

TEST_P(ChunkCoding, EveryChunkEqualsOneReferenceCall) {
    const LanePath path = GetParam();
    std::vector<LengthCase> lengths(std::begin(kLengths), std::end(kLengths));
    for (const LengthCase& c : LaneLengths(lanes::KernelFor(path).lanes))
        lengths.push_back(c);
    for (uint64_t keySeed : {1u, 2u}) {
        const Bytes key = test::PseudoRandomBytes(32, keySeed);
        // The program's start vector is key[0..7]; another one must serve as well.
        const Bytes sv =
            keySeed == 1 ? Bytes(key.begin(), key.begin() + 8) : test::PseudoRandomBytes(8, 99);
        for (const LengthCase& c : lengths) {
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
    // Guard bytes on both sides of the coded bytes, checked after each call on its own: an
    // encode that writes past the end and a decode that undoes it would cancel out.
    constexpr std::size_t kGuard = 64;
    for (const std::size_t length : {std::size_t{13}, kChunk + 3, 2 * kChunk + 13}) {
        SCOPED_TRACE(testing::Message() << "length " << length);
        Bytes keyCopy = key, svCopy = sv;
        Bytes data = test::PseudoRandomBytes(kGuard + length + kGuard, length);
        const Bytes guards = data;
        uint8_t* const bytes = data.data() + kGuard;
        auto guardsKept = [&] {
            return std::equal(data.begin(), data.begin() + kGuard, guards.begin()) &&
                   std::equal(data.end() - kGuard, data.end(), guards.end() - kGuard);
        };
        CfbEncodeChunks(bytes, length, svCopy.data(), keyCopy.data(), GetParam());
        EXPECT_TRUE(guardsKept()) << "after encoding";
        CfbDecodeChunks(bytes, length, svCopy.data(), keyCopy.data(), GetParam());
        EXPECT_TRUE(guardsKept()) << "after decoding";
        EXPECT_TRUE(data == guards) << "decoding gives back the plain bytes";
        // Decoding bytes that were never encoded writes within the length too.
        CfbDecodeChunks(bytes, length, svCopy.data(), keyCopy.data(), GetParam());
        EXPECT_TRUE(guardsKept()) << "after decoding plain bytes";
        EXPECT_EQ(keyCopy, key);
        EXPECT_EQ(svCopy, sv);
    }
}

}  // namespace
}  // namespace kestrin
