/*
 * Chooses the digest's default path (AVX-512 where the processor has it, otherwise scalar) and
 * routes HashSteps. On x86-64 an AVX-512 request goes to the vector road, and every other request
 * goes to the portable one.
 */
#include "checksum/digest_step.h"

#include "checksum/step_internals.h"

namespace kestrin {

LanePath FastestDigestPath() {
    return LanePathSupported(LanePath::Avx512) ? LanePath::Avx512 : LanePath::Scalar;
}

void HashSteps(uint8_t h[32], const uint8_t* blocks, std::size_t count, LanePath path) {
#if defined(__x86_64__)
    if (path == LanePath::Avx512) {
        digest_detail::HashStepsAvx512(h, blocks, count);
        return;
    }
#endif
    digest_detail::HashStepsPortable(h, blocks, count, path);
}

}  // namespace kestrin
