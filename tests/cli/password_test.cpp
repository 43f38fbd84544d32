#include "cli/password.h"

#include <gtest/gtest.h>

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

TEST(TakePassword, ASourceThatCannotBeReadIsNamed) {
    const test::TempDir dir;
    test::WriteFileBytes(dir / "pw", test::BytesOf("secret1\n"));
    struct Case {
        std::string file;
        std::string text;  // empty: read
    };
    const Case cases[] = {
        {dir / "pw", ""},
        {dir / "missing",
         "cannot read the password file " + (dir / "missing") + ": No such file or directory"},
        {dir.Path().string(),
         "cannot read the password file " + dir.Path().string() + ": Is a directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        std::istringstream in("not this\n");
        test::RecordingNotifier notifier;
        std::string password;
        const bool taken = TakePassword(Command::Decode, c.file, File(), in, notifier, password);
        EXPECT_EQ(taken, c.text.empty());
        if (taken) {
            EXPECT_EQ(password, "secret1");
            EXPECT_TRUE(notifier.reports.empty());
        } else {
            EXPECT_EQ(notifier.reports,
                      (std::vector<Report>{{Kind::Warning, "kestrin-cli", c.text}}));
        }
    }

    std::istringstream closed;
    closed.setstate(std::ios::badbit);
    test::RecordingNotifier notifier;
    std::string password;
    EXPECT_FALSE(TakePassword(Command::Encode, "-", File(), closed, notifier, password));
    EXPECT_EQ(notifier.reports,
              (std::vector<Report>{
                  {Kind::Warning, "kestrin-cli", "cannot read the password from standard input"}}));
}

}  // namespace
}  // namespace kestrin
