#include "checksum/digest_step.h"

#include "checksum/psi_maps.h"
#include "checksum/step_internals.h"
#include "cipher/block_cipher.h"

namespace kestrin {

namespace {

// Word j of key i = P(u xor v), as GostEncryptFourUnder takes the four keys.
void KeyWords(const Quad& u, const Quad& v, std::size_t i, uint32_t keyWords[8][4]) {
    const Quad w = u ^ v;
    for (std::size_t j = 0; j < 8; ++j)
        keyWords[j][i] = TransformPWord(w, j);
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
            u = TransformA(u);
            if (i == 2)
                u = u ^ c3;
            v = TransformA(TransformA(v));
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
