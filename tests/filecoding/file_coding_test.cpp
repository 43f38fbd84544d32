/*
 * Checks single-file encoding and decoding by running EncodeFile and DecodeFile on files in the
 * fixture's fresh current directory, then comparing every output byte for byte with the libgcrypt
 * reference coding and checking the notifier's recorded failures and the folder listing. The name
 * decides the operation. Encoding writes "crcopy_" plus the name part into the current directory.
 * Decoding a name with that prefix writes the unprefixed name beside it, and decoding any other
 * name replaces the file in place. Later tests cover replacing existing outputs, links, modes and
 * owners, sticky folders, locks, CodingBatch membership, stopping through a Progress, and the
 * refusing options.
 */
#include "filecoding/file_coding.h"

#include "filecoding/file_coding_fixture.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <set>
#include <thread>

#include "cipher/chunk_coding.h"
#include "filecoding/coding_batch.h"
#include "platform/files.h"
#include "support/libgcrypt_gost.h"
#include "support/recording_notifier.h"
#include "support/test_support.h"

namespace kestrin {
namespace {

// Only '/' splits a path here. A trailing slash leaves an empty name part, a path with no slash is
// its own name part, and the UTF-8 name after the last slash comes back byte for byte.
TEST(NamePart, TakesTheTextAfterTheLastSlashABackslashBeingAnOrdinaryCharacter) {
    // Pairs of (path, expected name part). For example, in "docs/a\\b/c.bin" the last '/' comes
    // just before "c.bin", so the backslash inside "a\\b" plays no part.
    const std::pair<const char*, const char*> cases[] = {
        {"data\\report.txt", "data\\report.txt"},
        {"docs/a\\b/c.bin", "c.bin"},
        {"a/b\\c", "b\\c"},
        {"plain.txt", "plain.txt"},
        {"data\\", "data\\"},
        {"data/", ""},
        {"/", ""},
        {"", ""},
        {"x/y\\z/Отчёт.txt", "Отчёт.txt"},
    };
    // Streaming the path into the message names the case that failed.
    for (const auto& [path, name] : cases)
        EXPECT_EQ(NamePart(path), name) << path;
}

// The prefix is "crcopy_". "crcopy" is one character short, "crcopy.bin" has a dot where the
// underscore must stand, and "xcrcopy_a" does not begin with the prefix.
TEST(HasCopyPrefix, IgnoresLetterCaseAndNeedsAllSevenCharacters) {
    EXPECT_TRUE(HasCopyPrefix("crcopy_a"));
    EXPECT_TRUE(HasCopyPrefix("CRCOPY_NOTES.TXT"));
    // The bare prefix with nothing after it still counts as prefixed.
    EXPECT_TRUE(HasCopyPrefix("CrCoPy_"));
    EXPECT_FALSE(HasCopyPrefix("crcopy.bin"));
    EXPECT_FALSE(HasCopyPrefix("xcrcopy_a"));
    EXPECT_FALSE(HasCopyPrefix("crcopy"));
    EXPECT_FALSE(HasCopyPrefix(""));
}

// Each path names a real file ("\" is an ordinary character of a name); the copy lands in
// the current directory under "crcopy_" + name part.
TEST_F(FileCodingTest, CopyIsNamedAfterTheNamePartAndMadeInTheCurrentDirectory) {
    // Pairs of (input path, copy name). "crcopy_x" becomes "crcopy_crcopy_x": encoding adds the
    // prefix even to a name that already has it.
    const std::pair<const char*, const char*> cases[] = {
        {"data\\report.txt", "crcopy_data\\report.txt"},
        {"docs/a\\b/c.bin", "crcopy_c.bin"},
        {"a/b\\c", "crcopy_b\\c"},
        {"plain.txt", "crcopy_plain.txt"},
        {"data\\", "crcopy_data\\"},
        {"crcopy_x", "crcopy_crcopy_x"},
    };
    // These folders let the paths with '/' name real files. "a\\b" is one folder whose name holds
    // a backslash.
    fs::create_directories(dir.Path() / "docs" / "a\\b");
    fs::create_directories(dir.Path() / "a");
    const Bytes plain = test::PseudoRandomBytes(100, 1);
    for (const auto& [path, copy] : cases) {
        WriteFileBytes(dir / path, plain);
        ASSERT_TRUE(Encode(path)) << path;
        // The reference is made from "secret7", so a match shows the call coded with the
        // lower-cased form of kPassword.
        EXPECT_EQ(ReadFileBytes(dir / copy), ReferenceCoding(true, plain, "secret7")) << path;
        // Removed so that the next case starts with no copy already at its output name.
        fs::remove(dir / copy);
    }
    EXPECT_TRUE(notifier.Silent());

    // A file in another folder still gets its copy here, under the bare name.
    test::TempDir other;
    // A second temporary folder, outside the current directory.
    WriteFileBytes(other / "far.bin", plain);
    // The input is given by a path into the other folder. Only its name part shapes the copy's
    // name.
    ASSERT_TRUE(Encode(other / "far.bin"));
    EXPECT_TRUE(fs::exists(dir / "crcopy_far.bin"));
    EXPECT_FALSE(fs::exists(other / "crcopy_far.bin"));

    // Names that differ only before a backslash get copies of their own.
    const Bytes other1 = test::PseudoRandomBytes(77, 11);
    // Neither name has a '/', so each is its own name part and the two copies get distinct names.
    WriteFileBytes(dir / "a\\x", plain);
    WriteFileBytes(dir / "b\\x", other1);
    // `&&` stops at the first failure, and the ASSERT then ends the test.
    ASSERT_TRUE(Encode("a\\x") && Encode("b\\x"));
    EXPECT_EQ(ReadFileBytes(dir / "crcopy_a\\x"), ReferenceCoding(true, plain, "secret7"));
    EXPECT_EQ(ReadFileBytes(dir / "crcopy_b\\x"), ReferenceCoding(true, other1, "secret7"));
}

// The lengths sit on either side of a chunk end. The next test treats byte 1'000'000 as the first
// byte of a second chunk, and 3'000'017 spans several chunks plus a short tail.
TEST_F(FileCodingTest, RoundTripsInCopyModeAndInPlaceForChunkBoundaryLengths) {
    const std::size_t lengths[] = {1, 7, 999'999, 1'000'000, 1'000'001, 3'000'017};
    for (const std::size_t length : lengths) {
        SCOPED_TRACE(length);
        // The length also serves as the seed, so each length gets different content.
        const Bytes plain = test::PseudoRandomBytes(length, length);
        const Bytes coded = ReferenceCoding(true, plain, "secret7");
        WriteFileBytes(dir / "p.bin", plain);

        ASSERT_TRUE(Encode("p.bin"));
        EXPECT_EQ(ReadFileBytes(dir / "crcopy_p.bin"), coded);
        // Encoding leaves its input untouched.
        EXPECT_EQ(ReadFileBytes(dir / "p.bin"), plain);

        // The plain file is removed so the decoded copy must be created from scratch.
        fs::remove(dir / "p.bin");
        // The coded copy is named by an absolute path, and its decoded copy "p.bin" lands in the
        // same folder.
        ASSERT_TRUE(Decode(dir / "crcopy_p.bin"));
        EXPECT_EQ(ReadFileBytes(dir / "p.bin"), plain);
        EXPECT_EQ(ReadFileBytes(dir / "crcopy_p.bin"), coded);

        // In place: a name without the prefix is taken to hold coded bytes.
        fs::rename(dir / "crcopy_p.bin", dir / "inplace.bin");
        ASSERT_TRUE(Decode("inplace.bin"));
        EXPECT_EQ(ReadFileBytes(dir / "inplace.bin"), plain);
        fs::remove(dir / "inplace.bin");
    }
    EXPECT_TRUE(notifier.Silent());
    // After six lengths in three modes, no temporary file is left in the folder.
    EXPECT_EQ(Listing(), (std::set<std::string>{"p.bin"}));
}

TEST_F(FileCodingTest, EveryChunkIsCodedFromTheStartVector) {
    Bytes plain = test::PseudoRandomBytes(1'000'001, 5);
    // Byte 1'000'000 is set equal to byte 0. If each chunk restarts from the start vector, the
    // first coded byte of the second chunk equals the coded byte of a one-byte file holding that
    // same byte.
    plain[1'000'000] = plain[0];
    WriteFileBytes(dir / "two.bin", plain);
    WriteFileBytes(dir / "one.bin", Bytes{plain[0]});
    ASSERT_TRUE(Encode("two.bin"));
    ASSERT_TRUE(Encode("one.bin"));
    const Bytes two = ReadFileBytes(dir / "crcopy_two.bin");
    // Compares the first coded byte of the second chunk with the only byte of the one-byte copy.
    EXPECT_EQ(two[1'000'000], ReadFileBytes(dir / "crcopy_one.bin")[0]);

    // Equal chunks give equal coded chunks, within a file and across files.
    const Bytes chunk = test::PseudoRandomBytes(kChunkSize, 9);
    // Two identical chunks of exactly kChunkSize bytes each.
    Bytes twice = chunk;
    twice.insert(twice.end(), chunk.begin(), chunk.end());
    WriteFileBytes(dir / "twice.bin", twice);
    WriteFileBytes(dir / "once.bin", chunk);
    ASSERT_TRUE(Encode("twice.bin"));
    ASSERT_TRUE(Encode("once.bin"));
    const Bytes codedTwice = ReadFileBytes(dir / "crcopy_twice.bin");
    const Bytes codedOnce = ReadFileBytes(dir / "crcopy_once.bin");
    // The three-iterator std::equal compares codedOnce.size() bytes, here one chunk. codedTwice
    // has two chunks, so both halves can be compared with it.
    EXPECT_TRUE(std::equal(codedOnce.begin(), codedOnce.end(), codedTwice.begin()));
    EXPECT_TRUE(std::equal(codedOnce.begin(), codedOnce.end(), codedTwice.begin() + kChunkSize));
}

// The password is passed by non-const reference and is lowered where it stands. Both spellings
// therefore reach the coder as the same string and give the same copy.
TEST_F(FileCodingTest, PasswordIsLowerCasedWhereItStandsAndCaseDoesNotChangeTheCopy) {
    const Bytes plain = test::PseudoRandomBytes(5000, 3);
    WriteFileBytes(dir / "a.bin", plain);
    // "Пароль7" and "пАРОЛЬ7" in code page 1251.
    std::string upper =
        "\xCF\xE0\xF0\xEE\xEB\xFC"
        "7";
    std::string mixed =
        "\xEF\xC0\xD0\xCE\xCB\xDC"
        "7";
    // A direct call without options, so outputs are replaced by default.
    ASSERT_EQ(EncodeFile("a.bin", upper, notifier), CodingResult::Done);
    const Bytes first = ReadFileBytes(dir / "crcopy_a.bin");
    // The second run replaces the first copy, which was read into `first` beforehand.
    ASSERT_EQ(EncodeFile("a.bin", mixed, notifier), CodingResult::Done);
    EXPECT_EQ(ReadFileBytes(dir / "crcopy_a.bin"), first);
    // After the calls, `upper` holds the lower-cased form the encoding left in it.
    EXPECT_EQ(upper,
              "\xEF\xE0\xF0\xEE\xEB\xFC"
              "7");
    // The mixed-case password was lowered to the same bytes.
    EXPECT_EQ(mixed, upper);
    // The reference made from the lowered password matches, so the lowering happens before the key
    // is made.
    EXPECT_EQ(first, ReferenceCoding(true, plain, upper));

    // DecodeFile lowers its password in the same way.
    std::string decodePassword = "SECRET7";
    // c.bin holds uncoded bytes and is decoded in place anyway. Only the password's lowering is
    // checked here.
    WriteFileBytes(dir / "c.bin", plain);
    ASSERT_EQ(DecodeFile("c.bin", decodePassword, notifier), CodingResult::Done);
    EXPECT_EQ(decodePassword, "secret7");
}

TEST_F(FileCodingTest, EmptyFilesMakeNoCodedCopyButAnEmptyDecodedOne) {
    WriteFileBytes(dir / "empty", {});
    ASSERT_TRUE(Encode("empty"));
    // An empty input makes no coded copy at all.
    EXPECT_FALSE(fs::exists(dir / "crcopy_empty"));

    // A file that became empty: its old copy would decode to the old contents, so it goes.
    WriteFileBytes(dir / "emptied", {});
    // A stale copy of earlier contents stands at the output name.
    WriteFileBytes(dir / "crcopy_emptied", test::BytesOf("copy of the file as it was"));
    ASSERT_TRUE(Encode("emptied"));
    // The stale copy is emptied, not removed. It exists with 0 bytes.
    EXPECT_EQ(fs::file_size(dir / "crcopy_emptied"), 0u);
    fs::remove(dir / "crcopy_emptied");
    fs::remove(dir / "emptied");

    fs::rename(dir / "empty", dir / "crcopy_empty");
    // A prefixed empty file decodes to an empty file named "empty".
    ASSERT_TRUE(Decode("crcopy_empty"));
    EXPECT_TRUE(fs::exists(dir / "empty"));
    EXPECT_EQ(fs::file_size(dir / "empty"), 0u);

    ASSERT_TRUE(Decode("empty"));  // in place: stays empty
    EXPECT_EQ(fs::file_size(dir / "empty"), 0u);
    EXPECT_TRUE(notifier.Silent());
}

// The prefix is stripped whatever its case, the rest of the name keeps its case, and the output
// goes into the coded copy's folder rather than the current directory.
TEST_F(FileCodingTest, DecodedCopyKeepsTheCaseOfItsNameAndLiesBesideTheCodedCopy) {
    fs::create_directories(dir.Path() / "Sub");
    const Bytes plain = test::PseudoRandomBytes(1234, 4);
    WriteFileBytes(dir / "Sub/CRCOPY_Notes.TXT", ReferenceCoding(true, plain, "secret7"));
    ASSERT_TRUE(Decode("Sub/CRCOPY_Notes.TXT"));
    EXPECT_EQ(ReadFileBytes(dir / "Sub/Notes.TXT"), plain);
    // The listing includes the folder "Sub" itself, and nothing beyond the two files inside it.
    EXPECT_EQ(Listing(), (std::set<std::string>{"Sub", "Sub/CRCOPY_Notes.TXT", "Sub/Notes.TXT"}));
}

TEST_F(FileCodingTest, NamesWithoutTheWholePrefixAreDecodedInPlace) {
    const Bytes plain = test::PseudoRandomBytes(300, 8);
    // None of these names carries the whole prefix, so each is decoded in place and must end up as
    // `plain`.
    for (const char* name : {"crcopy.bin", "xcrcopy_a", "crcopy", "sixsix"}) {
        WriteFileBytes(dir / name, ReferenceCoding(true, plain, "secret7"));
        ASSERT_TRUE(Decode(name)) << name;
        EXPECT_EQ(ReadFileBytes(dir / name), plain) << name;
    }
    // Decoded in place, then encoded again, the file gives back what it held before.
    const Bytes coded = ReadFileBytes(dir / "sixsix");
    ASSERT_TRUE(Decode("sixsix"));
    ASSERT_TRUE(Encode("sixsix"));
    // The copy made from the twice-decoded file equals what the file held before the second
    // decode, so encoding undoes decoding.
    EXPECT_EQ(ReadFileBytes(dir / "crcopy_sixsix"), coded);
    EXPECT_TRUE(notifier.Silent());
}

TEST_F(FileCodingTest, ReplacesAnExistingOutputWithoutAskingByDefault) {
    const Bytes plain = test::PseudoRandomBytes(10, 2);
    WriteFileBytes(dir / "a", plain);
    // The old copy is longer than the new one. An exact match below shows that no tail of the old
    // bytes survives.
    WriteFileBytes(dir / "crcopy_a", test::BytesOf("old copy, longer than the new one"));
    ASSERT_TRUE(Encode("a"));
    EXPECT_EQ(ReadFileBytes(dir / "crcopy_a"), ReferenceCoding(true, plain, "secret7"));
    // An existing decoded copy is also replaced without asking.
    WriteFileBytes(dir / "a", test::BytesOf("plain file that the decoded copy replaces"));
    ASSERT_TRUE(Decode("crcopy_a"));
    EXPECT_EQ(ReadFileBytes(dir / "a"), plain);
    EXPECT_TRUE(notifier.Silent());
}

TEST_F(FileCodingTest, OutputsAreNewFilesForTheOwnerOnlyAndNeverWriteThroughALink) {
    const Bytes plain = test::PseudoRandomBytes(2000, 6);
    WriteFileBytes(dir / "a", plain);
    // A link to the input stands at the copy's name. Writing through it would overwrite the input.
    fs::create_symlink("a", dir / "crcopy_a");
    ASSERT_TRUE(Encode("a"));
    EXPECT_EQ(ReadFileBytes(dir / "a"), plain);
    // The link itself is replaced by a regular file.
    EXPECT_FALSE(fs::is_symlink(dir / "crcopy_a"));
    // Masking with perms::all drops the type bits. A new output is readable and writable by its
    // owner alone.
    EXPECT_EQ(fs::status(dir / "crcopy_a").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);

    // The decoded copy's name is a link to the coded copy: the link is replaced instead.
    fs::remove(dir / "a");
    // A link to the coded copy stands at the decoded copy's name. Writing through it would destroy
    // the coded input, and the check further down shows that input unchanged.
    fs::create_symlink("crcopy_a", dir / "a");
    const Bytes coded = ReadFileBytes(dir / "crcopy_a");
    ASSERT_TRUE(Decode("crcopy_a"));
    EXPECT_FALSE(fs::is_symlink(dir / "a"));
    EXPECT_EQ(ReadFileBytes(dir / "a"), plain);
    EXPECT_EQ(ReadFileBytes(dir / "crcopy_a"), coded);
    EXPECT_TRUE(notifier.Silent());
}

TEST_F(FileCodingTest, FilesThatCannotBeOpenedAreReportedAndLeaveNothingBehind) {
    fs::create_directories(dir.Path() / "folder");
    // A FIFO with no writer.
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
    // A FIFO or a device is read as a stream when encoded; decoding one in place, which
    // would replace it, is refused.
    struct Case {
        const char* path;
        // `encodes`: encoding this path succeeds as a stream, so only its decoding is checked
        // here. `error`: the errno-style code recorded with the failure.
        bool encodes;
        int error;
    };
    // An empty path fails like a missing file, with ENOENT.
    const Case cases[] = {{"missing.bin", false, ENOENT},
                          {"folder", false, EISDIR},
                          {"fifo", true, kNotRegularFile},
                          {"", false, ENOENT},
                          {"/dev/null", true, kNotRegularFile}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        notifier.Clear();
        // For non-streams, encoding fails on opening the input. The recorded output is the copy
        // name it would have written, "crcopy_" plus the name part.
        if (!c.encodes) {
            EXPECT_FALSE(Encode(c.path));
            ExpectOneFailure({FailureKind::Open, kEncoding, c.path,
                              std::string("crcopy_") + std::string(NamePart(c.path)), c.path});
        }
        notifier.Clear();
        // None of these names is prefixed, so decoding means in place, and the path is also the
        // output and the file at fault.
        EXPECT_FALSE(Decode(c.path));
        ExpectOneFailure({FailureKind::Open, kInPlace, c.path, c.path, c.path});
        // An ASSERT inside the helper returns only from the helper, so the size is checked again
        // here before failures[0] is read.
        ASSERT_EQ(notifier.failures.size(), 1u);
        EXPECT_EQ(notifier.failures[0].error, c.error);
    }
    notifier.Clear();
    WriteFileBytes(dir / "a", test::BytesOf("a decoded copy that must survive"));
    // The coded copy is missing. The failure comes before the decoded copy "a" is touched.
    EXPECT_FALSE(Decode("crcopy_a"));
    ExpectOneFailure({FailureKind::Open, kDecoding, "crcopy_a", "a", "crcopy_a"});
    EXPECT_EQ(ReadFileBytes(dir / "a"), test::BytesOf("a decoded copy that must survive"));
    // Only the files the test made remain: no copies and no temporaries.
    EXPECT_EQ(Listing(), (std::set<std::string>{"a", "fifo", "folder"}));
}

TEST_F(FileCodingTest, OutputsThatCannotBeCreatedAreReportedUnderTheirOwnName) {
    const Bytes data = test::PseudoRandomBytes(100, 7);
    fs::create_directories(dir.Path() / "sub");
    // The name part "crcopy_" loses its prefix and leaves an empty name, so the output "sub/" is
    // the folder itself.
    WriteFileBytes(dir / "sub/crcopy_", data);
    // In the current directory the output name is empty, and creating it still fails with EISDIR.
    WriteFileBytes(dir / "crcopy_", data);
    // The decoded copy's name "sub" is already taken by a folder.
    WriteFileBytes(dir / "crcopy_sub", data);

    struct Case {
        const char* path;
        const char* output;
    };
    const Case cases[] = {
        {"sub/crcopy_", "sub/"},  // the output would be the folder itself
        {"crcopy_", ""},
        {"crcopy_sub", "sub"},  // a folder stands at the output name
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        notifier.Clear();
        EXPECT_FALSE(Decode(c.path));
        // The output is also the file the failure is about.
        ExpectOneFailure({FailureKind::Create, kDecoding, c.path, c.output, c.output});
        EXPECT_EQ(notifier.failures[0].error, EISDIR);
    }
    // The input of a refused decoding is left as it was.
    EXPECT_EQ(ReadFileBytes(dir / "crcopy_sub"), data);

    // The current directory is gone, so the coded copy has nowhere to go.
    notifier.Clear();
    WriteFileBytes(dir / "sub/plain", data);
    // A folder to move into and then delete, so that the process's current directory no longer
    // exists.
    const fs::path gone = dir.Path() / "gone";
    fs::create_directories(gone);
    test::CurrentDirGuard inGone(gone);
    fs::remove(gone);
    // The input is given by absolute path and is still readable. Only its copy, which goes to ".",
    // cannot be created.
    EXPECT_FALSE(Encode(dir / "sub/plain"));
    // About the folder that refused it.
    ExpectOneFailure({FailureKind::Create, kEncoding, dir / "sub/plain", "crcopy_plain", "."});
}

TEST_F(FileCodingTest, FilesOfSeveralBatchesAreCodedChunkByChunkInEveryMode) {
    // kManyBatches sends the file through the threaded pipeline in several batches.
    const Bytes plain = test::PseudoRandomBytes(kManyBatches, 14);
    const Bytes coded = ReferenceCoding(true, plain, "secret7");
    WriteFileBytes(dir / "big", plain);
    ASSERT_TRUE(Encode("big"));
    // ASSERT_TRUE on `==` keeps gtest from printing megabytes of bytes on a mismatch.
    ASSERT_TRUE(ReadFileBytes(dir / "crcopy_big") == coded);
    fs::remove(dir / "big");
    ASSERT_TRUE(Decode("crcopy_big"));
    EXPECT_TRUE(ReadFileBytes(dir / "big") == plain);
    // Decoding the copy again replaces "big" with `plain`. Decoding "big" in place then codes
    // those bytes once more.
    ASSERT_TRUE(Decode("crcopy_big") && Decode("big")) << "decoded again, in place";
    // The in-place result equals the reference decoding of `plain`.
    EXPECT_TRUE(ReadFileBytes(dir / "big") == ReferenceCoding(false, plain, "secret7"));
    EXPECT_TRUE(notifier.Silent());
    // Each mode left only its own output behind.
    EXPECT_EQ(Listing(), (std::set<std::string>{"big", "crcopy_big"}));
}

// Root may give a file away; anyone else's replacement is their own.
bool MayChangeOwner() {
    // Only an effective uid of 0 may chown files to another user. Owner checks run only then.
    return ::geteuid() == 0;
}

// Ids that are only set on files and compared back. Only root runs use them.
constexpr uid_t kOtherUser = 12345;
constexpr gid_t kOtherGroup = 23456;

// lstat describes a link itself, not its target. On failure the EXPECT records it and a zeroed
// stat is returned.
struct stat StatOf(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
    return st;
}

TEST_F(FileCodingTest, AReplacedOutputKeepsTheModeAndOwnerOfTheFileItReplaces) {
    const Bytes plain = test::PseudoRandomBytes(3000, 21);
    const Bytes coded = ReferenceCoding(true, plain, "secret7");
    const bool owner = MayChangeOwner();
    struct Case {
        const char* what;
        bool encode;
        const char* output;
        mode_t mode;
    };
    // Both modes differ from the 0600 given to new outputs, so keeping them shows that the mode
    // was copied from the replaced file.
    const Case cases[] = {
        {"coded copy", true, "crcopy_a", 0664},
        {"decoded copy", false, "a", 0640},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFileBytes(dir / "a", plain);
        WriteFileBytes(dir / "crcopy_a", coded);
        // For the coded copy case this overwrites "crcopy_a", written just above, so an existing
        // output is always replaced.
        WriteFileBytes(dir / c.output, test::BytesOf("the file the output replaces"));
        ASSERT_EQ(::chmod((dir / c.output).c_str(), c.mode), 0);
        if (owner) {
            ASSERT_EQ(::chown((dir / c.output).c_str(), kOtherUser, kOtherGroup), 0);
        }
        // Encoding replaces "crcopy_a"; decoding replaces "a".
        ASSERT_TRUE(c.encode ? Encode("a") : Decode("crcopy_a"));
        EXPECT_EQ(ReadFileBytes(dir / c.output), c.encode ? coded : plain);
        const struct stat st = StatOf(dir / c.output);
        // 07777 keeps the permission bits plus setuid, setgid and sticky, and drops the file type.
        EXPECT_EQ(st.st_mode & 07777, c.mode);
        if (owner) {
            EXPECT_EQ(st.st_uid, kOtherUser);
            EXPECT_EQ(st.st_gid, kOtherGroup);
        }
    }
    EXPECT_TRUE(notifier.Silent());
    // The replacement left no temporary behind.
    EXPECT_EQ(Listing(), (std::set<std::string>{"a", "crcopy_a"}));
}

TEST_F(FileCodingTest, AnOutputItsOwnerMarkedReadOnlyIsNotReplaced) {
    const Bytes plain = test::PseudoRandomBytes(3000, 23);
    const Bytes kept = test::BytesOf("marked read-only by its owner");
    WriteFileBytes(dir / "a", plain);
    WriteFileBytes(dir / "crcopy_a", kept);
    // Mode 0444 marks the old copy read-only. Encoding must refuse to replace it, even though the
    // folder would allow it.
    ASSERT_EQ(::chmod((dir / "crcopy_a").c_str(), 0444), 0);
    EXPECT_FALSE(Encode("a"));
    // Refused as a Create failure on the output, before anything is written.
    ExpectOneFailure({FailureKind::Create, kEncoding, "a", "crcopy_a", "crcopy_a"});
    EXPECT_EQ(ReadFileBytes(dir / "crcopy_a"), kept);

    notifier.Clear();
    // Write permission is restored so WriteFileBytes can put the coded bytes there.
    ASSERT_EQ(::chmod((dir / "crcopy_a").c_str(), 0600), 0);
    WriteFileBytes(dir / "crcopy_a", ReferenceCoding(true, plain, "secret7"));
    WriteFileBytes(dir / "a", kept);
    // A read-only decoded copy is refused in the same way.
    ASSERT_EQ(::chmod((dir / "a").c_str(), 0440), 0);
    EXPECT_FALSE(Decode("crcopy_a"));
    ExpectOneFailure({FailureKind::Create, kDecoding, "crcopy_a", "a", "a"});
    EXPECT_EQ(ReadFileBytes(dir / "a"), kept);

    // The same rule in place, for root too, who may write anything.
    notifier.Clear();
    const Bytes coded = ReferenceCoding(true, plain, "secret7");
    WriteFileBytes(dir / "inplace", coded);
    // Mode 0400 on the input itself. In place, the refusal comes when opening it, and the failure
    // kind is Open.
    ASSERT_EQ(::chmod((dir / "inplace").c_str(), 0400), 0);
    EXPECT_FALSE(Decode("inplace"));
    ExpectOneFailure({FailureKind::Open, kInPlace, "inplace", "inplace", "inplace"});
    EXPECT_EQ(ReadFileBytes(dir / "inplace"), coded);
    // Neither refusal left a temporary behind.
    EXPECT_EQ(Listing(), (std::set<std::string>{"a", "crcopy_a", "inplace"}));
}

// Pipes, FIFOs and devices are encoded as streams, and a file in /proc, which says its length
// is 0, whole: each to its end, as sha256sum and gpg read them.
TEST_F(FileCodingTest, StreamsAndFilesOfUnknownLengthAreEncodedWhole) {
    const Bytes plain = test::PseudoRandomBytes(kManyBatches, 51);
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
    // A write to the FIFO blocks until Encode opens it to read, so the writer runs on its own
    // thread.
    std::jthread writer([&] { WriteFileBytes(dir / "fifo", plain); });
    ASSERT_TRUE(Encode("fifo"));
    writer.join();
    EXPECT_TRUE(ReadFileBytes(dir / "crcopy_fifo") == ReferenceCoding(true, plain, "secret7"));

    // /proc reports a size of 0 for a file that has content. Encoding has to read to the end
    // instead of trusting the size.
    const Bytes cmdline = ReadFileBytes("/proc/self/cmdline");
    ASSERT_FALSE(cmdline.empty());
    ASSERT_EQ(fs::file_size("/proc/self/cmdline"), 0u) << "a /proc file says it is empty";
    ASSERT_TRUE(Encode("/proc/self/cmdline"));
    // The copy is named by the name part "cmdline".
    EXPECT_TRUE(ReadFileBytes(dir / "crcopy_cmdline") == ReferenceCoding(true, cmdline, "secret7"));

    // A stream that ends at once is an empty file: no copy.
    ASSERT_TRUE(Encode("/dev/null"));
    EXPECT_TRUE(notifier.Silent());
    // /dev/null made no "crcopy_null", and the FIFO itself remains.
    EXPECT_EQ(Listing(), (std::set<std::string>{"crcopy_cmdline", "crcopy_fifo", "fifo"}));
}

// In a sticky folder (as /tmp) a file that belongs to neither this user nor the folder's owner
// is not replaced, whatever the system's protected_regular setting, even by root: refused
// before anything is written, and nothing of the new content is left.
TEST_F(FileCodingTest, AnotherUsersFileInAStickyFolderIsNotReplaced) {
    // Only root can make a file belong to kOtherUser.
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to give files to another user";
    // 01777 is world-writable plus the sticky bit.
    ASSERT_EQ(::chmod(dir.Path().c_str(), 01777), 0);
    const Bytes plain = test::PseudoRandomBytes(3000, 53);
    const Bytes coded = ReferenceCoding(true, plain, "secret7");
    const Bytes theirs = test::BytesOf("another user's file, open to all");
    // Makes the other user's file at `name`. Mode 0666 means write permission alone would allow
    // replacing it. Its ASSERTs return only from the lambda.
    auto theirsAt = [&](const char* name) {
        WriteFileBytes(dir / name, theirs);
        ASSERT_EQ(::chmod((dir / name).c_str(), 0666), 0);
        ASSERT_EQ(::chown((dir / name).c_str(), kOtherUser, kOtherGroup), 0);
    };
    struct Case {
        const char* what;
        const char* theirs;  // the other user's file
        const char* run;     // the file coded
        bool encode;
        FailureKind kind;  // a copy is not made; a file decoded in place is not opened to write
        CodingOperation operation;
    };
    // Cases: encoding onto their copy name, decoding onto their decoded name, and decoding their
    // own file in place.
    const Case cases[] = {
        {"encode", "crcopy_a", "a", true, FailureKind::Create, kEncoding},
        {"decode a copy", "a", "crcopy_a", false, FailureKind::Create, kDecoding},
        {"decode in place", "inplace", "inplace", false, FailureKind::Open, kInPlace},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        notifier.Clear();
        // The input gets uncoded bytes for encoding and coded bytes for decoding.
        WriteFileBytes(dir / c.run, c.encode ? plain : coded);
        theirsAt(c.theirs);
        EXPECT_FALSE(c.encode ? Encode(c.run) : Decode(c.run));
        ExpectOneFailure({c.kind, c.operation, c.run, c.theirs, c.theirs});
        ASSERT_EQ(notifier.failures.size(), 1u);
        // kSharedFolder is the error code recorded for this refusal.
        EXPECT_EQ(notifier.failures[0].error, kSharedFolder);
        EXPECT_EQ(ReadFileBytes(dir / c.theirs), theirs);
        // The other user's file keeps its content, owner and mode.
        EXPECT_EQ(StatOf(dir / c.theirs).st_uid, kOtherUser);
        EXPECT_EQ(StatOf(dir / c.theirs).st_mode & 07777, 0666u);
        // rfind with position 0 matches only at the start, so any name beginning with ".kestrin-"
        // fails the check.
        for (const auto& entry : fs::directory_iterator(dir.Path()))
            EXPECT_EQ(entry.path().filename().string().rfind(".kestrin-", 0), std::string::npos);
        // Clears the inputs and outputs so the next case starts afresh. fs::remove on a missing
        // file returns false without throwing.
        fs::remove(dir / "a");
        fs::remove(dir / "crcopy_a");
        fs::remove(dir / "inplace");
    }
    // The caller's own file there, and one of the folder's owner, are replaced as anywhere.
    WriteFileBytes(dir / "a", plain);
    WriteFileBytes(dir / "crcopy_a", theirs);
    ASSERT_TRUE(Encode("a"));
    EXPECT_EQ(ReadFileBytes(dir / "crcopy_a"), coded);
}

// A file decoded in place takes the place of the old one in the batch: its new identity is
// the member, and the old inode, free for a later file to take, is no member any more.
TEST_F(FileCodingTest, ABatchKnowsAFileDecodedInPlaceByItsNewIdentity) {
    const Bytes coded = ReferenceCoding(true, test::PseudoRandomBytes(5000, 55), "secret7");
    WriteFileBytes(dir / "x", coded);
    CodingBatch batch;
    // Only the batch is set; the other options keep their defaults.
    const CodingOptions options{.batch = &batch};
    // InspectOutput yields an optional identity; both must be present (checked below).
    const auto before = InspectOutput(dir / "x").id;
    ASSERT_TRUE(Decode("x", options));
    const auto after = InspectOutput(dir / "x").id;
    ASSERT_TRUE(before && after);
    // Different identities: in-place decoding puts a new file at the name.
    ASSERT_NE(*before, *after);
    // The batch maps an identity to the path it was coded under.
    EXPECT_EQ(batch.CodedAs(*after), "x");
    EXPECT_EQ(batch.CodedAs(*before), std::nullopt);
    // The old identity is dropped from both maps, so a later file that reuses the inode is not
    // taken for a member.
    EXPECT_EQ(batch.WrittenFrom(*before), std::nullopt);
}

TEST_F(FileCodingTest, DecodingInPlaceReplacesTheWholeFileAndKeepsItsModeAndOwner) {
    // 2'500'000 bytes span several chunks.
    const Bytes plain = test::PseudoRandomBytes(2'500'000, 22);
    const Bytes coded = ReferenceCoding(true, plain, "secret7");
    WriteFileBytes(dir / "f", coded);
    ASSERT_EQ(::chmod((dir / "f").c_str(), 0640), 0);
    const bool owner = MayChangeOwner();
    if (owner) {
        ASSERT_EQ(::chown((dir / "f").c_str(), kOtherUser, kOtherGroup), 0);
    }
    // The symlink is relative and resolves inside dir.
    fs::create_symlink("f", dir.Path() / "link");
    // The hard link shares the inode of "f" before decoding.
    fs::create_hard_link(dir.Path() / "f", dir.Path() / "hard");

    // Through a link, the file it leads to is decoded and the link stays a link.
    ASSERT_TRUE(Decode("link"));
    EXPECT_TRUE(fs::is_symlink(dir.Path() / "link"));
    EXPECT_EQ(ReadFileBytes(dir / "f"), plain);
    // "hard" still names the old inode, because "f" now names a new file.
    EXPECT_EQ(ReadFileBytes(dir / "hard"), coded) << "a hard link keeps the coded file";
    const struct stat st = StatOf(dir / "f");
    // The new file keeps the 0640 mode of the file it replaced.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    if (owner) {
        EXPECT_EQ(st.st_uid, kOtherUser);
        EXPECT_EQ(st.st_gid, kOtherGroup);
    }
    EXPECT_TRUE(notifier.Silent());
    EXPECT_EQ(Listing(), (std::set<std::string>{"f", "hard", "link"}));
}

TEST_F(FileCodingTest, AFileThatAnotherProcessDecodesInPlaceIsRefused) {
    const Bytes plain = test::PseudoRandomBytes(40'000, 24);
    const Bytes coded = ReferenceCoding(true, plain, "secret7");
    WriteFileBytes(dir / "f", coded);
    // On `locked` the child tells whether it holds the lock. On `release` the parent tells it to
    // let go.
    int locked[2], release[2];
    ASSERT_EQ(::pipe(locked), 0);
    ASSERT_EQ(::pipe(release), 0);
    const pid_t other = ::fork();
    ASSERT_GE(other, 0);
    // In the child: open the file read-write, try the exclusive lock, report 'y' or 'n', block
    // until released, and exit without running the parent's cleanup.
    if (other == 0) {
        // The other run: holds the lock a decoding in place takes, until told to let go.
        const File file = OpenRegularFile(dir / "f", OpenMode::ReadWrite);
        char byte = 0;
        const bool held = file.IsOpen() && TryLockExclusive(file);
        (void)!::write(locked[1], held ? "y" : "n", 1);
        (void)!::read(release[0], &byte, 1);
        ::_exit(0);
    }
    char held = 0;
    // Blocks until the child has reported, so the lock is already held when Decode runs.
    ASSERT_EQ(::read(locked[0], &held, 1), 1);
    ASSERT_EQ(held, 'y');
    EXPECT_FALSE(Decode("f"));
    // Refused as InUse, with the file left coded.
    ExpectOneFailure({FailureKind::InUse, kInPlace, "f", "f", "f"});
    EXPECT_EQ(ReadFileBytes(dir / "f"), coded);

    // Lets the child go, reaps it, then closes all four pipe ends.
    ASSERT_EQ(::write(release[1], "x", 1), 1);
    int status = 0;
    ASSERT_EQ(::waitpid(other, &status, 0), other);
    for (const int fd : {locked[0], locked[1], release[0], release[1]})
        ::close(fd);
    notifier.Clear();
    // With the lock released, the same decoding succeeds.
    ASSERT_TRUE(Decode("f"));
    EXPECT_EQ(ReadFileBytes(dir / "f"), plain);
}

TEST_F(FileCodingTest, ABatchCodesEachFileOnceAndNeverReplacesItsOwnOutputs) {
    const Bytes plain = test::PseudoRandomBytes(5000, 25);
    const Bytes coded = ReferenceCoding(true, plain, "secret7");
    {
        SCOPED_TRACE("one file by three paths");
        CodingBatch batch;
        const CodingOptions options{.batch = &batch};
        WriteFileBytes(dir / "f", coded);
        // "g" is a second name for the inode of "f".
        fs::create_hard_link(dir.Path() / "f", dir.Path() / "g");
        ASSERT_TRUE(Decode("f", options));
        // "./f" and "g" reach the file already decoded in this batch. Each is refused as SameFile,
        // naming "f" as the path it was coded under.
        EXPECT_FALSE(Decode("./f", options));
        EXPECT_FALSE(Decode("g", options));
        ASSERT_EQ(notifier.failures.size(), 2u);
        const char* const second[] = {"./f", "g"};
        for (std::size_t i = 0; i < 2; ++i) {
            const auto& failure = notifier.failures[i];
            EXPECT_EQ(failure.kind, FailureKind::SameFile);
            EXPECT_EQ(failure.path, second[i]);
            EXPECT_EQ(failure.file, second[i]);
            EXPECT_EQ(failure.other, "f") << "the path it was coded under";
        }
        EXPECT_EQ(ReadFileBytes(dir / "f"), plain) << "decoded once";
    }
    {
        SCOPED_TRACE("two files with one copy name");
        notifier.Clear();
        CodingBatch batch;
        const CodingOptions options{.batch = &batch};
        fs::create_directories(dir.Path() / "d1");
        fs::create_directories(dir.Path() / "d2");
        WriteFileBytes(dir / "d1/a.txt", plain);
        // A different file whose copy name, "crcopy_a.txt", is the same as the first file's.
        WriteFileBytes(dir / "d2/a.txt", test::BytesOf("another file of the same name"));
        ASSERT_TRUE(Encode("d1/a.txt", options));
        EXPECT_FALSE(Encode("d2/a.txt", options));
        // The second file is refused as BatchOutput, with the first input as `other`, so the
        // batch's first copy is not overwritten.
        ExpectOneFailure({FailureKind::BatchOutput, kEncoding, "d2/a.txt", "crcopy_a.txt",
                          "crcopy_a.txt", "d1/a.txt"});
        EXPECT_EQ(ReadFileBytes(dir / "crcopy_a.txt"), coded);
    }
    {
        SCOPED_TRACE("an output of the batch named later");
        notifier.Clear();
        CodingBatch batch;
        const CodingOptions options{.batch = &batch};
        WriteFileBytes(dir / "crcopy_b", coded);
        // Writes "b" as the batch's output.
        ASSERT_TRUE(Decode("crcopy_b", options));
        // "b" is unprefixed and would be decoded in place over that output, so it is refused,
        // naming the coded copy it came from.
        EXPECT_FALSE(Decode("b", options));
        ExpectOneFailure({FailureKind::BatchOutput, kInPlace, "b", "b", "b", "crcopy_b"});
        EXPECT_EQ(ReadFileBytes(dir / "b"), plain);
    }
}

// Asks to stop once `after` bytes are done; counts what it was told.
class StopAfter final : public Progress {
public:
    explicit StopAfter(uint64_t after) : m_after(after) {}
    void Advance(uint64_t bytes) override { m_done += bytes; }
    // With `after` 0 this is true before any byte, so the run stops at once.
    [[nodiscard]] bool StopRequested() const override { return m_done >= m_after; }
    [[nodiscard]] uint64_t Done() const { return m_done; }

private:
    uint64_t m_after;
    // Atomic, so the total can be advanced and read from different threads.
    std::atomic<uint64_t> m_done{0};
};

TEST_F(FileCodingTest, AStoppedRunLeavesEveryFileAsItWasAndReportsNothing) {
    const Bytes plain = test::PseudoRandomBytes(kManyBatches, 26);
    const Bytes coded = ReferenceCoding(true, plain, "secret7");
    const Bytes old = test::BytesOf("what stood at the output's name");
    WriteFileBytes(dir / "a", plain);
    WriteFileBytes(dir / "crcopy_b", coded);
    WriteFileBytes(dir / "c", coded);
    // 0 stops before any byte, 5 stops within the first batch, and 20 stops after an earlier batch
    // has been written.
    for (const std::size_t chunks : {0, 5, 20}) {
        SCOPED_TRACE(chunks);
        WriteFileBytes(dir / "crcopy_a", old);
        WriteFileBytes(dir / "b", old);
        std::string password = kPassword;
        // The threshold in bytes, for example 5 * kChunkSize for five chunks.
        StopAfter stop(chunks * kChunkSize);
        const CodingOptions options{.progress = &stop};
        // The same Progress serves all three modes: a coded copy, a decoded copy, and in place.
        EXPECT_EQ(EncodeFile("a", password, notifier, options), CodingResult::Stopped);
        EXPECT_EQ(DecodeFile("crcopy_b", password, notifier, options), CodingResult::Stopped);
        EXPECT_EQ(DecodeFile("c", password, notifier, options), CodingResult::Stopped);
        // The outputs that stood before a stopped run are untouched.
        EXPECT_EQ(ReadFileBytes(dir / "crcopy_a"), old);
        EXPECT_EQ(ReadFileBytes(dir / "b"), old);
        EXPECT_TRUE(ReadFileBytes(dir / "c") == coded);
        // The inputs are untouched too, including "c", which was to be replaced in place.
        EXPECT_TRUE(ReadFileBytes(dir / "a") == plain);
        EXPECT_TRUE(ReadFileBytes(dir / "crcopy_b") == coded);
    }
    EXPECT_TRUE(notifier.Silent());
    // A stopped run leaves no temporary file.
    EXPECT_EQ(Listing(), (std::set<std::string>{"a", "b", "c", "crcopy_a", "crcopy_b"}));

    // A run that is never stopped is told of every byte it wrote.
    StopAfter never(UINT64_MAX);
    std::string password = kPassword;
    ASSERT_EQ(EncodeFile("a", password, notifier, {.progress = &never}), CodingResult::Done);
    // Advance was called with exactly kManyBatches bytes in total.
    EXPECT_EQ(never.Done(), kManyBatches);
}

TEST_F(FileCodingTest, CommandLineOptionsRefuseToReplaceOrToDecodeInPlace) {
    // Both options turned off, as the command line can ask.
    const CodingOptions careful{.replaceExisting = false, .allowInPlace = false};
    const Bytes plain = test::PseudoRandomBytes(50, 13);
    const Bytes old = test::BytesOf("keep me");
    WriteFileBytes(dir / "a", plain);
    WriteFileBytes(dir / "crcopy_a", old);
    EXPECT_FALSE(Encode("a", careful));
    // An existing copy is reported as OutputExists and is kept.
    ExpectOneFailure({FailureKind::OutputExists, kEncoding, "a", "crcopy_a", "crcopy_a"});
    EXPECT_EQ(ReadFileBytes(dir / "crcopy_a"), old);

    notifier.Clear();
    EXPECT_FALSE(Decode("crcopy_a", careful));
    ExpectOneFailure({FailureKind::OutputExists, kDecoding, "crcopy_a", "a", "a"});
    EXPECT_EQ(ReadFileBytes(dir / "a"), plain);

    notifier.Clear();
    // "a" has no prefix, so this would decode in place, which `careful` refuses as NotInPlace.
    EXPECT_FALSE(Decode("a", careful));
    ExpectOneFailure({FailureKind::NotInPlace, kInPlace, "a", "a", "a"});
    EXPECT_EQ(ReadFileBytes(dir / "a"), plain);

    notifier.Clear();
    fs::remove(dir / "crcopy_a");
    // With no output at the names, the careful options still encode and decode.
    EXPECT_TRUE(Encode("a", careful));
    fs::remove(dir / "a");
    EXPECT_TRUE(Decode("crcopy_a", careful));
    EXPECT_EQ(ReadFileBytes(dir / "a"), plain);
    EXPECT_TRUE(notifier.Silent());
}

// Over 4 GiB: a sparse plain file with marks around the 2 GiB and 4 GiB boundaries. Takes
// minutes and about 9 GB of disk, so it runs only when asked for:
//   core_tests --gtest_also_run_disabled_tests --gtest_filter='*LargeFile*'
TEST_F(FileCodingTest, DISABLED_LargeFileOverFourGiBIsCodedAndDecodedBack) {
    // 2^32 + 1'000'003 bytes, just over 4 GiB.
    const int64_t length = (int64_t{1} << 32) + 1'000'003;
    // The first byte, the last byte below 2 GiB, the byte 5 below 4 GiB, the byte at 4 GiB, and
    // the last byte. Offsets there overflow 32-bit arithmetic.
    const int64_t marks[] = {0, (int64_t{1} << 31) - 1, (int64_t{1} << 32) - 5, int64_t{1} << 32,
                             length - 1};
    {
        // A File owns the raw descriptor. The block closes it before encoding starts.
        const File plain{::open((dir / "big").c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600)};
        ASSERT_TRUE(plain.IsOpen());
        // ftruncate extends the file without writing data, so the file is sparse and reads as
        // zeros except at the marks.
        ASSERT_EQ(::ftruncate(plain.Descriptor(), length), 0);
        for (const int64_t at : marks) {
            // Each mark depends on its offset, kept to its low 8 bits. At offset 0 it is 7.
            const uint8_t mark = static_cast<uint8_t>(at * 31 + 7);
            ASSERT_EQ(::pwrite(plain.Descriptor(), &mark, 1, at), 1);
        }
    }
    ASSERT_TRUE(Encode("big"));
    // The coded copy has the same length as the plain file.
    ASSERT_EQ(fs::file_size(dir / "crcopy_big"), static_cast<uintmax_t>(length));

    // The chunks that hold a mark, and the last one, against an independent coding.
    const File plain = OpenRegularFile(dir / "big", OpenMode::Read);
    const File coded = OpenRegularFile(dir / "crcopy_big", OpenMode::Read);
    // Reads chunk `index`. The last chunk is shorter: min(kChunkSize, fileLength - start).
    auto chunkAt = [](const File& file, int64_t index, int64_t fileLength) {
        const int64_t start = index * static_cast<int64_t>(kChunkSize);
        Bytes chunk(static_cast<std::size_t>(std::min<int64_t>(kChunkSize, fileLength - start)));
        EXPECT_EQ(::pread(file.Descriptor(), chunk.data(), chunk.size(), start),
                  static_cast<ssize_t>(chunk.size()));
        return chunk;
    };
    for (const int64_t at : marks) {
        const int64_t index = at / static_cast<int64_t>(kChunkSize);
        // Each chunk is coded from the start vector, so coding a single chunk alone must reproduce
        // it.
        EXPECT_EQ(chunkAt(coded, index, length),
                  ReferenceCoding(true, chunkAt(plain, index, length), "secret7"))
            << "chunk " << index;
    }

    // Renamed so the decoding writes a fresh "big", compared below with "original".
    fs::rename(dir / "big", dir / "original");
    ASSERT_TRUE(Decode("crcopy_big"));
    ASSERT_EQ(fs::file_size(dir / "big"), static_cast<uintmax_t>(length));
    const File decoded = OpenRegularFile(dir / "big", OpenMode::Read);
    const File original = OpenRegularFile(dir / "original", OpenMode::Read);
    Bytes a(kChunkSize), b(kChunkSize);
    // Reads both files block by block and compares what was read.
    for (int64_t done = 0; done < length;) {
        const std::size_t got = ReadFull(decoded, a.data(), a.size());
        ASSERT_EQ(ReadFull(original, b.data(), b.size()), got);
        // A read of 0 bytes before `length` fails the test instead of looping forever.
        ASSERT_GT(got, 0u);
        ASSERT_TRUE(std::equal(a.begin(), a.begin() + static_cast<std::ptrdiff_t>(got), b.begin()))
            << "near byte " << done;
        done += static_cast<int64_t>(got);
    }
    EXPECT_TRUE(notifier.Silent());
}

}  // namespace
}  // namespace kestrin
