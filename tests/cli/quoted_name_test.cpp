// QuotedName beside GNU ls --quoting-style=shell-escape, the same quoting that coreutils uses
// for names in its messages: each name is made as a file and ls names it, under the C locale
// and a UTF-8 one (in which Cyrillic stands bare and C1 controls are still escaped).
#include "cli/quoted_name.h"

#include <gtest/gtest.h>

#include <clocale>
#include <filesystem>
#include <fstream>
#include <string>

#include "program_runner.h"
#include "support/test_support.h"

namespace kestrin {
namespace {

// Restores the process's character type when it goes.
class CharacterTypeGuard {
public:
    CharacterTypeGuard() : m_saved(std::setlocale(LC_CTYPE, nullptr)) {}
    ~CharacterTypeGuard() { std::setlocale(LC_CTYPE, m_saved.c_str()); }
    CharacterTypeGuard(const CharacterTypeGuard&) = delete;
    CharacterTypeGuard& operator=(const CharacterTypeGuard&) = delete;

private:
    std::string m_saved;
};

TEST(QuotedName, EscapesAndQuotesAsLsShellEscapeDoes) {
    // Names whose quoting differs: bare, specials, quotes, C0 and C1 controls, DEL, bytes that
    // form no character, and quotes beside escapes.
    const std::string names[] = {
        "plain-name_1.txt",
        "a b",
        "a=b",
        "a$b",
        "a\\b",
        "a\"b",
        "#a",
        "a#",
        "~a",
        "a~",
        "{",
        "a{",
        "!",
        "?",
        "a]b@c%d+e,f",
        "it's",
        "it's here",
        "it's $",
        "\x01",
        "a\x01"
        "b",
        "tab\there",
        "new\nline",
        "bell\a",
        "esc\x1b[1m",
        "del\x7f",
        "c1\xc2\x9b"
        "c1",
        "nel\xc2\x85",
        "\xd0\x96\xd1\x83\xd0\xba",
        "\xd0\x96 \xd1\x83",
        "\xd0\x96'",
        "cut\xd0",
        "bad\xffname",
        "a'\x01",
        "\x01'\x01",
        "\x01'a",
        "a'b\x01",
        "'\x01",
        "a\x01'c\x01",
        "\xe2\x80\x8b",
        "x\xef\xbb\xbf",
    };
    test::TempDir dir;
    for (const char* locale : {"C", "C.UTF-8"}) {
        const CharacterTypeGuard guard;
        if (std::setlocale(LC_CTYPE, locale) == nullptr)
            GTEST_SKIP() << "no locale " << locale;
        for (std::size_t i = 0; i < std::size(names); ++i) {
            const std::string& name = names[i];
            SCOPED_TRACE(std::string(locale) + " " + testing::PrintToString(name));
            const std::filesystem::path folder = dir.Path() / std::to_string(i);
            std::filesystem::create_directories(folder);
            std::ofstream(folder / name).put('x');
            const test::Outcome ls = test::RunCommand(
                folder, {"/bin/ls", "--quoting-style=shell-escape"}, "",
                {.setup = [locale] { return ::setenv("LC_ALL", locale, 1) == 0 ? 0 : 122; }});
            ASSERT_EQ(ls.status, 0) << ls.err;
            EXPECT_EQ(QuotedName(name) + "\n", ls.out);
        }
    }
    // coreutils' messages quote ':' too (ls does not), and show the empty name.
    EXPECT_EQ(QuotedName("a:b"), "'a:b'");
    EXPECT_EQ(QuotedName(""), "''");
}

}  // namespace
}  // namespace kestrin
