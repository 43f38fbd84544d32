#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kestrin {

// Passwords are Windows-1251 byte strings, so that keys match files made on Cyrillic Windows.

// The 1251 byte for a Unicode character, or nothing when 1251 has no such character.
[[nodiscard]] std::optional<uint8_t> UnicodeToCp1251(char32_t c);

// The Unicode character of a 1251 byte; 0x98 is unassigned and gives nothing.
[[nodiscard]] std::optional<char32_t> Cp1251ToUnicode(uint8_t b);

// UTF-8 text to 1251 bytes. Returns nothing when the text is not valid UTF-8 or holds a
// character that 1251 lacks; that character (or U+FFFD for bad UTF-8) goes to *unmapped.
[[nodiscard]] std::optional<std::string> Utf8ToCp1251(std::string_view utf8,
                                                      char32_t* unmapped = nullptr);

// 1251 bytes to UTF-8; an unassigned byte becomes U+FFFD.
[[nodiscard]] std::string Cp1251ToUtf8(std::string_view bytes);

// Lower case of one byte by the 1251 case table: A..Z and every Cyrillic capital of 1251
// (А..Я, Ё, Ђ, Ѓ, Љ, Њ, Ќ, Ћ, Џ, Ў, Ј, Ґ, Є, Ї, І, Ѕ) fold; anything else is returned as is.
[[nodiscard]] uint8_t LowerCp1251(uint8_t b);

// Lower-cases every byte of `text` in place; the length does not change.
void MakeLowerCp1251(std::string& text);

}  // namespace kestrin
