#pragma once

// The fixture of the single-file coding tests: a fresh current directory, the two operations
// under one password, and what they reported.

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <string_view>

#include "cipher/chunk_coding.h"
#include "filecoding/file_coding.h"
#include "support/libgcrypt_gost.h"
#include "support/recording_notifier.h"
#include "support/test_support.h"

namespace kestrin {

namespace fs = std::filesystem;
using test::Bytes;
using test::ReadFileBytes;
using test::RecordingNotifier;
using test::WriteFileBytes;
using Kind = RecordingNotifier::Kind;
inline constexpr CodingOperation kEncoding = CodingOperation::Encode;
inline constexpr CodingOperation kDecoding = CodingOperation::Decode;
inline constexpr CodingOperation kInPlace = CodingOperation::DecodeInPlace;

// Files over one batch go through the threaded pipeline: 24 chunks and a tail make two
// batches of 16 to encode and four of 8 to decode, the last one partly filled; chunk 20 lies
// in a later batch either way.
inline constexpr std::size_t kManyBatches = 24 * kChunkSize + 4'321;

inline constexpr const char* kPassword = "Secret7";  // lower-cased: "secret7"

// The coded form of `plain` as libgcrypt makes it.
inline Bytes ReferenceCoding(bool encode, const Bytes& plain, std::string_view lowerPassword) {
    return test::GcryptFileCoding(encode, plain, lowerPassword);
}

class FileCodingTest : public ::testing::Test {
protected:
    bool Encode(const std::string& path, const CodingOptions& options = {}) {
        std::string password = kPassword;
        return EncodeFile(path, password, notifier, options) == CodingResult::Done;
    }
    bool Decode(const std::string& path, const CodingOptions& options = {}) {
        std::string password = kPassword;
        return DecodeFile(path, password, notifier, options) == CodingResult::Done;
    }
    // Every name in the folder, sub-folders included, so that a forgotten temporary shows.
    std::set<std::string> Listing() const {
        std::set<std::string> names;
        for (const auto& entry : fs::recursive_directory_iterator(dir.Path()))
            names.insert(entry.path().lexically_relative(dir.Path()).string());
        return names;
    }
    // The one report of a call: a failure of `kind` in `operation` on `path` writing `output`,
    // about `file`, with `other` the batch's other path of it.
    struct ExpectedFailure {
        FailureKind kind;
        CodingOperation operation;
        std::string path;
        std::string output;
        std::string file;
        std::string other{};
    };
    void ExpectOneFailure(const ExpectedFailure& expected) {
        EXPECT_TRUE(notifier.reports.empty());
        ASSERT_EQ(notifier.failures.size(), 1u);
        const RecordingNotifier::RecordedFailure& failure = notifier.failures[0];
        EXPECT_EQ(failure.kind, expected.kind);
        EXPECT_EQ(failure.operation, expected.operation);
        EXPECT_EQ(failure.path, expected.path);
        EXPECT_EQ(failure.output, expected.output);
        EXPECT_EQ(failure.file, expected.file);
        EXPECT_EQ(failure.other, expected.other);
    }

    test::TempDir dir;
    test::CurrentDirGuard cwd{dir.Path()};
    RecordingNotifier notifier;
};

}  // namespace kestrin
