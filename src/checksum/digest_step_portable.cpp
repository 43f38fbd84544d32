// The two portable roads of the digest's step: HashStep, written after the standard as the
// reference, and the portable road of HashSteps, which runs a step's four encryptions side by
// side on a lane path and mixes through the precomputed maps.

#include "checksum/digest_step.h"

#include "checksum/psi_maps.h"
#include "checksum/step_internals.h"
#include "cipher/block_cipher.h"

namespace kestrin {

void HashStep(uint8_t h[32], const uint8_t x[32]) {
    // Key generation (GOST R 34.11-94, 5.2).
    const Quad c3 = LoadQuad(kStepConstantC3.data());
    uint8_t keys[4][32];
    Quad u = LoadQuad(h);
    Quad v = LoadQuad(x);
    TransformP(u ^ v, keys[0]);
    for (int j = 1; j < 4; ++j) {
        u = TransformA(u);
        if (j == 2)
            u = u ^ c3;
        v = TransformA(TransformA(v));
        TransformP(u ^ v, keys[j]);
    }

    // Encryption (5.3): each 64-bit sub-word of H under its own key.
    uint8_t s[32];
    for (int i = 0; i < 4; ++i)
        GostEncryptBlockUnder(keys[i], h + 8 * i, s + 8 * i);

    // Mixing (5.4): psi^61(H xor psi(X xor psi^12(S))), by extending a work area of 16-bit
    // words so that each psi writes one word behind the current window.
    uint16_t area[90];
    auto word = [](const uint8_t* bytes, int j) {
        return static_cast<uint16_t>(bytes[2 * j] | bytes[2 * j + 1] << 8);
    };
    for (int j = 0; j < 16; ++j)
        area[j] = word(s, j);
    int top = 16;
    auto psi = [&area, &top]() {
        area[top] = static_cast<uint16_t>(area[top - 16] ^ area[top - 15] ^ area[top - 14] ^
                                          area[top - 13] ^ area[top - 4] ^ area[top - 1]);
        ++top;
    };
    for (int n = 0; n < 12; ++n)
        psi();
    for (int j = 0; j < 16; ++j)
        area[12 + j] = static_cast<uint16_t>(area[12 + j] ^ word(x, j));
    psi();
    for (int j = 0; j < 16; ++j)
        area[13 + j] = static_cast<uint16_t>(area[13 + j] ^ word(h, j));
    for (int n = 0; n < 61; ++n)
        psi();
    for (int j = 0; j < 16; ++j) {
        h[2 * j] = static_cast<uint8_t>(area[74 + j]);
        h[2 * j + 1] = static_cast<uint8_t>(area[74 + j] >> 8);
    }
}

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

}  // namespace

namespace digest_detail {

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

}  // namespace digest_detail

}  // namespace kestrin
