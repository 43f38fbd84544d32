/*
 * Converts between Unicode and Windows-1251 and folds 1251 bytes to lower case, all through one
 * 128-entry table of the high half, the low half being ASCII. Cp1251ToUnicode indexes that table,
 * ToByte searches it in reverse, and the lower-case table is built at compile time by mapping each
 * byte to Unicode, lowering it there and mapping it back. UTF-8 is decoded by hand, with overlong,
 * surrogate and out-of-range sequences refused, and encoded in at most three bytes, which covers
 * every character the table holds.
 */
#include "codepage/code_page.h"

#include <array>

namespace kestrin {

namespace {

// Unicode of the 1251 bytes 0x80..0xFF; 0 marks 0x98, which 1251 leaves unassigned.
// clang-format off
constexpr std::array<char16_t, 128> kHighHalf = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021,
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x0000, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7,
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417,
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F,
    0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427,
    0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F,
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437,
    0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F,
    0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447,
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F,
};
// clang-format on

// Unicode lower case of the capitals that 1251 holds; every other character is its own.
constexpr char32_t UnicodeLower(char32_t c) {
    // Fixed offsets cover ASCII and the Cyrillic blocks: e.g. U+0401 Ё plus 0x50 gives U+0451 ё,
    // and U+0410 А plus 0x20 gives U+0430 а.
    if ((c >= U'A' && c <= U'Z') || (c >= 0x0410 && c <= 0x042F))
        return c + 0x20;
    if (c >= 0x0400 && c <= 0x040F)  // Ѐ..Џ
        return c + 0x50;
    if (c == 0x0490)  // Ґ
        return 0x0491;
    return c;
}

// A linear search over 128 entries; the zero slot is passed over, so no character maps to 0x98.
constexpr std::optional<uint8_t> ToByte(char32_t c) {
    if (c < 0x80)
        return static_cast<uint8_t>(c);
    for (std::size_t i = 0; i < kHighHalf.size(); ++i) {
        if (kHighHalf[i] != 0 && kHighHalf[i] == c)
            return static_cast<uint8_t>(0x80 + i);
    }
    return std::nullopt;
}

constexpr std::array<uint8_t, 256> MakeLowerTable() {
    std::array<uint8_t, 256> t{};
    for (std::size_t b = 0; b < 256; ++b) {
        t[b] = static_cast<uint8_t>(b);
        const char32_t c = b < 0x80 ? static_cast<char32_t>(b) : kHighHalf[b - 0x80];
        // c != 0 keeps 0x98 as itself; a lowered character with no 1251 byte would also leave the
        // byte unchanged. E.g. 0xA8 → U+0401 → U+0451 → 0xB8.
        if (const auto lower = ToByte(UnicodeLower(c)); c != 0 && lower)
            t[b] = *lower;
    }
    return t;
}

// Built once at compile time, so LowerCp1251 is a single table look-up.
constexpr std::array<uint8_t, 256> kLower = MakeLowerTable();
static_assert(kLower['A'] == 'a' && kLower['z'] == 'z' && kLower['1'] == '1');
static_assert(kLower[0xC0] == 0xE0 && kLower[0xDF] == 0xFF && kLower[0xA8] == 0xB8);  // А, Я, Ё
static_assert(kLower[0x80] == 0x90 && kLower[0xA5] == 0xB4 && kLower[0xB2] == 0xB3);  // Ђ, Ґ, І

}  // namespace

std::optional<uint8_t> UnicodeToCp1251(char32_t c) {
    return ToByte(c);
}

std::optional<char32_t> Cp1251ToUnicode(uint8_t b) {
    if (b < 0x80)
        return char32_t{b};
    const char16_t c = kHighHalf[b - 0x80u];
    if (c == 0)
        return std::nullopt;
    return char32_t{c};
}

std::optional<std::string> Utf8ToCp1251(std::string_view utf8, char32_t* unmapped) {
    std::string out;
    out.reserve(utf8.size());
    auto fail = [&](char32_t c) {
        if (unmapped != nullptr)
            *unmapped = c;
        return std::nullopt;
    };
    // The lead byte gives the count of continuation bytes and the top bits of the character;
    // 0x80..0xBF and 0xF8..0xFF as a lead are refused.
    for (std::size_t i = 0; i < utf8.size();) {
        const auto lead = static_cast<uint8_t>(utf8[i]);
        std::size_t extra = 0;
        char32_t c = 0;
        if (lead < 0x80) {
            c = lead;
        } else if ((lead & 0xE0) == 0xC0) {
            extra = 1;
            c = lead & 0x1Fu;
        } else if ((lead & 0xF0) == 0xE0) {
            extra = 2;
            c = lead & 0x0Fu;
        } else if ((lead & 0xF8) == 0xF0) {
            extra = 3;
            c = lead & 0x07u;
        } else {
            return fail(0xFFFD);
        }
        // Refuses a sequence cut off by the end of the text: with extra = 2 the last continuation
        // byte sits at i + 2, which must be below the size.
        if (i + extra >= utf8.size())
            return fail(0xFFFD);
        for (std::size_t k = 1; k <= extra; ++k) {
            const auto cont = static_cast<uint8_t>(utf8[i + k]);
            if ((cont & 0xC0) != 0x80)
                return fail(0xFFFD);
            c = c << 6 | (cont & 0x3Fu);
        }
        // Smallest code point for each length, so an overlong form such as C0 80 for U+0000 is
        // refused.
        constexpr char32_t kMinimum[] = {0, 0x80, 0x800, 0x10000};
        if (c < kMinimum[extra] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
            return fail(0xFFFD);
        const auto byte = ToByte(c);
        // A valid character that 1251 lacks is reported as itself rather than U+FFFD, so the
        // caller can name it.
        if (!byte)
            return fail(c);
        out += static_cast<char>(*byte);
        i += extra + 1;
    }
    return out;
}

std::string Cp1251ToUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() * 2);
    for (const char ch : bytes) {
        // The unassigned 0x98 becomes U+FFFD, which takes the three-byte branch.
        const char32_t c = Cp1251ToUnicode(static_cast<uint8_t>(ch)).value_or(0xFFFD);
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

uint8_t LowerCp1251(uint8_t b) {
    return kLower[b];
}

void MakeLowerCp1251(std::string& text) {
    for (char& ch : text)
        ch = static_cast<char>(kLower[static_cast<uint8_t>(ch)]);
}

}  // namespace kestrin
