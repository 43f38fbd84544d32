// CodingRun, the dialog's worker, stopped at chunk boundaries: whatever the mode and wherever
// the stop lands, the file in work is as it was before it began, later files are not begun
// and nothing of the run is left.

#include "ui/coding_run.h"

#include "support/libgcrypt_gost.h"
#include "support/recording_notifier.h"
#include "support/test_support.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace kestrin {
namespace {

using test::Bytes;

constexpr char kPassword[] = "secret12";

// What is in `dir`: every name, and the bytes of every file that has them on the disk (a
// sparse file that nothing wrote to stands for its length and its emptiness).
std::map<std::string, Bytes> Contents(const std::filesystem::path& dir) {
    std::map<std::string, Bytes> contents;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        struct stat st {};
        EXPECT_EQ(::stat(entry.path().c_str(), &st), 0);
        contents[entry.path().filename().string()] =
            st.st_blocks == 0 ? test::BytesOf("sparse, " + std::to_string(st.st_size) + " bytes")
                              : test::ReadFileBytes(entry.path());
    }
    return contents;
}

BatchItem Item(const std::string& path, std::size_t bytes, Risk risk = Risk::None) {
    BatchItem item;
    item.path = path;
    item.bytes = bytes;
    item.risk = risk;
    return item;
}

enum class Mode { Encode, DecodeCopy, DecodeInPlace };

TEST(CodingRun, AStopAtAChunkBoundaryLeavesEveryFileAsItWas) {
    // Long enough that the run is still on when the stop is asked for, however the threads are
    // scheduled; any bytes are a coded file, so zeros will do, and take no room.
    constexpr uint64_t kBig = 400'000'000;
    const Bytes small = test::PseudoRandomBytes(5000, 12);
    for (const Mode mode : {Mode::Encode, Mode::DecodeCopy, Mode::DecodeInPlace}) {
        // Bytes written before the stop is asked for: none, one chunk, a batch and more.
        for (const uint64_t stopAfter : {0ull, 1'000'000ull, 17'000'000ull}) {
            SCOPED_TRACE(static_cast<int>(mode));
            SCOPED_TRACE(stopAfter);
            test::TempDir dir;
            test::CurrentDirGuard cwd(dir.Path());
            const bool decode = mode != Mode::Encode;
            const std::string first = mode == Mode::DecodeCopy ? "crcopy_big" : "big";
            const std::string second = mode == Mode::DecodeCopy ? "crcopy_small" : "small";
            test::WriteFileBytes(dir / first, {});
            std::filesystem::resize_file(dir / first, kBig);
            test::WriteFileBytes(dir / second, small);
            const std::map<std::string, Bytes> before = Contents(dir.Path());

            const Risk risk = mode == Mode::DecodeInPlace ? Risk::RewritesInPlace : Risk::None;
            const std::vector<BatchItem> items = {Item(first, kBig, risk),
                                                  Item(second, small.size(), risk)};
            std::string password = kPassword;
            test::RecordingNotifier notifier;
            std::atomic<bool> finished{false};
            CodingRun run(decode ? Command::Decode : Command::Encode, items, password, notifier,
                          [&] { finished = true; });
            if (stopAfter == 0)
                run.RequestStop();
            run.Start();
            while (stopAfter != 0 && !finished && run.Snapshot().bytesDone < stopAfter)
                std::this_thread::yield();
            run.RequestStop();
            while (!finished)
                std::this_thread::yield();

            EXPECT_TRUE(run.Stopped());
            EXPECT_TRUE(run.Snapshot().stopRequested);
            EXPECT_GE(run.Snapshot().bytesDone, stopAfter) << "stopped in the middle";
            EXPECT_LT(run.Snapshot().bytesDone, kBig);
            EXPECT_TRUE(notifier.Silent()) << "a stop reports nothing";
            EXPECT_EQ(Contents(dir.Path()), before);
        }
    }
}

TEST(CodingRun, CodesEveryItemAndCountsTheirBytes) {
    test::TempDir dir;
    test::CurrentDirGuard cwd(dir.Path());
    const Bytes a = test::PseudoRandomBytes(2'500'000, 13), b = test::PseudoRandomBytes(10, 14);
    test::WriteFileBytes(dir / "a", a);
    test::WriteFileBytes(dir / "b", b);
    const std::vector<BatchItem> items = {Item("a", a.size()), Item("missing", 0),
                                          Item("b", b.size())};
    std::string password = "SeCret12";
    test::RecordingNotifier notifier;
    std::atomic<bool> finished{false};
    {
        CodingRun run(Command::Encode, items, password, notifier, [&] { finished = true; });
        run.Start();
        while (!finished)
            std::this_thread::yield();
        EXPECT_FALSE(run.Stopped());
        const CodingRun::State state = run.Snapshot();
        EXPECT_EQ(state.file, 2u);
        EXPECT_EQ(state.files, 3u);
        EXPECT_EQ(state.bytesDone, a.size() + b.size());
        EXPECT_EQ(state.bytesTotal, a.size() + b.size());
    }
    EXPECT_EQ(password, "secret12") << "lower-cased where it stands";
    EXPECT_EQ(test::ReadFileBytes(dir / "crcopy_a"), test::GcryptFileCoding(true, a, "secret12"));
    EXPECT_EQ(test::ReadFileBytes(dir / "crcopy_b"), test::GcryptFileCoding(true, b, "secret12"));
    EXPECT_TRUE(notifier.reports.empty());
    ASSERT_EQ(notifier.failures.size(), 1u);
    EXPECT_EQ(notifier.failures[0].kind, FailureKind::Open);
    EXPECT_EQ(notifier.failures[0].path, "missing");
}

}  // namespace
}  // namespace kestrin
