#include "dialogkit/qt_code_page.h"

#include "codepage/code_page.h"
#include "platform/process.h"

#include <QList>

namespace kestrin {

std::string ToCp1251(const QString& text) {
    std::string bytes;
    ToCp1251(text, bytes);
    return bytes;
}

void ToCp1251(const QString& text, std::string& bytes) {
    // The old value wiped, and room for the new one taken at once: no copy of either is
    // left in storage given back.
    Wipe(bytes);
    bytes.reserve(static_cast<std::size_t>(text.size()));
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t c = text[i].unicode();
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text[i], text[i + 1]);
            ++i;
        }
        bytes += static_cast<char>(UnicodeToCp1251(c).value_or('?'));
    }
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
