#pragma once

#include <cstdint>

namespace kestrin {

// GOST 28147-89 cipher feedback (64-bit feedback) over `length` bytes of `buffer`, in place.
// Every call restarts from E(startVector): gamma is E(start vector), then E of the last whole
// cipher-text block; a tail of 1..7 bytes is xored with the leading gamma bytes. Sets g_pKey
// to `key`. length <= 0 leaves the buffer as is. startVector and key are only read.
// Table-driven, so not constant-time. Cannot fail.
void GostCfbEncode(uint8_t* buffer, int32_t length, const uint8_t startVector[8],
                   const uint8_t key[32]);
void GostCfbDecode(uint8_t* buffer, int32_t length, const uint8_t startVector[8],
                   const uint8_t key[32]);

}  // namespace kestrin
