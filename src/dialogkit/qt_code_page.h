#pragma once

#include <QString>

#include <string>
#include <string_view>

namespace kestrin {

// Field text to 1251 bytes, one byte per character. A character that 1251 lacks becomes "?",
// as the system conversion does; the commands refuse such a password before it is used.
[[nodiscard]] std::string ToCp1251(const QString& text);
// The same into `bytes`, whose old value is wiped first and whose storage is taken at once for
// the new one: for a password, of which no copy may be left in freed memory.
void ToCp1251(const QString& text, std::string& bytes);

// 1251 bytes to field text; the unassigned byte 0x98 becomes U+FFFD.
[[nodiscard]] QString FromCp1251(std::string_view bytes);

// Whether every character of `text` exists in code page 1251.
[[nodiscard]] bool FitsCp1251(const QString& text);

}  // namespace kestrin
