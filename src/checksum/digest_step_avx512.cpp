// The AVX-512 road of HashSteps. A step's chain is H → keys → 32 rounds → mixing → H, and only
// the rounds are long, so everything around them stays in registers: the keys come from H by
// qword permutes and one two-table byte permute per key word, and the maps are applied with
// word permutes and masks. The parts that depend on the block only (its share of the keys
// and ψ^62(X)) are off that chain, as long as they too stay out of memory: a vector load of
// values just stored piecemeal would wait for those stores, and so for the step before.

#include <array>
#include <cstddef>
#include <cstdint>

#include "checksum/digest_step.h"
#include "checksum/psi_maps.h"
#include "checksum/step_internals.h"
#include "cipher/avx512_rounds.h"
#include "cipher/block_cipher.h"

namespace kestrin::digest_detail {

namespace {

// For the map `m`: mask t (t = 0..7) selects, in 16-bit lane j, whether input word t (lanes
// 0..15) or word t + 8 (lanes 16..31) enters output word j.
constexpr std::array<uint16_t, 256> ColumnMasks(const WordMap& m) {
    std::array<uint16_t, 256> masks{};
    for (std::size_t t = 0; t < 8; ++t)
        for (std::size_t j = 0; j < 16; ++j) {
            masks[32 * t + j] = (m[j] >> t & 1u) ? 0xFFFF : 0;
            masks[32 * t + 16 + j] = (m[j] >> (t + 8) & 1u) ? 0xFFFF : 0;
        }
    return masks;
}
constexpr std::array<uint16_t, 256> kColumns61 = ColumnMasks(kPsi61);
constexpr std::array<uint16_t, 256> kColumns62 = ColumnMasks(kPsi62);
constexpr std::array<uint16_t, 256> kColumns74 = ColumnMasks(kPsi74);

// Byte permutes that make round key vectors from (W1|W2, W3|W4), Wi at byte 32i: in vector j,
// lane i (32 bits) is word j of key i = P(Wi).
constexpr std::array<uint8_t, 64 * 8> KeyIndexes() {
    std::array<uint8_t, 64 * 8> idx{};
    for (std::size_t j = 0; j < 8; ++j)
        for (std::size_t i = 0; i < 4; ++i)
            for (std::size_t b = 0; b < 4; ++b)
                idx[64 * j + 4 * i + b] =
                    static_cast<uint8_t>(32 * i + TransformPSource(4 * j + b));
    return idx;
}
constexpr std::array<uint8_t, 64 * 8> kKeyIndexes = KeyIndexes();

}  // namespace

}  // namespace kestrin::digest_detail

namespace kestrin::digest_detail {

namespace {

// acc ⊕ M(v), v's 16 words in its low 256 bits, for the map whose masks are `columns`.
[[gnu::target("avx512f,avx512bw,avx512vbmi,avx512vl")]] inline __m512i XorMapped(
    __m512i acc, __m512i v, const __m512i (&pick)[8], const std::array<uint16_t, 256>& columns) {
#pragma GCC unroll 8
    for (std::size_t t = 0; t < 8; ++t)
        acc = _mm512_ternarylogic_epi32(acc, _mm512_permutexvar_epi16(pick[t], v),
                                        _mm512_loadu_si512(columns.data() + 32 * t),
                                        0x78);  // acc ^ (b & c)
    return acc;
}

[[gnu::target("avx512f,avx512bw,avx512vbmi,avx512vl")]] inline __m512i FoldHalves(__m512i acc) {
    return _mm512_zextsi256_si512(
        _mm256_xor_si256(_mm512_castsi512_si256(acc), _mm512_extracti64x4_epi64(acc, 1)));
}

[[gnu::target("avx512f,avx512bw,avx512vbmi,avx512vl")]] void HashStepsAvx512Impl(
    uint8_t h[32], const uint8_t* blocks, std::size_t count, const Quad& c3, const Quad& ac3) {
    // The block's share of the four keys, since A is linear: V1 = X, V2 = A²(X),
    // V3 = A⁴(X) ⊕ C3, V4 = A⁶(X) ⊕ A(C3), each qword a xor of up to three of X's. The H side
    // supplies H, A(H), A²(H) and A³(H).
    const __m512i first12x = _mm512_setr_epi64(0, 1, 2, 3, 2, 3, 0, 1);
    const __m512i second12x = _mm512_setr_epi64(0, 0, 0, 0, 0, 0, 1, 2);
    const __mmask8 mask12x = 0xC0;
    const __m512i first34x = _mm512_setr_epi64(0, 1, 2, 3, 2, 3, 0, 1);
    const __m512i second34x = _mm512_setr_epi64(1, 2, 3, 0, 3, 0, 2, 3);
    const __m512i third34x = _mm512_setr_epi64(0, 0, 0, 1, 0, 1, 0, 0);
    const __mmask8 mask34x = 0x28;
    const __m512i constants34 =
        _mm512_setr_epi64(static_cast<long long>(c3.q[0]), static_cast<long long>(c3.q[1]),
                          static_cast<long long>(c3.q[2]), static_cast<long long>(c3.q[3]),
                          static_cast<long long>(ac3.q[0]), static_cast<long long>(ac3.q[1]),
                          static_cast<long long>(ac3.q[2]), static_cast<long long>(ac3.q[3]));
    const avx512::Tables tables = avx512::LoadTables();
    __m512i pick[8];
    for (int t = 0; t < 8; ++t)
        pick[t] = _mm512_inserti64x4(_mm512_set1_epi16(static_cast<short>(t)),
                                     _mm256_set1_epi16(static_cast<short>(t + 8)), 1);
    // Qword permutes of H giving [H | A(H)] and [A²(H) | A³(H)] with one xor each.
    const __m512i first12 = _mm512_setr_epi64(0, 1, 2, 3, 1, 2, 3, 0);
    const __m512i second12 = _mm512_setr_epi64(0, 0, 0, 0, 0, 0, 0, 1);
    const __m512i first34 = _mm512_setr_epi64(2, 3, 0, 1, 3, 0, 1, 2);
    const __m512i second34 = _mm512_setr_epi64(0, 0, 1, 2, 0, 1, 2, 3);
    const __mmask8 mask12 = 0x80, mask34 = 0xEC;
    const __m512i evenWords = _mm512_setr_epi32(0, 2, 4, 6, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    const __m512i oddWords = _mm512_setr_epi32(1, 3, 5, 7, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    const __m512i interleave =
        _mm512_setr_epi32(0, 16, 1, 17, 2, 18, 3, 19, 0, 0, 0, 0, 0, 0, 0, 0);

    __m512i hv = _mm512_zextsi256_si512(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(h)));
    for (; count > 0; --count, blocks += 32) {
        const __m512i xv =
            _mm512_zextsi256_si512(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(blocks)));
        const __m512i v12 =
            _mm512_xor_si512(_mm512_permutexvar_epi64(first12x, xv),
                             _mm512_maskz_permutexvar_epi64(mask12x, second12x, xv));
        const __m512i v34 = _mm512_xor_si512(
            _mm512_ternarylogic_epi64(_mm512_permutexvar_epi64(first34x, xv),
                                      _mm512_permutexvar_epi64(second34x, xv),
                                      _mm512_maskz_permutexvar_epi64(mask34x, third34x, xv), 0x96),
            constants34);
        const __m512i w12 = _mm512_ternarylogic_epi64(
            _mm512_permutexvar_epi64(first12, hv),
            _mm512_maskz_permutexvar_epi64(mask12, second12, hv), v12, 0x96);
        const __m512i w34 = _mm512_ternarylogic_epi64(
            _mm512_permutexvar_epi64(first34, hv),
            _mm512_maskz_permutexvar_epi64(mask34, second34, hv), v34, 0x96);
        __m512i keys[8];
        for (std::size_t j = 0; j < 8; ++j)
            keys[j] =
                _mm512_permutex2var_epi8(w12, _mm512_loadu_si512(kKeyIndexes.data() + 64 * j), w34);
        __m512i a[1] = {_mm512_permutexvar_epi32(evenWords, hv)};
        __m512i b[1] = {_mm512_permutexvar_epi32(oddWords, hv)};
        __m512i mixed = XorMapped(_mm512_setzero_si512(), hv, pick, kColumns61);
        mixed = XorMapped(mixed, xv, pick, kColumns62);
        avx512::Encrypt<1>(tables, keys, a, b);
        const __m512i s = _mm512_permutex2var_epi32(a[0], interleave, b[0]);
        hv = FoldHalves(XorMapped(mixed, s, pick, kColumns74));
    }
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(h), _mm512_castsi512_si256(hv));
}

}  // namespace

}  // namespace kestrin::digest_detail

namespace kestrin::digest_detail {

void HashStepsAvx512(uint8_t h[32], const uint8_t* blocks, std::size_t count) {
    const Quad c3 = LoadQuad(kStepConstantC3.data());
    HashStepsAvx512Impl(h, blocks, count, c3, TransformA(c3));
}

}  // namespace kestrin::digest_detail
