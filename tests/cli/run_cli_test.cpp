/*
 * Runs RunCli inside the test process through a fixture that builds argv behind a fixed program
 * name, feeds standard input from a string, captures standard output and standard error, and runs
 * each test in a new temporary current directory. Expected digests and coded files come from the
 * test helpers NettleCompact, NettleGroups and GcryptCodedFile, not from RunCli itself. The status
 * rule checked throughout is 0 for success, 1 when any file or password fails, and 2 for usage
 * errors. Many tests also snapshot the directory before a run to prove that a refused run changed
 * nothing.
 */
#include "cli/run_cli.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "cli_test_support.h"
#include "version.h"

namespace kestrin {
namespace {

using test::Bytes;

// "secret1" and "Пароль1" as Windows-1251 bytes, lower case (from the 1251 table: п = EF,
// а = E0, р = F0, о = EE, л = EB, ь = FC).
const Bytes kSecret1 = test::BytesOf("secret1");
// Used as the key wherever the typed password is "Пароль1", so a match proves that the capital П
// was lowered before the password was turned into a key.
const Bytes kParol1 = {0xEF, 0xE0, 0xF0, 0xEE, 0xEB, 0xFC, '1'};

// RunCli in a fresh current directory, with no terminal to ask on.
class Cli : public testing::Test {
protected:
    // The outcome of one Run: RunCli's return value and everything written to the two output
    // streams.
    struct Result {
        int status;
        std::string out;
        std::string err;
    };

    // Each call builds new streams, so text from one run never carries into the next; an empty
    // input leaves standard input at its end at once.
    Result Run(const std::vector<std::string>& args, const std::string& input = "") {
        std::vector<const char*> argv{"kestrin-cli"};
        // The pointers borrow from args, which the caller keeps alive until RunCli returns.
        for (const std::string& a : args)
            argv.push_back(a.c_str());
        std::istringstream in(input);
        std::ostringstream out;
        std::ostringstream err;
        const int status =
            RunCli(static_cast<int>(argv.size()), argv.data(), CliStreams{in, out, err, ""});
        return {status, out.str(), err.str()};
    }

    std::string At(std::string_view name) const { return m_dir / name; }
    void Write(std::string_view name, const Bytes& bytes) const {
        test::WriteFileBytes(At(name), bytes);
    }
    Bytes Read(std::string_view name) const { return test::ReadFileBytes(At(name)); }
    bool Exists(std::string_view name) const { return std::filesystem::exists(At(name)); }
    // A map from path to bytes for the whole directory; comparing two snapshots proves that a
    // refused run created, changed or removed no file.
    std::map<std::string, Bytes> Files() const { return test::Snapshot(m_dir.Path()); }

    test::TempDir m_dir;
    // Declared after m_dir, so the working directory changes only once the directory exists and
    // changes back before m_dir is destroyed; bare names such as "crcopy_p.bin" resolve inside it.
    test::CurrentDirGuard m_cwd{m_dir.Path()};
};

// Both rows get "secret1\n" on standard input, yet encode still refuses, so standard input is not
// read as the password unless "-" is named as the password file.
TEST_F(Cli, UsageErrorsStopWithStatusTwoBeforeTouchingFiles) {
    Write("a.txt", test::BytesOf("plain"));
    Write("pw", test::BytesOf("secret1\n"));
    struct Case {
        std::vector<std::string> args;
        const char* problem;
    };
    // The parser and the coding runner own these words: one row of each proves the wiring.
    const Case cases[] = {
        {{"cipher", "a.txt"}, "unknown command 'cipher'"},
        {{"encode", "a.txt"}, "no terminal to ask the password on; give --password-file FILE"},
    };
    // Taken once, because no case may change any file.
    const auto before = Files();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        const Result r = Run(c.args, "secret1\n");
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, "kestrin-cli: " + std::string(c.problem) +
                             "\nTry 'kestrin-cli --help' for more information.\n");
        EXPECT_EQ(Files(), before);
    }
}

// Help at the top level and after a command prints the same text, and each form must begin with
// encode's usage line.
TEST_F(Cli, HelpAndVersionAnswerOnStandardOutput) {
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--help"}, {"-h"}, {"encode", "--help"}, {"checksum", "-h"}}) {
        SCOPED_TRACE(testing::PrintToString(args));
        const Result r = Run(args);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.err, "");
        // rfind from position 0 can only match at the start, so this checks a prefix.
        EXPECT_EQ(r.out.rfind("Usage: kestrin-cli encode [--password-file FILE]", 0), 0u);
        EXPECT_NE(r.out.find("--in-place"), std::string::npos);
    }
    // GNU's form, which help2man reads: name, package and version, then copyright and licence.
    const Result r = Run({"--version"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "kestrin-cli (Kestrin) " + std::string(kVersion) +
                         "\n"
                         "Copyright (C) 2026 The Kestrin developers.\n"
                         "License MIT: <https://opensource.org/licenses/MIT>.\n"
                         "This is free software: you are free to change and redistribute it.\n"
                         "There is NO WARRANTY, to the extent permitted by law.\n");
    EXPECT_EQ(r.err, "");
}

// The checksum itself succeeds here, so status 1 and the message come only from the failed write
// to standard output.
TEST_F(Cli, OutputThatCannotBeWrittenIsAFailure) {
    Write("a", test::BytesOf("abc"));
    const char* const argv[] = {"kestrin-cli", "checksum", "a"};
    std::istringstream in;
    std::ostream broken(nullptr);  // every write sets badbit, as on a full disk or closed pipe
    std::ostringstream err;
    EXPECT_EQ(RunCli(3, argv, CliStreams{in, broken, err, ""}), 1);
    EXPECT_EQ(err.str(), "kestrin-cli: cannot write to standard output\n");
}

// The names cover an empty file, a blank, a semicolon, a subdirectory and an absolute path; each
// line must show the path just as it was given.
TEST_F(Cli, ChecksumLinesMatchNettle) {
    std::filesystem::create_directory(At("sub"));
    const std::vector<std::pair<std::string, Bytes>> files = {
        {"empty", {}},
        {"abc", test::BytesOf("abc")},
        {"32 bytes", test::BytesOf("This is message, length=32 bytes")},
        {"semi;colon", test::PseudoRandomBytes(33, 1)},
        {"sub/big.bin", test::PseudoRandomBytes(1'000'001, 2)},
        {At("absolute.bin"), test::PseudoRandomBytes(4096, 3)},
    };
    std::vector<std::string> compactArgs{"checksum"};
    std::vector<std::string> groupsArgs{"checksum", "--groups"};
    std::string compact;
    std::string groups;
    for (const auto& [path, content] : files) {
        // Relative paths resolve in the fixture's current directory, and At has already joined the
        // absolute one.
        test::WriteFileBytes(path, content);
        compactArgs.push_back(path);
        groupsArgs.push_back(path);
        compact += test::NettleCompact(content) + "  " + path + "\n";
        groups += test::NettleGroups(content) + "  " + path + "\n";
    }
    // One loop checks both output forms, the compact one by default and the grouped one under
    // --groups.
    for (const auto& [args, expected] : {std::pair{compactArgs, compact}, {groupsArgs, groups}}) {
        const Result r = Run(args);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out, expected);
        EXPECT_EQ(r.err, "");
    }
}

// Each unreadable path is reported in argument order, and the readable files after it are still
// listed, so one bad path sets status 1 without stopping the run.
TEST_F(Cli, ChecksumReportsUnreadablePathsAndGoesOn) {
    Write("a", test::BytesOf("abc"));
    Write("b", {});
    std::filesystem::create_directory(At("folder"));
    const Result r = Run({"checksum", "a", "missing", "folder", "", "b"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, test::NettleCompact(test::BytesOf("abc")) + "  a\n" + test::NettleCompact({}) +
                         "  b\n");
    EXPECT_EQ(r.err,
              "kestrin-cli: missing: cannot open: No such file or directory\n"
              "kestrin-cli: folder: cannot open: Is a directory\n"
              "kestrin-cli: '': cannot open: No such file or directory\n");
}

// The list mixes the compact form, an upper-case digest with the '*' binary marker, a lower-cased
// grouped digest ending in CRLF, and a plain grouped line; all of them must be read.
TEST_F(Cli, CheckReadsEitherFormAndReportsLikeSha256sum) {
    const Bytes a = test::BytesOf("abc");
    const Bytes b = test::PseudoRandomBytes(1000, 4);
    const Bytes c = test::PseudoRandomBytes(70, 5);
    const Bytes d = test::BytesOf("before");
    Write("a", a);
    Write("b", b);
    Write("c", c);
    Write("d", d);
    auto upper = [](std::string s) {
        for (char& ch : s)
            ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        return s;
    };
    auto lower = [](std::string s) {
        for (char& ch : s)
            ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        return s;
    };
    const std::string good = test::NettleCompact(a) + "  a\n" + upper(test::NettleCompact(b)) +
                             " *b\n" + lower(test::NettleGroups(c)) + "  c\r\n" +
                             test::NettleGroups(d) + "  d\n";
    Write("good.list", test::BytesOf(good));
    // Only "not a checksum line" counts toward the warning's 1: the '#' line and the blank line
    // are passed over quietly, while the missing file is counted as unreadable, not as
    // misformatted.
    Write("mixed.list", test::BytesOf("# made by hand\n\n" + good + test::NettleCompact(a) +
                                      "  missing\n" + "not a checksum line\n"));
    // Rewritten after its digest went into the lists, so d must now report FAILED.
    Write("d", test::BytesOf("after"));

    Result r = Run({"checksum", "--check", "mixed.list"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "a: OK\nb: OK\nc: OK\nd: FAILED\nmissing: FAILED open or read\n");
    EXPECT_EQ(r.err,
              "kestrin-cli: missing: cannot open: No such file or directory\n"
              "kestrin-cli: WARNING: 1 line is improperly formatted\n"
              "kestrin-cli: WARNING: 1 listed file could not be read\n"
              "kestrin-cli: WARNING: 1 computed checksum did NOT match\n");

    // Restored, so that every line of the good list matches again.
    Write("d", d);
    r = Run({"checksum", "--check", "-"}, good);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "a: OK\nb: OK\nc: OK\nd: OK\n");
    EXPECT_EQ(r.err, "");

    // The attached --check=FILE form must behave like the separate argument.
    r = Run({"checksum", "--check=good.list"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "a: OK\nb: OK\nc: OK\nd: OK\n");

    // A list with no usable line is a failure of its own, with the source shown by the quoted name
    // 'standard input'.
    r = Run({"checksum", "--check", "-"}, "nothing here\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "kestrin-cli: 'standard input': no properly formatted checksum lines found\n");

    r = Run({"checksum", "--check", "no.list"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "kestrin-cli: no.list: cannot open: No such file or directory\n");
}

// The checksum output is fed straight back into --check; names holding a backslash or a line end
// must survive the escaping both ways.
TEST_F(Cli, CheckReadsBackWhatChecksumWrites) {
    struct Name {
        std::string path;
        std::string shown;  // sha256sum's escaped form for a backslash or a line end
    };
    const Name names[] = {
        {"plain", "plain"},
        {"with blank", "with blank"},
        {"back\\slash", "\\back\\\\slash"},
        {"new\nline", "\\new\\nline"},
    };
    // The second pass gives "--", which ends the options, so the listing uses the compact form.
    for (const char* option : {"--groups", "--"}) {
        SCOPED_TRACE(option);
        std::vector<std::string> args{"checksum", option};
        std::string expected;
        for (std::size_t i = 0; i < std::size(names); ++i) {
            // Different lengths and seeds give each file its own digest, so a wrong pairing of
            // name and digest would show as FAILED.
            Write(names[i].path, test::PseudoRandomBytes(100 + i, i));
            args.push_back(names[i].path);
            expected += names[i].shown + ": OK\n";
        }
        const Result listing = Run(args);
        ASSERT_EQ(listing.status, 0);
        const Result check = Run({"checksum", "--check", "-"}, listing.out);
        EXPECT_EQ(check.status, 0);
        EXPECT_EQ(check.out, expected);
        EXPECT_EQ(check.err, "");
    }
}

// The coded copy is written to the current directory as "crcopy_" plus the base name, not beside
// the input in plain/, and a successful run prints nothing.
TEST_F(Cli, EncodeKeysWithTheLowerCased1251FormOfTheTypedPassword) {
    std::filesystem::create_directory(At("plain"));
    const Bytes plain = test::PseudoRandomBytes(1'000'001, 6);
    Write("plain/data.bin", plain);
    Write("pw", test::BytesOf("Пароль1\n"));
    const Result r = Run({"encode", "--password-file", "pw", "plain/data.bin"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(Read("crcopy_data.bin"), test::GcryptCodedFile(plain, kParol1));
}

// Every case must give the same coded file as kSecret1: only the first line counts, a trailing LF
// or CRLF is dropped, and letter case does not matter.
TEST_F(Cli, PasswordIsTheFirstLineWithoutItsLineEnd) {
    const Bytes plain = test::PseudoRandomBytes(5000, 7);
    Write("p.bin", plain);
    const Bytes expected = test::GcryptCodedFile(plain, kSecret1);
    struct Case {
        const char* source;  // "-" for standard input, else the file's content
        std::string text;
    };
    // clang-format off
    const Case cases[] = {
        {"file", "secret1"},
        {"file", "secret1\n"},
        {"file", "secret1\r\n"},
        {"file", "secret1\nsecond line\n"},
        {"file", "SeCrEt1\n"},
        {"-", "secret1\n"},
        {"-", "SECRET1"},
        {"-", "secret1\r\nmore"},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.source) + ": " + c.text);
        // Removed first so that the copy left by the last case is not refused as an existing
        // output.
        std::filesystem::remove(At("crcopy_p.bin"));
        std::string passwordFile = "-";
        std::string input;
        if (std::string_view(c.source) == "-") {
            input = c.text;
        } else {
            passwordFile = "pw";
            Write("pw", test::BytesOf(c.text));
        }
        const Result r = Run({"encode", "--password-file", passwordFile, "p.bin"}, input);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(Read("crcopy_p.bin"), expected);
    }
}

// Length is counted in code page 1251 bytes, not UTF-8 bytes, within 6 to 32 inclusive; the
// per-row comments give the counts. Encode and decode each have their own message text, which is
// matched exactly.
TEST_F(Cli, PasswordRulesUseTheDialogsMessages) {
    Write("p.txt", test::BytesOf("plain text"));
    Write("crcopy_q.txt", test::BytesOf("coded text"));
    constexpr const char* kEncodeLength =
        "kestrin-cli: Password length must be between 6 and 32 \n";
    constexpr const char* kDecodeLength = "kestrin-cli: Password length nust be between 6 and 32\n";
    auto repeat = [](std::string_view piece, int n) {
        std::string s;
        for (int i = 0; i < n; ++i)
            s += piece;
        return s;
    };
    struct Case {
        const char* command;
        std::string password;
        std::string err;  // empty: accepted
    };
    const Case cases[] = {
        {"encode", "", kEncodeLength},
        {"encode", "short", kEncodeLength},
        {"encode", "абвгд", kEncodeLength},  // 10 bytes of UTF-8, 5 of 1251
        {"encode", "пароль", ""},            // 12 bytes of UTF-8, 6 of 1251
        {"encode", repeat("я", 32), ""},     // 64 bytes of UTF-8, 32 of 1251
        {"encode", repeat("a", 33), kEncodeLength},
        {"encode", repeat("a", 500), kEncodeLength},
        {"decode", "short", kDecodeLength},
        {"decode", repeat("ж", 33), kDecodeLength},
        {"decode", "secret", ""},
        {"decode", "price€1", ""},  // € is 0x88 in 1251
        {"encode", "密码密码密码",
         "kestrin-cli: Password has a character that code page 1251 lacks\n"},
        {"decode", "naïve½x", "kestrin-cli: Password has a character that code page 1251 lacks\n"},
        {"decode", "pass\xC3word", "kestrin-cli: Password is not valid UTF-8 text\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.command) + " " + c.password);
        // Encode works on p.txt and makes crcopy_p.txt; decode works on crcopy_q.txt and makes
        // q.txt by dropping the prefix.
        const std::string path = std::string_view(c.command) == "encode" ? "p.txt" : "crcopy_q.txt";
        // Outputs from an earlier accepted case are removed, so each case starts without an
        // existing output to refuse.
        std::filesystem::remove(At("crcopy_p.txt"));
        std::filesystem::remove(At("q.txt"));
        const auto before = Files();
        const Result r = Run({c.command, "--password-file", "-", path}, c.password + "\n");
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(r.out, "");
        if (c.err.empty()) {
            EXPECT_EQ(r.status, 0);
            // The first letter is enough to tell the two commands apart.
            EXPECT_TRUE(Exists(c.command[0] == 'e' ? "crcopy_p.txt" : "q.txt"));
        } else {
            EXPECT_EQ(r.status, 1);
            // A rejected password must stop the run before any output file appears.
            EXPECT_EQ(Files(), before);
        }
    }

    // A missing password file fails when it is opened, while a directory opens but fails when
    // read, and each gets its own wording; the name with blanks comes out quoted.
    std::filesystem::create_directory(At("folder"));
    const std::pair<const char*, const char*> unreadable[] = {
        {"no such file",
         "kestrin-cli: 'no such file': cannot open the password file: No such file or directory\n"},
        {"folder", "kestrin-cli: folder: cannot read the password: Is a directory\n"},
    };
    for (const auto& [file, message] : unreadable) {
        const Result r = Run({"encode", "--password-file", file, "p.txt"});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, message);
        EXPECT_FALSE(Exists("crcopy_p.txt"));
    }
}

// The wiring of both commands and --in-place; lengths around the chunk size are the core
// tests' concern.
TEST_F(Cli, EncodeThenDecodeGivesThePlainFilesBack) {
    // The passwords differ only in letter case, so all three runs use the same key.
    std::filesystem::create_directory(At("plain"));
    const Bytes plain = test::PseudoRandomBytes(3001, 11);
    Write("plain/f", plain);
    Result r = Run({"encode", "--password-file", "-", "plain/f"}, "Secret1\n");
    ASSERT_EQ(r.status, 0) << r.err;
    // Decoding in place a copy of the coded file, under the plain file's name.
    std::filesystem::copy_file(At("crcopy_f"), At("plain/f"),
                               std::filesystem::copy_options::overwrite_existing);
    // Decoding crcopy_f writes f in the current directory, and that copy is checked against the
    // plain bytes below.
    r = Run({"decode", "--password-file", "-", "crcopy_f"}, "secret1\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    r = Run({"decode", "--in-place", "--password-file", "-", "plain/f"}, "SECRET1\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(Read("f"), plain);
    EXPECT_EQ(Read("plain/f"), plain);
}

// Each case is first run without its option and must be refused with status 1 and no change; the
// same arguments with the option added must then succeed and leave the expected bytes in the
// output.
TEST_F(Cli, ExistingOutputsAndInPlaceDecodingNeedTheirOptions) {
    const Bytes plain = test::PseudoRandomBytes(3000, 8);
    const Bytes coded = test::GcryptCodedFile(plain, kSecret1);
    const Bytes old = test::BytesOf("an older file that must survive");
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, Bytes>> files;
        std::vector<std::string> args;
        const char* allow;
        std::string refusal;
        const char* output;
        Bytes outputAfter;
    };
    const Case cases[] = {
        {"coded copy exists",
         {{"p.bin", plain}, {"crcopy_p.bin", old}},
         {"encode", "p.bin"},
         "--force",
         "kestrin-cli: crcopy_p.bin: output exists, not replaced (--force replaces it)\n",
         "crcopy_p.bin",
         coded},
        {"decoded copy exists",
         {{"crcopy_q.bin", coded}, {"q.bin", old}},
         {"decode", "crcopy_q.bin"},
         "--force",
         "kestrin-cli: q.bin: output exists, not replaced (--force replaces it)\n",
         "q.bin",
         plain},
        {"no crcopy_ prefix",
         {{"r.bin", coded}},
         {"decode", "r.bin"},
         "--in-place",
         "kestrin-cli: r.bin: not a coded copy, not decoded in place (--in-place decodes it "
         "where it is)\n",
         "r.bin",
         plain},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const auto& [name, content] : c.files)
            Write(name, content);
        std::vector<std::string> args = c.args;
        // Inserted after the command name, so the file stays last.
        args.insert(args.begin() + 1, {"--password-file", "-"});
        const auto before = Files();
        Result r = Run(args, "secret1\n");
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, c.refusal);
        EXPECT_EQ(Files(), before);

        // Also placed right after the command, ahead of the password option.
        args.insert(args.begin() + 1, c.allow);
        r = Run(args, "secret1\n");
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(Read(c.output), c.outputAfter);
        // Every case's files are removed, including the existing outputs, so the next case starts
        // clean.
        for (const auto& [name, content] : c.files)
            std::filesystem::remove(At(name));
    }
}

// Errors are reported in argument order and do not stop the batch: the two readable files are
// still coded, and status is 1.
TEST_F(Cli, EveryPathIsTriedAndPathsAreNotSplitAtSemicolons) {
    Write("a;b", test::BytesOf("one file with a semicolon"));
    Write("ok.txt", test::BytesOf("fine"));
    std::filesystem::create_directory(At("folder"));
    const Result r = Run(
        {"encode", "--password-file", "-", "missing", "a;b", "", "folder", "ok.txt"}, "secret1\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err,
              "kestrin-cli: missing: cannot open: No such file or directory\n"
              "kestrin-cli: '': cannot open: No such file or directory\n"
              "kestrin-cli: folder: cannot open: Is a directory\n");
    EXPECT_EQ(Read("crcopy_a;b"), test::GcryptCodedFile(Read("a;b"), kSecret1));
    EXPECT_EQ(Read("crcopy_ok.txt"), test::GcryptCodedFile(Read("ok.txt"), kSecret1));
    // No crcopy_a or crcopy_b exists, which proves "a;b" was taken as one name.
    EXPECT_FALSE(Exists("crcopy_a"));
    EXPECT_FALSE(Exists("crcopy_b"));
}

}  // namespace
}  // namespace kestrin

namespace kestrin {
namespace {

// A file named twice is decoded once; a file the system will not read is an error with the
// system's reason; a file that cannot grow names the copy it could not write.
TEST_F(Cli, FailuresNameTheFileAndTheSystemsReasonAndNoFileIsCodedTwice) {
    const Bytes plain = test::PseudoRandomBytes(3001, 51);
    // The password file holds the password with no line end at all.
    Write("pw", kSecret1);
    Write("f", test::GcryptCodedFile(plain, kSecret1));
    // f and ./f are one file; the second spelling is refused with a message naming the first, and
    // f must equal the plain bytes, so it was decoded once.
    Result r = Run({"decode", "--in-place", "--password-file", "pw", "f", "./f"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "kestrin-cli: ./f: already coded in this batch as f, not coded again\n");
    EXPECT_EQ(Read("f"), plain);

    // Two files of one name: the second would replace the copy the first made.
    std::filesystem::create_directories("d1");
    std::filesystem::create_directories("d2");
    Write("d1/b", plain);
    Write("d2/b", test::BytesOf("another file of the same name"));
    // Both inputs would make crcopy_b in the current directory; the second is refused and the
    // first one's copy stays.
    r = Run({"encode", "--password-file", "pw", "d1/b", "d2/b"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "kestrin-cli: crcopy_b: written in this batch from d1/b, not replaced\n");
    EXPECT_EQ(Read("crcopy_b"), test::GcryptCodedFile(plain, kSecret1));

    // This file opens but cannot be read from its start, so the error comes from reading, and no
    // digest line is printed.
    r = Run({"checksum", "/proc/self/mem"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "kestrin-cli: /proc/self/mem: cannot read: Input/output error\n");

    // A well-formed line of 64 hex digits, so the failure is counted as a read failure, not as
    // misformatting.
    Write("list", test::BytesOf(std::string(64, '0') + "  /proc/self/mem\n"));
    r = Run({"checksum", "--check", "list"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "/proc/self/mem: FAILED open or read\n");

    // kestrin-cli ignores SIGXFSZ; here the test does, so that the limit gives EFBIG.
    const auto handler = std::signal(SIGXFSZ, SIG_IGN);
    // The old limit is kept so that it can be restored right after the run, before any assertion
    // can return early.
    rlimit previous{};
    ::getrlimit(RLIMIT_FSIZE, &previous);
    rlimit limit = previous;
    // The coded copy of f comes from 3001 plain bytes and so passes 1000 bytes; with SIGXFSZ
    // ignored, the write fails with EFBIG instead of the signal ending the process.
    limit.rlim_cur = 1000;
    ::setrlimit(RLIMIT_FSIZE, &limit);
    r = Run({"encode", "--password-file", "pw", "f"});
    ::setrlimit(RLIMIT_FSIZE, &previous);
    // Restored after the limit, so the signal handling is back to normal once the limit is lifted.
    std::signal(SIGXFSZ, handler);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "kestrin-cli: crcopy_f: cannot write: File too large\n");
    // The part of the copy already written must not be left behind.
    EXPECT_FALSE(Exists("crcopy_f"));
}

}  // namespace
}  // namespace kestrin
