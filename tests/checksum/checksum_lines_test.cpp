#include "checksum/checksum_lines.h"

#include <gtest/gtest.h>

namespace kestrin {
namespace {

// GOST R 34.11-94 of "abc" with the test parameters, as its checksum text (published value).
constexpr const char* kAbcText =
    "1DD5A406 7C49703B 75BC75C9 290F5ECB B5EB8522 9E7277A2 B2B14FC4 484313F3";
constexpr const char* kAbcCompact =
    "1dd5a4067c49703b75bc75c9290f5ecbb5eb85229e7277a2b2b14fc4484313f3";

Digest AbcDigest() {
    Digest d;
    d.words = {0x484313F3, 0xB2B14FC4, 0x9E7277A2, 0xB5EB8522,
               0x290F5ECB, 0x75BC75C9, 0x7C49703B, 0x1DD5A406};
    return d;
}

TEST(ChecksumLines, WritesBothFormsAndEscapesAwkwardPaths) {
    struct Case {
        const char* path;
        ChecksumForm form;
        std::string line;
    };
    const std::string compact = kAbcCompact;
    const std::string groups = kAbcText;
    const Case cases[] = {
        {"a.txt", ChecksumForm::Compact, compact + "  a.txt"},
        {"dir/with blank;semi", ChecksumForm::Compact, compact + "  dir/with blank;semi"},
        {"a.txt", ChecksumForm::Groups, groups + "  a.txt"},
        {"data\\report.txt", ChecksumForm::Compact,
         std::string("\\") + compact + "  data\\\\report.txt"},
        {"two\nlines\r", ChecksumForm::Groups, std::string("\\") + groups + "  two\\nlines\\r"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const std::string line = ChecksumLine(AbcDigest(), c.path, c.form);
        EXPECT_EQ(line, c.line);
        const auto back = ParseChecksumLine(line);
        ASSERT_TRUE(back.has_value());
        EXPECT_EQ(back->path, c.path);
        EXPECT_EQ(back->digest, AbcDigest());
    }
}

TEST(ChecksumLines, ReadsEitherCaseMarkerAndLineEnd) {
    std::string upperCompact = kAbcCompact;
    for (char& c : upperCompact)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    std::string lowerGroups = kAbcText;
    for (char& c : lowerGroups)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // clang-format off
    const std::string lines[] = {
        std::string(kAbcCompact) + "  f",  upperCompact + "  f",
        std::string(kAbcCompact) + " *f",  std::string(kAbcText) + "  f",
        lowerGroups + " *f",               std::string(kAbcCompact) + "  f\r",
    };
    // clang-format on
    for (const std::string& line : lines) {
        SCOPED_TRACE(line);
        const auto listed = ParseChecksumLine(line);
        ASSERT_TRUE(listed.has_value());
        EXPECT_EQ(listed->digest, AbcDigest());
        EXPECT_EQ(listed->path, "f");
        EXPECT_EQ(listed->display, "f");
    }
}

TEST(ChecksumLines, RefusesWhatIsNotAChecksumLine) {
    const std::string compact = kAbcCompact;
    const std::string groups = kAbcText;
    std::string notHex = compact;
    notHex[0] = 'g';
    const std::string lines[] = {
        "",
        compact,                    // no path
        compact + "  ",             // empty path
        compact + " f",             // one blank
        compact.substr(1) + "  f",  // 63 digits
        compact + "0  f",           // 65 digits
        notHex + "  f",
        groups.substr(0, 8) + "-" + groups.substr(9) + "  f",  // wrong group separator
        groups.substr(0, 70) + "  f",                          // short last group
        std::string("\\") + compact + "  bad\\escape",         // unknown escape
        std::string("\\") + compact + "  ends\\",              // escape cut off
    };
    for (const std::string& line : lines) {
        SCOPED_TRACE(line);
        EXPECT_FALSE(ParseChecksumLine(line).has_value());
    }
}

}  // namespace
}  // namespace kestrin
