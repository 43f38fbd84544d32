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

// What TakePassword reported: the warnings as RecordingNotifier keeps them, and each source that
// gave no password with why.
class Recorder final : public PasswordNotifier {
public:
    struct NoLine {
        NoPassword why;
        std::string source;
        int error;
        bool operator==(const NoLine&) const = default;
    };
    void warning(std::string_view caption, std::string_view text) override {
        m_inner.warning(caption, text);
    }
    void information(std::string_view caption, std::string_view text) override {
        m_inner.information(caption, text);
    }
    void failure(const Failure& failure) override { m_inner.failure(failure); }
    void NoPasswordFrom(NoPassword why, std::string_view source, int error) override {
        noLines.push_back({why, std::string(source), error});
    }
    [[nodiscard]] const std::vector<Report>& Reports() const { return m_inner.reports; }

    std::vector<NoLine> noLines;

private:
    test::RecordingNotifier m_inner;
};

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
        Recorder notifier;
        std::string password;
        const bool taken = TakePassword(c.command, "-", File(), in, notifier, password);
        EXPECT_EQ(taken, c.said.empty());
        EXPECT_EQ(notifier.Reports(), c.said);
        EXPECT_TRUE(notifier.noLines.empty());
        if (taken) {
            EXPECT_EQ(test::ToHex(test::BytesOf(password)), c.password);
        }
    }
}

// Every source that gives no password is named with why, and the system's errno where it gave
// one. (The command line words each reason: ConsoleNotifier, tested through RunCli.)
TEST(TakePassword, ASourceThatGivesNoPasswordIsNamed) {
    const test::TempDir dir;
    test::WriteFileBytes(dir / "pw", test::BytesOf("secret1\n"));
    test::WriteFileBytes(dir / "empty", {});
    test::WriteFileBytes(dir / "long", test::BytesOf(Repeat("a", 1025) + "\n"));
    test::WriteFileBytes(dir / "longest", test::BytesOf(Repeat("a", 1024) + "\n"));
    using NoLine = Recorder::NoLine;
    struct Case {
        std::string file;
        std::string input;             // standard input, for "-"
        std::vector<NoLine> reported;  // empty: read
    };
    const Case cases[] = {
        {dir / "pw", "", {}},
        {dir / "missing", "", {{NoPassword::Unopened, dir / "missing", ENOENT}}},
        {dir.Path().string(), "", {{NoPassword::Unreadable, dir.Path().string(), EISDIR}}},
        {dir / "empty", "", {{NoPassword::Empty, dir / "empty", 0}}},
        {"-", "", {{NoPassword::Empty, "standard input", 0}}},
        {dir / "long", "", {{NoPassword::LineTooLong, dir / "long", 0}}},
        {"-", Repeat("я", 513), {{NoPassword::LineTooLong, "standard input", 0}}},
        {"/dev/zero", "", {{NoPassword::LineTooLong, "/dev/zero", 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        std::istringstream in(c.input);
        Recorder notifier;
        std::string password;
        const bool taken = TakePassword(Command::Decode, c.file, File(), in, notifier, password);
        EXPECT_EQ(taken, c.reported.empty());
        EXPECT_EQ(notifier.noLines, c.reported);
        EXPECT_TRUE(notifier.Reports().empty());
        if (taken) {
            EXPECT_EQ(password, "secret1");
        }
    }

    // A line of 1024 bytes is read whole, and is a password too long.
    std::istringstream in;
    Recorder notifier;
    std::string password;
    EXPECT_FALSE(TakePassword(Command::Decode, dir / "longest", File(), in, notifier, password));
    EXPECT_EQ(notifier.Reports(),
              (std::vector<Report>{
                  {Kind::Warning, "Files Decodeing", "Password length nust be between 6 and 32"}}));

    std::istringstream broken;
    broken.setstate(std::ios::badbit);
    Recorder told;
    EXPECT_FALSE(TakePassword(Command::Encode, "-", File(), broken, told, password));
    EXPECT_EQ(told.noLines, (std::vector<NoLine>{{NoPassword::Unreadable, "standard input", 0}}));
}

}  // namespace
}  // namespace kestrin
