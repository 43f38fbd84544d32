#include "cipher/feedback_coding.h"

#include "cipher/block_cipher.h"

namespace kestrin {

namespace {

inline void XorBlock(uint8_t* block, const uint8_t gamma[8]) {
    Store32Le(block, Load32Le(block) ^ Load32Le(gamma));
    Store32Le(block + 4, Load32Le(block + 4) ^ Load32Le(gamma + 4));
}

inline void XorTail(uint8_t* tail, int32_t count, const uint8_t gamma[8]) {
    for (int32_t i = 0; i < count; ++i)
        tail[i] = static_cast<uint8_t>(tail[i] ^ gamma[i]);
}

}  // namespace

void GostCfbEncode(uint8_t* buffer, int32_t length, const uint8_t startVector[8],
                   const uint8_t key[32]) {
    g_pKey = key;
    uint8_t gamma[8];
    GostEncryptBlock(startVector, gamma);
    if (length <= 0)
        return;
    uint8_t* block = buffer;
    for (int32_t n = length / 8; n > 0; --n, block += 8) {
        XorBlock(block, gamma);
        GostEncryptBlock(block, gamma);
    }
    XorTail(block, length % 8, gamma);
}

void GostCfbDecode(uint8_t* buffer, int32_t length, const uint8_t startVector[8],
                   const uint8_t key[32]) {
    g_pKey = key;
    uint8_t gamma[8];
    GostEncryptBlock(startVector, gamma);
    if (length <= 0)
        return;
    uint8_t* block = buffer;
    for (int32_t n = length / 8; n > 0; --n, block += 8) {
        uint8_t cipherText[8];
        for (int i = 0; i < 8; ++i)
            cipherText[i] = block[i];
        XorBlock(block, gamma);
        GostEncryptBlock(cipherText, gamma);
    }
    XorTail(block, length % 8, gamma);
}

}  // namespace kestrin
