#include "cipher/chunk_coding.h"

#include <algorithm>
#include <cstring>

#include "cipher/block_cipher.h"
#include "cipher/feedback_chain.h"
#include "cipher/lane_kernels.h"

namespace kestrin {

namespace {

// Blocks of gamma made per kernel call when decoding: 4 KB, well inside the first-level cache.
constexpr std::size_t kWindow = 512;

void XorBytes(uint8_t* data, const uint8_t* gamma, std::size_t size) {
    for (std::size_t i = 0; i < size; i += 8) {
        uint64_t d, g;
        std::memcpy(&d, data + i, 8);
        std::memcpy(&g, gamma + i, 8);
        d ^= g;
        std::memcpy(data + i, &d, 8);
    }
}

// Decoding needs E of cipher-text blocks only, all known in advance. Working from the back,
// the blocks that make a window's gamma are still cipher text when the window is decoded.
void DecodeChunk(const lanes::Kernel& kernel, const uint32_t keyWords[8], uint8_t* chunk,
                 std::size_t length, const uint8_t startVector[8], const uint8_t key[32]) {
    const std::size_t blocks = length / 8;
    uint8_t gamma[8 * kWindow];
    if (length % 8 != 0) {
        GostEncryptBlockUnder(key, blocks > 0 ? chunk + 8 * (blocks - 1) : startVector, gamma);
        chain::XorTail(chunk + 8 * blocks, length % 8, gamma);
    }
    std::size_t end = blocks;
    while (end > 0) {
        const std::size_t start = end > kWindow ? end - kWindow : 0;
        const std::size_t count = end - start;
        if (start > 0) {
            kernel.encryptBlocks(keyWords, chunk + 8 * (start - 1), gamma, count);
        } else {
            GostEncryptBlockUnder(key, startVector, gamma);
            kernel.encryptBlocks(keyWords, chunk, gamma + 8, count - 1);
        }
        XorBytes(chunk + 8 * start, gamma, 8 * count);
        end = start;
    }
}

// Encodes up to kernel.lanes chunks side by side. The chains run together until the shortest
// ends; a finished lane is parked on scratch bytes, its gamma kept for its tail.
void EncodeBatch(const lanes::Kernel& kernel, const uint32_t keyWords[8], uint8_t* const chunk[],
                 const std::size_t length[], std::size_t count, const uint8_t startVector[8],
                 const uint8_t key[32]) {
    uint8_t first[8];
    GostEncryptBlockUnder(key, startVector, first);
    uint32_t gamma1[lanes::kMaxLanes], gamma2[lanes::kMaxLanes];
    uint8_t finalGamma[lanes::kMaxLanes][8];
    std::size_t blocks[lanes::kMaxLanes];
    uint8_t scratch[lanes::kMaxLanes][8] = {};
    for (std::size_t i = 0; i < kernel.lanes; ++i) {
        gamma1[i] = Load32Le(first);
        gamma2[i] = Load32Le(first + 4);
        blocks[i] = i < count ? length[i] / 8 : 0;
        std::memcpy(finalGamma[i], first, 8);
    }
    std::size_t done = 0;
    for (;;) {
        std::size_t next = SIZE_MAX;
        for (std::size_t i = 0; i < kernel.lanes; ++i)
            if (blocks[i] > done)
                next = std::min(next, blocks[i]);
        if (next == SIZE_MAX)
            break;
        uint8_t* at[lanes::kMaxLanes];
        std::size_t stride[lanes::kMaxLanes];
        for (std::size_t i = 0; i < kernel.lanes; ++i) {
            const bool live = blocks[i] > done;
            at[i] = live ? chunk[i] + 8 * done : scratch[i];
            stride[i] = live ? 8 : 0;
        }
        kernel.cfbEncodeLanes(keyWords, at, stride, next - done, gamma1, gamma2);
        done = next;
        for (std::size_t i = 0; i < kernel.lanes; ++i) {
            if (blocks[i] == done) {
                Store32Le(finalGamma[i], gamma1[i]);
                Store32Le(finalGamma[i] + 4, gamma2[i]);
            }
        }
    }
    for (std::size_t i = 0; i < count; ++i)
        chain::XorTail(chunk[i] + 8 * blocks[i], length[i] % 8, finalGamma[i]);
}

}  // namespace

void CfbEncodeChunks(uint8_t* buffer, std::size_t length, const uint8_t startVector[8],
                     const uint8_t key[32], LanePath path) {
    const lanes::Kernel& kernel = lanes::KernelFor(path);
    uint32_t keyWords[8];
    lanes::LoadKey(key, keyWords);
    const std::size_t chunks = (length + kChunkSize - 1) / kChunkSize;
    for (std::size_t firstChunk = 0; firstChunk < chunks; firstChunk += kernel.lanes) {
        const std::size_t count = std::min(kernel.lanes, chunks - firstChunk);
        uint8_t* chunk[lanes::kMaxLanes];
        std::size_t size[lanes::kMaxLanes];
        for (std::size_t i = 0; i < count; ++i) {
            const std::size_t offset = (firstChunk + i) * kChunkSize;
            chunk[i] = buffer + offset;
            size[i] = std::min(kChunkSize, length - offset);
        }
        // A lone chunk on the scalar and AVX2 paths is one chain, block after block: their
        // lanes would carry the parked chains at the cost of live ones.
        if (count == 1 && path != LanePath::Avx512)
            chain::CfbChain<chain::Direction::Encode>(
                [key](const uint8_t* in, uint8_t* out) { GostEncryptBlockUnder(key, in, out); },
                chunk[0], size[0], startVector);
        else
            EncodeBatch(kernel, keyWords, chunk, size, count, startVector, key);
    }
    // The key's copy on this thread's stack goes with the call.
    ::explicit_bzero(keyWords, sizeof keyWords);
}

void CfbDecodeChunks(uint8_t* buffer, std::size_t length, const uint8_t startVector[8],
                     const uint8_t key[32], LanePath path) {
    const lanes::Kernel& kernel = lanes::KernelFor(path);
    uint32_t keyWords[8];
    lanes::LoadKey(key, keyWords);
    for (std::size_t offset = 0; offset < length; offset += kChunkSize)
        DecodeChunk(kernel, keyWords, buffer + offset, std::min(kChunkSize, length - offset),
                    startVector, key);
    ::explicit_bzero(keyWords, sizeof keyWords);
}

}  // namespace kestrin
