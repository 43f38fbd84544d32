/*
 * Tests that HashFile and ChecksumText turn a file's bytes into the same checksum text that
 * published digests and nettle's reference give, for lengths around block boundaries and for
 * FIFOs, devices and /proc files of unknown length. The fixture writes each input to a file in a
 * temporary directory and hashes that file, so the whole path from file to text is exercised.
 * Failure cases check that -1 comes back with zeroed words, and that HashFailure tells whether the
 * open succeeded, which errno ended it, or that a Progress stop did. HashFiles must keep list
 * order and tell each result once to its callback.
 */
#include "checksum/file_digest.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "support/nettle_gosthash.h"
#include "support/published_vectors.h"
#include "support/test_support.h"

namespace kestrin {
namespace {

using test::Bytes;

// A socket bound at `path`: a name that nothing can open for reading. Returns the path.
std::string MakeSocket(const std::string& path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // sun_path has a fixed size; copying at most its size less one keeps the zero byte that
    // value-initialization put at its end, so a long path is cut short rather than left
    // unterminated.
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    EXPECT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ::close(fd);
    return path;
}

// The checksum text with its blanks removed, for comparing with listings written that way.
std::string Compact(std::string text) {
    // Erase-remove drops every blank, so "8D0F4949 2C91F45A" becomes "8D0F49492C91F45A".
    text.erase(std::remove(text.begin(), text.end(), ' '), text.end());
    return text;
}

// Each test gets its own temporary directory m_dir; HashText reuses one file name in it, so each
// call overwrites the previous input.
class FileDigest : public testing::Test {
protected:
    std::string HashText(const Bytes& content) {
        const std::string path = m_dir / "input.bin";
        test::WriteFileBytes(path, content);
        Digest digest;
        // EXPECT rather than ASSERT because gtest's ASSERT macros only work in void functions; a
        // failed hash is reported and the text of whatever digest is left is still returned.
        EXPECT_EQ(HashFile(path, digest), 0);
        // The text is eight upper-case hex groups separated by blanks, as TextHasTheDialogForm
        // pins down.
        return ChecksumText(digest);
    }
    test::TempDir m_dir;
};

// A hash value in the order of the checksum text: most significant byte first, upper case.
std::string ChecksumOrder(const Bytes& memoryOrder) {
    // Reversing turns memory order into most-significant-first before hex conversion, and the
    // upper-casing follows whatever case ToHex gives: bytes {0x01, 0xAB} become "AB01".
    std::string hex = test::ToHex(Bytes(memoryOrder.rbegin(), memoryOrder.rend()));
    std::transform(hex.begin(), hex.end(), hex.begin(), ::toupper);
    return hex;
}

TEST_F(FileDigest, MatchesPublishedValues) {
    for (const test::PublishedDigest& c : test::kPublishedDigests) {
        SCOPED_TRACE(c.source);
        const Bytes message = test::BytesOf(test::MessageOf(c));
        // InMemoryOrder uses the row's own byte order, so listings written either way become the
        // same memory bytes before ChecksumOrder reverses them.
        const std::string expected = ChecksumOrder(test::InMemoryOrder(c.hash, c.order));
        EXPECT_EQ(Compact(HashText(message)), expected);
        // The row itself is also checked against nettle, so a wrong table row is told apart from a
        // wrong hash.
        EXPECT_EQ(Compact(test::NettleGroups(message)), expected)
            << "the row disagrees with nettle";
    }
}

TEST_F(FileDigest, TextHasTheDialogForm) {
    // The empty input: a zero-byte file still gives a full 64-digit text.
    EXPECT_EQ(HashText({}),
              "8D0F4949 2C91F45A 68FF5C05 D2C2B4AB 78027B9A AB5CE3FE FF5267C4 9CB985CE");
    Digest small;
    // Words print from last to first, each as eight upper-case hex digits: words[7] = 0xABCDEF01
    // comes first and words[0] = 0 last.
    small.words = {0, 1, 2, 3, 4, 5, 6, 0xABCDEF01};
    EXPECT_EQ(ChecksumText(small),
              "ABCDEF01 00000006 00000005 00000004 00000003 00000002 00000001 00000000");
}

TEST_F(FileDigest, MatchesNettleAroundBlockBoundaries) {
    // Every length from 0 to 100 covers the first few 32-byte blocks and each tail size; the
    // larger ones sit either side of 256, 65,536 and 1,000,000 bytes.
    std::vector<std::size_t> lengths;
    for (std::size_t n = 0; n <= 100; ++n)
        lengths.push_back(n);
    for (std::size_t n : {255u, 256u, 257u, 65535u, 65536u, 65537u, 1000000u, 1000001u})
        lengths.push_back(n);
    for (const std::size_t length : lengths) {
        // Seed length + 99 gives each length its own content.
        const Bytes content = test::PseudoRandomBytes(length, length + 99);
        // ASSERT ends the test at the first failing length rather than printing up to 109
        // failures.
        ASSERT_EQ(HashText(content), test::NettleGroups(content)) << "length " << length;
    }
}

TEST_F(FileDigest, LineEndsAndControlBytesAreHashedAsIs) {
    // The file is hashed byte for byte, so the CRLF version and the LF version must give different
    // texts.
    const Bytes crlf = test::BytesOf("one\r\ntwo\x1A\r\nthree\n");
    EXPECT_EQ(HashText(crlf), test::NettleGroups(crlf));
    EXPECT_NE(HashText(crlf), HashText(test::BytesOf("one\ntwo\x1A\nthree\n")));
}

TEST_F(FileDigest, AnyChangeChangesTheText) {
    const Bytes base = test::PseudoRandomBytes(200, 3);
    const std::string original = HashText(base);
    // Flips the lowest bit at the first byte, at 31 and 32 on each side of the first 32-byte block
    // boundary, and at the last byte.
    for (std::size_t at : {0u, 31u, 32u, 199u}) {
        Bytes changed = base;
        changed[at] ^= 0x01;
        EXPECT_NE(HashText(changed), original) << at;
    }
    Bytes longer = base;
    // One more zero byte changes only the length, and the text must still change.
    longer.push_back(0);
    EXPECT_NE(HashText(longer), original);
}

TEST_F(FileDigest, StreamingInPiecesEqualsOneUpdate) {
    const Bytes data = test::PseudoRandomBytes(1000, 4);
    GostHash94 whole;
    whole.Update(data.data(), data.size());
    const Digest expected = whole.Finish();
    // Pieces of 31 and 33 straddle every 32-byte boundary; with 999 the second piece is min(999,
    // 1000 - 999) = 1 byte.
    for (std::size_t piece : {1u, 5u, 31u, 32u, 33u, 999u}) {
        GostHash94 pieces;
        for (std::size_t i = 0; i < data.size(); i += piece)
            pieces.Update(data.data() + i, std::min(piece, data.size() - i));
        EXPECT_EQ(pieces.Finish(), expected) << piece;
    }
}

TEST_F(FileDigest, WhatCannotBeOpenedGivesMinusOneAndZeroWords) {
    const std::string socket = MakeSocket(m_dir / "socket");
    struct Case {
        std::string path;
        int error;
    };
    // The empty path and a missing file give ENOENT, the directory EISDIR and the socket ENXIO.
    const Case cases[] = {{"", ENOENT},
                          {m_dir / "missing.bin", ENOENT},
                          {m_dir.Path().string(), EISDIR},
                          {socket, ENXIO}};
    for (const Case& c : cases) {
        Digest digest;
        // A non-zero pattern in every word, so the next check shows the words were cleared rather
        // than left alone.
        digest.words.fill(0x55);
        HashFailure why;
        EXPECT_EQ(HashFile(c.path, digest, &why), -1) << c.path;
        EXPECT_EQ(digest, Digest{}) << c.path;
        // Each of these fails at the open, before any read, so opened stays false.
        EXPECT_FALSE(why.opened) << c.path;
        EXPECT_EQ(why.error, c.error) << c.path;
    }
}

// Pipes, FIFOs and devices are read until they end, as sha256sum reads them; a file in /proc,
// which says its length is 0, to its end.
TEST_F(FileDigest, StreamsAndFilesOfUnknownLengthAreReadToTheirEnd) {
    // 300,001 bytes is more than a Linux pipe's default 64 KiB buffer, so the writer blocks until
    // HashFile drains the FIFO.
    const Bytes data = test::PseudoRandomBytes(300'001, 8);
    const std::string fifo = m_dir / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // The writer comes after the reader has begun waiting.
    std::jthread writer([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        test::WriteFileBytes(fifo, data);
    });
    Digest digest;
    // The expected text needs all 300,001 bytes, so HashFile must read until end of file, which
    // comes only when the writer closes the FIFO.
    ASSERT_EQ(HashFile(fifo, digest), 0);
    EXPECT_EQ(ChecksumText(digest), test::NettleGroups(data));
    // Joined here so the writer is done before the next reads; std::jthread would otherwise join
    // only when the test ends.
    writer.join();

    // /dev/null reads as end of file at once, so its digest is the empty message's.
    ASSERT_EQ(HashFile("/dev/null", digest), 0);
    EXPECT_EQ(ChecksumText(digest), test::NettleGroups({}));

    const Bytes cmdline = test::ReadFileBytes("/proc/self/cmdline");
    // A non-empty cmdline means a HashFile that trusted the zero size would give the empty digest
    // and fail the next check.
    ASSERT_FALSE(cmdline.empty());
    ASSERT_EQ(HashFile("/proc/self/cmdline", digest), 0);
    EXPECT_EQ(ChecksumText(digest), test::NettleGroups(cmdline));
}

// A stop ends the wait on a FIFO that no writer opens.
TEST_F(FileDigest, AStopEndsTheWaitOnAFifoWithoutAWriter) {
    const std::string fifo = m_dir / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Reports a stop once 300 ms have passed since the object was made; no writer ever opens the
    // FIFO, so only this stop can end the call.
    struct StopLater : Progress {
        [[nodiscard]] bool StopRequested() const override {
            return std::chrono::steady_clock::now() > at;
        }
        std::chrono::steady_clock::time_point at =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
    } stop;
    Digest digest;
    HashFailure why;
    EXPECT_EQ(HashFile(fifo, digest, &why, &stop), -1);
    // stopped tells a wait ended by the Progress stop apart from an error.
    EXPECT_TRUE(why.stopped);
}

// /proc/self/mem is a regular file whose first read fails with EIO (nothing is mapped at
// address 0): a real read error, not the end of an empty file.
TEST_F(FileDigest, AFileWhoseReadFailsGivesMinusOneAndZeroWords) {
    Digest digest;
    digest.words.fill(0x55);
    HashFailure why;
    EXPECT_EQ(HashFile("/proc/self/mem", digest, &why), -1);
    // The words are cleared after a failed read as well, not left at the 0x55 pattern or a partial
    // hash.
    EXPECT_EQ(digest, Digest{});
    // opened distinguishes this failure from those at open: the open succeeded and the read gave
    // EIO.
    EXPECT_TRUE(why.opened);
    EXPECT_EQ(why.error, EIO);
}

TEST_F(FileDigest, SeveralFilesAreHashedWithResultsInListOrder) {
    std::vector<std::string> paths;
    for (std::size_t i = 0; i < 9; ++i) {
        paths.push_back(m_dir / std::to_string(i));
        // File i is i * 40,001 bytes, from 0 up to 320,008, each with its own seed.
        test::WriteFileBytes(paths.back(), test::PseudoRandomBytes(i * 40'000 + i, i));
    }
    // What cannot be hashed stays at its place in the list.
    paths.insert(paths.begin() + 3, m_dir / "missing");
    // The insert at 6 comes after the one at 3, so the socket lands between files 4 and 5; with
    // the empty path and file 1 repeated, the list has 13 entries.
    paths.insert(paths.begin() + 6, MakeSocket(m_dir / "socket"));
    paths.push_back("");
    paths.push_back(paths[1]);  // a path listed twice is hashed twice
    const std::vector<FileChecksum> results = HashFiles(paths);
    ASSERT_EQ(results.size(), paths.size());
    for (std::size_t i = 0; i < paths.size(); ++i) {
        Digest expected;
        // Each path is hashed again alone, so every HashFiles entry must equal one HashFile call,
        // -1 and zero words included for the failures.
        const int result = HashFile(paths[i], expected);
        EXPECT_EQ(results[i].result, result) << paths[i];
        EXPECT_EQ(results[i].digest, expected) << paths[i];
    }
    // An empty list gives an empty result.
    EXPECT_TRUE(HashFiles({}).empty());
}

TEST_F(FileDigest, EachResultIsToldOnceAsItIsDone) {
    std::vector<std::string> paths;
    for (std::size_t i = 0; i < 7; ++i) {
        paths.push_back(m_dir / std::to_string(i));
        // File i is i * 70,001 bytes; file 0 is empty.
        test::WriteFileBytes(paths.back(), test::PseudoRandomBytes(i * 70'001, i));
    }
    paths.insert(paths.begin() + 2, m_dir / "missing");
    std::mutex mutex;
    std::vector<int> told(paths.size(), 0);
    std::vector<FileChecksum> seen(paths.size());
    const std::vector<FileChecksum> results =
        HashFiles(paths, nullptr, [&](std::size_t index, const FileChecksum& checksum) {
            const std::lock_guard lock(mutex);
            // ASSERT inside the lambda returns only from the callback, before an out-of-range
            // index could touch told or seen.
            ASSERT_LT(index, paths.size());
            ++told[index];
            seen[index] = checksum;
        });
    ASSERT_EQ(results.size(), paths.size());
    for (std::size_t i = 0; i < paths.size(); ++i) {
        SCOPED_TRACE(paths[i]);
        // Exactly once: 0 would mean a result was never told, 2 a duplicate.
        EXPECT_EQ(told[i], 1);
        EXPECT_EQ(seen[i].result, results[i].result);
        EXPECT_EQ(seen[i].digest, results[i].digest);
    }
    // Index 2 is the missing path, so failures are told through the callback as well.
    EXPECT_EQ(results[2].result, -1);
}

}  // namespace
}  // namespace kestrin
