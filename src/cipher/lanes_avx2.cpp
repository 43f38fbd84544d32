// The AVX2 kernel: 8 blocks per 256-bit register. vpshufb looks bytes up in 16-byte tables
// only, one table for all bytes, so each S-box row gets its own lookup; the index of every
// byte outside the row's position carries bit 7, which makes vpshufb give 0 there, and the
// eight partial results are or-ed together.

#include <immintrin.h>

#include <cstring>
#include <utility>

#include "cipher/block_cipher.h"
#include "cipher/lane_kernels.h"

namespace kestrin::lanes {

namespace {

// Each batch keeps two registers of 8 blocks in flight, so a batch is 16 blocks. kEncodeLanes
// fills both gamma registers in CfbEncodeLanes.
constexpr int kGroups = 2;
constexpr std::size_t kBatch = 8 * kGroups;
constexpr std::size_t kEncodeLanes = 16;

// low[k] and high[k] hold S-box rows 2k and 2k+1, high pre-shifted into the upper nibble.
// outside[k] sets bit 7 in every byte of a word except byte k, and nibbles keeps four bits per
// byte.
struct Tables {
    __m256i low[4], high[4], outside[4], nibbles;
};

// vpshufb looks up within each 128-bit half separately, so the 16-byte table is copied into both
// halves.
[[gnu::target("avx2")]] inline __m256i Row(std::size_t row, int shift) {
    alignas(16) uint8_t bytes[16];
    for (std::size_t n = 0; n < 16; ++n)
        bytes[n] = static_cast<uint8_t>(g_sbox[row][n] << shift);
    return _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(bytes)));
}

[[gnu::target("avx2")]] inline Tables LoadTables() {
    Tables t;
    for (std::size_t k = 0; k < 4; ++k) {
        t.low[k] = Row(2 * k, 0);
        t.high[k] = Row(2 * k + 1, 4);
        // For k = 1 the mask has 0x80 in bytes 0, 2 and 3 and 0 in byte 1, so only byte 1's index
        // reaches the table.
        t.outside[k] = _mm256_set1_epi32(static_cast<int>(0x80808080u & ~(0xFFu << (8 * k))));
    }
    t.nibbles = _mm256_set1_epi32(0x0F0F0F0F);
    return t;
}

// Byte k's low nibble indexes row 2k and its high nibble row 2k+1, and the outside mask zeroes
// every other byte position. The eight or-ed lookups therefore rebuild each word with all its
// nibbles substituted; the word is then rotated left by 11.
[[gnu::target("avx2")]] inline __m256i RoundFunction(const Tables& t, __m256i x) {
    const __m256i lo = _mm256_and_si256(x, t.nibbles);
    // Shifting the whole word right by 4 moves each byte's high nibble down; the mask drops the
    // bits pulled in from the byte above.
    const __m256i hi = _mm256_and_si256(_mm256_srli_epi32(x, 4), t.nibbles);
    __m256i s = _mm256_shuffle_epi8(t.low[0], _mm256_or_si256(lo, t.outside[0]));
    s = _mm256_or_si256(s, _mm256_shuffle_epi8(t.high[0], _mm256_or_si256(hi, t.outside[0])));
#pragma GCC unroll 3
    for (int k = 1; k < 4; ++k) {
        s = _mm256_or_si256(s, _mm256_shuffle_epi8(t.low[k], _mm256_or_si256(lo, t.outside[k])));
        s = _mm256_or_si256(s, _mm256_shuffle_epi8(t.high[k], _mm256_or_si256(hi, t.outside[k])));
    }
    return _mm256_or_si256(_mm256_slli_epi32(s, 11), _mm256_srli_epi32(s, 21));
}

template <int G>
[[gnu::target("avx2")]] inline void Round(const Tables& t, const __m256i (&x)[G], __m256i (&y)[G],
                                          __m256i key) {
#pragma GCC unroll 4
    // Each group is an independent register of blocks: y ^= f(x + key), with the addition mod 2^32
    // per lane.
    for (int g = 0; g < G; ++g)
        y[g] = _mm256_xor_si256(y[g], RoundFunction(t, _mm256_add_epi32(x[g], key)));
}

// Rounds 2R+1 and 2R+2 for each R, the key words picked at compile time.
template <int G, std::size_t... R>
[[gnu::target("avx2")]] inline void Rounds(const Tables& t, const __m256i (&key)[8],
                                           __m256i (&a)[G], __m256i (&b)[G],
                                           std::index_sequence<R...>) {
    ((Round<G>(t, a, b, key[kRoundKeyOrder[2 * R]]),
      Round<G>(t, b, a, key[kRoundKeyOrder[2 * R + 1]])),
     ...);
}

// As avx512::Encrypt: a = N1, b = N2 in; a = output word 0, b = output word 1 out.
template <int G>
[[gnu::target("avx2")]] inline void Encrypt(const Tables& t, const __m256i (&key)[8],
                                            __m256i (&a)[G], __m256i (&b)[G]) {
    // Sixteen pairs make 32 rounds, alternating which half is updated; each round's key word comes
    // from kRoundKeyOrder.
    Rounds<G>(t, key, a, b, std::make_index_sequence<16>{});
    // The closing swap leaves output word 0 in a and word 1 in b, the order StoreBlocks writes.
    for (int g = 0; g < G; ++g) {
        const __m256i word0 = b[g];
        b[g] = a[g];
        a[g] = word0;
    }
}

[[gnu::target("avx2")]] inline void BroadcastKey(const uint32_t key[8], __m256i (&out)[8]) {
    // Every lane gets the same key word, so all blocks are encrypted under one key.
    for (int j = 0; j < 8; ++j)
        out[j] = _mm256_set1_epi32(static_cast<int>(key[j]));
}

// 8 blocks (64 bytes) as N1 and N2 words, and back.
[[gnu::target("avx2")]] inline void LoadBlocks(const uint8_t* in, __m256i& n1, __m256i& n2) {
    // Within 4 blocks, words 2i and 2i+1 are block i's N1 and N2. This order gathers the N1 words
    // into the low half and the N2 words into the high half. The 0x20 and 0x31 selects then join
    // blocks 0..3 with 4..7.
    const __m256i order = _mm256_setr_epi32(0, 2, 4, 6, 1, 3, 5, 7);
    const __m256i lo = _mm256_permutevar8x32_epi32(
        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in)), order);
    const __m256i hi = _mm256_permutevar8x32_epi32(
        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + 32)), order);
    n1 = _mm256_permute2x128_si256(lo, hi, 0x20);
    n2 = _mm256_permute2x128_si256(lo, hi, 0x31);
}

[[gnu::target("avx2")]] inline void StoreBlocks(uint8_t* out, __m256i word0, __m256i word1) {
    const __m256i lo = _mm256_unpacklo_epi32(word0, word1);  // blocks 0, 1 | 4, 5
    const __m256i hi = _mm256_unpackhi_epi32(word0, word1);  // blocks 2, 3 | 6, 7
    // Selecting low halves gives blocks 0..3 in order, high halves blocks 4..7.
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), _mm256_permute2x128_si256(lo, hi, 0x20));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 32),
                        _mm256_permute2x128_si256(lo, hi, 0x31));
}

// Inlined at both calls in EncryptBlocks: GCC would otherwise keep one copy out of line for
// the two, a fifth slower.
[[gnu::always_inline, gnu::target("avx2")]] inline void EncryptBatch(const Tables& t,
                                                                     const __m256i (&key)[8],
                                                                     const uint8_t* in,
                                                                     uint8_t* out) {
    // All 128 bytes are loaded before any store, so `in` may equal `out`.
    __m256i a[kGroups], b[kGroups];
    for (int g = 0; g < kGroups; ++g)
        LoadBlocks(in + 64 * g, a[g], b[g]);
    Encrypt<kGroups>(t, key, a, b);
    for (int g = 0; g < kGroups; ++g)
        StoreBlocks(out + 64 * g, a[g], b[g]);
}

[[gnu::target("avx2")]] void EncryptBlocks(const uint32_t key[8], const uint8_t* in, uint8_t* out,
                                           std::size_t count) {
    // The tables are rebuilt on each call, so the kernel holds no state between calls.
    const Tables t = LoadTables();
    __m256i k[8];
    BroadcastKey(key, k);
    std::size_t done = 0;
    // For count = 37, two full batches code 32 blocks. The remaining 5 go through a zeroed
    // 16-block scratch, and only those 5 are copied out.
    for (; done + kBatch <= count; done += kBatch)
        EncryptBatch(t, k, in + 8 * done, out + 8 * done);
    // count 0, or any multiple of 16, ends here with no scratch batch.
    if (done == count)
        return;
    PartialBatch<kBatch> rest(in + 8 * done, count - done);
    EncryptBatch(t, k, rest.Bytes(), rest.Bytes());
    rest.CopyOut(out + 8 * done);
}

// 16 chains in two registers, so that one's rounds fill the other's latency. The plain blocks
// go into registers without a trip through memory: a vector load of words just stored one by
// one would wait for those stores, on the chain of the rounds.
[[gnu::target("avx2")]] void CfbEncodeLanes(const uint32_t key[8], uint8_t* const blocks[],
                                            const std::size_t strides[], std::size_t steps,
                                            uint32_t gamma1[], uint32_t gamma2[]) {
    const Tables t = LoadTables();
    __m256i k[8];
    BroadcastKey(key, k);
    // blocks holds const pointers, so local copies are what advance.
    uint8_t* p[kEncodeLanes];
    for (std::size_t i = 0; i < kEncodeLanes; ++i)
        p[i] = blocks[i];
    // Lanes 0..7 sit in register 0 and lanes 8..15 in register 1, so gamma1 and gamma2 each hold
    // 16 words.
    __m256i g1[2], g2[2];
    for (int g = 0; g < 2; ++g) {
        g1[g] = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(gamma1 + 8 * g));
        g2[g] = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(gamma2 + 8 * g));
    }
    // Every lane, parked or live, must point at 8 readable bytes, because all 16 are read each
    // step.
    auto block = [&p](std::size_t i) {
        uint64_t v;
        std::memcpy(&v, p[i], 8);
        return static_cast<long long>(v);
    };
    alignas(32) uint8_t coded[8 * kEncodeLanes];
    for (std::size_t s = 0; s < steps; ++s) {
        for (std::size_t g = 0; g < 2; ++g) {
            const std::size_t first = 8 * g;
            const __m256i order = _mm256_setr_epi32(0, 2, 4, 6, 1, 3, 5, 7);
            const __m256i lo =
                _mm256_permutevar8x32_epi32(_mm256_setr_epi64x(block(first), block(first + 1),
                                                               block(first + 2), block(first + 3)),
                                            order);
            const __m256i hi =
                _mm256_permutevar8x32_epi32(_mm256_setr_epi64x(block(first + 4), block(first + 5),
                                                               block(first + 6), block(first + 7)),
                                            order);
            // Plain text xor gamma leaves the cipher text Ci of each lane in g1 and g2.
            g1[g] = _mm256_xor_si256(g1[g], _mm256_permute2x128_si256(lo, hi, 0x20));
            g2[g] = _mm256_xor_si256(g2[g], _mm256_permute2x128_si256(lo, hi, 0x31));
            // Ci is staged in `coded` so each lane's 8 bytes can go back through its own pointer.
            StoreBlocks(coded + 64 * g, g1[g], g2[g]);
        }
        for (std::size_t i = 0; i < kEncodeLanes; ++i) {
            // A stride of 0 keeps a parked lane writing the same scratch bytes, never touching a
            // chunk.
            std::memcpy(p[i], coded + 8 * i, 8);
            p[i] += strides[i];
        }
        // Encrypting only after Ci is written out makes g1 and g2 E(Ci), the gamma for the next
        // block.
        Encrypt<2>(t, k, g1, g2);
    }
    for (int g = 0; g < 2; ++g) {
        // Writing the gammas back lets a later call continue each chain, or lets the caller xor a
        // tail with it.
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(gamma1 + 8 * g), g1[g]);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(gamma2 + 8 * g), g2[g]);
    }
}

[[gnu::target("avx2")]] void EncryptFour(const uint32_t keyWords[8][4], uint32_t n1[4],
                                         uint32_t n2[4]) {
    const Tables t = LoadTables();
    __m256i k[8];
    // Lane i of word j is key i's word j, so each block has its own key. The upper four lanes
    // encrypt zero blocks under zero keys, and their results are dropped.
    for (int j = 0; j < 8; ++j)
        k[j] =
            _mm256_zextsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(keyWords[j])));
    __m256i a[1] = {_mm256_zextsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(n1)))};
    __m256i b[1] = {_mm256_zextsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(n2)))};
    Encrypt<1>(t, k, a, b);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(n1), _mm256_castsi256_si128(a[0]));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(n2), _mm256_castsi256_si128(b[0]));
}

}  // namespace

}  // namespace kestrin::lanes

namespace kestrin::lanes {

const Kernel& Avx2Kernel() {
    // Lane count, then the three kernels, in the order Kernel declares its members.
    static constexpr Kernel kernel{kEncodeLanes, EncryptBlocks, CfbEncodeLanes, EncryptFour};
    return kernel;
}

}  // namespace kestrin::lanes
