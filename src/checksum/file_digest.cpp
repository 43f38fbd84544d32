#include "checksum/file_digest.h"

#include <cstdio>
#include <vector>

#include "cipher/block_cipher.h"
#include "platform/files.h"

namespace kestrin {

namespace {

// C3 of GOST R 34.11-94, byte 0 (least significant) first; C2 and C4 are zero.
// clang-format off
constexpr std::array<uint8_t, 32> kC3 = {
    0x00, 0xFF, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0xFF, 0xFF, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0xFF, 0x00,
    0x00, 0xFF, 0xFF, 0x00, 0xFF, 0x00, 0x00, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0x00, 0xFF,
};
// clang-format on

// A(y4|y3|y2|y1) = (y1 xor y2)|y4|y3|y2, with y1 in bytes 0..7.
void TransformA(uint8_t y[32]) {
    uint8_t first[8];
    for (int i = 0; i < 8; ++i)
        first[i] = static_cast<uint8_t>(y[i] ^ y[8 + i]);
    for (int i = 0; i < 24; ++i)
        y[i] = y[i + 8];
    for (int i = 0; i < 8; ++i)
        y[24 + i] = first[i];
}

// P: byte i + 4k of the result is byte 8i + k of the input.
void TransformP(const uint8_t in[32], uint8_t out[32]) {
    for (int i = 0; i < 4; ++i)
        for (int k = 0; k < 8; ++k)
            out[i + 4 * k] = in[8 * i + k];
}

// Adds the 256-bit little-endian `value` to `sum`, modulo 2^256.
void Add256(std::array<uint8_t, 32>& sum, const uint8_t value[32]) {
    unsigned carry = 0;
    for (std::size_t i = 0; i < 32; ++i) {
        carry += unsigned{sum[i]} + unsigned{value[i]};
        sum[i] = static_cast<uint8_t>(carry);
        carry >>= 8;
    }
}

}  // namespace

void HashStep(uint8_t h[32], const uint8_t x[32]) {
    // Key generation (GOST R 34.11-94, 5.2).
    uint8_t keys[4][32];
    uint8_t u[32], v[32], w[32];
    for (int i = 0; i < 32; ++i) {
        u[i] = h[i];
        v[i] = x[i];
        w[i] = static_cast<uint8_t>(u[i] ^ v[i]);
    }
    TransformP(w, keys[0]);
    for (int j = 1; j < 4; ++j) {
        TransformA(u);
        if (j == 2) {
            for (std::size_t i = 0; i < 32; ++i)
                u[i] = static_cast<uint8_t>(u[i] ^ kC3[i]);
        }
        TransformA(v);
        TransformA(v);
        for (int i = 0; i < 32; ++i)
            w[i] = static_cast<uint8_t>(u[i] ^ v[i]);
        TransformP(w, keys[j]);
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

void GostHash94::AbsorbBlock(const uint8_t block[32], std::size_t bytes) {
    uint8_t bits[32] = {};
    const std::size_t count = bytes * 8;
    bits[0] = static_cast<uint8_t>(count);
    bits[1] = static_cast<uint8_t>(count >> 8);
    Add256(m_length, bits);
    Add256(m_sum, block);
    HashStep(m_h.data(), block);
}

void GostHash94::Update(const uint8_t* data, std::size_t size) {
    if (m_pendingSize > 0) {
        while (size > 0 && m_pendingSize < 32) {
            m_pending[m_pendingSize++] = *data++;
            --size;
        }
        if (m_pendingSize < 32)
            return;
        AbsorbBlock(m_pending.data(), 32);
        m_pendingSize = 0;
    }
    for (; size >= 32; size -= 32, data += 32)
        AbsorbBlock(data, 32);
    for (; size > 0; --size)
        m_pending[m_pendingSize++] = *data++;
}

Digest GostHash94::Finish() {
    if (m_pendingSize > 0) {
        for (std::size_t i = m_pendingSize; i < 32; ++i)
            m_pending[i] = 0;
        AbsorbBlock(m_pending.data(), m_pendingSize);
        m_pendingSize = 0;
    }
    HashStep(m_h.data(), m_length.data());
    HashStep(m_h.data(), m_sum.data());
    Digest digest;
    for (std::size_t i = 0; i < 8; ++i)
        digest.words[i] = Load32Le(m_h.data() + 4 * i);
    *this = GostHash94{};
    return digest;
}

int HashFile(const std::string& path, Digest& digest) {
    digest = Digest{};
    const File file = OpenRegularFile(path, OpenMode::Read);
    if (!file.IsOpen())
        return -1;
    GostHash94 hash;
    std::vector<uint8_t> buffer(1 << 16);
    for (;;) {
        const std::size_t n = ReadFull(file, buffer.data(), buffer.size());
        hash.Update(buffer.data(), n);
        if (n < buffer.size())
            break;
    }
    digest = hash.Finish();
    return 0;
}

std::string ChecksumText(const Digest& digest) {
    char text[72];
    std::snprintf(text, sizeof text, "%08lX %08lX %08lX %08lX %08lX %08lX %08lX %08lX",
                  static_cast<unsigned long>(digest.words[7]),
                  static_cast<unsigned long>(digest.words[6]),
                  static_cast<unsigned long>(digest.words[5]),
                  static_cast<unsigned long>(digest.words[4]),
                  static_cast<unsigned long>(digest.words[3]),
                  static_cast<unsigned long>(digest.words[2]),
                  static_cast<unsigned long>(digest.words[1]),
                  static_cast<unsigned long>(digest.words[0]));
    return text;
}

}  // namespace kestrin
