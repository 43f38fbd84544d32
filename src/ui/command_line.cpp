#include "ui/command_line.h"

#include "ui/dialog_texts.h"
#include "ui/qt_text.h"
#include "version.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>

#include <algorithm>
#include <string_view>

namespace kestrin {

namespace {

// The options that QGuiApplication and QApplication take out of the command line themselves,
// each written with one dash or two: those that take the next word as their value (or one
// after "="), and those that stand alone.
constexpr std::string_view kToolkitOptionsWithValue[] = {"platform",
                                                         "platformpluginpath",
                                                         "platformtheme",
                                                         "plugin",
                                                         "qwindowgeometry",
                                                         "geometry",
                                                         "qwindowicon",
                                                         "icon",
                                                         "qwindowtitle",
                                                         "title",
                                                         "display",
                                                         "name",
                                                         "style",
                                                         "stylesheet",
                                                         "session",
                                                         "qmljsdebugger",
                                                         "qdevicepixelratio",
                                                         "qwindowscreen",
                                                         "screen"};
constexpr std::string_view kToolkitSwitches[] = {"reverse",     "nograb",      "dograb", "sync",
                                                 "widgetcount", "testability", "visual", "cmap"};

// `arguments` without the toolkit's options; the words after "--" are kept as they are.
QStringList WithoutToolkitOptions(const QStringList& arguments) {
    QStringList kept;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& word = arguments[i];
        if (word == "--") {
            kept << arguments.mid(i);
            break;
        }
        if (i == 0 || word == "-" || !word.startsWith('-')) {
            kept << word;
            continue;
        }
        const QString bare = word.mid(word.startsWith("--") ? 2 : 1);
        const QString name = bare.section('=', 0, 0);
        const auto named = [&name](std::string_view option) {
            return name == QLatin1StringView(option.data(), static_cast<qsizetype>(option.size()));
        };
        if (std::ranges::any_of(kToolkitSwitches, named))
            continue;
        if (std::ranges::any_of(kToolkitOptionsWithValue, named)) {
            if (!bare.contains('='))
                ++i;  // its value
            continue;
        }
        kept << word;
    }
    return kept;
}

}  // namespace

void SetApplicationInfo() {
    // The executable's base name, as the framework names the application: it is the caption of
    // the framework's own message boxes. No display name, which X11 would add to every title.
    QCoreApplication::setApplicationName("kestrin");
    QCoreApplication::setApplicationVersion(FromView(kVersion));
    QCoreApplication::setOrganizationName("Morvantis");
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr)
        QGuiApplication::setDesktopFileName("org.morvantis.Kestrin");
}

CommandLine ParseCommandLine(const QStringList& arguments) {
    QCommandLineParser parser;
    parser.setApplicationDescription(FromView(kProgramDescription));
    const QCommandLineOption help({"h", "help"}, FromView(kHelpOptionText));
    const QCommandLineOption version({"v", "version"}, FromView(kVersionOptionText));
    parser.addOption(help);
    parser.addOption(version);
    parser.addPositionalArgument(FromView(kFilesArgument), FromView(kFilesArgumentText),
                                 "[" + FromView(kFilesArgument) + "...]");
    const bool parsed = parser.parse(WithoutToolkitOptions(arguments));

    CommandLine line;
    if (parser.isSet(help)) {
        line.action = CommandLine::Action::Help;
        // The usage line names the program as it is installed, not by the path it was run as.
        QString text = parser.helpText();
        // Qt's own words for them, in the user's language.
        const QString usage =
            QCoreApplication::translate("QCommandLineParser", "Usage: %1").arg("");
        const qsizetype options =
            text.indexOf(" " + QCoreApplication::translate("QCommandLineParser", "[options]"));
        if (text.startsWith(usage) && options > 0 && options < text.indexOf('\n'))
            text.replace(usage.size(), options - usage.size(), QCoreApplication::applicationName());
        line.text = text.toStdString();
        return line;
    }
    if (parser.isSet(version)) {
        line.action = CommandLine::Action::Version;
        line.text = (QCoreApplication::applicationName() + " (Kestrin) " +
                     QCoreApplication::applicationVersion() + "\n" + FromView(kVersionNotice))
                        .toStdString();
        return line;
    }
    if (!parsed) {
        line.action = CommandLine::Action::Error;
        line.text = (QCoreApplication::applicationName() + ": " + parser.errorText() + "\n" +
                     FromView(kTryHelpText).arg(QCoreApplication::applicationName()) + "\n")
                        .toStdString();
        return line;
    }
    for (const QString& file : parser.positionalArguments())
        line.files.push_back(QFile::encodeName(file).toStdString());
    return line;
}

}  // namespace kestrin
