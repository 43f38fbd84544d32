// Coding and hashing when the system fails part way: reads that come up short or fail with
// EIO, files that cannot grow (EFBIG, a full file system), file systems without unnamed files
// or without renameat2's flags and links (NFS, FUSE), files that change while they are read,
// and stops at the last moments of a run. read(), open(), fsync(), renameat2() and linkat()
// are replaced for this whole program, so it runs on its own, apart from the other tests.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdarg>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>

#include "checksum/file_digest.h"
#include "cipher/chunk_coding.h"
#include "filecoding/file_coding_fixture.h"

namespace {

// Bytes that reads may still deliver before every later read fails; negative: reads are left
// alone. The failure is the end of the file (errno 0) or g_readErrno.
std::atomic<int64_t> g_bytesBeforeReadFault{-1};
std::atomic<int> g_readErrno{0};
// Whether open() answers O_TMPFILE as a file system without unnamed files does, and how
// often it did.
std::atomic<bool> g_noUnnamedFiles{false};
std::atomic<int> g_unnamedRefused{0};
// Data reads (of 1000 bytes or more, on descriptors past the standard ones) still to let
// through before g_change runs, once; negative: none armed.
std::atomic<int> g_readsBeforeChange{-1};
std::function<void()> g_change;
// Whether the next fsync() asks for a stop (g_stopAsked) while it runs.
std::atomic<bool> g_stopInFsync{false};
std::atomic<bool> g_stopAsked{false};
// What the file system refuses: renameat2's flags (EINVAL), and links too (EPERM).
std::atomic<bool> g_noRenameFlags{false};
std::atomic<bool> g_noLinks{false};
std::atomic<int> g_refusals{0};

}  // namespace

extern "C" int fsync(int fd) {
    using Fsync = int (*)(int);
    static const auto real = reinterpret_cast<Fsync>(::dlsym(RTLD_NEXT, "fsync"));
    if (g_stopInFsync.exchange(false))
        g_stopAsked = true;
    return real(fd);
}

extern "C" int renameat2(int fromDir, const char* from, int toDir, const char* to, unsigned flags) {
    using Rename = int (*)(int, const char*, int, const char*, unsigned);
    static const auto real = reinterpret_cast<Rename>(::dlsym(RTLD_NEXT, "renameat2"));
    if (flags != 0 && g_noRenameFlags.load()) {
        ++g_refusals;
        errno = EINVAL;
        return -1;
    }
    return real(fromDir, from, toDir, to, flags);
}

extern "C" int linkat(int fromDir, const char* from, int toDir, const char* to, int flags) {
    using Link = int (*)(int, const char*, int, const char*, int);
    static const auto real = reinterpret_cast<Link>(::dlsym(RTLD_NEXT, "linkat"));
    if (g_noLinks.load()) {
        ++g_refusals;
        errno = EPERM;
        return -1;
    }
    return real(fromDir, from, toDir, to, flags);
}

extern "C" ssize_t read(int fd, void* buffer, size_t size) {
    using Read = ssize_t (*)(int, void*, size_t);
    static const auto real = reinterpret_cast<Read>(::dlsym(RTLD_NEXT, "read"));
    if (fd > 2 && size >= 1000 && g_readsBeforeChange.load() >= 0 &&
        g_readsBeforeChange.fetch_sub(1) == 0)
        g_change();
    int64_t left = g_bytesBeforeReadFault.load();
    for (;;) {
        if (left < 0)
            return real(fd, buffer, size);
        const auto allowed = std::min<int64_t>(left, static_cast<int64_t>(size));
        if (g_bytesBeforeReadFault.compare_exchange_weak(left, left - allowed)) {
            if (allowed == 0) {
                const int error = g_readErrno.load();
                if (error == 0)
                    return 0;
                errno = error;
                return -1;
            }
            const ssize_t n = real(fd, buffer, static_cast<size_t>(allowed));
            if (n < allowed)
                g_bytesBeforeReadFault.fetch_add(allowed - std::max<ssize_t>(n, 0));
            return n;
        }
    }
}

extern "C" int open(const char* path, int flags, ...) {
    using Open = int (*)(const char*, int, ...);
    static const auto real = reinterpret_cast<Open>(::dlsym(RTLD_NEXT, "open"));
    mode_t mode = 0;
    if ((flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE) {
        va_list args;
        va_start(args, flags);
        mode = static_cast<mode_t>(va_arg(args, int));
        va_end(args);
    }
    if ((flags & O_TMPFILE) == O_TMPFILE && g_noUnnamedFiles.load()) {
        ++g_unnamedRefused;
        errno = EOPNOTSUPP;
        return -1;
    }
    return real(path, flags, mode);
}

namespace kestrin {
namespace {

enum class Fault { ShortRead, ReadError, FileTooLarge };

// Arms a fault for the life of the object: after `bytes` bytes, reads come up short (as when
// the file shrinks under the program) or fail with EIO (a bad block), or files cannot grow
// past `bytes` (RLIMIT_FSIZE: writes fail with EFBIG, SIGXFSZ ignored as the programs do).
class InjectedFault {
public:
    InjectedFault(Fault fault, int64_t bytes) : m_fault(fault) {
        if (fault != Fault::FileTooLarge) {
            g_readErrno.store(fault == Fault::ReadError ? EIO : 0);
            g_bytesBeforeReadFault.store(bytes);
            return;
        }
        m_handler = std::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &m_previous);
        rlimit limit = m_previous;
        limit.rlim_cur = static_cast<rlim_t>(bytes);
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~InjectedFault() {
        if (m_fault != Fault::FileTooLarge) {
            g_bytesBeforeReadFault.store(-1);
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

// Runs the fixture's test both where outputs are made without a name and where they are
// made as named temporaries (file systems without O_TMPFILE).
class FaultTest : public FileCodingTest, public ::testing::WithParamInterface<bool> {
protected:
    FaultTest() {
        g_noUnnamedFiles.store(GetParam());
        g_unnamedRefused.store(0);
    }
    ~FaultTest() override { g_noUnnamedFiles.store(false); }

    // Whether the outputs were made the way the parameter says.
    static bool RoadTaken() { return !GetParam() || g_unnamedRefused.load() > 0; }
};

INSTANTIATE_TEST_SUITE_P(Outputs, FaultTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& named) {
                             return named.param ? "named" : "unnamed";
                         });

struct FaultCase {
    const char* what;
    Fault fault;
    std::size_t length;
    std::size_t failingChunk;  // the fault strikes half way through this chunk
    int error;                 // the errno reported
};

TEST_P(FaultTest, FailuresPartWayAreReportedOnceAndLeaveEveryFileAsItWas) {
    const FaultCase cases[] = {
        {"short read in the second chunk", Fault::ShortRead, 2'500'000, 1, 0},
        {"read error in the second chunk", Fault::ReadError, 2'500'000, 1, EIO},
        {"file too large in the second chunk", Fault::FileTooLarge, 2'500'000, 1, EFBIG},
        {"read error in a later batch", Fault::ReadError, kManyBatches, 20, EIO},
        {"file too large in a later batch", Fault::FileTooLarge, kManyBatches, 20, EFBIG},
    };
    const Bytes old = test::BytesOf("a file that stood at the output's name");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A read names the file read, a write the file written.
        const bool writes = c.fault == Fault::FileTooLarge;
        const FailureKind kind = writes ? FailureKind::Write : FailureKind::Read;
        const Bytes plain = test::PseudoRandomBytes(c.length, c.failingChunk);
        const Bytes coded = ReferenceCoding(true, plain, "secret7");
        const auto limit = static_cast<int64_t>(c.failingChunk * kChunkSize + kChunkSize / 2);

        notifier.Clear();
        WriteFileBytes(dir / "a", plain);
        WriteFileBytes(dir / "crcopy_a", old);
        {
            const InjectedFault fault(c.fault, limit);
            EXPECT_FALSE(Encode("a"));
        }
        ExpectOneFailure({kind, kEncoding, "a", "crcopy_a", writes ? "crcopy_a" : "a"});
        ASSERT_EQ(notifier.failures.size(), 1u);
        EXPECT_EQ(notifier.failures[0].error, c.error);
        EXPECT_TRUE(ReadFileBytes(dir / "crcopy_a") == old);
        EXPECT_TRUE(ReadFileBytes(dir / "a") == plain);

        notifier.Clear();
        WriteFileBytes(dir / "crcopy_a", coded);
        WriteFileBytes(dir / "a", old);
        {
            const InjectedFault fault(c.fault, limit);
            EXPECT_FALSE(Decode("crcopy_a"));
        }
        ExpectOneFailure({kind, kDecoding, "crcopy_a", "a", writes ? "a" : "crcopy_a"});
        EXPECT_TRUE(ReadFileBytes(dir / "a") == old);
        EXPECT_TRUE(ReadFileBytes(dir / "crcopy_a") == coded);

        // In place the new file never takes the name: the coded file stays whole.
        notifier.Clear();
        WriteFileBytes(dir / "inplace", coded);
        {
            const InjectedFault fault(c.fault, limit);
            EXPECT_FALSE(Decode("inplace"));
        }
        ExpectOneFailure({kind, kInPlace, "inplace", "inplace", "inplace"});
        EXPECT_TRUE(ReadFileBytes(dir / "inplace") == coded);
        EXPECT_EQ(Listing(), (std::set<std::string>{"a", "crcopy_a", "inplace"}));
    }
    EXPECT_TRUE(RoadTaken());
}

TEST_P(FaultTest, OutputsInEveryModeAreWholeAndNothingElseIsLeft) {
    const Bytes plain = test::PseudoRandomBytes(kManyBatches, 31);
    const Bytes coded = ReferenceCoding(true, plain, "secret7");
    WriteFileBytes(dir / "a", plain);
    WriteFileBytes(dir / "crcopy_a", test::BytesOf("an old copy that the new one replaces"));
    ASSERT_TRUE(Encode("a"));
    EXPECT_TRUE(ReadFileBytes(dir / "crcopy_a") == coded);
    fs::remove(dir.Path() / "a");
    ASSERT_TRUE(Decode("crcopy_a"));
    EXPECT_TRUE(ReadFileBytes(dir / "a") == plain);
    fs::copy_file(dir.Path() / "crcopy_a", dir.Path() / "inplace");
    ASSERT_TRUE(Decode("inplace"));
    EXPECT_TRUE(ReadFileBytes(dir / "inplace") == plain);
    EXPECT_TRUE(notifier.Silent());
    EXPECT_EQ(Listing(), (std::set<std::string>{"a", "crcopy_a", "inplace"}));
    EXPECT_TRUE(RoadTaken());
}

TEST(FileDigestFaults, AReadThatFailsPartWayGivesMinusOneAndSaysWhy) {
    const test::TempDir dir;
    const Bytes data = test::PseudoRandomBytes(200'000, 32);
    WriteFileBytes(dir / "f", data);
    Digest digest;
    HashFailure why;
    {
        const InjectedFault fault(Fault::ReadError, 100'000);
        EXPECT_EQ(HashFile(dir / "f", digest, &why), -1);
    }
    EXPECT_EQ(digest, Digest{});
    EXPECT_TRUE(why.opened);
    EXPECT_EQ(why.error, EIO);
    {
        const InjectedFault fault(Fault::ReadError, 100'000);
        const std::vector<FileChecksum> sums = HashFiles({dir / "f"});
        EXPECT_EQ(sums[0].result, -1);
    }
    EXPECT_EQ(HashFile(dir / "f", digest), 0) << "the same file, read whole";
}

// Runs `body` in a child process with a small tmpfs of its own mounted at `dir` (in a mount
// namespace of its own, so nothing outside sees it) and `dir` made current; its result is
// the child's exit status: 0 when every check held, else the number of the first that did not.
// Skips when the system lets this process mount nothing.
template <typename Body>
void OnSmallFileSystem(const std::string& dir, const char* size, Body body) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const uid_t uid = ::geteuid();
        const gid_t gid = ::getegid();
        if (::unshare(CLONE_NEWNS) != 0) {
            // Not root: a user namespace of our own gives the right to mount in it.
            if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
                ::_exit(100);
            std::ofstream("/proc/self/setgroups") << "deny";
            std::ofstream("/proc/self/uid_map") << "0 " << uid << " 1";
            std::ofstream("/proc/self/gid_map") << "0 " << gid << " 1";
        }
        if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount("tmpfs", dir.c_str(), "tmpfs", 0, size) != 0 || ::chdir(dir.c_str()) != 0)
            ::_exit(100);
        ::_exit(body());
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 100)
        GTEST_SKIP() << "no way to mount a small file system here";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "check " << WEXITSTATUS(status) << " failed";
}

TEST_P(FaultTest, AFullFileSystemLeavesTheCodedFileWholeAndNothingBehind) {
    // 3 MB of coded bytes in a 4 MB file system: no room for the decoded copy beside them.
    const Bytes plain = test::PseudoRandomBytes(3'000'000, 33);
    const Bytes coded = ReferenceCoding(true, plain, "secret7");
    const std::string mountPoint = dir / "small";
    fs::create_directories(mountPoint);
    OnSmallFileSystem(mountPoint, "size=4m", [&] {
        test::RecordingNotifier recorded;
        WriteFileBytes("inplace", coded);
        std::string password = kPassword;
        if (DecodeFile("inplace", password, recorded) != CodingResult::Failed)
            return 1;
        if (recorded.failures.size() != 1 || recorded.failures[0].error != ENOSPC)
            return 2;
        if (recorded.failures[0].kind != FailureKind::Write ||
            recorded.failures[0].operation != CodingOperation::DecodeInPlace ||
            recorded.failures[0].file != "inplace")
            return 3;
        if (ReadFileBytes("inplace") != coded)
            return 4;
        // Encoding into the full file system: no copy, no temporary.
        password = kPassword;
        if (EncodeFile("inplace", password, recorded) != CodingResult::Failed)
            return 5;
        if (test::NamesIn(".") != std::set<std::string>{"inplace"})
            return 6;
        return RoadTaken() ? 0 : 7;
    });
}

// A file that grows or shrinks while it is coded or hashed gives no output and no checksum,
// but a failure that says it changed; every file stays as it was.
TEST_P(FaultTest, AFileThatChangesWhileItIsReadGivesNoOutput) {
    struct ChangeCase {
        const char* what;
        std::size_t length;
        bool grows;
    };
    const ChangeCase cases[] = {
        {"appended to, one batch", 2'500'000, true},
        {"truncated, one batch", 2'500'000, false},
        {"appended to, several batches", kManyBatches, true},
        {"truncated, several batches", kManyBatches, false},
    };
    const Bytes old = test::BytesOf("an output that stood before");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Bytes plain = test::PseudoRandomBytes(c.length, 41);
        const Bytes coded = ReferenceCoding(true, plain, "secret7");
        std::string changing;
        // After the first read of data: the writer of the file appends, or cuts it to half.
        auto arm = [&](const std::string& path) {
            changing = path;
            g_change = [&] {
                if (c.grows)
                    std::ofstream(changing, std::ios::binary | std::ios::app) << "more";
                else
                    fs::resize_file(changing, c.length / 2);
            };
            g_readsBeforeChange = 0;
        };
        struct Mode {
            CodingOperation operation;
            const char* source;
            const Bytes& sourceBytes;
            const char* output;  // in place: the source
        };
        const Mode modes[] = {
            {kEncoding, "a", plain, "crcopy_a"},
            {kDecoding, "crcopy_a", coded, "a"},
            {kInPlace, "inplace", coded, "inplace"},
        };
        for (const Mode& mode : modes) {
            notifier.Clear();
            const bool inPlace = std::string_view(mode.source) == mode.output;
            if (!inPlace)
                WriteFileBytes(dir / mode.output, old);
            WriteFileBytes(dir / mode.source, mode.sourceBytes);
            arm(dir / mode.source);
            EXPECT_FALSE(mode.operation == kEncoding ? Encode(mode.source) : Decode(mode.source));
            ExpectOneFailure(
                {FailureKind::Read, mode.operation, mode.source, mode.output, mode.source});
            ASSERT_EQ(notifier.failures.size(), 1u);
            EXPECT_EQ(notifier.failures[0].error, kChangedWhileRead);
            if (!inPlace) {
                EXPECT_TRUE(ReadFileBytes(dir / mode.output) == old);
                continue;
            }
            // The coded file as the writer left it: never the decoded one.
            const Bytes after = ReadFileBytes(dir / "inplace");
            const auto common = static_cast<std::ptrdiff_t>(std::min(after.size(), coded.size()));
            EXPECT_TRUE(std::equal(after.begin(), after.begin() + common, coded.begin()));
        }

        WriteFileBytes(dir / "h", plain);
        arm(dir / "h");
        Digest digest;
        HashFailure why;
        EXPECT_EQ(HashFile(dir / "h", digest, &why), -1);
        EXPECT_TRUE(why.opened);
        EXPECT_EQ(why.error, kChangedWhileRead);
        EXPECT_EQ(Listing(), (std::set<std::string>{"a", "crcopy_a", "h", "inplace"}));
        fs::remove(dir / "h");
    }
    g_readsBeforeChange = -1;
    EXPECT_TRUE(RoadTaken());
}

// A stop is before the commit or after it, never between: asked once the last chunk is
// written, it leaves the old file; asked while the new one is flushed, it is too late, and the
// file is reported done.
TEST_P(FaultTest, AStopIsEitherBeforeTheCommitOrAfterIt) {
    struct StopWhen : Progress {
        void Advance(uint64_t bytes) override { done += bytes; }
        [[nodiscard]] bool StopRequested() const override {
            return g_stopAsked.load() || (afterLastChunk && done.load() >= total);
        }
        std::atomic<uint64_t> done{0};
        uint64_t total = 0;
        bool afterLastChunk = false;
    };
    const Bytes plain = test::PseudoRandomBytes(kManyBatches, 43);
    const Bytes coded = ReferenceCoding(true, plain, "secret7");
    const Bytes old = test::BytesOf("the file before the run");
    for (const bool afterLastChunk : {true, false}) {
        SCOPED_TRACE(afterLastChunk ? "stop after the last chunk" : "stop during the flush");
        const CodingResult expected = afterLastChunk ? CodingResult::Stopped : CodingResult::Done;
        auto run = [&](bool encode, const std::string& path) {
            StopWhen stop;
            stop.total = plain.size();
            stop.afterLastChunk = afterLastChunk;
            g_stopAsked = false;
            g_stopInFsync = !afterLastChunk;
            CodingOptions options;
            options.progress = &stop;
            std::string password = kPassword;
            const CodingResult result = encode ? EncodeFile(path, password, notifier, options)
                                               : DecodeFile(path, password, notifier, options);
            g_stopInFsync = false;
            g_stopAsked = false;
            return result;
        };
        WriteFileBytes(dir / "a", plain);
        WriteFileBytes(dir / "crcopy_a", old);
        EXPECT_EQ(run(true, "a"), expected);
        EXPECT_TRUE(ReadFileBytes(dir / "crcopy_a") == (afterLastChunk ? old : coded));

        WriteFileBytes(dir / "crcopy_a", coded);
        WriteFileBytes(dir / "a", old);
        EXPECT_EQ(run(false, "crcopy_a"), expected);
        EXPECT_TRUE(ReadFileBytes(dir / "a") == (afterLastChunk ? old : plain));

        WriteFileBytes(dir / "inplace", coded);
        EXPECT_EQ(run(false, "inplace"), expected);
        EXPECT_TRUE(ReadFileBytes(dir / "inplace") == (afterLastChunk ? coded : plain));
        EXPECT_TRUE(notifier.Silent());
        EXPECT_EQ(Listing(), (std::set<std::string>{"a", "crcopy_a", "inplace"}));
    }
    EXPECT_TRUE(RoadTaken());
}

// Where renameat2's flags are refused (NFS, FUSE, older ZFS), a new name is still never taken
// over: by a link of the temporary, or where links are refused too, by a rename after a fresh
// look. Replacing a file and keeping one both work; nothing is left beside them.
TEST_F(FileCodingTest, FileSystemsWithoutRenameFlagsOrLinksCommitEveryOutput) {
    const Bytes plain = test::PseudoRandomBytes(kManyBatches, 47);
    const Bytes coded = ReferenceCoding(true, plain, "secret7");
    const Bytes old = test::BytesOf("a copy to keep");
    for (const bool noLinks : {false, true}) {
        SCOPED_TRACE(noLinks ? "no renameat2 flags, no links" : "no renameat2 flags");
        // Such file systems have no O_TMPFILE either.
        struct Refusing {
            explicit Refusing(bool links) {
                g_noUnnamedFiles = true;
                g_noRenameFlags = true;
                g_noLinks = links;
                g_refusals = 0;
            }
            ~Refusing() {
                g_noRenameFlags = false;
                g_noLinks = false;
                g_noUnnamedFiles = false;
            }
        } const refusing(noLinks);
        notifier.Clear();
        // New names, as the command line without --force and the dialog's first run make them.
        CodingOptions keep;
        keep.replaceExisting = false;
        WriteFileBytes(dir / "a", plain);
        ASSERT_TRUE(Encode("a", keep));
        EXPECT_TRUE(ReadFileBytes(dir / "crcopy_a") == coded);
        fs::remove(dir / "a");
        ASSERT_TRUE(Decode("crcopy_a", keep));
        EXPECT_TRUE(ReadFileBytes(dir / "a") == plain);
        // Kept when the options keep it; replaced when they do not.
        WriteFileBytes(dir / "crcopy_a", old);
        EXPECT_FALSE(Encode("a", keep));
        ExpectOneFailure({FailureKind::OutputExists, kEncoding, "a", "crcopy_a", "crcopy_a"});
        EXPECT_TRUE(ReadFileBytes(dir / "crcopy_a") == old);
        ASSERT_TRUE(Encode("a"));
        EXPECT_TRUE(ReadFileBytes(dir / "crcopy_a") == coded);
        fs::copy_file(dir.Path() / "crcopy_a", dir.Path() / "inplace");
        ASSERT_TRUE(Decode("inplace"));
        EXPECT_TRUE(ReadFileBytes(dir / "inplace") == plain);
        EXPECT_EQ(Listing(), (std::set<std::string>{"a", "crcopy_a", "inplace"}));
        EXPECT_GT(g_refusals.load(), 0);
        for (const char* name : {"a", "crcopy_a", "inplace"})
            fs::remove(dir / name);
    }
}

}  // namespace
}  // namespace kestrin
