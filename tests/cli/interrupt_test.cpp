// kestrin-cli interrupted: SIGKILL and SIGINT at chosen points of a run (before the first
// chunk is written, in the middle of a batch, in a later batch, as the output is given its
// name), in every mode. write(), linkat(), rename() and renameat2() are replaced for this whole
// program to strike at those points, so it runs on its own, apart from the other tests. Each
// run is a child process that calls RunCli as main() would.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "cli/run_cli.h"
#include "support/libgcrypt_gost.h"
#include "support/test_support.h"

namespace {

// The signal to raise at the strike point; 0: none armed.
std::atomic<int> g_signal{0};
// Data writes (of a chunk or its tail) still to let through before the strike; negative: the
// strike comes when the output is given its name instead.
std::atomic<int> g_writesBeforeStrike{-1};

void StrikeAtWrite(int fd, std::size_t size) {
    // Chunks and tails of coded files, not the test's own output on standard streams.
    if (g_signal.load() == 0 || fd <= 2 || size < 1000 || g_writesBeforeStrike.load() < 0)
        return;
    if (g_writesBeforeStrike.fetch_sub(1) == 0)
        ::raise(g_signal.load());
}

void StrikeAtNaming() {
    if (g_signal.load() != 0 && g_writesBeforeStrike.load() < 0)
        ::raise(g_signal.load());
}

template <typename Function>
Function Real(const char* name) {
    return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" ssize_t write(int fd, const void* buffer, size_t size) {
    static const auto real = Real<ssize_t (*)(int, const void*, size_t)>("write");
    StrikeAtWrite(fd, size);
    return real(fd, buffer, size);
}

extern "C" int linkat(int fromDir, const char* from, int toDir, const char* to, int flags) {
    static const auto real = Real<int (*)(int, const char*, int, const char*, int)>("linkat");
    StrikeAtNaming();
    return real(fromDir, from, toDir, to, flags);
}

extern "C" int rename(const char* from, const char* to) {
    static const auto real = Real<int (*)(const char*, const char*)>("rename");
    StrikeAtNaming();
    return real(from, to);
}

extern "C" int renameat2(int fromDir, const char* from, int toDir, const char* to, unsigned flags) {
    static const auto real =
        Real<int (*)(int, const char*, int, const char*, unsigned)>("renameat2");
    StrikeAtNaming();
    return real(fromDir, from, toDir, to, flags);
}

namespace kestrin {
namespace {

namespace fs = std::filesystem;
using test::Bytes;
using test::ReadFileBytes;
using test::WriteFileBytes;

constexpr const char* kPassword = "secret7";
// 24 chunks and a tail: two batches of 16 chunks to encode, four of 8 to decode, so the 21st
// chunk written (Point::LaterBatch) lies in a later batch either way.
constexpr std::size_t kLength = 24'000'000 + 4'321;

enum class Point { BeforeFirstChunk, MidFirstBatch, LaterBatch, Naming };

const char* NameOf(Point point) {
    switch (point) {
        case Point::BeforeFirstChunk:
            return "before the first chunk";
        case Point::MidFirstBatch:
            return "in the middle of the first batch";
        case Point::LaterBatch:
            return "in a later batch";
        case Point::Naming:
            return "as the output is named";
    }
    return "";
}

int WritesBefore(Point point) {
    switch (point) {
        case Point::BeforeFirstChunk:
            return 0;
        case Point::MidFirstBatch:
            return 5;
        case Point::LaterBatch:
            return 20;
        case Point::Naming:
            break;
    }
    return -1;
}

// Runs kestrin-cli with `args` in a child process, struck by `signal` at `point`; returns
// the child's wait status.
int RunStruck(const std::vector<std::string>& args, int signal, Point point) {
    const pid_t child = ::fork();
    if (child == 0) {
        std::vector<const char*> argv{"kestrin-cli"};
        for (const std::string& arg : args)
            argv.push_back(arg.c_str());
        std::istringstream in;
        std::ostringstream out, err;
        g_writesBeforeStrike.store(WritesBefore(point));
        g_signal.store(signal);
        const int status =
            RunCli(static_cast<int>(argv.size()), argv.data(), CliStreams{in, out, err, ""});
        ::_exit(status);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return status;
}

struct Mode {
    const char* what;
    std::vector<std::string> args;  // without the password file
    std::string source;             // the file coded
    std::string output;             // the name the result goes to
    bool encode;
};

class Interrupted : public ::testing::Test {
protected:
    Interrupted() { WriteFileBytes(dir / "password", test::BytesOf(kPassword)); }

    // Every name in the folder, hidden ones included.
    std::set<std::string> Names() const { return test::NamesIn(dir.Path()); }

    test::TempDir dir;
    test::CurrentDirGuard cwd{dir.Path()};
};

TEST_F(Interrupted, EveryNameHoldsItsOldFileOrTheWholeNewOneAndNothingIsLeft) {
    const Bytes plain = test::PseudoRandomBytes(kLength, 41);
    const Bytes coded = test::GcryptFileCoding(true, plain, kPassword);
    const Bytes old = test::BytesOf("the file that stood at the output's name");
    const Mode modes[] = {
        {"encode", {"encode", "--force", "a"}, "a", "crcopy_a", true},
        {"decode into a copy", {"decode", "--force", "crcopy_a"}, "crcopy_a", "a", false},
        {"decode in place", {"decode", "--in-place", "f"}, "f", "f", false},
    };
    const Point points[] = {Point::BeforeFirstChunk, Point::MidFirstBatch, Point::LaterBatch,
                            Point::Naming};
    for (const Mode& mode : modes) {
        for (const int signal : {SIGKILL, SIGINT}) {
            for (const Point point : points) {
                // A kill ends the process wherever it lands, and before the naming nothing has
                // a name: every point is the same case, struck once in the middle of a batch.
                if (signal == SIGKILL && point != Point::MidFirstBatch)
                    continue;
                SCOPED_TRACE(std::string(mode.what) + ", " + strsignal(signal) + " " +
                             NameOf(point));
                const bool inPlace = mode.source == mode.output;
                const Bytes& sourceBytes = mode.encode ? plain : coded;
                const Bytes& result = mode.encode ? coded : plain;
                WriteFileBytes(dir / mode.source, sourceBytes);
                if (!inPlace)
                    WriteFileBytes(dir / mode.output, old);
                std::vector<std::string> args = mode.args;
                args.insert(args.begin() + 1, {"--password-file", "password"});

                const int status = RunStruck(args, signal, point);
                if (signal == SIGKILL) {
                    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
                } else if (point == Point::Naming) {
                    // Too late: the commit has begun, the file is finished, and the status is
                    // what it would have been without the interrupt.
                    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
                } else {
                    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 128 + SIGINT) << status;
                }
                // Only an interrupt that comes as the output is named lets the run finish.
                const bool finished = signal == SIGINT && point == Point::Naming;
                const Bytes before = inPlace ? sourceBytes : old;
                EXPECT_TRUE(ReadFileBytes(dir / mode.output) == (finished ? result : before));
                if (!inPlace) {
                    EXPECT_TRUE(ReadFileBytes(dir / mode.source) == sourceBytes);
                }
                std::set<std::string> expected{"password", mode.source, mode.output};
                EXPECT_EQ(Names(), expected);
                fs::remove(dir.Path() / mode.source);
                fs::remove(dir.Path() / mode.output);
            }
        }
    }
}

#ifdef KESTRIN_CLI_PATH
// Whether process `pid` holds an unnamed file of `folder` open: the output it is writing. Only
// files of that folder count: until it has called exec, the child holds the test program's own
// descriptors, and a sanitizer's run-time may keep an unnamed file among them.
bool WritesAnUnnamedFile(pid_t pid, const fs::path& folder) {
    std::error_code error;
    for (const auto& entry :
         fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", error)) {
        std::error_code readError;
        const fs::path target = fs::read_symlink(entry.path(), readError);
        if (target.parent_path() == folder && target.string().ends_with("(deleted)"))
            return true;
    }
    return false;
}

// The real program, stopped from outside by each stop signal once it is writing the decoded
// file: it ends with 128 + the signal's number, the file still the same file, unwritten, and
// nothing else left. The file is a sparse one of 100 chunks, large enough to be caught while
// it is decoded; a decode that had been committed would have replaced it by a new file, and a
// write into it would have given it blocks.
TEST_F(Interrupted, TheProgramEndsCleanlyOnAStopSignalFromOutside) {
    constexpr off_t kLargeLength = 100'000'000;
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(strsignal(signal));
        WriteFileBytes(dir / "f", {});
        ASSERT_EQ(::truncate((dir / "f").c_str(), kLargeLength), 0);
        struct stat before {};
        ASSERT_EQ(::stat((dir / "f").c_str(), &before), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::execl(KESTRIN_CLI_PATH, "kestrin-cli", "decode", "--in-place", "--password-file",
                    "password", "f", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!WritesAnUnnamedFile(child, fs::canonical(dir.Path())) &&
               std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        ::kill(child, signal);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 128 + signal) << status;
        struct stat after {};
        ASSERT_EQ(::stat((dir / "f").c_str(), &after), 0);
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_size, kLargeLength);
        EXPECT_EQ(after.st_blocks, 0) << "the coded file was written";
        EXPECT_EQ(Names(), (std::set<std::string>{"f", "password"}));
    }
}
#endif

}  // namespace
}  // namespace kestrin
