#pragma once

#include <cstddef>
#include <cstdint>

#include "cipher/lane_cipher.h"

namespace kestrin {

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
