#pragma once

#include <cstdint>

namespace kestrin {

// GOST 28147-89 cipher feedback (64-bit feedback) over `length` bytes of `buffer`, in place:
// the reference coders, block after block through GostEncryptBlock. Every call restarts from
// E(startVector): gamma is E(start vector), then E of the last whole cipher-text block; a tail
// of 1..7 bytes is xored with the leading gamma bytes. Each call sets g_pKey to `key` and
// leaves it there, so calls must not overlap: use them on one thread (CfbEncodeChunks and
// CfbDecodeChunks give the same bytes on any thread). length <= 0 leaves the buffer as is, and
// still sets g_pKey. startVector and key are only read. Table-driven, so not constant-time.
// Cannot fail.
void GostCfbEncode(uint8_t* buffer, int32_t length, const uint8_t startVector[8],
                   const uint8_t key[32]);
void GostCfbDecode(uint8_t* buffer, int32_t length, const uint8_t startVector[8],
                   const uint8_t key[32]);

}  // namespace kestrin
