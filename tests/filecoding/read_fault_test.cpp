// Coding when reads come up short part way, or writes fail. read() is replaced for this whole
// program, so it runs on its own, apart from the other tests.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <sys/resource.h>
#include <unistd.h>
#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdint>
#include <set>

#include "cipher/chunk_coding.h"
#include "filecoding/file_coding_fixture.h"

namespace {

// Bytes that reads may still deliver before every later read finds the end of the file;
// negative: reads are left alone.
std::atomic<int64_t> g_bytesBeforeShortRead{-1};

}  // namespace

extern "C" ssize_t read(int fd, void* buffer, size_t size) {
    using Read = ssize_t (*)(int, void*, size_t);
    static const auto real = reinterpret_cast<Read>(::dlsym(RTLD_NEXT, "read"));
    int64_t left = g_bytesBeforeShortRead.load();
    for (;;) {
        if (left < 0)
            return real(fd, buffer, size);
        const auto allowed = std::min<int64_t>(left, static_cast<int64_t>(size));
        if (g_bytesBeforeShortRead.compare_exchange_weak(left, left - allowed)) {
            if (allowed == 0)
                return 0;
            const ssize_t n = real(fd, buffer, static_cast<size_t>(allowed));
            if (n < allowed)
                g_bytesBeforeShortRead.fetch_add(allowed - std::max<ssize_t>(n, 0));
            return n;
        }
    }
}

namespace kestrin {
namespace {

enum class Fault { ShortRead, FullDisk };

// Arms a fault for the life of the object: after `bytes` bytes, reads come up short (as when
// the file shrinks under the program), or files cannot grow (as on a disk that fills up).
class InjectedFault {
public:
    InjectedFault(Fault fault, int64_t bytes) : m_fault(fault) {
        if (fault == Fault::ShortRead) {
            g_bytesBeforeShortRead.store(bytes);
            return;
        }
        m_handler = std::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &m_previous);
        rlimit limit = m_previous;
        limit.rlim_cur = static_cast<rlim_t>(bytes);
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~InjectedFault() {
        if (m_fault == Fault::ShortRead) {
            g_bytesBeforeShortRead.store(-1);
            return;
        }
        ::setrlimit(RLIMIT_FSIZE, &m_previous);
        std::signal(SIGXFSZ, m_handler);
    }
    InjectedFault(const InjectedFault&) = delete;
    InjectedFault& operator=(const InjectedFault&) = delete;

private:
    Fault m_fault;
    rlimit m_previous{};
    void (*m_handler)(int) = SIG_DFL;
};

struct FaultCase {
    const char* what;
    Fault fault;
    std::size_t length;
    std::size_t failingChunk;  // the fault strikes half way through this chunk
    const char* encodeText;
    const char* decodeText;
    const char* inPlaceText;
};

TEST_F(FileCodingTest, FailuresPartWayAreReportedOnceAndLeaveNoHalfWrittenOutput) {
    const FaultCase cases[] = {
        {"short read in the second chunk", Fault::ShortRead, 2'500'000, 1,
         "Error read file a", "Error read file crcopy_a", "Error read file inplace"},
        {"full disk in the second chunk", Fault::FullDisk, 2'500'000, 1,
         "Error write file a", "Error write to file a", "Error write to file inplace"},
        {"short read in a later batch", Fault::ShortRead, kManyBatches, 20,
         "Error read file a", "Error read file crcopy_a", "Error read file inplace"},
        {"full disk in a later batch", Fault::FullDisk, kManyBatches, 20,
         "Error write file a", "Error write to file a", "Error write to file inplace"},
    };
    const Bytes old = test::BytesOf("a file that stood at the output's name");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Bytes plain = test::PseudoRandomBytes(c.length, c.failingChunk);
        const Bytes coded = ReferenceCoding(true, plain, "secret7");
        const auto limit = static_cast<int64_t>(c.failingChunk * kChunkSize + kChunkSize / 2);

        notifier.reports.clear();
        WriteFileBytes(dir / "a", plain);
        WriteFileBytes(dir / "crcopy_a", old);
        {
            const InjectedFault fault(c.fault, limit);
            EXPECT_FALSE(Encode("a"));
        }
        ExpectOneWarning("File encoding", c.encodeText);
        EXPECT_TRUE(ReadFileBytes(dir / "crcopy_a") == old);
        EXPECT_TRUE(ReadFileBytes(dir / "a") == plain);

        notifier.reports.clear();
        WriteFileBytes(dir / "crcopy_a", coded);
        WriteFileBytes(dir / "a", old);
        {
            const InjectedFault fault(c.fault, limit);
            EXPECT_FALSE(Decode("crcopy_a"));
        }
        ExpectOneWarning("Decoding file", c.decodeText);
        EXPECT_TRUE(ReadFileBytes(dir / "a") == old);
        EXPECT_TRUE(ReadFileBytes(dir / "crcopy_a") == coded);

        // In place the chunks before the failing one are decoded, the length never changes,
        // and the chunks after it are still coded; the failing chunk itself is untouched
        // after a short read and may be partly written after a failed write.
        notifier.reports.clear();
        WriteFileBytes(dir / "inplace", coded);
        {
            const InjectedFault fault(c.fault, limit);
            EXPECT_FALSE(Decode("inplace"));
        }
        ExpectOneWarning("Decoding file", c.inPlaceText);
        const Bytes after = ReadFileBytes(dir / "inplace");
        ASSERT_EQ(after.size(), coded.size());
        const auto decodedEnd = static_cast<std::ptrdiff_t>(c.failingChunk * kChunkSize);
        const auto codedFrom = static_cast<std::ptrdiff_t>(
            (c.failingChunk + (c.fault == Fault::FullDisk ? 1 : 0)) * kChunkSize);
        EXPECT_TRUE(std::equal(plain.begin(), plain.begin() + decodedEnd, after.begin()));
        EXPECT_TRUE(std::equal(coded.begin() + codedFrom, coded.end(), after.begin() + codedFrom));
        EXPECT_EQ(Listing(), (std::set<std::string>{"a", "crcopy_a", "inplace"}));
    }
}

}  // namespace
}  // namespace kestrin
