/*
 * Tests ChunkPipeline through fakes: RunOn drives a FakeFile in one direction with a given number
 * of workers, and the written bytes are compared with Reference, which codes the whole input at
 * once. The cases cover lengths around chunk and batch edges, reads that stop early, writes that
 * fail, wrong length estimates, and the limits on the plan that PlanFor picks. The output must
 * match byte for byte whatever the number of threads.
 */
#include "filecoding/chunk_pipeline.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "filecoding/pipeline_fakes.h"
#include "support/test_support.h"

namespace kestrin {
namespace {

using test::Bytes;
using test::FakeFile;
using test::kBatch;
using test::kBatchChunks;
using test::kChunk;
using test::Reference;
using test::RunOn;

struct LengthCase {
    const char* what;
    std::size_t length;
};
// The lengths sit at the edges: empty, just under one chunk, a partial tail, an exact batch, and
// three batches with the last one partly filled.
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
        // The data is seeded by its length, so each case gets different bytes.
        const Bytes plain = test::PseudoRandomBytes(c.length, c.length);
        const Bytes coded = Reference(plain, CodingDirection::Encode, key);
        // Every length runs with 0, 1 and 2 workers, and the same reference is expected each time.
        for (const std::size_t workers : {0u, 1u, 2u}) {
            SCOPED_TRACE(testing::Message() << c.what << ", " << workers << " workers");
            FakeFile encoding(plain);
            ASSERT_EQ(RunOn(encoding, CodingDirection::Encode, key, workers), PipelineResult::Done);
            ASSERT_TRUE(encoding.written == coded);

            // Decoding the coded bytes must give back the plain bytes, so each run checks both
            // directions.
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
            // Only whole chunks before the stop are written: readable kBatch + kChunk + 1 gives
            // kBatch + kChunk, and 7 * kChunk + 2 gives 7 * kChunk. A stop exactly at 2 * kChunk
            // still fails, but it keeps both chunks.
            const std::size_t whole = readable / kChunk * kChunk;
            ASSERT_EQ(file.written.size(), whole);
            // The written bytes must be the start of the full coding.
            EXPECT_TRUE(std::equal(file.written.begin(), file.written.end(), coded.begin()));
        }
    }
}

// A file is read to its end, whatever length it said: one that grew, one in /proc that says
// 0, a stream whose length nobody knows, one that shrank.
TEST(ChunkPipeline, ReadsToTheEndWhateverLengthItWasGiven) {
    const Bytes key = test::PseudoRandomBytes(32, 6);
    const Bytes plain = test::PseudoRandomBytes(7 * kChunk + 5, 7);
    const Bytes coded = Reference(plain, CodingDirection::Encode, key);
    // The estimates are zero, -1 (unknown), too small, one batch, and far too large (20 chunks for
    // a file of just over 7). Every run must still read to the real end.
    for (const int64_t estimate :
         {int64_t{0}, int64_t{-1}, int64_t{1}, static_cast<int64_t>(kChunk + 3),
          static_cast<int64_t>(kBatch), static_cast<int64_t>(20 * kChunk)}) {
        for (const std::size_t workers : {0u, 2u}) {
            SCOPED_TRACE(testing::Message()
                         << "estimate " << estimate << ", " << workers << " workers");
            FakeFile file(plain);
            // The fifth argument is the length estimate passed to the pipeline.
            ASSERT_EQ(RunOn(file, CodingDirection::Encode, key, workers, estimate),
                      PipelineResult::Done);
            EXPECT_TRUE(file.written == coded);
        }
    }
}

TEST(ChunkPipeline, AFailedWriteEndsAtOnceAndNothingAfterItIsWritten) {
    const Bytes key = test::PseudoRandomBytes(32, 4);
    // Here the coded bytes are random and the plain bytes come from decoding them, because
    // decoding is the direction under test.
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
            // writes counts attempts, including the failed one, so failing + 1 shows the pipeline
            // stopped at once.
            EXPECT_EQ(file.writes, failing + 1) << "no write after the failed one";
            // Each successful write is one full batch: when write 2 fails, 2 * kBatch bytes
            // remain.
            ASSERT_EQ(file.written.size(), failing * kBatch);
            EXPECT_TRUE(std::equal(file.written.begin(), file.written.end(), plain.begin()));
        }
    }
}

TEST(ChunkPipeline, ThreadsOnlyForFilesOverOneBatchAndNeverOver48ChunkBuffers) {
    for (const CodingDirection direction : {CodingDirection::Encode, CodingDirection::Decode}) {
        // A zero length gives the batch size used as the threshold for using threads.
        const ChunkPipeline::Plan single = ChunkPipeline::PlanFor(0, direction);
        const auto batch = static_cast<int64_t>(single.batchChunks * kChunk);
        for (const int64_t length : {int64_t{0}, int64_t{1}, batch}) {
            const ChunkPipeline::Plan plan = ChunkPipeline::PlanFor(length, direction);
            EXPECT_EQ(plan.workers, 0u);
            EXPECT_EQ(plan.batches, 1u);
        }
        // One byte past a batch and a 2^40-byte file must both get 1 or 2 workers.
        for (const int64_t length : {batch + 1, int64_t{1} << 40}) {
            const ChunkPipeline::Plan plan = ChunkPipeline::PlanFor(length, direction);
            EXPECT_GE(plan.workers, 1u);
            EXPECT_LE(plan.workers, 2u);
            EXPECT_GE(plan.batches, plan.workers + 1)
                << "a batch to read or write beside those coded";
            // However long the file, batches × batchChunks stays at or below 48 chunk buffers.
            EXPECT_LE(plan.batches * plan.batchChunks, 48u);
        }
    }
    EXPECT_EQ(ChunkPipeline::PlanFor(int64_t{1} << 40, CodingDirection::Encode).batchChunks, 16u)
        << "encoding fills the 16 lanes";
}

}  // namespace
}  // namespace kestrin
