// kestrin-cli under an address-space limit too small for its chunk buffers: every mode says
// the memory could not be had, naming the file, ends with status 1 and leaves every file as it
// was, with nothing new. RLIMIT_AS counts the shadow memory of ASan and TSan, so this runs in
// the plain Release build only.
#include <sys/resource.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "cli/program_runner.h"
#include "support/test_support.h"

namespace kestrin {
namespace {

namespace fs = std::filesystem;

// Far above what the program needs to start and read its arguments, far below its buffers
// for a file of many chunks (48 of 1,000,000 bytes).
constexpr rlim_t kLimit = 16 << 20;
constexpr std::uintmax_t kLength = 100'000'000;

TEST(MemoryLimit, EveryModeReportsTheAllocationAndCreatesNothing) {
    struct Case {
        const char* what;
        std::vector<std::string> args;
        std::string file;
    };
    const Case cases[] = {
        {"encode", {"encode", "--password-file", "pw", "f"}, "f"},
        {"decode into a copy", {"decode", "--password-file", "pw", "crcopy_f"}, "crcopy_f"},
        {"decode in place", {"decode", "--in-place", "--password-file", "pw", "f"}, "f"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempDir dir;
        test::WriteFileBytes(dir / "pw", test::BytesOf("secret7\n"));
        {
            test::WriteFileBytes(dir / c.file, {});
            fs::resize_file(dir.Path() / c.file, kLength);  // sparse: no time spent writing
        }
        struct stat before {};
        ASSERT_EQ(::stat((dir / c.file).c_str(), &before), 0);
        const std::set<std::string> names = test::NamesIn(dir.Path());

        test::RunOptions options;
        options.setup = [] {
            const rlimit limit{kLimit, kLimit};
            return ::setrlimit(RLIMIT_AS, &limit) == 0 ? 0 : 121;
        };
        const test::Outcome outcome = test::RunProgram(dir.Path(), c.args, "", options);
        EXPECT_EQ(outcome.status, 1);
        EXPECT_NE(outcome.err.find(c.file + ": "), std::string::npos) << outcome.err;
        EXPECT_NE(outcome.err.find("memory"), std::string::npos) << outcome.err;
        EXPECT_EQ(outcome.out, "");

        EXPECT_EQ(test::NamesIn(dir.Path()), names);
        struct stat after {};
        ASSERT_EQ(::stat((dir / c.file).c_str(), &after), 0);
        EXPECT_EQ(after.st_size, before.st_size);
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
        EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
    }
}

}  // namespace
}  // namespace kestrin
