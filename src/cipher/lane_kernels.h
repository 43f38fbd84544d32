#pragma once

// The per-processor kernels behind lane_cipher.h and chunk_coding.h. Internal to the cipher.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "cipher/lane_cipher.h"

namespace kestrin::lanes {

struct Kernel {
    // Chains advanced side by side by cfbEncodeLanes.
    std::size_t lanes;
    // `count` contiguous blocks, any count; `in` == `out` or no overlap.
    void (*encryptBlocks)(const uint32_t key[8], const uint8_t* in, uint8_t* out,
                          std::size_t count);
    // Cipher feedback encoding of `steps` blocks in each of `lanes` chains. Lane j codes the
    // block at blocks[j] (Ci = Pi xor gamma, written over Pi; gamma = E(Ci)) and moves on by
    // strides[j] bytes, 8 for a live chain, 0 for a lane parked on scratch bytes.
    // gamma1[j], gamma2[j]: lane j's gamma as two little-endian words, in and out.
    void (*cfbEncodeLanes)(const uint32_t key[8], uint8_t* const blocks[],
                           const std::size_t strides[], std::size_t steps, uint32_t gamma1[],
                           uint32_t gamma2[]);
    // See GostEncryptFourUnder.
    void (*encryptFour)(const uint32_t keyWords[8][4], uint32_t n1[4], uint32_t n2[4]);
};

// The largest lane count of any kernel, for callers' fixed arrays.
inline constexpr std::size_t kMaxLanes = 16;

// The last blocks of a run, fewer than a batch of Batch blocks, copied into a zeroed scratch
// batch: a kernel encrypts the whole scratch batch in place, and CopyOut writes back only the
// blocks taken, so nothing past them is read or written.
template <std::size_t Batch>
class PartialBatch {
public:
    // Takes the `count` (< Batch) blocks at `in`.
    PartialBatch(const uint8_t* in, std::size_t count) : m_count(count) {
        std::memcpy(m_bytes, in, 8 * count);
    }
    [[nodiscard]] uint8_t* Bytes() { return m_bytes; }
    void CopyOut(uint8_t* out) const { std::memcpy(out, m_bytes, 8 * m_count); }

private:
    alignas(64) uint8_t m_bytes[8 * Batch] = {};
    std::size_t m_count;
};

// The key's eight words, little-endian, as the kernels take them.
void LoadKey(const uint8_t key[32], uint32_t words[8]);

// The kernel of `path`, which must be supported.
const Kernel& KernelFor(LanePath path);

const Kernel& ScalarKernel();
const Kernel& Avx2Kernel();
const Kernel& Avx512Kernel();

}  // namespace kestrin::lanes
