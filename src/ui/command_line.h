#pragma once

#include <QStringList>

#include <string>
#include <vector>

namespace kestrin {

// What the dialog program's command line asks for.
struct CommandLine {
    enum class Action {
        Run,      // open the dialog, with `files` in the list when there are any
        Help,     // print `text` on standard output and end with status 0
        Version,  // likewise
        Error,    // print `text` on standard error and end with status 2
    };
    Action action = Action::Run;
    std::vector<std::string> files;  // as given, in the system's encoding of file names
    std::string text;
};

// Reads `arguments` (the first is the program's name): -h/--help, -v/--version and files,
// after the toolkit's own options (-platform NAME, -style NAME, -reverse, ...) are set aside
// for the toolkit to take. The application's name and version must be set. Needs no display:
// run it before the window system is opened, so that --help, --version and a usage error
// ("kestrin: PROBLEM", then "Try 'kestrin --help' for more information.") work without one.
[[nodiscard]] CommandLine ParseCommandLine(const QStringList& arguments);

// Sets the application's name, version, organisation and desktop file name, which the help,
// the version, message box captions and the desktop use. Needs a QCoreApplication, and a
// QGuiApplication for the desktop file name.
void SetApplicationInfo();

}  // namespace kestrin
