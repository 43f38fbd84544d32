#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace kestrin {

enum class CodingDirection { Encode, Decode };

enum class PipelineResult { Done, ReadFailed, WriteFailed };

// Codes a file's bytes chunk by chunk with reading, coding and writing overlapped: a reader
// thread reads batches of whole chunks ahead, worker threads code them (encoding runs a
// batch's chunks side by side), and the calling thread writes the coded batches back in file
// order. A file of one batch is read, coded and written on the calling thread alone.
// Memory is a fixed number of batch buffers, whatever the file's length: 48 chunk buffers of
// 1,000,000 bytes at most (3 batches of 16 chunks encoding, 6 of 8 decoding).
class ChunkPipeline {
public:
    // How a file is cut up and how many threads code it.
    struct Plan {
        std::size_t workers = 0;  // coding threads; 0: everything on the calling thread
        std::size_t batchChunks = 16;
        std::size_t batches = 1;  // buffers
    };

    // Reads the next `size` bytes in file order; fewer only at the end or a failure, which it
    // tells by setting `failed`.
    using Reader = std::function<std::size_t(uint8_t* buffer, std::size_t size, bool& failed)>;
    // Writes the next `size` bytes; called in file order. False on a failure.
    using Writer = std::function<bool(const uint8_t* buffer, std::size_t size)>;

    ChunkPipeline() = default;
    ChunkPipeline(const ChunkPipeline&) = delete;
    ChunkPipeline& operator=(const ChunkPipeline&) = delete;

    // The plan for a file of about `length` bytes (-1: not known, a stream): one batch and no
    // threads when it fits in one; else WorkerThreadCount() coding threads.
    [[nodiscard]] static Plan PlanFor(int64_t length, CodingDirection direction);

    // Reserves the buffers for coding about `length` bytes (-1: not known) by `plan`: whole
    // chunks, at least one. False when memory is short; nothing is kept then.
    [[nodiscard]] bool Allocate(int64_t length, const Plan& plan);

    // Codes everything the reader gives until it ends, whatever the length given to Allocate,
    // each chunk as one GostCfbEncode or GostCfbDecode call from `startVector`. A failed read
    // ends the run with ReadFailed, after the whole chunks read before it are coded and
    // written; a failed write ends it at once with WriteFailed, and nothing after it is
    // written. Either way, every chunk before the failing one is written first, as a
    // chunk-by-chunk loop would leave it.
    [[nodiscard]] PipelineResult Run(CodingDirection direction, const uint8_t key[32],
                                     const uint8_t startVector[8], const Reader& read,
                                     const Writer& write);

private:
    struct Slot {
        std::unique_ptr<uint8_t[]> data;
        std::size_t bytes = 0;    // read into data: whole chunks unless the input ended there
        bool last = false;        // the input ended, or failed, after these bytes
        bool readFailed = false;  // the read after those failed
        bool coded = false;
    };

    // Fills `slot` with the next batch.
    void ReadInto(Slot& slot, const Reader& read) const;
    PipelineResult RunHere(CodingDirection direction, const uint8_t key[32],
                           const uint8_t startVector[8], const Reader& read, const Writer& write);

    std::size_t m_capacity = 0;
    std::size_t m_workers = 0;
    std::vector<Slot> m_slots;
};

}  // namespace kestrin
