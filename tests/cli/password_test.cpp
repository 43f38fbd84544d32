#include "cli/password.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <sstream>
#include <string>
#include <vector>

#include "support/recording_notifier.h"
#include "support/test_support.h"

namespace kestrin {
namespace {

using Kind = test::RecordingNotifier::Kind;
using Report = test::RecordingNotifier::Report;

std::string Repeat(std::string_view piece, int n) {
    std::string s;
    for (int i = 0; i < n; ++i)
        s += piece;
    return s;
}

// A password file's first line as the password's code page 1251 bytes (from the 1251 table:
// П = CF, а = E0, р = F0, о = EE, л = EB, ь = FC, я = FF, € = 88), or the one refusal. The
// texts are the dialog's, slips included.
TEST(TakePassword, GivesThe1251BytesOfTheFirstLineOrOneRefusal) {
    struct Case {
        Command command;
        std::string line;          // standard input's content
        std::string password;      // hex; empty when refused
        std::vector<Report> said;  // empty when accepted
    };
    const Report encodeLength{Kind::Warning, "Files encoding",
                              "Password length must be between 6 and 32 "};
    const Report decodeLength{Kind::Warning, "Files Decodeing",
                              "Password length nust be between 6 and 32"};
    // clang-format off
    const Case cases[] = {
        {Command::Encode, "secret1\n", "73656372657431", {}},
        {Command::Encode, "Secret1\r\nsecond line\n", "53656372657431", {}},
        {Command::Decode, "Пароль1", "cfe0f0eeebfc31", {}},
        {Command::Decode, "price€1\n", "70726963658831", {}},
        {Command::Encode, Repeat("я", 32) + "\n", Repeat("ff", 32), {}},
        {Command::Encode, "\n", "", {encodeLength}},
        {Command::Encode, "абвгд\n", "", {encodeLength}},
        {Command::Encode, Repeat("a", 33), "", {encodeLength}},
        {Command::Decode, Repeat("a", 500), "", {decodeLength}},
        {Command::Decode, Repeat("ж", 33), "", {decodeLength}},
        {Command::Encode, "密码密码密码\n", "",
         {{Kind::Warning, "Files encoding", "Password has a character that code page 1251 lacks"}}},
        {Command::Decode, "pass\xC3word\n", "",
         {{Kind::Warning, "Files Decoding", "Password is not valid UTF-8 text"}}},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        std::istringstream in(c.line);
        test::RecordingNotifier notifier;
        std::string password;
        const bool taken = TakePassword(c.command, "-", File(), in, notifier, password);
        EXPECT_EQ(taken, c.said.empty());
        EXPECT_EQ(notifier.reports, c.said);
        if (taken) {
            EXPECT_EQ(test::ToHex(test::BytesOf(password)), c.password);
        }
    }
}

// Every source that gives no password is named with what went wrong: one failure under the
// command line's own caption, with the system's errno where it gave one.
TEST(TakePassword, ASourceThatGivesNoPasswordIsNamed) {
    const test::TempDir dir;
    test::WriteFileBytes(dir / "pw", test::BytesOf("secret1\n"));
    test::WriteFileBytes(dir / "empty", {});
    test::WriteFileBytes(dir / "long", test::BytesOf(Repeat("a", 1025) + "\n"));
    test::WriteFileBytes(dir / "longest", test::BytesOf(Repeat("a", 1024) + "\n"));
    const std::string tooLong = "line longer than 1024 bytes, not read further: ";
    struct Case {
        std::string file;
        std::string input;  // standard input, for "-"
        std::string text;   // empty: read
        FailureKind kind;
        int error;
    };
    const Case cases[] = {
        {dir / "pw", "", "", FailureKind::Open, 0},
        {dir / "missing", "", "cannot open the password file: " + (dir / "missing"),
         FailureKind::Open, ENOENT},
        {dir.Path().string(), "", "cannot read the password: " + dir.Path().string(),
         FailureKind::Read, EISDIR},
        {dir / "empty", "", "no password could be read: " + (dir / "empty"), FailureKind::Read, 0},
        {"-", "", "no password could be read: standard input", FailureKind::Read, 0},
        {dir / "long", "", tooLong + (dir / "long"), FailureKind::Read, 0},
        {"-", Repeat("я", 513), tooLong + "standard input", FailureKind::Read, 0},
        {"/dev/zero", "", tooLong + "/dev/zero", FailureKind::Read, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        std::istringstream in(c.input);
        test::RecordingNotifier notifier;
        std::string password;
        const bool taken = TakePassword(Command::Decode, c.file, File(), in, notifier, password);
        EXPECT_EQ(taken, c.text.empty());
        if (taken) {
            EXPECT_EQ(password, "secret1");
            EXPECT_TRUE(notifier.reports.empty());
            continue;
        }
        EXPECT_EQ(notifier.reports, (std::vector<Report>{{Kind::Warning, "kestrin-cli", c.text}}));
        ASSERT_EQ(notifier.failures.size(), 1u);
        EXPECT_EQ(notifier.failures[0].kind, c.kind);
        EXPECT_EQ(notifier.failures[0].error, c.error);
    }

    // A line of 1024 bytes is read whole, and is a password too long.
    std::istringstream in;
    test::RecordingNotifier notifier;
    std::string password;
    EXPECT_FALSE(TakePassword(Command::Decode, dir / "longest", File(), in, notifier, password));
    EXPECT_EQ(notifier.reports,
              (std::vector<Report>{
                  {Kind::Warning, "Files Decodeing", "Password length nust be between 6 and 32"}}));

    std::istringstream broken;
    broken.setstate(std::ios::badbit);
    test::RecordingNotifier told;
    EXPECT_FALSE(TakePassword(Command::Encode, "-", File(), broken, told, password));
    EXPECT_EQ(told.reports, (std::vector<Report>{{Kind::Warning, "kestrin-cli",
                                                  "cannot read the password: standard input"}}));
}

}  // namespace
}  // namespace kestrin
