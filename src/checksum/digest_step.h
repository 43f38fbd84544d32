#pragma once

#include <cstddef>
#include <cstdint>

#include "cipher/lane_cipher.h"

namespace kestrin {

// The step function f(H, X) of GOST R 34.11-94 with the test parameter S-box, written after
// the standard as the reference for HashSteps: H (32 bytes, little-endian) is replaced in
// place by the new hash value; X is only read. Its encryptions take their keys explicitly and
// never use g_pKey. Cannot fail.
void HashStep(uint8_t h[32], const uint8_t x[32]);

// The path the digest runs fastest on: AVX-512 where there is, else the portable one (four
// blocks in AVX2 registers lose to the same four in general registers).
[[nodiscard]] LanePath FastestDigestPath();

// HashStep over `count` consecutive 32-byte blocks: H ← f(H, block) for each in turn, H
// replaced in place and the blocks only read, giving byte for byte what HashStep gives, by a
// faster road: the four encryptions of a step side by side on `path`, and the mixing as
// ψ^61(H) ⊕ ψ^62(X) ⊕ ψ^74(S) through the precomputed maps of psi_maps.h. Does not use g_pKey,
// so any thread may call it. `path` must be supported. Cannot fail.
void HashSteps(uint8_t h[32], const uint8_t* blocks, std::size_t count,
               LanePath path = FastestDigestPath());

}  // namespace kestrin
