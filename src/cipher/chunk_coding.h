#pragma once

#include <cstddef>
#include <cstdint>

#include "cipher/lane_cipher.h"

namespace kestrin {

// A coded file is cut into chunks of this many bytes, each its own feedback chain.
inline constexpr std::size_t kChunkSize = 1'000'000;

// Codes `length` bytes of `buffer` in place, taken as consecutive chunks of kChunkSize
// bytes (the last one may be shorter), each chunk exactly as one GostCfbEncode or
// GostCfbDecode call on it from `startVector`. Encoding advances up to LaneCount(path) chunks
// side by side; decoding encrypts many known cipher-text blocks of a chunk at once. A lone
// chunk to encode goes through GostCfbEncode where lanes would gain nothing; g_pKey is per
// thread, so separate threads may code at once. Cannot fail. `path` must be supported.
void CfbEncodeChunks(uint8_t* buffer, std::size_t length, const uint8_t startVector[8],
                     const uint8_t key[32], LanePath path = FastestLanePath());
void CfbDecodeChunks(uint8_t* buffer, std::size_t length, const uint8_t startVector[8],
                     const uint8_t key[32], LanePath path = FastestLanePath());

}  // namespace kestrin
