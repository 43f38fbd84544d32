/*
 * Reference CFB coders: each call stores `key` in the global g_pKey and then runs one chain with
 * GostEncryptBlock, which encrypts under it; a negative length is clamped to 0.
 */
#include "cipher/feedback_coding.h"

#include <cstddef>

#include "cipher/block_cipher.h"
#include "cipher/feedback_chain.h"

namespace kestrin {

void GostCfbEncode(uint8_t* buffer, int32_t length, const uint8_t startVector[8],
                   const uint8_t key[32]) {
    g_pKey = key;
    chain::CfbChain<chain::Direction::Encode>(
        GostEncryptBlock, buffer, length > 0 ? static_cast<std::size_t>(length) : 0, startVector);
}

void GostCfbDecode(uint8_t* buffer, int32_t length, const uint8_t startVector[8],
                   const uint8_t key[32]) {
    g_pKey = key;
    chain::CfbChain<chain::Direction::Decode>(
        GostEncryptBlock, buffer, length > 0 ? static_cast<std::size_t>(length) : 0, startVector);
}

}  // namespace kestrin
