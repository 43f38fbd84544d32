#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace kestrin {

enum class CodingDirection { Encode, Decode };

enum class PipelineResult { Done, ReadFailed, WriteFailed };

// Codes a file's bytes chunk by chunk with reading, coding and writing overlapped. The calling
// thread reads batches of up to kBatchChunks whole chunks ahead and writes the coded batches
// back in file order; up to `workers` threads code batches meanwhile (encoding runs a batch's
// chunks side by side). Memory is workers + 1 batch buffers, whatever the file's length: with
// the two workers the file coders use, at most 3 × 16 = 48 chunk buffers of 1,000,000 bytes.
class ChunkPipeline {
public:
    static constexpr std::size_t kBatchChunks = 16;

    // Reads the next `size` bytes in file order; fewer only at a failure or the end.
    using Reader = std::function<std::size_t(uint8_t* buffer, std::size_t size)>;
    // Writes `size` bytes that belong at `offset`; called in file order. False on a failure.
    using Writer = std::function<bool(int64_t offset, const uint8_t* buffer, std::size_t size)>;

    ChunkPipeline() = default;
    ChunkPipeline(const ChunkPipeline&) = delete;
    ChunkPipeline& operator=(const ChunkPipeline&) = delete;

    // Threads worth starting for a file of `length` bytes: none for a single batch, else one
    // per core, two at most.
    [[nodiscard]] static std::size_t WorkersFor(int64_t length);

    // Reserves the buffers for coding `length` bytes with `workers` threads (0: the calling
    // thread codes), batches of `batchChunks` chunks. False when memory is short; nothing is
    // kept then.
    [[nodiscard]] bool Allocate(int64_t length, std::size_t workers,
                                std::size_t batchChunks = kBatchChunks);

    // Codes the `length` bytes given to Allocate, each chunk as one GostCfbEncode or
    // GostCfbDecode call from `startVector`. A read that comes up short ends the run with
    // ReadFailed, after the whole chunks read before it are coded and written; a failed write
    // ends it at once with WriteFailed, and nothing after it is written. Either way, every
    // chunk before the failing one is written first, as a chunk-by-chunk loop would leave it.
    [[nodiscard]] PipelineResult Run(CodingDirection direction, const uint8_t key[32],
                                     const uint8_t startVector[8], const Reader& read,
                                     const Writer& write);

private:
    struct Slot {
        std::unique_ptr<uint8_t[]> data;
        int64_t offset = 0;
        std::size_t bytes = 0;    // whole chunks read into data
        bool readFailed = false;  // the read after those came up short
        bool coded = false;
    };

    int64_t m_length = 0;
    std::size_t m_capacity = 0;
    std::size_t m_workers = 0;
    std::vector<Slot> m_slots;
};

}  // namespace kestrin
