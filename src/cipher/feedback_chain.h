#pragma once

// One cipher-feedback chain, for the reference coders (E through g_pKey) and for the chunk
// coders' lone chunk (E under an explicit key). Internal to the cipher.

#include <cstddef>
#include <cstdint>

#include "cipher/block_cipher.h"

namespace kestrin::chain {

enum class Direction { Encode, Decode };

inline void XorBlock(uint8_t block[8], const uint8_t gamma[8]) {
    Store32Le(block, Load32Le(block) ^ Load32Le(gamma));
    Store32Le(block + 4, Load32Le(block + 4) ^ Load32Le(gamma + 4));
}

// The `count` (< 8) bytes after a chain's last whole block, xored with the leading gamma bytes.
inline void XorTail(uint8_t* tail, std::size_t count, const uint8_t gamma[8]) {
    for (std::size_t i = 0; i < count; ++i)
        tail[i] = static_cast<uint8_t>(tail[i] ^ gamma[i]);
}

// Codes `length` bytes of `buffer` in place as one chain from E(startVector), where
// `encrypt(in, out)` is E of the 8 bytes at `in` into `out` (in == out allowed). E(startVector)
// is made even when `length` is 0. Whole blocks are xored a 32-bit word at a time, a tail of
// 1..7 bytes byte by byte; the gamma is not advanced after the tail. Cannot fail.
template <Direction D, typename Encrypt>
inline void CfbChain(Encrypt encrypt, uint8_t* buffer, std::size_t length,
                     const uint8_t startVector[8]) {
    uint8_t gamma[8];
    encrypt(startVector, gamma);
    uint8_t* block = buffer;
    for (std::size_t n = length / 8; n > 0; --n, block += 8) {
        // The next gamma is E of the cipher text: the block just written when encoding, a copy
        // of the block about to be overwritten when decoding.
        if constexpr (D == Direction::Encode) {
            XorBlock(block, gamma);
            encrypt(block, gamma);
        } else {
            uint8_t cipherText[8];
            for (int i = 0; i < 8; ++i)
                cipherText[i] = block[i];
            XorBlock(block, gamma);
            encrypt(cipherText, gamma);
        }
    }
    XorTail(block, length % 8, gamma);
}

}  // namespace kestrin::chain
