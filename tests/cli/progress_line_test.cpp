#include "cli/progress_line.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/test_support.h"

namespace kestrin {
namespace {

// The drawings on a stream: each begins with a carriage return.
std::vector<std::string> Drawings(const std::string& text) {
    std::vector<std::string> drawings;
    for (std::size_t at = text.find('\r'); at != std::string::npos;) {
        const std::size_t next = text.find('\r', at + 1);
        drawings.push_back(text.substr(at + 1, next == std::string::npos ? next : next - at - 1));
        at = next;
    }
    return drawings;
}

class ProgressLineTest : public testing::Test {
protected:
    ProgressLineTest() {
        test::WriteFileBytes(m_dir / "a", test::PseudoRandomBytes(1000, 1));
        test::WriteFileBytes(m_dir / "b", test::PseudoRandomBytes(3000, 2));
    }
    test::TempDir m_dir;
};

// A forced line draws at the first bytes: the file in work, the percent of all the run's
// bytes (those of the files before it counted as done) and the rate.
TEST_F(ProgressLineTest, NamesTheFileAndCountsTheFilesBeforeItAsDone) {
    std::ostringstream err;
    {
        ProgressLine line(err, -1, ProgressMode::On, {m_dir / "a", m_dir / "b"}, false);
        line.Track(1);
        line.Advance(1000);
    }
    const std::vector<std::string> drawings = Drawings(err.str());
    ASSERT_EQ(drawings.size(), 3u) << err.str();
    EXPECT_TRUE(drawings[0].starts_with(std::string("file 2 of 2  ") + (m_dir / "b") + "  50%  "))
        << drawings[0];
    EXPECT_NE(drawings[0].find(" MB/s"), std::string::npos);
    // Cleared at the end: blanks over the whole line, then back to its start.
    EXPECT_EQ(drawings[1], std::string(drawings[0].size(), ' '));
    EXPECT_EQ(drawings[2], "");
}

// Files given one at a time (a checksum list read as it is checked) are counted without a
// total, each from none of its bytes done; the names need not exist or be escaped.
TEST_F(ProgressLineTest, CountsFilesGivenOneAtATimeWithoutATotal) {
    std::ostringstream err;
    {
        ProgressLine line(err, -1, ProgressMode::On, {}, true);
        line.TrackNext(m_dir / "a");
        line.TrackNext(m_dir / "b");
        line.Advance(1500);
    }
    const std::vector<std::string> drawings = Drawings(err.str());
    ASSERT_FALSE(drawings.empty()) << err.str();
    EXPECT_TRUE(drawings[0].starts_with(std::string("file 2  ") + (m_dir / "b") + "  50%  "))
        << drawings[0];
}

// With several files at once, the line names the file the bytes done reach into; standard
// input, of unknown length, shows megabytes instead of a percent.
TEST_F(ProgressLineTest, InfersTheFileWhenAllAreInWorkAndShowsMegabytesForInput) {
    std::ostringstream err;
    ProgressLine line(err, -1, ProgressMode::On, {"-", m_dir / "a", m_dir / "b"}, true);
    line.Track(0);
    line.Advance(2'000'000);
    EXPECT_TRUE(Drawings(err.str()).back().starts_with("file 1 of 3  -  2 MB  ")) << err.str();
    line.Finish();
    err.str("");
    line.TrackAll();
    line.Advance(1500);  // drawn no more once finished
    EXPECT_EQ(err.str(), "");

    std::ostringstream again;
    ProgressLine all(again, -1, ProgressMode::On, {m_dir / "a", m_dir / "b"}, true);
    all.TrackAll();
    all.Advance(1500);
    EXPECT_TRUE(Drawings(again.str())
                    .back()
                    .starts_with(std::string("file 2 of 2  ") + (m_dir / "b") + "  37%"))
        << again.str();
}

TEST_F(ProgressLineTest, ALongNameIsShortenedFromItsLeftToFitTheLine) {
    const std::string name = m_dir / (std::string(120, 'x') + ".bin");
    test::WriteFileBytes(name, test::PseudoRandomBytes(10, 3));
    std::ostringstream err;
    ProgressLine line(err, -1, ProgressMode::On, {name}, false);
    line.Advance(5);
    const std::string drawing = Drawings(err.str()).at(0);
    EXPECT_EQ(drawing.size(), 79u) << drawing;
    EXPECT_NE(drawing.find("  ...xxx"), std::string::npos) << drawing;
    EXPECT_NE(drawing.find("x.bin  50%"), std::string::npos) << drawing;
}

// Off, or Auto where standard error is not a terminal: nothing, whatever the run.
TEST_F(ProgressLineTest, DrawsNothingOffOrWithoutATerminal) {
    for (const ProgressMode mode : {ProgressMode::Off, ProgressMode::Auto}) {
        std::ostringstream err;
        ProgressLine line(err, -1, mode, {m_dir / "a"}, false);
        line.Advance(1000);
        line.WriteAbove(err, "a message\n");
        line.Finish();
        EXPECT_EQ(err.str(), "a message\n");
    }
}

// Text written above the line clears it first; two hashing threads may advance at once.
TEST_F(ProgressLineTest, WritesAboveTheLineAndTakesBytesFromSeveralThreads) {
    std::ostringstream err;
    std::ostringstream out;
    ProgressLine line(err, -1, ProgressMode::On, {m_dir / "a", m_dir / "b"}, false);
    line.TrackAll();
    {
        std::vector<std::jthread> threads;
        for (int t = 0; t < 2; ++t)
            threads.emplace_back([&line] {
                for (int i = 0; i < 1000; ++i)
                    line.Advance(1);
            });
    }
    const std::size_t drawn = err.str().size();
    ASSERT_GT(drawn, 0u);
    line.WriteAbove(out, "a line\n");
    EXPECT_EQ(out.str(), "a line\n");
    EXPECT_EQ(err.str().substr(drawn), std::string(1, '\r') + std::string(drawn - 1, ' ') + '\r');
    EXPECT_TRUE(Drawings(err.str()).front().starts_with("file ")) << err.str();
}

}  // namespace
}  // namespace kestrin
