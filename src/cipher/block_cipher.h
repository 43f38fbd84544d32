#pragma once

// GOST 28147-89 with the S-box of the GOST R 34.11-94 test parameter set.
//
// What the coded-file format does not protect, said once here: the key is the lower-cased
// password repeated to 32 bytes, with no salt and no key stretching; a coded file carries no
// integrity check, so a wrong password or a damaged file decodes to other bytes without a word;
// and every 1,000,000-byte chunk restarts the same key stream. The format exists for
// compatibility with existing coded files; do not "improve" it.

#include <array>
#include <cstddef>
#include <cstdint>

namespace kestrin {

// Rows K1..K8 of id-GostR3411-94-TestParamSet (RFC 4357); every row is a permutation of 0..15.
// clang-format off
inline constexpr std::array<std::array<uint8_t, 16>, 8> g_sbox = {{
    { 4, 10,  9,  2, 13,  8,  0, 14,  6, 11,  1, 12,  7, 15,  5,  3},
    {14, 11,  4, 12,  6, 13, 15, 10,  2,  3,  8,  1,  0,  7,  5,  9},
    { 5,  8,  1, 13, 10,  3,  4,  2, 14, 15, 12,  7,  6,  0,  9, 11},
    { 7, 13, 10,  1,  0,  8,  9, 15, 14,  4,  6, 12, 11,  2,  5,  3},
    { 6, 12,  7,  1,  5, 15, 13,  8,  4, 10,  9, 14,  0,  3, 11,  2},
    { 4, 11, 10,  0,  7,  2,  1, 13,  3,  6,  8,  5,  9, 12, 15, 14},
    {13, 11,  4,  1,  3, 15,  5,  9,  0, 10, 14,  7,  6,  8,  2, 12},
    { 1, 15, 13,  0,  5,  7, 10,  4,  9,  2,  3, 14,  6, 11,  8, 12},
}};
// clang-format on

constexpr uint32_t RotateLeft(uint32_t v, int n) {
    return (v << n) | (v >> (32 - n));
}

// T_k[b]: byte b substituted through rows K(2k+1) (low nibble) and K(2k+2) (high nibble),
// placed in byte k of a word and rotated left by 11, so f(x) is four lookups or-ed together.
constexpr std::array<uint32_t, 256> ExpandedTable(int k) {
    std::array<uint32_t, 256> t{};
    for (int b = 0; b < 256; ++b) {
        const uint32_t lo =
            g_sbox[static_cast<std::size_t>(2 * k)][static_cast<std::size_t>(b % 16)];
        const uint32_t hi =
            g_sbox[static_cast<std::size_t>(2 * k + 1)][static_cast<std::size_t>(b / 16)];
        t[static_cast<std::size_t>(b)] = RotateLeft((lo | hi << 4) << (8 * k), 11);
    }
    return t;
}

inline constexpr std::array<std::array<uint32_t, 256>, 4> g_substTables = {
    ExpandedTable(0), ExpandedTable(1), ExpandedTable(2), ExpandedTable(3)};
static_assert(g_substTables[0][0] == 0x00072000 && g_substTables[0][255] == 0x00049800);
static_assert(g_substTables[1][0] == 0x03A80000 && g_substTables[2][0] == 0x30000002);
static_assert(g_substTables[3][0] == 0x000000E8);

inline uint32_t Load32Le(const uint8_t* p) {
    return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

inline void Store32Le(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
    p[2] = static_cast<uint8_t>(v >> 16);
    p[3] = static_cast<uint8_t>(v >> 24);
}

// The key word X_j of each of the 32 rounds: X0..X7 three times, then X7..X0. The lane kernels
// loop over it; GostEncryptBlock has the same rounds written out.
inline constexpr std::array<std::size_t, 32> kRoundKeyOrder = [] {
    std::array<std::size_t, 32> order{};
    for (std::size_t r = 0; r < 32; ++r)
        order[r] = r < 24 ? r % 8 : 31 - r;
    return order;
}();
static_assert(kRoundKeyOrder[0] == 0 && kRoundKeyOrder[8] == 0 && kRoundKeyOrder[23] == 7 &&
              kRoundKeyOrder[24] == 7 && kRoundKeyOrder[31] == 0);

// The round function: S-box substitution of the eight nibbles, then rotation left by 11.
inline uint32_t GostF(uint32_t x) {
    return g_substTables[0][x & 0xFF] | g_substTables[1][(x >> 8) & 0xFF] |
           g_substTables[2][(x >> 16) & 0xFF] | g_substTables[3][x >> 24];
}

// The key in use by GostEncryptBlock: null at start, set by GostCfbEncode and GostCfbDecode
// before their first block and left pointing at their caller's key. One for the process, so the
// reference coders are not reentrant and run on one thread; nothing else reads or writes it.
extern const uint8_t* g_pKey;

// Basic encryption (32 rounds) of the 8 bytes at `in` under the key g_pKey points at; the
// result goes to `out`. Words are little-endian: N1 = in[0..3], N2 = in[4..7]. `in` and `out`
// may be the same 8 bytes. Cannot fail.
void GostEncryptBlock(const uint8_t in[8], uint8_t out[8]);

// The same transform under an explicit key, for callers with keys of their own (the digest,
// the chunk coders); does not touch g_pKey, so any thread may call it. Cannot fail.
void GostEncryptBlockUnder(const uint8_t key[32], const uint8_t in[8], uint8_t out[8]);

}  // namespace kestrin
