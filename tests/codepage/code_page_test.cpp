/*
 * Tests the Windows-1251 helpers: lowering single bytes and whole strings, converting UTF-8 to
 * 1251 bytes and back, reporting the code point that has no 1251 byte (or U+FFFD for malformed
 * UTF-8), and mapping single bytes in both directions. ExpectedFolds builds the full lowering
 * table, and the first test checks it against all 256 byte values.
 */
#include "codepage/code_page.h"

#include <gtest/gtest.h>

#include <map>

namespace kestrin {
namespace {

// Every capital of Windows-1251 and its small letter: A..Z, А..Я, and the others.
std::map<uint8_t, uint8_t> ExpectedFolds() {
    std::map<uint8_t, uint8_t> folds;
    // ASCII capitals lower by adding 32, e.g. 'A' (65) becomes 'a' (97).
    for (int b = 'A'; b <= 'Z'; ++b)
        folds[static_cast<uint8_t>(b)] = static_cast<uint8_t>(b + 32);
    // The 32 capitals in 0xC0..0xDF also lower by adding 32, landing in 0xE0..0xFF.
    for (int b = 0xC0; b <= 0xDF; ++b)
        folds[static_cast<uint8_t>(b)] = static_cast<uint8_t>(b + 32);
    // These capitals have their small letters at no common offset, so each pair is listed on its
    // own.
    const std::pair<uint8_t, uint8_t> others[] = {
        {0xA8, 0xB8},  // Ё ё
        {0x80, 0x90},  // Ђ ђ
        {0x81, 0x83},  // Ѓ ѓ
        {0x8A, 0x9A},  // Љ љ
        {0x8C, 0x9C},  // Њ њ
        {0x8D, 0x9D},  // Ќ ќ
        {0x8E, 0x9E},  // Ћ ћ
        {0x8F, 0x9F},  // Џ џ
        {0xA1, 0xA2},  // Ў ў
        {0xA3, 0xBC},  // Ј ј
        {0xA5, 0xB4},  // Ґ ґ
        {0xAA, 0xBA},  // Є є
        {0xAF, 0xBF},  // Ї ї
        {0xB2, 0xB3},  // І і
        {0xBD, 0xBE},  // Ѕ ѕ
    };
    for (const auto& [upper, lower] : others)
        folds[upper] = lower;
    return folds;
}

TEST(CodePage, LowerCaseFoldsExactlyTheCapitalsOf1251) {
    const auto folds = ExpectedFolds();
    // All 256 bytes are checked, so a byte missing from the table must come back unchanged.
    for (int b = 0; b < 256; ++b) {
        const auto byte = static_cast<uint8_t>(b);
        const auto it = folds.find(byte);
        EXPECT_EQ(LowerCp1251(byte), it == folds.end() ? byte : it->second) << "byte " << b;
    }
    std::string text = "Hello, \xCC\xC8\xD0 1251!";  // Hello, МИР 1251!
    MakeLowerCp1251(text);
    EXPECT_EQ(text, "hello, \xEC\xE8\xF0 1251!");
}

TEST(CodePage, ConvertsUnicodeTo1251Bytes) {
    struct Case {
        const char* utf8;
        const char* cp1251;
    };
    const Case cases[] = {
        {"secret", "secret"},
        {"Пароль", "\xCF\xE0\xF0\xEE\xEB\xFC"},
        {"ЁёЂђЇїҐґ", "\xA8\xB8\x80\x90\xAF\xBF\xA5\xB4"},
        {"€№«»—", "\x88\xB9\xAB\xBB\x97"},
        {"", ""},
    };
    for (const Case& c : cases) {
        const auto bytes = Utf8ToCp1251(c.utf8);
        ASSERT_TRUE(bytes.has_value()) << c.utf8;
        EXPECT_EQ(*bytes, c.cp1251);
        // Converting back must give the original UTF-8, and the empty case must succeed with an
        // empty result.
        EXPECT_EQ(Cp1251ToUtf8(*bytes), c.utf8);
    }
}

TEST(CodePage, ReportsCharactersThat1251Lacks) {
    const std::pair<const char*, char32_t> cases[] = {
        {"pass\xC3\xA4wort", U'ä'},
        {"ключ中", U'中'},
        {"key\xF0\x9F\x94\x91", U'\U0001F511'},
        {"\xC2\x98", U'\u0098'},  // the one unassigned position of 1251
    };
    for (const auto& [utf8, lacking] : cases) {
        // Starting from zero means the check sees only what the converter stored.
        char32_t unmapped = 0;
        EXPECT_FALSE(Utf8ToCp1251(utf8, &unmapped).has_value()) << utf8;
        EXPECT_EQ(unmapped, lacking);
    }
    // For malformed UTF-8 the converter reports U+FFFD rather than a code point.
    for (const char* broken : {"\xFF", "ab\xC3", "\xE2\x82", "\xC0\xAF", "\xED\xA0\x80"}) {
        char32_t unmapped = 0;
        EXPECT_FALSE(Utf8ToCp1251(broken, &unmapped).has_value());
        EXPECT_EQ(unmapped, U'\uFFFD');
    }
}

TEST(CodePage, EveryAssignedByteRoundTrips) {
    int assigned = 0;
    for (int b = 0; b < 256; ++b) {
        const auto c = Cp1251ToUnicode(static_cast<uint8_t>(b));
        // A byte without a character is not counted and is not round-tripped.
        if (!c)
            continue;
        ++assigned;
        EXPECT_EQ(UnicodeToCp1251(*c), static_cast<uint8_t>(b));
    }
    // Exactly one of the 256 bytes lacks a character.
    EXPECT_EQ(assigned, 255);
    EXPECT_FALSE(Cp1251ToUnicode(0x98).has_value());
}

}  // namespace
}  // namespace kestrin
