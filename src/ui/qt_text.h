#pragma once

// The two ways the windows turn the program's byte strings into Qt text.

#include <QByteArray>
#include <QFile>
#include <QString>

#include <string_view>

namespace kestrin {

// A text of the program (UTF-8).
[[nodiscard]] inline QString FromView(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// A path in the system's encoding of file names.
[[nodiscard]] inline QString FileName(std::string_view path) {
    return QFile::decodeName(QByteArray(path.data(), static_cast<qsizetype>(path.size())));
}

}  // namespace kestrin
