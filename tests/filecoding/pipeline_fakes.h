#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

#include "cipher/chunk_coding.h"
#include "filecoding/chunk_pipeline.h"
#include "support/libgcrypt_gost.h"
#include "support/test_support.h"

namespace kestrin::test {

constexpr std::size_t kChunk = kChunkSize;
// Batches of 3 chunks here, so that a few megabytes make several of them; the file coding
// tests run the real batch size.
constexpr std::size_t kBatchChunks = 3;
constexpr std::size_t kBatch = kBatchChunks * kChunk;

// The file coded chunk by chunk, each chunk from the start vector, by libgcrypt; the key is
// also the start vector, as the program makes them.
inline Bytes Reference(Bytes data, CodingDirection direction, const Bytes& key) {
    return GcryptCfbChunks(direction == CodingDirection::Encode, std::move(data), key.data(),
                           key.data());
}

// A source in memory whose reads can fail part way, and a sink that can fail, recording what
// the pipeline asked of them.
struct FakeFile {
    explicit FakeFile(Bytes data) : source(std::move(data)) {}
    Bytes source;
    std::size_t readable = SIZE_MAX;  // reads fail at this byte
    std::size_t readAt = 0;
    Bytes written;
    std::size_t failingWrite = SIZE_MAX;  // index of the write call that fails
    std::size_t writes = 0;

    ChunkPipeline::Reader Reader() {
        return [this](uint8_t* buffer, std::size_t size, bool& failed) {
            const std::size_t end = std::min({readAt + size, source.size(), readable});
            const std::size_t n = end > readAt ? end - readAt : 0;
            std::copy_n(source.begin() + static_cast<std::ptrdiff_t>(readAt), n, buffer);
            readAt += n;
            failed = n < size && readAt == readable;
            return n;
        };
    }
    ChunkPipeline::Writer Writer() {
        return [this](const uint8_t* buffer, std::size_t size) {
            if (writes++ == failingWrite)
                return false;
            written.insert(written.end(), buffer, buffer + size);
            return true;
        };
    }
};

// Runs the pipeline over `file`, allocated for `estimate` bytes (by default the file's length).
inline PipelineResult RunOn(FakeFile& file, CodingDirection direction, const Bytes& key,
                            std::size_t workers, int64_t estimate = -2) {
    ChunkPipeline pipeline;
    const ChunkPipeline::Plan plan{
        .workers = workers, .batchChunks = kBatchChunks, .batches = workers + 1};
    if (estimate == -2)
        estimate = static_cast<int64_t>(file.source.size());
    EXPECT_TRUE(pipeline.Allocate(estimate, plan));
    return pipeline.Run(direction, key.data(), key.data(), file.Reader(), file.Writer());
}

}  // namespace kestrin::test
