#include "ui/command_line.h"

#include "dialogkit/translation.h"
#include "ui/dialog_texts.h"
#include "version.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>

namespace kestrin {

namespace {

// A text of the program in the user's language.
QString FromView(std::string_view text) {
    return Translated(text);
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

CommandLine ParseCommandLine(const QStringList& arguments, bool strict) {
    QCommandLineParser parser;
    parser.setApplicationDescription(FromView(kProgramDescription));
    const QCommandLineOption help({"h", "help"}, FromView(kHelpOptionText));
    const QCommandLineOption version({"v", "version"}, FromView(kVersionOptionText));
    parser.addOption(help);
    parser.addOption(version);
    parser.addPositionalArgument(FromView(kFilesArgument), FromView(kFilesArgumentText),
                                 "[" + FromView(kFilesArgument) + "...]");
    const bool parsed = parser.parse(arguments);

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
    if (strict && !parsed) {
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
