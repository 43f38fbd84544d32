/*
 * Tests the writing and reading of checksum lines on one digest, that of "abc". ChecksumLine is
 * checked for exact output in the Compact, Groups and Tagged forms, in both digest orders and with
 * escaping on or off. Each escaped line is then read back with ParseChecksumLine to the same path
 * and digest. Further cases feed the parser upper and lower case digits, the " *" marker, a
 * trailing CR, and lines it must refuse.
 */
#include "checksum/checksum_lines.h"

#include <gtest/gtest.h>

namespace kestrin {
namespace {

// GOST R 34.11-94 of "abc" with the test parameters, as its checksum text (published value).
constexpr const char* kAbcText =
    "1DD5A406 7C49703B 75BC75C9 290F5ECB B5EB8522 9E7277A2 B2B14FC4 484313F3";
// The same 64 digits as kAbcText, in lower case and without the blanks between groups.
constexpr const char* kAbcCompact =
    "1dd5a4067c49703b75bc75c9290f5ecbb5eb85229e7277a2b2b14fc4484313f3";

// The same digest as rhash --gost94 writes it: byte 0 first, the published digits reversed two
// by two.
std::string BytesFirstToLast(std::string_view hex) {
    // Takes the digits two at a time from the end, so "a1b2c3" becomes "c3b2a1"; an empty text
    // gives an empty result.
    std::string reversed;
    for (std::size_t i = hex.size(); i >= 2; i -= 2)
        reversed.append(hex.substr(i - 2, 2));
    return reversed;
}

Digest AbcDigest() {
    // words[0] holds the last group of kAbcText and words[7] the first, so the tests expect the
    // text forms to start with the highest word.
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
    // A path with a blank or a semicolon is written as it is. One with a backslash, newline or CR
    // makes the line start with a backslash, with the backslash doubled and the line breaks
    // written as \n and \r.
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
        // Each line must match exactly and then parse back to the same path and digest, so writer
        // and parser agree on the escapes.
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
        // Six spellings of one entry: either digit case, a blank or "*" as the separator's second
        // character, and a trailing CR. All read as path "f" with the same digest, and display
        // equals path for a name with nothing to escape.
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
    // Each case breaks one rule: the digit count, the two-character separator, the hex digits, the
    // blank between groups, or the escapes after a leading backslash. The group text is 71
    // characters, so cutting it to 70 leaves a last group of seven digits.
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

TEST(ChecksumLines, WritesTaggedLinesAndEitherByteOrder) {
    struct Case {
        const char* path;
        ChecksumForm form;
        DigestOrder order;
        bool escape;
        std::string line;
    };
    const std::string compact = kAbcCompact;
    const std::string bytes = BytesFirstToLast(kAbcCompact);
    // The same 64 digits in the other order; the kFirst cases expect exactly what BytesFirstToLast
    // gives.
    constexpr auto kLast = DigestOrder::LastByteFirst;
    constexpr auto kFirst = DigestOrder::FirstByteFirst;
    // clang-format off
    const Case cases[] = {
        {"a.txt", ChecksumForm::Tagged, kLast, true, "GOST94 (a.txt) = " + compact},
        {"a.txt", ChecksumForm::Tagged, kFirst, true, "GOST94 (a.txt) = " + bytes},
        {"a.txt", ChecksumForm::Compact, kFirst, true, bytes + "  a.txt"},
        {"p) = q", ChecksumForm::Tagged, kLast, true, "GOST94 (p) = q) = " + compact},
        {"two\nlines\\", ChecksumForm::Tagged, kFirst, true,
         "\\GOST94 (two\\nlines\\\\) = " + bytes},
        // Lines ended by NUL keep names as they are.
        {"two\nlines\\", ChecksumForm::Compact, kLast, false, compact + "  two\nlines\\"},
        {"two\nlines", ChecksumForm::Tagged, kFirst, false, "GOST94 (two\nlines) = " + bytes},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // A path containing ") = " is written whole inside the parentheses, and the round trip
        // shows the parser does not end the path at the first ") = ".
        const std::string line = ChecksumLine(AbcDigest(), c.path, c.form, c.order, c.escape);
        EXPECT_EQ(line, c.line);
        // Lines written without escaping keep raw newlines and backslashes and are not read back
        // here.
        if (!c.escape)
            continue;
        const auto back = ParseChecksumLine(line, c.order);
        ASSERT_TRUE(back.has_value());
        EXPECT_EQ(back->path, c.path);
        EXPECT_EQ(back->digest, AbcDigest());
        // Read in the other order, the same digits are another digest.
        const auto other = ParseChecksumLine(line, c.order == kLast ? kFirst : kLast);
        ASSERT_TRUE(other.has_value());
        EXPECT_NE(other->digest, AbcDigest());
    }
}

TEST(ChecksumLines, ReadsTaggedLinesAndRefusesOtherTags) {
    std::string upper = kAbcCompact;
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const std::string compact = kAbcCompact;
    // With no order given, digits parse as in LastByteFirst, the order the earlier compact lines
    // were written in; tagged digits in either case, with or without a CR, parse the same way.
    for (const std::string& line : {"GOST94 (f) = " + compact, "GOST94 (f) = " + upper + "\r"}) {
        SCOPED_TRACE(line);
        const auto listed = ParseChecksumLine(line);
        ASSERT_TRUE(listed.has_value());
        EXPECT_EQ(listed->digest, AbcDigest());
        EXPECT_EQ(listed->path, "f");
        EXPECT_EQ(listed->display, "f");
    }
    // Refused: any tag but GOST94, a missing blank before "(" or after ")", an empty path, 63
    // digits, grouped digits under a tag, and an unknown escape.
    const std::string lines[] = {
        "SHA256 (f) = " + compact,            // another digest's tag
        "GOST94-CRYPTOPRO (f) = " + compact,  // the other parameter set's
        "GOST94 (f) = " + compact.substr(1),
        "GOST94 () = " + compact,
        "GOST94 (f)= " + compact,
        "GOST94(f) = " + compact,
        "GOST94 (f) = " + std::string(kAbcText),  // groups are not tagged
        "\\GOST94 (bad\\escape) = " + compact,
    };
    for (const std::string& line : lines) {
        SCOPED_TRACE(line);
        EXPECT_FALSE(ParseChecksumLine(line).has_value());
    }
}

}  // namespace
}  // namespace kestrin
