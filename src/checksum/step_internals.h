#pragma once

// The step function's linear parts, one definition for the reference HashStep, the portable
// step and the AVX-512 step, and the AVX-512 road of HashSteps. Internal to the checksum.

#include <array>
#include <cstddef>
#include <cstdint>

#include "cipher/block_cipher.h"
#include "cipher/lane_cipher.h"

namespace kestrin {

// C3 of GOST R 34.11-94, byte 0 (least significant) first; C2 and C4 are zero.
// clang-format off
inline constexpr std::array<uint8_t, 32> kStepConstantC3 = {
    0x00, 0xFF, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0xFF, 0xFF, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0xFF, 0x00,
    0x00, 0xFF, 0xFF, 0x00, 0xFF, 0x00, 0x00, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0x00, 0xFF,
};
// clang-format on

// A 256-bit value as four little-endian 64-bit words: q[0] holds bytes 0..7, the standard's y1.
struct Quad {
    uint64_t q[4];
    friend constexpr Quad operator^(const Quad& x, const Quad& y) {
        return {{x.q[0] ^ y.q[0], x.q[1] ^ y.q[1], x.q[2] ^ y.q[2], x.q[3] ^ y.q[3]}};
    }
};

inline Quad LoadQuad(const uint8_t bytes[32]) {
    Quad v{};
    for (std::size_t i = 0; i < 4; ++i)
        v.q[i] = uint64_t{Load32Le(bytes + 8 * i)} | uint64_t{Load32Le(bytes + 8 * i + 4)} << 32;
    return v;
}

constexpr uint8_t ByteOf(const Quad& v, std::size_t byte) {
    return static_cast<uint8_t>(v.q[byte / 8] >> (8 * (byte % 8)));
}

// A(y4|y3|y2|y1) = (y1 xor y2)|y4|y3|y2 (GOST R 34.11-94, 5.2).
constexpr Quad TransformA(const Quad& y) {
    return {{y.q[1], y.q[2], y.q[3], y.q[0] ^ y.q[1]}};
}

// P (5.2): byte i + 4k of P(y) is byte 8i + k of y (i = 0..3, k = 0..7); this gives, for a
// byte of P(y), the byte of y it comes from.
constexpr std::size_t TransformPSource(std::size_t byte) {
    return 8 * (byte % 4) + byte / 4;
}
static_assert(TransformPSource(0) == 0 && TransformPSource(1) == 8 && TransformPSource(4) == 1 &&
              TransformPSource(31) == 31);

// Word j (bytes 4j..4j+3, little-endian) of P(y): byte j of each of y's four 64-bit words.
constexpr uint32_t TransformPWord(const Quad& y, std::size_t j) {
    uint32_t word = 0;
    for (std::size_t m = 0; m < 4; ++m)
        word |= uint32_t{ByteOf(y, TransformPSource(4 * j + m))} << (8 * m);
    return word;
}

// P(y) as 32 bytes, a key of the encryption step.
inline void TransformP(const Quad& y, uint8_t out[32]) {
    for (std::size_t j = 0; j < 8; ++j)
        Store32Le(out + 4 * j, TransformPWord(y, j));
}

namespace digest_detail {
// The portable road of HashSteps: the four encryptions of a step through GostEncryptFourUnder
// on `path`, the mixing through the maps of psi_maps.h.
void HashStepsPortable(uint8_t h[32], const uint8_t* blocks, std::size_t count, LanePath path);
// The AVX-512 road of HashSteps, everything of a step kept in vector registers. Call only
// where LanePathSupported(LanePath::Avx512).
void HashStepsAvx512(uint8_t h[32], const uint8_t* blocks, std::size_t count);
}  // namespace digest_detail

}  // namespace kestrin
