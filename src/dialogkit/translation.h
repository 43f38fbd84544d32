#pragma once

#include <QString>

#include <string_view>

class QCoreApplication;

namespace kestrin {

// Every text the program shows is kept in English, the design's own wording, and translated
// where it is shown, in the one context below. translations/ lists the texts that come from
// data (templates, string table, text headers) for lupdate.
inline constexpr const char* kTranslationContext = "Kestrin";

// `english` in the user's language; itself when no translation is loaded or none has it.
[[nodiscard]] QString Translated(std::string_view english);
[[nodiscard]] QString Translated(const QString& english);
// A text that counts `count` things: the translation's plural form for `count`, with "%n"
// replaced by it.
[[nodiscard]] QString Translated(std::string_view english, long long count);

// Loads the program's translation and Qt's own (standard buttons, the file chooser) for the
// user's languages, as gettext takes them: the list in LANGUAGE, else the locale of messages
// (LC_ALL, else LC_MESSAGES, else LANG); the first language with a translation wins. Under C or
// POSIX (whatever LANGUAGE says) or English nothing is loaded and every text stays as written.
// Returns whether a translation was loaded.
bool InstallTranslations(QCoreApplication& application);

}  // namespace kestrin
