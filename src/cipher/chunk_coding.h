#pragma once

#include <cstddef>
#include <cstdint>

#include "cipher/lane_cipher.h"

namespace kestrin {

// A coded file is cut into chunks of this many bytes, each its own feedback chain.
inline constexpr std::size_t kChunkSize = 1'000'000;

// Codes `length` bytes of `buffer` in place, taken as consecutive chunks of kChunkSize
// bytes (the last one may be shorter), each chunk exactly as one GostCfbEncode or
// GostCfbDecode call on it from `startVector` would code it. Encoding advances as many chunks
// side by side as the path has lanes (4, or 16 with AVX2 and AVX-512); decoding encrypts many known
// cipher-text blocks of a chunk at once. Neither touches g_pKey, so separate threads may code at
// once. startVector and key are only read; nothing past `length` bytes is touched. Cannot fail.
// `path` must be supported.
void CfbEncodeChunks(uint8_t* buffer, std::size_t length, const uint8_t startVector[8],
                     const uint8_t key[32], LanePath path = FastestLanePath());
void CfbDecodeChunks(uint8_t* buffer, std::size_t length, const uint8_t startVector[8],
                     const uint8_t key[32], LanePath path = FastestLanePath());

}  // namespace kestrin
