#include "filecoding/chunk_pipeline.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "cipher/chunk_coding.h"
#include "cipher/feedback_coding.h"
#include "support/test_support.h"

namespace kestrin {
namespace {

using test::Bytes;
constexpr std::size_t kChunk = kCfbChunkSize;
// Batches of 3 chunks here, so that a few megabytes make several of them; the file coding
// tests run the real batch size.
constexpr std::size_t kBatchChunks = 3;
constexpr std::size_t kBatch = kBatchChunks * kChunk;

// One GostCfbEncode or GostCfbDecode call per chunk, as a chunk-by-chunk loop codes a file.
Bytes Reference(Bytes data, CodingDirection direction, const Bytes& key) {
    for (std::size_t at = 0; at < data.size(); at += kChunk) {
        const auto size = static_cast<int32_t>(std::min(kChunk, data.size() - at));
        if (direction == CodingDirection::Encode)
            GostCfbEncode(data.data() + at, size, key.data(), key.data());
        else
            GostCfbDecode(data.data() + at, size, key.data(), key.data());
    }
    return data;
}

// A source in memory that can come up short, and a sink that can fail, recording what the
// pipeline asked of them.
struct FakeFile {
    explicit FakeFile(Bytes data) : source(std::move(data)) {}
    Bytes source;
    std::size_t readable = SIZE_MAX;  // reads stop short at this byte
    std::size_t readAt = 0;
    Bytes written;
    std::size_t failingWrite = SIZE_MAX;  // index of the write call that fails
    std::size_t writes = 0;
    bool outOfOrder = false;

    ChunkPipeline::Reader Reader() {
        return [this](uint8_t* buffer, std::size_t size) {
            const std::size_t end = std::min({readAt + size, source.size(), readable});
            const std::size_t n = end > readAt ? end - readAt : 0;
            std::copy_n(source.begin() + static_cast<std::ptrdiff_t>(readAt), n, buffer);
            readAt += n;
            return n;
        };
    }
    ChunkPipeline::Writer Writer() {
        return [this](int64_t offset, const uint8_t* buffer, std::size_t size) {
            if (writes++ == failingWrite)
                return false;
            outOfOrder |= static_cast<std::size_t>(offset) != written.size();
            written.insert(written.end(), buffer, buffer + size);
            return true;
        };
    }
};

PipelineResult RunOn(FakeFile& file, CodingDirection direction, const Bytes& key,
                     std::size_t workers) {
    ChunkPipeline pipeline;
    const ChunkPipeline::Plan plan{
        .workers = workers, .batchChunks = kBatchChunks, .batches = workers + 1};
    EXPECT_TRUE(pipeline.Allocate(static_cast<int64_t>(file.source.size()), plan));
    return pipeline.Run(direction, key.data(), key.data(), file.Reader(), file.Writer());
}

struct LengthCase {
    const char* what;
    std::size_t length;
};
constexpr LengthCase kLengths[] = {
    {"nothing", 0},
    {"under one chunk", 999'999},
    {"3 chunks and a tail", 3 * kChunk + 12'345},
    {"a full batch", kBatch},
    {"7 chunks and a tail: three batches, the last partly filled", 7 * kChunk + 5},
};

TEST(ChunkPipeline, CodesEveryChunkAsTheReferenceOnAnyNumberOfThreads) {
    const Bytes key = test::PseudoRandomBytes(32, 1);
    for (const LengthCase& c : kLengths) {
        const Bytes plain = test::PseudoRandomBytes(c.length, c.length);
        const Bytes coded = Reference(plain, CodingDirection::Encode, key);
        for (const std::size_t workers : {0u, 1u, 2u}) {
            SCOPED_TRACE(testing::Message() << c.what << ", " << workers << " workers");
            FakeFile encoding(plain);
            ASSERT_EQ(RunOn(encoding, CodingDirection::Encode, key, workers), PipelineResult::Done);
            ASSERT_TRUE(encoding.written == coded);
            EXPECT_FALSE(encoding.outOfOrder);

            FakeFile decoding(coded);
            ASSERT_EQ(RunOn(decoding, CodingDirection::Decode, key, workers), PipelineResult::Done);
            ASSERT_TRUE(decoding.written == plain);
        }
    }
}

TEST(ChunkPipeline, AShortReadEndsAfterTheWholeChunksBeforeItAreWritten) {
    const Bytes key = test::PseudoRandomBytes(32, 2);
    const Bytes plain = test::PseudoRandomBytes(7 * kChunk + 5, 3);
    const Bytes coded = Reference(plain, CodingDirection::Encode, key);
    // In the first batch, at a chunk boundary, inside a later batch, in the tail.
    for (const std::size_t readable :
         {std::size_t{0}, 2 * kChunk, kBatch + kChunk + 1, 7 * kChunk + 2}) {
        for (const std::size_t workers : {0u, 2u}) {
            SCOPED_TRACE(testing::Message()
                         << "readable " << readable << ", " << workers << " workers");
            FakeFile file(plain);
            file.readable = readable;
            EXPECT_EQ(RunOn(file, CodingDirection::Encode, key, workers),
                      PipelineResult::ReadFailed);
            const std::size_t whole = readable / kChunk * kChunk;
            ASSERT_EQ(file.written.size(), whole);
            EXPECT_TRUE(std::equal(file.written.begin(), file.written.end(), coded.begin()));
            EXPECT_FALSE(file.outOfOrder);
        }
    }
}

TEST(ChunkPipeline, AFailedWriteEndsAtOnceAndNothingAfterItIsWritten) {
    const Bytes key = test::PseudoRandomBytes(32, 4);
    const Bytes coded = test::PseudoRandomBytes(7 * kChunk + 5, 5);
    const Bytes plain = Reference(coded, CodingDirection::Decode, key);
    for (const std::size_t failing : {0u, 1u, 2u}) {
        for (const std::size_t workers : {0u, 2u}) {
            SCOPED_TRACE(testing::Message()
                         << "write " << failing << " fails, " << workers << " workers");
            FakeFile file(coded);
            file.failingWrite = failing;
            EXPECT_EQ(RunOn(file, CodingDirection::Decode, key, workers),
                      PipelineResult::WriteFailed);
            EXPECT_EQ(file.writes, failing + 1) << "no write after the failed one";
            ASSERT_EQ(file.written.size(), failing * kBatch);
            EXPECT_TRUE(std::equal(file.written.begin(), file.written.end(), plain.begin()));
        }
    }
}

TEST(ChunkPipeline, ThreadsOnlyForFilesOverOneBatchAndNeverOver48ChunkBuffers) {
    for (const CodingDirection direction : {CodingDirection::Encode, CodingDirection::Decode}) {
        const ChunkPipeline::Plan single = ChunkPipeline::PlanFor(0, direction);
        const auto batch = static_cast<int64_t>(single.batchChunks * kChunk);
        for (const int64_t length : {int64_t{0}, int64_t{1}, batch}) {
            const ChunkPipeline::Plan plan = ChunkPipeline::PlanFor(length, direction);
            EXPECT_EQ(plan.workers, 0u);
            EXPECT_EQ(plan.batches, 1u);
        }
        for (const int64_t length : {batch + 1, int64_t{1} << 40}) {
            const ChunkPipeline::Plan plan = ChunkPipeline::PlanFor(length, direction);
            EXPECT_GE(plan.workers, 1u);
            EXPECT_LE(plan.workers, 2u);
            EXPECT_GE(plan.batches, plan.workers + 1)
                << "a batch to read or write beside those coded";
            EXPECT_LE(plan.batches * plan.batchChunks, 48u);
        }
    }
    EXPECT_EQ(ChunkPipeline::PlanFor(int64_t{1} << 40, CodingDirection::Encode).batchChunks, 16u)
        << "encoding fills the 16 lanes";
}

}  // namespace
}  // namespace kestrin
