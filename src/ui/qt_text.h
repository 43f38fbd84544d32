#pragma once

// The two ways the windows turn the program's byte strings into Qt text.

#include "dialogkit/translation.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <string_view>

namespace kestrin {

// A text of the program (UTF-8), in the user's language.
[[nodiscard]] inline QString FromView(std::string_view text) {
    return Translated(text);
}

// A text that counts `count` things, in the plural form of the user's language for it.
template <class Count>
[[nodiscard]] QString Counted(std::string_view text, Count count) {
    return Translated(text, static_cast<long long>(count));
}

// A path in the system's encoding of file names.
[[nodiscard]] inline QString FileName(std::string_view path) {
    return QFile::decodeName(QByteArray(path.data(), static_cast<qsizetype>(path.size())));
}

}  // namespace kestrin
