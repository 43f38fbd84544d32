#include "dialogkit/qt_code_page.h"

#include "codepage/code_page.h"

#include <QList>

namespace kestrin {

std::string ToCp1251(const QString& text) {
    std::string bytes;
    for (const char32_t c : text.toUcs4())
        bytes += static_cast<char>(UnicodeToCp1251(c).value_or('?'));
    return bytes;
}

QString FromCp1251(std::string_view bytes) {
    QString text;
    for (const char b : bytes) {
        const char32_t c = Cp1251ToUnicode(static_cast<uint8_t>(b)).value_or(U'\uFFFD');
        text += QChar(static_cast<char16_t>(c));
    }
    return text;
}

bool FitsCp1251(const QString& text) {
    for (const char32_t c : text.toUcs4()) {
        if (!UnicodeToCp1251(c))
            return false;
    }
    return true;
}

}  // namespace kestrin
