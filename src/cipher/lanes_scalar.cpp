// The portable kernel: four blocks interleaved round by round, so their independent lookups
// overlap instead of each block waiting on its own chain of 32 rounds.

#include "cipher/block_cipher.h"
#include "cipher/lane_kernels.h"

namespace kestrin::lanes {

namespace {

// Also the number of lanes CfbEncodeLanes and EncryptFour read and write, and the count
// ScalarKernel reports.
constexpr std::size_t kLanes = 4;

// 32 rounds on kLanes blocks (a = N1, b = N2); the result is left as (b, a), the order of the
// output bytes. keyOf(j, i) is key word j for lane i.
template <typename KeyOf>
inline void EncryptLanes(KeyOf keyOf, uint32_t (&a)[kLanes], uint32_t (&b)[kLanes]) {
#pragma GCC unroll 16
    // Two rounds per pass, b from a and then a from b, so the halves never need swapping inside
    // the loop; kRoundKeyOrder[r] picks the key word for round r.
    for (std::size_t r = 0; r < 32; r += 2) {
#pragma GCC unroll 4
        for (std::size_t i = 0; i < kLanes; ++i)
            b[i] ^= GostF(a[i] + keyOf(kRoundKeyOrder[r], i));
#pragma GCC unroll 4
        for (std::size_t i = 0; i < kLanes; ++i)
            a[i] ^= GostF(b[i] + keyOf(kRoundKeyOrder[r + 1], i));
    }
}

void EncryptBlocks(const uint32_t key[8], const uint8_t* in, uint8_t* out, std::size_t count) {
    // One key for every lane; the lane index is ignored.
    const auto keyOf = [key](std::size_t j, std::size_t) { return key[j]; };
    const auto batch = [&keyOf](const uint8_t* batchIn, uint8_t* batchOut) {
        uint32_t a[kLanes], b[kLanes];
        for (std::size_t i = 0; i < kLanes; ++i) {
            // N1 is the block's first 4 bytes and N2 its last 4, both little-endian; on output b
            // is written first, as EncryptLanes leaves the halves in (b, a) order.
            a[i] = Load32Le(batchIn + 8 * i);
            b[i] = Load32Le(batchIn + 8 * i + 4);
        }
        EncryptLanes(keyOf, a, b);
        for (std::size_t i = 0; i < kLanes; ++i) {
            Store32Le(batchOut + 8 * i, b[i]);
            Store32Le(batchOut + 8 * i + 4, a[i]);
        }
    };
    std::size_t done = 0;
    // Full groups of four go straight from in to out; the leftover one to three blocks run as one
    // group in rest's bytes, and CopyOut writes them to out.
    for (; done + kLanes <= count; done += kLanes)
        batch(in + 8 * done, out + 8 * done);
    if (done == count)
        return;
    PartialBatch<kLanes> rest(in + 8 * done, count - done);
    batch(rest.Bytes(), rest.Bytes());
    rest.CopyOut(out + 8 * done);
}

void CfbEncodeLanes(const uint32_t key[8], uint8_t* const blocks[], const std::size_t strides[],
                    std::size_t steps, uint32_t gamma1[], uint32_t gamma2[]) {
    const auto keyOf = [key](std::size_t j, std::size_t) { return key[j]; };
    uint8_t* p[kLanes];
    uint32_t a[kLanes], b[kLanes];
    for (std::size_t i = 0; i < kLanes; ++i) {
        p[i] = blocks[i];
        a[i] = gamma1[i];
        b[i] = gamma2[i];
    }
    // Each step XORs the plain block into the gamma, writes the coded block back in place and
    // advances, then encrypts the coded block into the next gamma.
    for (std::size_t t = 0; t < steps; ++t) {
        for (std::size_t i = 0; i < kLanes; ++i) {
            a[i] ^= Load32Le(p[i]);
            b[i] ^= Load32Le(p[i] + 4);
            Store32Le(p[i], a[i]);
            Store32Le(p[i] + 4, b[i]);
            p[i] += strides[i];
        }
        EncryptLanes(keyOf, a, b);
        // EncryptLanes leaves (b, a); swapping puts the first output word back in a, so the next
        // step XORs it with the first 4 bytes.
        for (std::size_t i = 0; i < kLanes; ++i) {
            const uint32_t word0 = b[i];
            b[i] = a[i];
            a[i] = word0;
        }
    }
    // The gamma given back is the encryption of the last coded block, or the gamma passed in when
    // steps is 0.
    for (std::size_t i = 0; i < kLanes; ++i) {
        gamma1[i] = a[i];
        gamma2[i] = b[i];
    }
}

void EncryptFour(const uint32_t keyWords[8][4], uint32_t n1[4], uint32_t n2[4]) {
    // Per-lane keys: keyWords[j][i] is word j of lane i's key.
    const auto keyOf = [keyWords](std::size_t j, std::size_t i) { return keyWords[j][i]; };
    uint32_t a[kLanes], b[kLanes];
    for (std::size_t i = 0; i < kLanes; ++i) {
        a[i] = n1[i];
        b[i] = n2[i];
    }
    EncryptLanes(keyOf, a, b);
    for (std::size_t i = 0; i < kLanes; ++i) {
        // The output words come back swapped from EncryptLanes, so n1 takes b.
        n1[i] = b[i];
        n2[i] = a[i];
    }
}

}  // namespace

const Kernel& ScalarKernel() {
    static constexpr Kernel kernel{kLanes, EncryptBlocks, CfbEncodeLanes, EncryptFour};
    return kernel;
}

}  // namespace kestrin::lanes
