// The AVX-512 kernel: 16 blocks per register, two registers in flight when the blocks are
// independent, so one group's lookups fill the other's latency.

#include <cstring>

#include "cipher/avx512_rounds.h"
#include "cipher/block_cipher.h"
#include "cipher/lane_kernels.h"

namespace kestrin::lanes {

namespace {

using avx512::Encrypt;
using avx512::Tables;

// Two groups of 16 blocks go through Encrypt together; EncryptBatch loads and stores each group
// 128 bytes after the one before.
constexpr int kGroups = 2;
// 32 blocks of 8 bytes each, so one pass covers 256 bytes.
constexpr std::size_t kBatch = 16 * kGroups;  // blocks per pass of EncryptBlocks

// 16 blocks held 8 and 8 in `lo` and `hi` as their N1 and N2 words.
[[gnu::target("avx512f,avx512bw,avx512vbmi,avx512vl")]] inline void SplitWords(__m512i lo,
                                                                               __m512i hi,
                                                                               __m512i& n1,
                                                                               __m512i& n2) {
    // Indices 0 to 15 pick dwords of lo and 16 to 31 dwords of hi, so index 2i is the first word
    // of block i: index 18, for one, is dword 2 of hi, the first word of block 9.
    const __m512i even =
        _mm512_setr_epi32(0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24, 26, 28, 30);
    // The odd indices pick each block's second word in the same way, which becomes n2.
    const __m512i odd =
        _mm512_setr_epi32(1, 3, 5, 7, 9, 11, 13, 15, 17, 19, 21, 23, 25, 27, 29, 31);
    n1 = _mm512_permutex2var_epi32(lo, even, hi);
    n2 = _mm512_permutex2var_epi32(lo, odd, hi);
}

// 16 blocks at `in` (128 bytes) as their N1 and N2 words.
[[gnu::target("avx512f,avx512bw,avx512vbmi,avx512vl")]] inline void LoadBlocks(const uint8_t* in,
                                                                               __m512i& n1,
                                                                               __m512i& n2) {
    // Two unaligned 64-byte loads, blocks 0 to 7 then 8 to 15, so `in` needs no alignment.
    SplitWords(_mm512_loadu_si512(in), _mm512_loadu_si512(in + 64), n1, n2);
}

// Writes 16 blocks to 128 bytes at out, block i being lane i of word0 followed by lane i of word1:
// the inverse of SplitWords' layout.
[[gnu::target("avx512f,avx512bw,avx512vbmi,avx512vl")]] inline void StoreBlocks(uint8_t* out,
                                                                                __m512i word0,
                                                                                __m512i word1) {
    // Index 16 is lane 0 of word1, so dword 1 of the first 64 bytes is block 0's second word;
    // `second` does the same for lanes 8 to 15.
    const __m512i first = _mm512_setr_epi32(0, 16, 1, 17, 2, 18, 3, 19, 4, 20, 5, 21, 6, 22, 7, 23);
    const __m512i second =
        _mm512_setr_epi32(8, 24, 9, 25, 10, 26, 11, 27, 12, 28, 13, 29, 14, 30, 15, 31);
    _mm512_storeu_si512(out, _mm512_permutex2var_epi32(word0, first, word1));
    _mm512_storeu_si512(out + 64, _mm512_permutex2var_epi32(word0, second, word1));
}

// Every load comes before Encrypt and every store after it, so in and out may be the same buffer,
// as the tail of EncryptBlocks needs.
[[gnu::target("avx512f,avx512bw,avx512vbmi,avx512vl")]] inline void EncryptBatch(
    const Tables& t, const __m512i (&key)[8], const uint8_t* in, uint8_t* out) {
    __m512i a[kGroups], b[kGroups];
    for (int g = 0; g < kGroups; ++g)
        LoadBlocks(in + 128 * g, a[g], b[g]);
    Encrypt<kGroups>(t, key, a, b);
    for (int g = 0; g < kGroups; ++g)
        StoreBlocks(out + 128 * g, a[g], b[g]);
}

// Encrypts count 8-byte blocks, block number done at byte offset 8 * done, in passes of kBatch;
// the tables and the broadcast key are set up once for all passes.
[[gnu::target("avx512f,avx512bw,avx512vbmi,avx512vl")]] void EncryptBlocks(const uint32_t key[8],
                                                                           const uint8_t* in,
                                                                           uint8_t* out,
                                                                           std::size_t count) {
    const Tables t = avx512::LoadTables();
    __m512i k[8];
    avx512::BroadcastKey(key, k);
    std::size_t done = 0;
    for (; done + kBatch <= count; done += kBatch)
        EncryptBatch(t, k, in + 8 * done, out + 8 * done);
    // When count is a multiple of 32, zero included, no partial pass is run.
    if (done == count)
        return;
    // The leftover blocks, fewer than 32 (6 for count 70 after two passes), go through rest: a
    // whole batch runs in place on its bytes and CopyOut writes the result to out.
    PartialBatch<kBatch> rest(in + 8 * done, count - done);
    EncryptBatch(t, k, rest.Bytes(), rest.Bytes());
    rest.CopyOut(out + 8 * done);
}

// Runs 16 independent cipher-feedback streams, lane i at blocks[i] advancing strides[i] bytes per
// step: each step XORs the plain block into the lane's gamma, writes that coded block over the
// plain one, then encrypts it into the next gamma.
[[gnu::target("avx512f,avx512bw,avx512vbmi,avx512vl")]] void CfbEncodeLanes(
    const uint32_t key[8], uint8_t* const blocks[], const std::size_t strides[], std::size_t steps,
    uint32_t gamma1[], uint32_t gamma2[]) {
    const Tables t = avx512::LoadTables();
    __m512i k[8];
    avx512::BroadcastKey(key, k);
    // Local copies, since the pointers advance while blocks[] itself is const.
    uint8_t* p[16];
    for (std::size_t i = 0; i < 16; ++i)
        p[i] = blocks[i];
    // gamma1 and gamma2 hold 16 words each, lane i's first and second gamma word, and are read and
    // written unaligned.
    __m512i g1[1] = {_mm512_loadu_si512(gamma1)};
    __m512i g2[1] = {_mm512_loadu_si512(gamma2)};
    // The plain blocks go into registers without a trip through memory: a vector load of
    // words just stored one by one would wait for those stores, on the chain of the rounds.
    auto block = [&p](std::size_t i) {
        uint64_t v;
        std::memcpy(&v, p[i], 8);
        return static_cast<long long>(v);
    };
    alignas(64) uint8_t coded[128];
    for (std::size_t s = 0; s < steps; ++s) {
        // Lane i of lo holds block i's 8 bytes; its low dword, the first 4 bytes, lands at dword
        // 2i, where SplitWords expects it.
        const __m512i lo = _mm512_setr_epi64(block(0), block(1), block(2), block(3), block(4),
                                             block(5), block(6), block(7));
        const __m512i hi = _mm512_setr_epi64(block(8), block(9), block(10), block(11), block(12),
                                             block(13), block(14), block(15));
        __m512i n1, n2;
        SplitWords(lo, hi, n1, n2);
        g1[0] = _mm512_xor_si512(g1[0], n1);
        g2[0] = _mm512_xor_si512(g2[0], n2);
        // The XORed gamma is the coded block; it goes out through coded and an 8-byte copy to each
        // lane's own address.
        StoreBlocks(coded, g1[0], g2[0]);
        for (std::size_t i = 0; i < 16; ++i) {
            std::memcpy(p[i], coded + 8 * i, 8);
            p[i] += strides[i];
        }
        // Encrypting after the store leaves, at the end, the encryption of the last coded block as
        // the gamma, ready for the first XOR of a following call; with steps 0 the gamma comes
        // back unchanged.
        Encrypt<1>(t, k, g1, g2);
    }
    _mm512_storeu_si512(gamma1, g1[0]);
    _mm512_storeu_si512(gamma2, g2[0]);
}

[[gnu::target("avx512f,avx512bw,avx512vbmi,avx512vl")]] void EncryptFour(
    const uint32_t keyWords[8][4], uint32_t n1[4], uint32_t n2[4]) {
    const Tables t = avx512::LoadTables();
    __m512i k[8];
    // Each lane has its own key: keyWords[j][i] is key word j of lane i, loaded into the low 128
    // bits with the upper 12 lanes zero.
    for (int j = 0; j < 8; ++j)
        k[j] =
            _mm512_zextsi128_si512(_mm_loadu_si128(reinterpret_cast<const __m128i*>(keyWords[j])));
    __m512i a[1] = {_mm512_zextsi128_si512(_mm_loadu_si128(reinterpret_cast<const __m128i*>(n1)))};
    __m512i b[1] = {_mm512_zextsi128_si512(_mm_loadu_si128(reinterpret_cast<const __m128i*>(n2)))};
    Encrypt<1>(t, k, a, b);
    // Only the low four lanes are written back; the results of the zero lanes are dropped.
    _mm_storeu_si128(reinterpret_cast<__m128i*>(n1), _mm512_castsi512_si128(a[0]));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(n2), _mm512_castsi512_si128(b[0]));
}

}  // namespace

}  // namespace kestrin::lanes

namespace kestrin::lanes {

const Kernel& Avx512Kernel() {
    // 16 is the lane count that CfbEncodeLanes reads from blocks, strides and the gamma arrays.
    static constexpr Kernel kernel{16, EncryptBlocks, CfbEncodeLanes, EncryptFour};
    return kernel;
}

}  // namespace kestrin::lanes
