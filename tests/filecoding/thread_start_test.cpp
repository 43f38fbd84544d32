// The pipeline when threads cannot be started. pthread_create is replaced for this whole
// program, so it runs on its own, apart from the other tests.
#include "filecoding/chunk_pipeline.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <pthread.h>
#include <atomic>
#include <cerrno>

#include "filecoding/pipeline_fakes.h"
#include "support/test_support.h"

namespace {

// Thread starts still to be let through before every later one fails; negative: no failures.
std::atomic<int> g_startsBeforeFailure{-1};

}  // namespace

extern "C" int pthread_create(pthread_t* thread, const pthread_attr_t* attributes,
                              void* (*start)(void*), void* argument) {
    using Create = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);
    static const auto real = reinterpret_cast<Create>(::dlsym(RTLD_NEXT, "pthread_create"));
    int left = g_startsBeforeFailure.load();
    while (left >= 0) {
        if (left == 0)
            return EAGAIN;
        if (g_startsBeforeFailure.compare_exchange_weak(left, left - 1))
            break;
    }
    return real(thread, attributes, start, argument);
}

namespace kestrin {
namespace {

using test::Bytes;

TEST(ChunkPipeline, WhenAThreadCannotStartTheCallingThreadCodesEverythingFromTheStart) {
    const Bytes key = test::PseudoRandomBytes(32, 2);
    // Far more than the buffers hold, so a reader that had started would be well ahead.
    const Bytes plain = test::PseudoRandomBytes(20 * test::kChunk + 777, 3);
    const Bytes coded = test::Reference(plain, CodingDirection::Encode, key);
    for (const int startsBeforeFailure : {0, 1, 2, -1}) {
        SCOPED_TRACE(testing::Message() << startsBeforeFailure << " threads start");
        for (const auto direction : {CodingDirection::Encode, CodingDirection::Decode}) {
            const bool encode = direction == CodingDirection::Encode;
            test::FakeFile file(encode ? plain : coded);
            g_startsBeforeFailure = startsBeforeFailure;
            const PipelineResult result = test::RunOn(file, direction, key, 2);
            g_startsBeforeFailure = -1;
            ASSERT_EQ(result, PipelineResult::Done);
            EXPECT_TRUE(file.written == (encode ? coded : plain));
        }
    }
}

}  // namespace
}  // namespace kestrin
