#include "checksum/digest_step.h"

#include "checksum/psi_maps.h"
#include "cipher/block_cipher.h"

namespace kestrin {

namespace {

// A 256-bit value as four little-endian 64-bit words; q[0] holds bytes 0..7.
struct Quad {
    uint64_t q[4];
};

Quad LoadQuad(const uint8_t* p) {
    Quad v{};
    for (std::size_t i = 0; i < 4; ++i)
        v.q[i] = uint64_t{Load32Le(p + 8 * i)} | uint64_t{Load32Le(p + 8 * i + 4)} << 32;
    return v;
}

// A(y4|y3|y2|y1) = (y1 ⊕ y2)|y4|y3|y2.
void StepA(Quad& y) {
    const uint64_t top = y.q[0] ^ y.q[1];
    y.q[0] = y.q[1];
    y.q[1] = y.q[2];
    y.q[2] = y.q[3];
    y.q[3] = top;
}

// Key i = P(u ⊕ v): its word j gathers byte j of each of the four 64-bit words.
void KeyWords(const Quad& u, const Quad& v, std::size_t i, uint32_t keyWords[8][4]) {
    uint64_t w[4];
    for (std::size_t r = 0; r < 4; ++r)
        w[r] = u.q[r] ^ v.q[r];
    for (std::size_t j = 0; j < 8; ++j) {
        const unsigned shift = static_cast<unsigned>(8 * j);
        keyWords[j][i] =
            static_cast<uint32_t>((w[0] >> shift & 0xFF) | (w[1] >> shift & 0xFF) << 8 |
                                  (w[2] >> shift & 0xFF) << 16 | (w[3] >> shift & 0xFF) << 24);
    }
}

void LoadWords(const uint8_t bytes[32], uint16_t words[16]) {
    for (std::size_t j = 0; j < 16; ++j)
        words[j] = static_cast<uint16_t>(bytes[2 * j] | bytes[2 * j + 1] << 8);
}

void HashStepsPortable(uint8_t h[32], const uint8_t* blocks, std::size_t count, LanePath path) {
    const Quad c3 = LoadQuad(kStepConstantC3.data());
    for (; count > 0; --count, blocks += 32) {
        uint32_t keyWords[8][4];
        Quad u = LoadQuad(h), v = LoadQuad(blocks);
        KeyWords(u, v, 0, keyWords);
        for (std::size_t i = 1; i < 4; ++i) {
            StepA(u);
            if (i == 2) {
                for (std::size_t r = 0; r < 4; ++r)
                    u.q[r] ^= c3.q[r];
            }
            StepA(v);
            StepA(v);
            KeyWords(u, v, i, keyWords);
        }
        uint32_t n1[4], n2[4];
        for (std::size_t i = 0; i < 4; ++i) {
            n1[i] = Load32Le(h + 8 * i);
            n2[i] = Load32Le(h + 8 * i + 4);
        }
        uint16_t hw[16], xw[16], mixed[16] = {};
        LoadWords(h, hw);
        LoadWords(blocks, xw);
        XorMapped<kPsi61>(hw, mixed);
        XorMapped<kPsi62>(xw, mixed);
        GostEncryptFourUnder(keyWords, n1, n2, path);
        uint16_t sw[16];
        for (std::size_t i = 0; i < 4; ++i) {
            sw[4 * i] = static_cast<uint16_t>(n1[i]);
            sw[4 * i + 1] = static_cast<uint16_t>(n1[i] >> 16);
            sw[4 * i + 2] = static_cast<uint16_t>(n2[i]);
            sw[4 * i + 3] = static_cast<uint16_t>(n2[i] >> 16);
        }
        XorMapped<kPsi74>(sw, mixed);
        for (std::size_t j = 0; j < 16; ++j) {
            h[2 * j] = static_cast<uint8_t>(mixed[j]);
            h[2 * j + 1] = static_cast<uint8_t>(mixed[j] >> 8);
        }
    }
}

}  // namespace

LanePath FastestDigestPath() {
    return LanePathSupported(LanePath::Avx512) ? LanePath::Avx512 : LanePath::Scalar;
}

void HashSteps(uint8_t h[32], const uint8_t* blocks, std::size_t count, LanePath path) {
    if (path == LanePath::Avx512)
        digest_detail::HashStepsAvx512(h, blocks, count);
    else
        HashStepsPortable(h, blocks, count, path);
}

}  // namespace kestrin
