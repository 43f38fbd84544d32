#include "dialogkit/translation.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QStringList>
#include <QTranslator>

#include <string>

namespace kestrin {

namespace {

// The program's translations, compiled in by translations/CMakeLists.txt.
constexpr const char* kTranslationFolder = ":/i18n";

// The user's languages in order of preference, as gettext takes them: the list in LANGUAGE,
// else the locale of messages (LC_ALL, else LC_MESSAGES, else LANG); none when that locale is
// C or POSIX, whatever LANGUAGE says. "ru_RU.UTF-8" gives "ru_RU".
QStringList UserLanguages() {
    QString messages;
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        messages = qEnvironmentVariable(variable);
        if (!messages.isEmpty())
            break;
    }
    const auto bare = [](const QString& name) {
        return name.left(name.indexOf(QRegularExpression("[.@]")));
    };
    messages = bare(messages);
    if (messages.isEmpty() || messages == "C" || messages == "POSIX")
        return {};
    QStringList languages;
    for (const QString& language : qEnvironmentVariable("LANGUAGE").split(':', Qt::SkipEmptyParts))
        languages << bare(language);
    return languages.isEmpty() ? QStringList{messages} : languages;
}

}  // namespace

QString Translated(std::string_view english) {
    const std::string source(english);
    return QCoreApplication::translate(kTranslationContext, source.c_str());
}

QString Translated(const QString& english) {
    return Translated(std::string_view(english.toStdString()));
}

QString Translated(std::string_view english, long long count) {
    const std::string source(english);
    return QCoreApplication::translate(kTranslationContext, source.c_str(), nullptr,
                                       static_cast<int>(count));
}

bool InstallTranslations(QCoreApplication& application) {
    // The first language that has a translation; English has none, its texts are as written.
    for (const QString& language : UserLanguages()) {
        if (language == "en" || language.startsWith("en_"))
            continue;
        const QLocale locale(language);
        auto* own = new QTranslator(&application);
        if (!own->load(locale, "kestrin", "_", kTranslationFolder)) {
            delete own;
            continue;
        }
        auto* qt = new QTranslator(&application);
        if (qt->load(locale, "qtbase", "_", QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
            QCoreApplication::installTranslator(qt);
        QCoreApplication::installTranslator(own);
        return true;
    }
    return false;
}

}  // namespace kestrin
