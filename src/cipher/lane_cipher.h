#pragma once

// Many GOST 28147-89 block encryptions at once: a portable path that interleaves 4 blocks in
// general registers, an AVX2 path of 8 lanes per register (two registers in flight) and an
// AVX-512 (F, BW, VBMI and VL) path of 16 lanes that looks the S-box rows up with vpermb. Every
// path gives, block for block, the bytes of GostEncryptBlock; which ones run depends on the
// processor, checked at run time. The AVX2 and AVX-512 paths are built for x86-64 only; elsewhere
// they are never supported.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kestrin {

enum class LanePath { Scalar, Avx2, Avx512 };

// Whether this processor can run `path`. Scalar always can.
[[nodiscard]] bool LanePathSupported(LanePath path);
// The fastest supported path; what the chunk coding uses. The digest picks its own path
// (FastestDigestPath in checksum/digest_step.h).
[[nodiscard]] LanePath FastestLanePath();
// Every supported path, Scalar first.
[[nodiscard]] std::vector<LanePath> SupportedLanePaths();
[[nodiscard]] const char* LanePathName(LanePath path);

// Encrypts `count` independent 8-byte blocks from `in` into `out` under `key`, each exactly as
// GostEncryptBlockUnder would. `in` and `out` are either the same bytes or do not overlap.
// Does not touch g_pKey. Cannot fail. `path` must be supported.
void GostEncryptBlocks(const uint8_t key[32], const uint8_t* in, uint8_t* out, std::size_t count,
                       LanePath path = FastestLanePath());

// Four blocks under four keys, for the digest's step: keyWords[j][i] is word j (little-endian
// bytes 4j..4j+3) of key i; block i is (n1[i], n2[i]) on input and its encryption, output
// bytes 0..3 and 4..7 read little-endian, on return. Does not touch g_pKey. Cannot fail.
// `path` must be supported.
void GostEncryptFourUnder(const uint32_t keyWords[8][4], uint32_t n1[4], uint32_t n2[4],
                          LanePath path = FastestLanePath());

}  // namespace kestrin
