// kestrin-cli under ru_RU.UTF-8: its messages, prompts and --help in Russian with the system's
// reasons in Russian, --check's report in coreutils' own Russian words (sha256sum -c's), and
// every line a program reads byte for byte as under C.

#include "program_runner.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace kestrin {
namespace {

using test::Outcome;
using test::PtyProgram;
using test::RunCommand;
using test::RunOptions;

// The environment of a user who reads Russian (or, with "C", of none in particular); the
// message catalogues are the build's.
void SetLanguage(const char* lang) {
    // LC_ALL and LC_MESSAGES override LANG, and LANGUAGE overrides the message language, so all
    // three are unset to let LANG decide.
    setenv("LANG", lang, 1);
    for (const char* other : {"LC_ALL", "LC_MESSAGES", "LANGUAGE"})
        unsetenv(other);
    // The message catalogues are looked up in the build's locale folder rather than an installed
    // one.
    setenv("TEXTDOMAINDIR", KESTRIN_BUILD_LOCALEDIR, 1);
}

class CliRussian : public testing::Test {
protected:
    void SetUp() override {
        // Only variables that were set are saved. TearDown unsets all five first, so those that
        // were unset before stay unset.
        for (const char* name : {"LANG", "LC_ALL", "LC_MESSAGES", "LANGUAGE", "TEXTDOMAINDIR"}) {
            if (const char* value = std::getenv(name))
                m_saved.emplace_back(name, value);
        }
        // Every test starts in Russian. A test that switches to "C" is undone by TearDown.
        SetLanguage("ru_RU.UTF-8");
    }
    void TearDown() override {
        for (const char* name : {"LANG", "LC_ALL", "LC_MESSAGES", "LANGUAGE", "TEXTDOMAINDIR"})
            unsetenv(name);
        for (const auto& [name, value] : m_saved)
            setenv(name.c_str(), value.c_str(), 1);
    }
    std::string At(const std::string& name) const { return m_dir / name; }
    // Runs under whatever language SetLanguage set last, so a test can run the same command in two
    // languages one after the other.
    Outcome Run(std::vector<std::string> args, const std::string& input = "") const {
        return test::RunProgram(m_dir.Path(), std::move(args), input);
    }

    test::TempDir m_dir;
    std::vector<std::pair<std::string, std::string>> m_saved;
};

TEST_F(CliRussian, ErrorLinesNameTheFileWhatFailedAndTheSystemsReasonInRussian) {
    test::WriteFileBytes(At("p.bin"), test::BytesOf("plain"));
    test::WriteFileBytes(At("crcopy_p.bin"), test::BytesOf("old"));
    test::WriteFileBytes(At("short"), test::BytesOf("abc\n"));
    test::WriteFileBytes(At("good"), test::BytesOf("password\n"));
    std::filesystem::create_directory(At("folder"));
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string err;
    };
    // clang-format off
    const Case cases[] = {
        {{"checksum", "nothere"}, 1,
         "kestrin-cli: nothere: не удаётся открыть: Нет такого файла или каталога\n"},
        {{"checksum", "folder"}, 1,
         "kestrin-cli: folder: не удаётся открыть: Это каталог\n"},
        {{"encode", "--password-file", "nothere", "p.bin"}, 1,
         "kestrin-cli: nothere: не удаётся открыть файл пароля: Нет такого файла или каталога\n"},
        {{"encode", "--password-file", "/dev/null", "p.bin"}, 1,
         "kestrin-cli: /dev/null: пароль прочитать не удалось\n"},
        {{"encode", "--password-file", "short", "p.bin"}, 1,
         "kestrin-cli: Длина пароля должна быть от 6 до 32 символов\n"},
        {{"encode", "--password-file", "good", "p.bin"}, 1,
         "kestrin-cli: crcopy_p.bin: файл уже существует и не заменён (--force заменяет его)\n"},
        {{"decode", "--password-file", "good", "p.bin"}, 1,
         "kestrin-cli: p.bin: файл не является зашифрованной копией и не расшифрован на месте "
         "(--in-place расшифровывает его на месте)\n"},
        {{"encode", "--force", "--password-file", "good", "p.bin", "p.bin"}, 1,
         "kestrin-cli: p.bin: уже обработан в этом пакете как p.bin, повторно не обрабатывается\n"},
        {{"checksum", "--tag", "--groups", "p.bin"}, 2,
         "kestrin-cli: --groups и --tag нельзя использовать вместе\n"},
        {{"frobnicate"}, 2, "kestrin-cli: неизвестная команда 'frobnicate'\n"},
    };
    // clang-format on
    for (const Case& c : cases) {
        // The first and last words tell the rows apart in the trace.
        SCOPED_TRACE(c.args[0] + " " + c.args.back());
        const Outcome outcome = Run(c.args);
        EXPECT_EQ(outcome.status, c.status);
        // A usage error goes on with where to read more.
        const std::string first = outcome.err.substr(0, outcome.err.find('\n') + 1);
        EXPECT_EQ(first, c.err);
        // Usage errors, status 2, must be followed by exactly one line pointing at --help.
        if (c.status == 2) {
            EXPECT_EQ(outcome.err,
                      c.err +
                          "По команде «kestrin-cli --help» можно получить дополнительную "
                          "информацию.\n");
        }
    }
}

TEST_F(CliRussian, TheHelpIsRussianAndNamesEveryOptionTheEnglishOneDoes) {
    const Outcome russian = Run({"--help"});
    // Switching to C after the Russian run gives the English help for comparison.
    SetLanguage("C");
    const Outcome english = Run({"--help"});
    ASSERT_EQ(russian.status, 0);
    ASSERT_EQ(english.status, 0);
    EXPECT_TRUE(russian.out.starts_with("Использование: kestrin-cli encode")) << russian.out;
    EXPECT_NE(russian.out.find("Команды:"), std::string::npos);
    EXPECT_TRUE(english.out.starts_with("Usage: kestrin-cli encode"));
    // Every option the English help names, the Russian one names too.
    for (std::size_t at = english.out.find("--"); at != std::string::npos;
         at = english.out.find("--", at + 2)) {
        std::size_t end = at + 2;
        while (
            end < english.out.size() &&
            (std::isalnum(static_cast<unsigned char>(english.out[end])) || english.out[end] == '-'))
            ++end;
        const std::string option = english.out.substr(at, end - at);
        // A bare "--", of size 2, names no option and is skipped.
        if (option.size() > 2) {
            EXPECT_NE(russian.out.find(option), std::string::npos) << option;
        }
    }
}

TEST_F(CliRussian, ThePasswordPromptsAreRussian) {
    test::WriteFileBytes(At("p.bin"), test::BytesOf("plain"));
    PtyProgram program(m_dir.Path(), {"encode", "p.bin"});
    ASSERT_TRUE(program.Expect("Пароль: ")) << program.Transcript();
    program.Type("password\n");
    ASSERT_TRUE(program.Expect("Повторите пароль: ")) << program.Transcript();
    // "passwort" differs from the first entry, so the run must end with the mismatch message.
    program.Type("passwort\n");
    EXPECT_EQ(program.Finish(), 1);
    EXPECT_NE(program.Transcript().find("kestrin-cli: Пароли не совпадают"), std::string::npos)
        << program.Transcript();
}

// What programs read is the same under any language: checksum lines in every form.
TEST_F(CliRussian, ChecksumLinesAreByteForByteThoseOfC) {
    test::WriteFileBytes(At("a.txt"), test::BytesOf("abc"));
    // The backslash in "b\\c" is escaped in the checksum lines, so the escaping is compared too.
    test::WriteFileBytes(At("b\\c"), test::BytesOf("message digest"));
    const std::vector<std::vector<std::string>> forms = {
        {"checksum", "a.txt", "b\\c", "-"},      {"checksum", "--tag", "a.txt", "b\\c"},
        {"checksum", "--zero", "a.txt", "b\\c"}, {"checksum", "--groups", "a.txt"},
        {"checksum", "--bytes", "--tag", "-"},
    };
    for (const auto& args : forms) {
        SCOPED_TRACE(args[1]);
        // The language is set again on each pass, since the previous pass ended in C.
        SetLanguage("ru_RU.UTF-8");
        const Outcome russian = Run(args, "stdin");
        SetLanguage("C");
        const Outcome c = Run(args, "stdin");
        EXPECT_EQ(russian.status, 0);
        // A non-empty C output keeps two empty outputs from passing as equal.
        EXPECT_FALSE(c.out.empty());
        EXPECT_EQ(russian.out, c.out);
        // A Russian run that succeeds must print nothing on standard error.
        EXPECT_EQ(russian.err, "");
    }
}

// --check reports as sha256sum -c does under the same locale: its OK, FAILED and
// "FAILED open or read" words and its warnings, for lists of the same shape.
TEST_F(CliRussian, CheckReportsInCoreutilsOwnRussianWords) {
    test::WriteFileBytes(At("a"), test::BytesOf("a"));
    test::WriteFileBytes(At("b"), test::BytesOf("b"));
    test::WriteFileBytes(At("gone"), test::BytesOf("gone"));
    const Outcome gost = Run({"checksum", "a", "b", "gone"});
    const Outcome sha = RunCommand(m_dir.Path(), {"/usr/bin/sha256sum", "a", "b", "gone"}, "");
    ASSERT_EQ(gost.status, 0);
    ASSERT_EQ(sha.status, 0);
    // The unparsable line gives both programs an improper-line warning to print.
    test::WriteFileBytes(At("gost.list"), test::BytesOf(gost.out + "improper line\n"));
    test::WriteFileBytes(At("sha.list"), test::BytesOf(sha.out + "improper line\n"));
    // Changing b after its digest was taken makes it fail, and removing gone makes it fail to
    // open.
    test::WriteFileBytes(At("b"), test::BytesOf("changed"));
    std::filesystem::remove(At("gone"));

    const Outcome ours = Run({"checksum", "--check", "gost.list"});
    const Outcome theirs =
        RunCommand(m_dir.Path(), {"/usr/bin/sha256sum", "--check", "sha.list"}, "");
    EXPECT_EQ(ours.out, theirs.out);
    // The Russian word must appear, so this check fails if both programs fell back to English.
    EXPECT_NE(ours.out.find("a: ЦЕЛ\n"), std::string::npos) << ours.out;
    // Both programs must end with the same status on the same kinds of failure.
    EXPECT_EQ(ours.status, theirs.status);
    // The summary lines, each program naming itself; the line about the missing file is each
    // program's own.
    const std::string sha256sum = "/usr/bin/sha256sum:";
    // The summary runs from sha256sum's first warning line to the end of its standard error.
    std::string summary = theirs.err.substr(theirs.err.find(sha256sum + " ПРЕДУПРЕЖДЕНИЕ"));
    // Each sha256sum program name in the summary is replaced, so the text can be looked for in
    // kestrin-cli's standard error.
    for (std::size_t at; (at = summary.find(sha256sum)) != std::string::npos;)
        summary.replace(at, sha256sum.size(), "kestrin-cli:");
    EXPECT_NE(ours.err.find(summary), std::string::npos) << ours.err << "\n---\n" << summary;
    // Our line for the missing file uses the program's own error wording, with the system's
    // Russian reason.
    EXPECT_NE(ours.err.find("kestrin-cli: gone: не удаётся открыть: Нет такого файла или каталога"),
              std::string::npos)
        << ours.err;
}

}  // namespace
}  // namespace kestrin
