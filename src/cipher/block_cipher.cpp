#include "cipher/block_cipher.h"

namespace kestrin {

const uint8_t* g_pKey = nullptr;

namespace {

// The 32 rounds written out: key words X0..X7 three times, then X7..X0. The halves take turns
// being changed instead of being exchanged, so the result is read out as (B, A).
inline void EncryptWords(const uint8_t key[32], const uint8_t in[8], uint8_t out[8]) {
    const uint32_t x0 = Load32Le(key), x1 = Load32Le(key + 4), x2 = Load32Le(key + 8),
                   x3 = Load32Le(key + 12), x4 = Load32Le(key + 16), x5 = Load32Le(key + 20),
                   x6 = Load32Le(key + 24), x7 = Load32Le(key + 28);
    uint32_t a = Load32Le(in);
    uint32_t b = Load32Le(in + 4);

    // clang-format off
    b ^= GostF(a + x0);  a ^= GostF(b + x1);  b ^= GostF(a + x2);  a ^= GostF(b + x3);
    b ^= GostF(a + x4);  a ^= GostF(b + x5);  b ^= GostF(a + x6);  a ^= GostF(b + x7);

    b ^= GostF(a + x0);  a ^= GostF(b + x1);  b ^= GostF(a + x2);  a ^= GostF(b + x3);
    b ^= GostF(a + x4);  a ^= GostF(b + x5);  b ^= GostF(a + x6);  a ^= GostF(b + x7);

    b ^= GostF(a + x0);  a ^= GostF(b + x1);  b ^= GostF(a + x2);  a ^= GostF(b + x3);
    b ^= GostF(a + x4);  a ^= GostF(b + x5);  b ^= GostF(a + x6);  a ^= GostF(b + x7);

    b ^= GostF(a + x7);  a ^= GostF(b + x6);  b ^= GostF(a + x5);  a ^= GostF(b + x4);
    b ^= GostF(a + x3);  a ^= GostF(b + x2);  b ^= GostF(a + x1);  a ^= GostF(b + x0);
    // clang-format on

    Store32Le(out, b);
    Store32Le(out + 4, a);
}

}  // namespace

void GostEncryptBlock(const uint8_t in[8], uint8_t out[8]) {
    EncryptWords(g_pKey, in, out);
}

void GostEncryptBlockUnder(const uint8_t key[32], const uint8_t in[8], uint8_t out[8]) {
    EncryptWords(key, in, out);
}

}  // namespace kestrin
