/*
 * Checks the ψ maps and the multi-block hash steps against plain references. A slow Psi that
 * shifts the words once is repeated n times and compared with PsiPower(n) applied through
 * ApplyMap, and each XorMapped is compared with its map. Every supported lane path's HashSteps
 * over several blocks must leave the same state as HashStep applied block by block.
 */
#include "checksum/digest_step.h"

#include <gtest/gtest.h>

#include "checksum/file_digest.h"
#include "checksum/psi_maps.h"
#include "support/test_support.h"

namespace kestrin {
namespace {

using test::Bytes;

// ψ once, by shifting the sixteen words down as GOST R 34.11-94 writes it.
std::array<uint16_t, 16> Psi(const std::array<uint16_t, 16>& w) {
    std::array<uint16_t, 16> out{};
    // Each word moves down one place and the new top word is the xor of six old ones, so n calls
    // give ψ to the n-th power.
    for (std::size_t j = 0; j < 15; ++j)
        out[j] = w[j + 1];
    out[15] = static_cast<uint16_t>(w[0] ^ w[1] ^ w[2] ^ w[3] ^ w[12] ^ w[15]);
    return out;
}

std::array<uint16_t, 16> ApplyMap(const WordMap& map, const std::array<uint16_t, 16>& w) {
    std::array<uint16_t, 16> out{};
    // Bit i of map[j] puts w[i] into the xor for out[j]: map[j] = 0b101 makes out[j] = w[0] ^
    // w[2].
    for (std::size_t j = 0; j < 16; ++j)
        for (std::size_t i = 0; i < 16; ++i)
            if (map[j] >> i & 1u)
                out[j] = static_cast<uint16_t>(out[j] ^ w[i]);
    return out;
}

std::array<uint16_t, 16> RandomWords(uint64_t seed) {
    const Bytes bytes = test::PseudoRandomBytes(32, seed);
    std::array<uint16_t, 16> w{};
    for (std::size_t j = 0; j < 16; ++j)
        w[j] = static_cast<uint16_t>(bytes[2 * j] | bytes[2 * j + 1] << 8);
    return w;
}

TEST(PsiMaps, EqualPsiAppliedStepByStep) {
    // Five random inputs for each power n, compared with n single steps of Psi.
    for (const std::size_t n : {1u, 2u, 12u, 13u, 16u, 61u, 62u, 74u}) {
        for (uint64_t seed = 1; seed <= 5; ++seed) {
            auto stepped = RandomWords(seed);
            const auto input = stepped;
            for (std::size_t k = 0; k < n; ++k)
                stepped = Psi(stepped);
            EXPECT_EQ(ApplyMap(PsiPower(n), input), stepped) << "n = " << n;
        }
    }
}

TEST(PsiMaps, StraightLineXorsFollowTheirMaps) {
    const auto in = RandomWords(9);
    const auto base = RandomWords(10);
    struct Case {
        const WordMap* map;
        void (*apply)(const uint16_t*, uint16_t*);
    };
    const Case cases[] = {
        {&kPsi61, XorMapped<kPsi61>}, {&kPsi62, XorMapped<kPsi62>}, {&kPsi74, XorMapped<kPsi74>}};
    for (const Case& c : cases) {
        // out starts as base, not zero, so the check proves XorMapped xors the mapped words into
        // out instead of overwriting it.
        auto out = base;
        c.apply(in.data(), out.data());
        const auto mapped = ApplyMap(*c.map, in);
        for (std::size_t j = 0; j < 16; ++j)
            EXPECT_EQ(out[j], base[j] ^ mapped[j]);
    }
}

class DigestPaths : public testing::TestWithParam<LanePath> {};

std::string PathName(const testing::TestParamInfo<LanePath>& info) {
    return LanePathName(info.param);
}

// Runs the suite once for each lane path that SupportedLanePaths reports, naming each run with
// LanePathName.
INSTANTIATE_TEST_SUITE_P(Supported, DigestPaths, testing::ValuesIn(SupportedLanePaths()), PathName);

TEST_P(DigestPaths, StepsEqualTheReferenceStepOneByOne) {
    // Start states are all zero, all 0xFF and six random ones, over 1, 2, 7 and 64 blocks; from
    // the all-zero start the blocks are zeroed too.
    std::vector<Bytes> starts = {Bytes(32, 0), Bytes(32, 0xFF)};
    for (uint64_t seed = 1; seed <= 6; ++seed)
        starts.push_back(test::PseudoRandomBytes(32, seed));
    for (const std::size_t count : {1u, 2u, 7u, 64u}) {
        for (std::size_t s = 0; s < starts.size(); ++s) {
            SCOPED_TRACE(testing::Message() << count << " blocks from start " << s);
            Bytes blocks = test::PseudoRandomBytes(32 * count, 50 + s + count);
            if (s == 0)
                std::fill(blocks.begin(), blocks.end(), 0);
            Bytes expected = starts[s];
            for (std::size_t i = 0; i < count; ++i)
                HashStep(expected.data(), blocks.data() + 32 * i);
            Bytes h = starts[s];
            HashSteps(h.data(), blocks.data(), count, GetParam());
            // Compared as hex so that a failure prints both states.
            ASSERT_EQ(test::ToHex(h), test::ToHex(expected));
        }
    }
}

}  // namespace
}  // namespace kestrin
