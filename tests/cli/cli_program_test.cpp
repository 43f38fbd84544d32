// The built kestrin-cli, run as a user runs it: through pipes in a session of its own (so it
// has no terminal), and on a pseudo-terminal that answers its password prompts.
#include <locale.h>
#include <signal.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "cli_test_support.h"
#include "program_runner.h"
#include "version.h"

namespace kestrin {
namespace {

using test::Bytes;
using test::Input;
using test::Outcome;
using test::PtyProgram;
using test::RunProgram;

class CliProgram : public testing::Test {
protected:
    std::string At(std::string_view name) const { return m_dir / name; }
    test::TempDir m_dir;
};

// Encodes, checksums, decodes and then checks a list, all in one folder. Each step consumes the
// previous step's files, so the order of the steps matters.
TEST_F(CliProgram, EncodeChecksumDecodeSession) {
    // At 1.5 MB the file is large enough that the coded copy and the checksums cover more than a
    // trivial amount of data. Seed 9 makes the bytes the same on every run.
    const Bytes plain = test::PseudoRandomBytes(1'500'000, 9);
    test::WriteFileBytes(At("notes.txt"), plain);

    // The password is read from standard input through "--password-file -", so no terminal is
    // needed.
    Outcome r =
        RunProgram(m_dir.Path(), {"encode", "--password-file", "-", "notes.txt"}, "Secret1\n");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out + r.err, "");
    const Bytes coded = test::ReadFileBytes(At("crcopy_notes.txt"));
    // The password is typed as "Secret1", but the expected copy is libgcrypt's under "secret1".
    // The test therefore requires the program to key on the lowercase form of the password.
    EXPECT_EQ(coded, test::GcryptCodedFile(plain, test::BytesOf("secret1")));

    r = RunProgram(m_dir.Path(), {"checksum", "notes.txt", "crcopy_notes.txt"}, "");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, test::NettleCompact(plain) + "  notes.txt\n" + test::NettleCompact(coded) +
                         "  crcopy_notes.txt\n");
    // The checksum output is saved as a list, so that "--check" can verify both files after the
    // decode.
    test::WriteFileBytes(At("sums"), test::BytesOf(r.out));

    // The plain file is removed, so that "notes.txt" exists again only if decode recreated it from
    // the copy.
    std::filesystem::remove(At("notes.txt"));
    r = RunProgram(m_dir.Path(), {"decode", "--password-file", "-", "crcopy_notes.txt"},
                   "secret1\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out + r.err, "");

    r = RunProgram(m_dir.Path(), {"checksum", "--check", "sums"}, "");
    EXPECT_EQ(r.status, 0);
    // The list still says OK for notes.txt, which proves the decoded file matches the original
    // byte for byte.
    EXPECT_EQ(r.out, "notes.txt: OK\ncrcopy_notes.txt: OK\n");

    r = RunProgram(m_dir.Path(), {"--version"}, "");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out.rfind("kestrin-cli (Kestrin) " + std::string(kVersion) + "\nCopyright", 0), 0u);
}

TEST_F(CliProgram, WithoutTerminalOrPasswordFileStopsAtOnce) {
    test::WriteFileBytes(At("a.txt"), test::BytesOf("plain"));
    for (const char* command : {"encode", "decode"}) {
        SCOPED_TRACE(command);
        const Outcome r =
            RunProgram(m_dir.Path(), {command, "a.txt"}, "secret1\n", {.input = Input::HeldOpen});
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err.rfind("kestrin-cli: no terminal to ask the password on", 0), 0u);
    }
    // Neither command touched the input, and encode created no copy.
    EXPECT_EQ(test::ReadFileBytes(At("a.txt")), test::BytesOf("plain"));
    EXPECT_FALSE(std::filesystem::exists(At("crcopy_a.txt")));
}

TEST_F(CliProgram, AsksForThePasswordOnTheTerminalWithoutEcho) {
    const Bytes plain = test::PseudoRandomBytes(10'000, 10);
    const Bytes coded = test::GcryptCodedFile(plain, test::BytesOf("secret1"));
    struct Case {
        const char* command;
        std::vector<std::string> answers;
        int status;
        // The message is searched for anywhere in the transcript, not compared whole.
        std::string message;  // what the terminal shows after the prompts
        const char* output;
        Bytes outputContent;  // empty: the output must not exist
    };
    // clang-format off
    const Case cases[] = {
        {"encode", {"Secret1", "Secret1"}, 0, "", "crcopy_p.bin", coded},
        {"encode", {"Secret1", "Secret2"}, 1, "kestrin-cli: Passwords not equal",
         "crcopy_p.bin", {}},
        {"encode", {"Secret1", "secret1"}, 1, "kestrin-cli: Passwords not equal",
         "crcopy_p.bin", {}},
        {"encode", {"short", "short"}, 1,
         "kestrin-cli: Password length must be between 6 and 32 ", "crcopy_p.bin", {}},
        {"decode", {"SECRET1"}, 0, "", "p.bin", plain},
        {"decode", {"wrong"}, 1, "kestrin-cli: Password length nust be between 6 and 32",
         "p.bin", {}},
    };
    // clang-format on
    for (const Case& c : cases) {
        // The trace names the command and its first answer, so a failing row can be identified.
        SCOPED_TRACE(std::string(c.command) + " " + c.answers[0]);
        const bool encode = std::string_view(c.command) == "encode";
        // Every case writes the same two names, so leftovers from the previous case are removed
        // before this one creates its input.
        std::filesystem::remove(At("crcopy_p.bin"));
        std::filesystem::remove(At("p.bin"));
        // Encode reads p.bin and writes crcopy_p.bin; decode reads crcopy_p.bin and writes p.bin.
        test::WriteFileBytes(At(encode ? "p.bin" : "crcopy_p.bin"), encode ? plain : coded);

        PtyProgram program(m_dir.Path(), {c.command, encode ? "p.bin" : "crcopy_p.bin"});
        // ASSERT stops the test at a missing prompt, since typing into a program that is not
        // asking would only hang until Finish.
        ASSERT_TRUE(program.Expect("Password: ")) << program.Transcript();
        program.Type(c.answers[0] + "\n");
        if (c.answers.size() > 1) {
            ASSERT_TRUE(program.Expect("Retype password: ")) << program.Transcript();
            program.Type(c.answers[1] + "\n");
        }
        EXPECT_EQ(program.Finish(), c.status);
        const std::string& transcript = program.Transcript();
        // The transcript holds everything the terminal showed, so a typed answer found in it would
        // mean echo was on.
        for (const std::string& answer : c.answers)
            EXPECT_EQ(transcript.find(answer), std::string::npos) << transcript;
        // Only encode asks for the password twice.
        EXPECT_EQ(transcript.find("Retype") != std::string::npos, encode) << transcript;
        if (!c.message.empty()) {
            EXPECT_NE(transcript.find(c.message), std::string::npos) << transcript;
        }
        if (c.outputContent.empty()) {
            EXPECT_FALSE(std::filesystem::exists(At(c.output)));
        } else {
            EXPECT_EQ(test::ReadFileBytes(At(c.output)), c.outputContent);
        }
        // Whatever the outcome, the program must hand the terminal back with echo on.
        EXPECT_TRUE(program.EchoIsOn());
    }
}

// The password typed on a terminal in its locale's character set: a KOI8-R or CP1251 terminal
// gives the same key as a UTF-8 one, and the C locale reads UTF-8 as before. The coded copy is
// libgcrypt's under the 1251 bytes of "пароль1".
TEST_F(CliProgram, APasswordTypedInTheTerminalsCharacterSetGivesTheSameKey) {
    const Bytes plain = test::PseudoRandomBytes(3000, 12);
    const Bytes parol1 = {0xEF, 0xE0, 0xF0, 0xEE, 0xEB, 0xFC, '1'};
    const Bytes coded = test::GcryptCodedFile(plain, parol1);
    struct Case {
        const char* locale;
        std::string typed;  // "Пароль1" in the locale's character set
    };
    const Case cases[] = {
        {"ru_RU.UTF-8",
         "\xd0\x9f\xd0\xb0\xd1\x80\xd0\xbe\xd0\xbb\xd1\x8c"
         "1"},
        {"ru_RU.KOI8-R",
         "\xf0\xc1\xd2\xcf\xcc\xd8"
         "1"},
        {"ru_RU.CP1251",
         "\xcf\xe0\xf0\xee\xeb\xfc"
         "1"},
        {"C",
         "\xd0\x9f\xd0\xb0\xd1\x80\xd0\xbe\xd0\xbb\xd1\x8c"
         "1"},
    };
    test::WriteFileBytes(At("p.bin"), plain);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locale);
        // newlocale only probes whether the locale is installed. The probe is freed at once.
        if (const locale_t probe = ::newlocale(LC_CTYPE_MASK, c.locale, nullptr)) {
            ::freelocale(probe);
        } else {
            // A missing locale counts as a failure, but the loop goes on with the other locales
            // instead of skipping the test.
            ADD_FAILURE() << "locale " << c.locale << " is missing (scripts/install-deps.sh)";
            continue;
        }
        std::filesystem::remove(At("crcopy_p.bin"));
        // The locale option sets the program's locale on the pseudo-terminal, so the typed bytes
        // are read in that locale's character set.
        PtyProgram program(m_dir.Path(), {"encode", "p.bin"}, {.locale = c.locale});
        ASSERT_TRUE(program.Expect("Password: ")) << program.Transcript();
        program.Type(c.typed + "\n");
        ASSERT_TRUE(program.Expect("Retype password: ")) << program.Transcript();
        program.Type(c.typed + "\n");
        EXPECT_EQ(program.Finish(), 0) << program.Transcript();
        // Every locale must produce the same coded copy.
        EXPECT_EQ(test::ReadFileBytes(At("crcopy_p.bin")), coded);
    }
}

TEST_F(CliProgram, InterruptAtThePromptRestoresEcho) {
    test::WriteFileBytes(At("p.bin"), test::BytesOf("plain"));
    PtyProgram program(m_dir.Path(), {"encode", "p.bin"});
    // Echo is on before the prompt, so the later check shows that it was restored, not merely
    // never changed.
    ASSERT_TRUE(program.EchoIsOn());
    ASSERT_TRUE(program.Expect("Password: "));
    EXPECT_FALSE(program.EchoIsOn());
    // The partial password "half" is never ended by a newline before the interrupt.
    program.Type("half");
    program.Type("\x03");  // the interrupt character
    // The program is expected to die by SIGINT, reported as 128 plus the signal number.
    EXPECT_EQ(program.Finish(), 128 + SIGINT);
    EXPECT_TRUE(program.EchoIsOn());
    EXPECT_FALSE(std::filesystem::exists(At("crcopy_p.bin")));
}

// A source that holds no password line stops the run at once and says so: a file that never
// ends a line is not read past 1024 bytes, and empty or closed input is no password at all.
TEST_F(CliProgram, APasswordSourceWithoutALineStopsAtOnce) {
    test::WriteFileBytes(At("p.bin"), test::BytesOf("plain"));
    test::WriteFileBytes(At("empty"), {});
    // The expected error line is shared by the two rows whose source never yields a newline.
    const std::string tooLong = "line longer than 1024 bytes, not read further\n";
    struct Case {
        const char* file;
        Input input;
        std::string err;
    };
    const Case cases[] = {
        {"/dev/zero", Input::Pipe, "kestrin-cli: /dev/zero: " + tooLong},
        {"-", Input::Zero, "kestrin-cli: 'standard input': " + tooLong},
        {"empty", Input::Pipe, "kestrin-cli: empty: no password could be read\n"},
        {"-", Input::Pipe, "kestrin-cli: 'standard input': no password could be read\n"},
        {"-", Input::Closed, "kestrin-cli: 'standard input': no password could be read\n"},
    };
    for (const Case& c : cases) {
        // The enum is printed as its number, since it has no printer of its own.
        SCOPED_TRACE(std::string(c.file) + " " + std::to_string(static_cast<int>(c.input)));
        const Outcome r = RunProgram(m_dir.Path(), {"encode", "--password-file", c.file, "p.bin"},
                                     "", {.input = c.input});
        // Status 1, not the usage status 2: the source was named but gave no line.
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, c.err);
        // No row may leave a coded copy behind.
        EXPECT_FALSE(std::filesystem::exists(At("crcopy_p.bin")));
    }
}

// End of file (Ctrl-D) at the first prompt ends the run: no second prompt, nothing touched.
TEST_F(CliProgram, EndOfFileAtThePromptStopsAtOnce) {
    test::WriteFileBytes(At("p.bin"), test::BytesOf("plain"));
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"encode", "p.bin"}, {"decode", "--in-place", "p.bin"}}) {
        SCOPED_TRACE(args[0]);
        PtyProgram program(m_dir.Path(), args);
        ASSERT_TRUE(program.Expect("Password: ")) << program.Transcript();
        // "\x04" is the end-of-file character, typed with nothing before it on the line.
        program.Type("\x04");
        EXPECT_EQ(program.Finish(), 1);
        const std::string& transcript = program.Transcript();
        // The terminal turns the program's "\n" into "\r\n".
        EXPECT_NE(transcript.find("kestrin-cli: no password could be read\r\n"), std::string::npos)
            << transcript;
        // Encode must stop before its second prompt.
        EXPECT_EQ(transcript.find("Retype"), std::string::npos) << transcript;
        EXPECT_TRUE(program.EchoIsOn());
    }
    // The decode --in-place run left p.bin as it was.
    EXPECT_EQ(test::ReadFileBytes(At("p.bin")), test::BytesOf("plain"));
    EXPECT_FALSE(std::filesystem::exists(At("crcopy_p.bin")));
}

// Ctrl-Z at the prompt hands the terminal back with echo on; "fg" turns echo off again and
// asks again, and the characters typed before the stop stay part of the password.
TEST_F(CliProgram, StopAndContinueAtThePromptKeepsWhatWasTypedWithoutEcho) {
    const Bytes plain = test::PseudoRandomBytes(10'000, 12);
    // The copy is keyed with "zq9xwv7". The two pieces typed later, "Zq9" and "xWv7", join into
    // "Zq9xWv7", which is lowercased to that key. Decoding therefore succeeds only if the piece
    // typed before the stop is kept.
    test::WriteFileBytes(At("crcopy_p.bin"),
                         test::GcryptCodedFile(plain, test::BytesOf("zq9xwv7")));
    // underShell runs the program as a job that can be stopped and resumed, which Ctrl-Z and
    // Resume need.
    PtyProgram program(m_dir.Path(), {"decode", "crcopy_p.bin"}, {.underShell = true});
    ASSERT_TRUE(program.Expect("Password: ")) << program.Transcript();
    EXPECT_FALSE(program.EchoIsOn());
    program.Type("Zq9");
    program.Type("\x1a");  // the suspend character
    // The test waits until the process is really stopped before reading the echo state. Otherwise
    // the check could race the program's restoring of echo.
    ASSERT_TRUE(program.WaitUntilStopped()) << program.Transcript();
    EXPECT_TRUE(program.EchoIsOn());
    program.Resume();
    // After the continue, the prompt is shown again with echo off.
    ASSERT_TRUE(program.Expect("Password: ")) << program.Transcript();
    EXPECT_FALSE(program.EchoIsOn());
    program.Type("xWv7\n");
    EXPECT_EQ(program.Finish(), 0) << program.Transcript();
    EXPECT_EQ(program.Transcript().find("Zq9"), std::string::npos) << program.Transcript();
    EXPECT_EQ(program.Transcript().find("xWv7"), std::string::npos) << program.Transcript();
    EXPECT_TRUE(program.EchoIsOn());
    EXPECT_EQ(test::ReadFileBytes(At("p.bin")), plain);
}

}  // namespace
}  // namespace kestrin
