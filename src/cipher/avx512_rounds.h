#pragma once

// The 32 rounds of GOST 28147-89 on 16 blocks per 512-bit register. The cipher's lane kernels
// use it, and it is the cipher's one public piece of vector code, so that AVX-512 code of
// another library (the digest's step) runs the rounds in its own registers, with no call and
// no trip through memory. Its contract:
// - Use it only in functions compiled for avx512f, avx512bw, avx512vbmi and avx512vl (marked
//   [[gnu::target("avx512f,avx512bw,avx512vbmi,avx512vl")]], as below; GCC and clang both take
//   the attribute), and call those only where the processor runs LanePath::Avx512
//   (LanePathSupported). Include it only in files built for x86-64.
// - Lane i of a register belongs to block i. Encrypt takes N1 in `a` and N2 in `b`, the block's
//   words read little-endian, and key[j], key word j for each lane (one key for all lanes, or
//   a key per lane); it leaves output word 0 in `a` and word 1 in `b`, so each lane holds what
//   GostEncryptBlockUnder writes for that block and key.
// - Nothing here touches memory beyond its constant tables, uses g_pKey, or fails.
//
// vpermb looks each byte up in a 64-byte table by the byte's low six bits. The low nibbles of
// the four bytes of a word go through rows K1, K3, K5, K7, kept one after another in one
// table, so the index of byte k is its low nibble plus 16k; the high nibbles go the same way
// through K2, K4, K6, K8, stored already shifted into the high nibble. Two lookups and an or
// give the substituted word, then the rotation by 11.

#include <immintrin.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>

#include "cipher/block_cipher.h"

namespace kestrin::avx512 {

constexpr std::array<uint8_t, 64> SboxRows(int first, int shift) {
    std::array<uint8_t, 64> t{};
    for (std::size_t k = 0; k < 4; ++k)
        for (std::size_t n = 0; n < 16; ++n)
            t[16 * k + n] =
                static_cast<uint8_t>(g_sbox[2 * k + static_cast<std::size_t>(first)][n] << shift);
    return t;
}
inline constexpr std::array<uint8_t, 64> kLowRows = SboxRows(0, 0);
inline constexpr std::array<uint8_t, 64> kHighRows = SboxRows(1, 4);
static_assert(kLowRows[0] == 4 && kLowRows[16] == 5 && kHighRows[0] == 14 << 4);

// Only the functions below that carry the target attribute are compiled for AVX-512, so no code
// shared with the rest of the program (header inlines, templates) is ever built with these
// instructions.

struct Tables {
    __m512i low, high, nibbles, positions;
};

[[gnu::target("avx512f,avx512bw,avx512vbmi,avx512vl")]] inline Tables LoadTables() {
    return {_mm512_loadu_si512(kLowRows.data()), _mm512_loadu_si512(kHighRows.data()),
            _mm512_set1_epi32(0x0F0F0F0F), _mm512_set1_epi32(0x30201000)};
}

// y xor f(x + key) for G independent register groups.
template <int G>
[[gnu::target("avx512f,avx512bw,avx512vbmi,avx512vl")]] inline void Round(const Tables& t,
                                                                          const __m512i (&x)[G],
                                                                          __m512i (&y)[G],
                                                                          __m512i key) {
#pragma GCC unroll 4
    for (int g = 0; g < G; ++g) {
        const __m512i sum = _mm512_add_epi32(x[g], key);
        // (v & 0x0F) | 16k in each byte k: imm 0xEA is (A & B) | C.
        const __m512i lowIndex = _mm512_ternarylogic_epi32(sum, t.nibbles, t.positions, 0xEA);
        const __m512i highIndex =
            _mm512_ternarylogic_epi32(_mm512_srli_epi32(sum, 4), t.nibbles, t.positions, 0xEA);
        const __m512i low = _mm512_rol_epi32(_mm512_permutexvar_epi8(lowIndex, t.low), 11);
        const __m512i high = _mm512_rol_epi32(_mm512_permutexvar_epi8(highIndex, t.high), 11);
        y[g] = _mm512_ternarylogic_epi32(y[g], low, high, 0x96);  // three-way xor
    }
}

// Rounds 2R+1 and 2R+2 for each R, the key words picked at compile time.
template <int G, std::size_t... R>
[[gnu::target("avx512f,avx512bw,avx512vbmi,avx512vl")]] inline void Rounds(
    const Tables& t, const __m512i (&key)[8], __m512i (&a)[G], __m512i (&b)[G],
    std::index_sequence<R...>) {
    ((Round<G>(t, a, b, key[kRoundKeyOrder[2 * R]]),
      Round<G>(t, b, a, key[kRoundKeyOrder[2 * R + 1]])),
     ...);
}

// The 32 rounds on G groups of 16 blocks; a holds N1 and b N2 on entry, and on return a holds
// output word 0 and b output word 1. key[j] holds key word j for every lane.
template <int G>
[[gnu::target("avx512f,avx512bw,avx512vbmi,avx512vl")]] inline void Encrypt(const Tables& t,
                                                                            const __m512i (&key)[8],
                                                                            __m512i (&a)[G],
                                                                            __m512i (&b)[G]) {
    Rounds<G>(t, key, a, b, std::make_index_sequence<16>{});
#pragma GCC unroll 4
    for (int g = 0; g < G; ++g) {
        const __m512i word0 = b[g];
        b[g] = a[g];
        a[g] = word0;
    }
}

[[gnu::target("avx512f,avx512bw,avx512vbmi,avx512vl")]] inline void BroadcastKey(
    const uint32_t key[8], __m512i (&out)[8]) {
    for (int j = 0; j < 8; ++j)
        out[j] = _mm512_set1_epi32(static_cast<int>(key[j]));
}

}  // namespace kestrin::avx512
