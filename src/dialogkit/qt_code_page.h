#pragma once

#include <QString>
#include <QValidator>

#include <string>
#include <string_view>

namespace kestrin {

// Field text to 1251 bytes, one byte per character. A character that 1251 lacks (which the
// password validator keeps out of typed input) becomes "?", as the system conversion does.
[[nodiscard]] std::string ToCp1251(const QString& text);
// The same into `bytes`, whose old value is wiped first and whose storage is taken at once for
// the new one: for a password, of which no copy may be left in freed memory.
void ToCp1251(const QString& text, std::string& bytes);

// 1251 bytes to field text; the unassigned byte 0x98 becomes U+FFFD.
[[nodiscard]] QString FromCp1251(std::string_view bytes);

// Accepts a text only when every character exists in code page 1251.
class Cp1251Validator : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int& pos) const override;
};

}  // namespace kestrin
